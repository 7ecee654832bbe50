/*
 * Tests WebView's loading of local PDF and HTML files, observed through a delegate that records
 * start, finish and fail reports in order. SetUp creates a 320 by 416 view that scales pages to
 * fit, inside a temporary home. load() sends a request and spins the run loop until the delegate
 * reports an end. Drawing goes through Renderer::snapshot, and the PDF tests read PdfContent's
 * page frames and its rendered and cached page counts. These show that pages fit the width and
 * that a page is rendered only once it is drawn in view. TearDown stops the document helper
 * started for the home.
 */
#include "platform/web/WebView.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/DocumentHelper.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/PdfContent.h"
#include "platform/web/WebViewDelegate.h"
#include "tests/support/DocumentFixtures.h"
#include "tests/support/StopDocumentHelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the web view reports, in order.
class RecordingDelegate : public WebViewDelegate {
public:
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const WebViewError& error) override
    {
        events.push_back("fail");
        lastError = error.description();
    }
    // A load has ended when the latest event is finish or fail. No events, or a lone start, means
    // it is still pending.
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "fail"); }

    std::vector<std::string> events;
    std::string lastError;
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Paths::setHomeDirectory(m_home.path().toStdString());
        // The view is 320 wide, which the width checks below use after subtracting spacing on both
        // sides.
        webView = std::make_shared<WebView>(QRectF(0, 0, 320, 416));
        webView->setScalesPageToFit(true);
        webView->setDelegate(delegate);
    }

    // The helper was started for this test's home.
    void TearDown() override { stopDocumentHelper(); }

    std::string pathInHome(const std::string& name) const { return FileSystem::join(m_home.path().toStdString(), name); }

    void load(const std::string& path)
    {
        // Clearing first stops ended() from seeing the end of an earlier load.
        delegate->events.clear();
        webView->loadRequest(QUrl::fromLocalFile(QString::fromStdString(path)));
        ASSERT_TRUE(RunLoop::runUntil([&] { return delegate->ended(); }, 20)) << "the load never ended";
    }

    // At scale 1.0, snapshot pixels match view points, so (160, 30) lies near the top middle of
    // the view.
    QImage draw() { return Renderer::snapshot(*webView, 1.0); }

    TestDriver driver;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> webView;

private:
    QTemporaryDir m_home;
};

using Events = std::vector<std::string>;

TEST_F(WebViewTest, pdfPagesFitTheWidthAndOnlyPagesInViewAreRendered)
{
    const std::string path = pathInHome("long.pdf");
    // The fixture gives each page a coloured band matching pageColour(n), which is what the hue
    // comparisons below rely on.
    ASSERT_TRUE(writeNumberedPdf(path, 100));
    load(path);
    EXPECT_EQ(delegate->events, (Events { "start", "finish" }));
    EXPECT_FALSE(webView->isLoading());
    PdfContent* pdf = webView->pdfContent();
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pageCount(), 100);
    const QRectF first = pdf->pageFrame(0);
    // Fitted to the width, a page is 320 minus pageSpacing on each side.
    EXPECT_DOUBLE_EQ(first.width(), 320 - 2 * PdfContent::pageSpacing);
    // Fixture pages are A4, 210 by 297, so height over width is about 1.414.
    EXPECT_NEAR(first.height() / first.width(), 297.0 / 210.0, 0.01) << "A4 keeps its shape";
    EXPECT_EQ(pdf->renderedPageCount(), 0) << "nothing is rendered before it is drawn";

    QImage screen = draw();
    // The second page begins below the view's bottom edge, so exactly one page is visible and
    // rendered.
    ASSERT_GT(pdf->pageFrame(1).top(), webView->bounds().bottom()) << "the first page fills the view";
    EXPECT_EQ(pdf->renderedPageCount(), 1) << "only the page in view";
    EXPECT_LT(std::abs(screen.pixelColor(160, 30).hue() - pageColour(1).hue()), 8) << "the first page's band";

    // Straight to the last page: nothing in between is rendered.
    webView->setContentOffset(QPointF(0, pdf->pageFrame(99).top() - PdfContent::pageSpacing));
    screen = draw();
    // The count is 2: the first page plus the last. None of the pages in between was drawn.
    EXPECT_EQ(pdf->renderedPageCount(), 2);
    EXPECT_LT(std::abs(screen.pixelColor(160, 30).hue() - pageColour(100).hue()), 8) << "the last page's band";

    // Through the whole document: the kept pictures stay few.
    for (int page = 0; page < 100; page += 8) {
        // Steps of eight visit pages 0, 8, …, 96, thirteen positions in all. The cache limit must
        // hold after every draw.
        webView->setContentOffset(QPointF(0, pdf->pageFrame(page).top()));
        draw();
        ASSERT_LE(pdf->cachedPageCount(), PdfContent::maximumCachedPages) << "page " << page;
    }
}

