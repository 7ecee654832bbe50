#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserScreenFixture.h"

#include "Classes/DocumentViewer/DocumentViewerViewController.h"
#include "Classes/TextEditor/TextEditorViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/OfficeDocumentConverter.h"
#include "platform/web/PdfContent.h"
#include "platform/web/WebView.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/support/DocumentFixtures.h"

#include <sys/stat.h>

namespace {

class DocumentViewerTest : public BrowserScreenTest {
protected:
    // A file made by `write` at a scratch path, listed in the folder under `name`.
    std::shared_ptr<File> documentIn(const std::shared_ptr<Directory>& folder, const std::string& name,
        const std::function<bool(const std::string&)>& write)
    {
        const std::string scratch = FileSystem::join(home(), "scratch-" + name);
        EXPECT_TRUE(write(scratch)) << name;
        auto file = fileIn(folder, name, FileSystem::readTextFile(scratch).value_or(""));
        FileSystem::removeItem(scratch);
        return file;
    }

    // Runs the loop until the viewer's spinner stops.
    static bool waitUntilShown(DocumentViewerViewController& viewer, double seconds)
    {
        return RunLoop::runUntil([&] { return !viewer.activityIndicator()->isAnimating(); }, seconds);
    }
};

TEST_F(DocumentViewerTest, tappingAPdfShowsItFittedWithTheSpinnerUntilItIsDrawn)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = documentIn(folder, "Quarterly report.pdf", [](const std::string& path) { return writeNumberedPdf(path, 3); });
    openFromRoot(folder, file);

    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->currentFile(), file);
    EXPECT_EQ(viewer->title(), "Quarterly report");
    EXPECT_EQ(viewer->txtTitle()->text(), "Quarterly report");
    EXPECT_EQ(viewer->txtTitle()->frame().size(), QSizeF(200, 35));
    EXPECT_FALSE(viewer->txtTitle()->superview()) << "the field only carries the title";
    const QRectF bounds = viewer->view()->bounds();
    // Placed when the view loads, filling the application frame, and left there.
    const QRectF atLoad = Screen::applicationFrame();
    EXPECT_EQ(viewer->activityIndicator()->center(), QPointF(atLoad.width() / 2, atLoad.height() / 2 - 44));
    EXPECT_EQ(viewer->webView()->frame(), bounds);
    EXPECT_TRUE(viewer->webView()->scalesPageToFit());

    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    EXPECT_TRUE(viewer->activityIndicator()->isHidden());
    EXPECT_FALSE(AlertView::visibleAlert());
    PdfContent* pdf = viewer->webView()->pdfContent();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 3);
    EXPECT_DOUBLE_EQ(pdf->pageFrame(0).width(), bounds.width() - 2 * PdfContent::pageSpacing);
    EXPECT_EQ(pdf->renderedPageCount(), 0) << "nothing is rendered before the screen is drawn";
    driver().snapshot();
    EXPECT_EQ(pdf->renderedPageCount(), 1) << "the page in view, and only that one";
    saveSnapshotForViewing(driver(), "document-viewer-pdf");

    for (auto [orientation, allowed] : { std::pair { InterfaceOrientation::Portrait, true }, std::pair { InterfaceOrientation::LandscapeLeft, true },
             std::pair { InterfaceOrientation::LandscapeRight, true }, std::pair { InterfaceOrientation::PortraitUpsideDown, false } })
        EXPECT_EQ(viewer->shouldAutorotateToInterfaceOrientation(int(orientation)), allowed) << int(orientation);
}

TEST_F(DocumentViewerTest, aHelpPageByPathShowsTheTitleItsCallerSet)
{
    const std::string page = FileSystem::join(home(), "help.html");
    ASSERT_TRUE(FileSystem::writeAtomically(page, std::string("<h2>Tap codes</h2><p>Tap the zones in order.</p>")));
    showRoot();
    auto viewer = std::make_shared<DocumentViewerViewController>(page);
    EXPECT_FALSE(viewer->txtTitle()->isEnabled());
    EXPECT_EQ(viewer->txtTitle()->text(), "");
    viewer->txtTitle()->setText("Tap codes");
    navigation->pushViewController(viewer, true);
    ASSERT_TRUE(viewer->activityIndicator());
    EXPECT_TRUE(viewer->activityIndicator()->isAnimating()) << "spinning while the page loads";
    driver().advance(1.0);
    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    EXPECT_TRUE(viewer->activityIndicator()->isHidden());
    EXPECT_EQ(viewer->title(), "Tap codes");
    EXPECT_EQ(viewer->docPath(), page);
    EXPECT_FALSE(viewer->currentFile());
    ASSERT_TRUE(viewer->webView()->htmlContent());
    EXPECT_NE(viewer->webView()->htmlContent()->plainText().find("Tap the zones in order."), std::string::npos);
}

TEST_F(DocumentViewerTest, aDocumentThatCannotBeShownStopsTheSpinnerAndSaysSo)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = fileIn(folder, "damaged.pdf", "%PDF-1.7\nthe rest was lost");
    openFromRoot(folder, file);
    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localizedString("Error"));
    EXPECT_EQ(alert->message(), localizedString("CouldnotOpenDocumentMsg"));
    EXPECT_EQ(top<DocumentViewerViewController>(), viewer) << "the way back stays open";
}