TEST_F(WebViewTest, rotatingKeepsThePlaceAndRefitsThePages)
{
    const std::string path = pathInHome("ten.pdf");
    ASSERT_TRUE(writeNumberedPdf(path, 10));
    load(path);
    PdfContent* pdf = webView->pdfContent();
    ASSERT_TRUE(pdf);
    // Puts index 5 at the top, then switches to a wider, shorter frame, as a rotation would.
    webView->setContentOffset(QPointF(0, pdf->pageFrame(5).top()));
    webView->setFrame(QRectF(0, 0, 480, 268));
    // Forces layout so that the page frames are recomputed before they are read.
    webView->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(pdf->pageFrame(5).width(), 480 - 2 * PdfContent::pageSpacing);
    // The pages grew with the width, so index 5 moved. The offset must follow it, within two
    // spacings.
    EXPECT_NEAR(webView->contentOffset().y(), pdf->pageFrame(5).top(), 2 * PdfContent::pageSpacing);
}

TEST_F(WebViewTest, htmlPageIsLaidOutToTheWidthWithItsPictures)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture sits beside help.html, so the relative src resolves to it.
    ASSERT_TRUE(picture.save(QString::fromStdString(pathInHome("dot.png"))));
    const std::string path = pathInHome("help.html");
    // The charset meta makes the non-ASCII bytes decode as UTF-8, and the find below checks that
    // they come through unchanged.
    ASSERT_TRUE(FileSystem::writeAtomically(path,
        std::string("<html><head><meta charset=\"utf-8\"></head><body><h1>Getting started</h1>"
                    "<p>Tap the code \xE2\x80\x94 then the vault opens.</p><img src=\"dot.png\"></body></html>")));
    load(path);
    EXPECT_EQ(delegate->events, (Events { "start", "finish" }));
    HtmlContent* page = webView->htmlContent();
    ASSERT_TRUE(page);
    EXPECT_NE(page->plainText().find("Tap the code \xE2\x80\x94 then"), std::string::npos) << page->plainText();
    // The content is exactly the view's width, so nothing scrolls sideways.
    EXPECT_EQ(webView->contentSize().width(), 320);

    const QImage screen = draw();
    bool sawPicture = false;
    // Scans every pixel for pure red and stops at the first match.
    for (int y = 0; y < screen.height() && !sawPicture; ++y)
        for (int x = 0; x < screen.width() && !sawPicture; ++x)
            sawPicture = screen.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(sawPicture) << "the picture beside the page is drawn";
}

TEST_F(WebViewTest, documentsThatCannotBeShownFailTheLoad)
{
    const std::string broken = pathInHome("broken.pdf");
    ASSERT_TRUE(FileSystem::writeAtomically(broken, std::string("%PDF-1.4\nnot really a document")));
    const std::string archive = pathInHome("photos.zip");
    ASSERT_TRUE(FileSystem::writeAtomically(archive, std::string("PK")));
    struct Case {
        const char* name;
        QUrl url;
    };
    // The cases are a damaged PDF, two missing files, a zip with no viewer, and a remote URL. Each
    // must report start then fail, leave the view idle with no PDF content, and keep the file's
    // name out of the error.
    for (const Case& c : { Case { "damaged PDF", QUrl::fromLocalFile(QString::fromStdString(broken)) },
             Case { "missing PDF", QUrl::fromLocalFile(QString::fromStdString(pathInHome("gone.pdf"))) },
             Case { "kind without a viewer", QUrl::fromLocalFile(QString::fromStdString(archive)) },
             Case { "missing help page", QUrl::fromLocalFile(QString::fromStdString(pathInHome("gone.html"))) },
             Case { "not a local file", QUrl("https://example.com/report.pdf") } }) {
        delegate->events.clear();
        webView->loadRequest(c.url);
        ASSERT_TRUE(RunLoop::runUntil([&] { return delegate->ended(); }, 20)) << c.name;
        EXPECT_EQ(delegate->events, (Events { "start", "fail" })) << c.name;
        EXPECT_FALSE(delegate->lastError.empty()) << c.name;
        // For the remote URL, fileName() is "report.pdf", so that name must not appear in the
        // error either.
        EXPECT_EQ(delegate->lastError.find(c.url.fileName().toStdString()), std::string::npos) << c.name << ": the error never names the file";
        EXPECT_FALSE(webView->isLoading()) << c.name;
        EXPECT_FALSE(webView->pdfContent()) << c.name;
    }
}

TEST_F(WebViewTest, aNewerOrStoppedLoadSilencesTheOneBefore)
{
    const std::string first = pathInHome("first.pdf");
    const std::string second = pathInHome("second.pdf");
    ASSERT_TRUE(writeNumberedPdf(first, 1));
    ASSERT_TRUE(writeNumberedPdf(second, 2));
    // This first request is left pending. load() clears the events and loads the second file, and
    // the extra processEvents gives any late report from the first a chance to arrive, which must
    // not happen.
    webView->loadRequest(QUrl::fromLocalFile(QString::fromStdString(first)));
    load(second);
    RunLoop::processEvents();
    EXPECT_EQ(delegate->events, (Events { "start", "finish" }));
    // The view shows the second file, which has two pages.
    EXPECT_EQ(webView->pdfContent()->pageCount(), 2);

    delegate->events.clear();
    // Stopping straight after the request must silence it completely. Two passes of processEvents
    // let any queued report through, and not even a start may appear.
    webView->loadRequest(QUrl::fromLocalFile(QString::fromStdString(first)));
    webView->stopLoading();
    RunLoop::processEvents();
    RunLoop::processEvents();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(webView->isLoading());
}

} // namespace