TEST_F(DocumentViewerTest, tappedFilesOpenInTheEditorOrTheViewerByKind)
{
    // No office suite here: the office documents only need to reach the viewer.
    OfficeDocumentConverter::setProgram(FileSystem::join(home(), "no-office-suite"));
    auto folder = userFolder("Mixed");
    struct Case {
        const char* name;
        enum { Editor, Viewer, Nothing } opens;
    };
    const Case cases[] = { { "notes.txt", Case::Editor }, { "letter.doc", Case::Viewer }, { "letter.docx", Case::Viewer },
        { "sums.xls", Case::Viewer }, { "sums.xlsx", Case::Viewer }, { "slides.ppt", Case::Viewer }, { "slides.pptx", Case::Viewer },
        { "scan.pdf", Case::Viewer }, { "archive.zip", Case::Nothing } };
    for (const Case& c : cases)
        fileIn(folder, c.name);
    showRoot();
    tapItem(folder);
    auto browser = topBrowser();
    for (const Case& c : cases) {
        auto file = std::dynamic_pointer_cast<File>(*std::find_if(folder->subelements().begin(), folder->subelements().end(),
            [&](const auto& item) { return item->name() == c.name; }));
        tapItem(file);
        switch (c.opens) {
        case Case::Editor:
            ASSERT_TRUE(top<TextEditorViewController>()) << c.name;
            EXPECT_EQ(top<TextEditorViewController>()->currentFile(), file) << c.name;
            break;
        case Case::Viewer:
            ASSERT_TRUE(top<DocumentViewerViewController>()) << c.name;
            EXPECT_EQ(top<DocumentViewerViewController>()->currentFile(), file) << c.name;
            break;
        case Case::Nothing:
            EXPECT_EQ(topBrowser(), browser) << c.name;
            break;
        }
        if (topBrowser() != browser)
            navigation->popViewControllerAnimated(false);
        ButtonPanel::dismissAllWithoutReports();
        driver().advance(1.0);
    }
    OfficeDocumentConverter::setProgram({});
}

// Runs the real office suite once: a cold start on a busy machine takes a while.
class DocumentViewerLibreOfficeTest : public DocumentViewerTest { };

TEST_F(DocumentViewerLibreOfficeTest, aWordDocumentIsConvertedInAPrivateFolderThatGoesWithTheViewer)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypeWord);
    auto file = documentIn(folder, "Minutes.docx", [](const std::string& path) { return writeNumberedDocx(path, 2); });
    openFromRoot(folder, file);
    std::weak_ptr<DocumentViewerViewController> weakViewer = top<DocumentViewerViewController>();
    std::string privateFolder;
    {
        auto viewer = weakViewer.lock();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->title(), "Minutes");
        ASSERT_TRUE(waitUntilShown(*viewer, 300)) << "converted within the time-out";
        EXPECT_FALSE(AlertView::visibleAlert());
        PdfContent* pdf = viewer->webView()->pdfContent();
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->pageCount(), 2);
        privateFolder = viewer->webView()->conversionFolder();
        struct stat status {};
        ASSERT_EQ(::stat(privateFolder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(privateFolder.rfind(Paths::temporaryDirectory(), 0), 0u);
        saveSnapshotForViewing(driver(), "document-viewer-word");
    }
    navigation->popViewControllerAnimated(true);
    driver().advance(1.0);
    EXPECT_FALSE(weakViewer.lock());
    EXPECT_FALSE(FileSystem::exists(privateFolder)) << "the converted document left with the viewer";
}

} // namespace

TEST_F(DocumentViewerTest, aPdfTurnsToBothLandscapesButNotUpsideDown)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = documentIn(folder, "Wide.pdf", [](const std::string& path) { return writeNumberedPdf(path, 2); });
    openFromRoot(folder, file);
    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    struct Case {
        const char* name;
        DeviceOrientation device;
        InterfaceOrientation interface;
        double width;
    };
    const Case cases[] = {
        { "landscape 3", DeviceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight, 480 },
        { "upside down is refused", DeviceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeRight, 480 },
        { "landscape 4", DeviceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft, 480 },
        { "back to portrait", DeviceOrientation::Portrait, InterfaceOrientation::Portrait, 320 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver().turnDevice(c.device);
        EXPECT_EQ(Application::shared().statusBarOrientation(), c.interface);
        auto web = viewer->webView();
        const QRectF shown = web->convertRectToView(web->bounds(), nullptr);
        EXPECT_EQ(shown.topLeft(), QPointF(0, 64)) << "below the status bar and the navigation bar";
        EXPECT_EQ(shown.width(), c.width);
        ASSERT_TRUE(web->pdfContent());
        EXPECT_DOUBLE_EQ(web->pdfContent()->pageFrame(0).width(), c.width - 2 * PdfContent::pageSpacing) << "the pages fill the new width";
        if (c.device == DeviceOrientation::LandscapeLeft) {
            driver().runPending();
            saveSnapshotForViewing(driver(), "document-viewer-pdf-landscape");
        }
    }
}
