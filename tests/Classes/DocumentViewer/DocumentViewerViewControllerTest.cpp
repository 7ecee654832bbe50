/*
 * Tests the document viewer as reached from the file browser, using the `BrowserScreenTest`
 * fixture to list files in folders, open them from the root and find the top controller. Most
 * tests wait until the viewer's spinner stops, then check PDF layout, zoom and drag gestures,
 * errors shown as alerts, and how long the document helper process lives. Malformed and oversized
 * documents must leave the file untouched, the viewer on screen and the screen responsive. Tests
 * that run the real office suite live in their own fixture subclass, because a cold start is slow.
 * `TearDown` stops the helper, so no test inherits one.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserScreenFixture.h"

#include "Classes/DocumentViewer/DocumentViewerViewController.h"
#include "Classes/Common/Utils.h"
#include "Classes/TextEditor/TextEditorViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButton.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/DocumentHelper.h"
#include "platform/web/PdfContent.h"
#include "platform/web/WebView.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/support/DocumentFixtures.h"
#include "tests/support/Measured.h"
#include "tests/support/StopDocumentHelper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

namespace {

class DocumentViewerTest : public BrowserScreenTest {
protected:
    // A file made by `write` at a scratch path, listed in the folder under `name`.
    std::shared_ptr<File> documentIn(const std::shared_ptr<Directory>& folder, const std::string& name,
        const std::function<bool(const std::string&)>& write)
    {
        // `write` builds the document at a scratch path; its bytes are then listed in the folder
        // through `fileIn` and the scratch file removed. A failed write is reported, but an empty
        // file is still listed.
        const std::string scratch = FileSystem::join(home(), "scratch-" + name);
        EXPECT_TRUE(write(scratch)) << name;
        auto file = fileIn(folder, name, FileSystem::readTextFile(scratch).value_or(""));
        FileSystem::removeItem(scratch);
        return file;
    }

    void TearDown() override
    {
        // The helper is stopped before the base fixture tears down the browser.
        stopDocumentHelper();
        BrowserScreenTest::TearDown();
    }

    // Runs the loop until the viewer's spinner stops.
    static bool waitUntilShown(DocumentViewerViewController& viewer, double seconds)
    {
        // The spinner stops on success and on failure alike, so callers must check for alerts
        // themselves; on timeout this returns false.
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
    // The title drops the extension, both on the controller and in the title field, which is sized
    // but never placed in a view.
    EXPECT_EQ(viewer->title(), "Quarterly report");
    EXPECT_EQ(viewer->txtTitle()->text(), "Quarterly report");
    EXPECT_EQ(viewer->txtTitle()->frame().size(), QSizeF(200, 35));
    EXPECT_FALSE(viewer->txtTitle()->superview()) << "the field only carries the title";
    const QRectF bounds = viewer->view()->bounds();
    // Placed when the view loads, filling the application frame, and left there.
    const QRectF atLoad = Screen::applicationFrame();
    // The spinner sits 44 points above the centre of the application frame, as measured when the
    // view loaded.
    EXPECT_EQ(viewer->activityIndicator()->center(), QPointF(atLoad.width() / 2, atLoad.height() / 2 - 44));
    EXPECT_EQ(viewer->webView()->frame(), bounds);
    EXPECT_TRUE(viewer->webView()->scalesPageToFit());

    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    EXPECT_TRUE(viewer->activityIndicator()->isHidden());
    EXPECT_FALSE(AlertView::visibleAlert());
    PdfContent* pdf = viewer->webView()->pdfContent();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 3);
    // Pages are fitted: the first page is as wide as the view less `PdfContent::pageSpacing` on
    // each side.
    EXPECT_DOUBLE_EQ(pdf->pageFrame(0).width(), bounds.width() - 2 * PdfContent::pageSpacing);
    // Pages render lazily: none before a snapshot draws the screen, then only the page in view.
    EXPECT_EQ(pdf->renderedPageCount(), 0) << "nothing is rendered before the screen is drawn";
    driver().snapshot();
    EXPECT_EQ(pdf->renderedPageCount(), 1) << "the page in view, and only that one";
    saveSnapshotForViewing(driver(), "document-viewer-pdf");

    // Every orientation turns except upside-down portrait.
    for (auto [orientation, allowed] : { std::pair { InterfaceOrientation::Portrait, true }, std::pair { InterfaceOrientation::LandscapeLeft, true },
             std::pair { InterfaceOrientation::LandscapeRight, true }, std::pair { InterfaceOrientation::PortraitUpsideDown, false } })
        EXPECT_EQ(viewer->shouldAutorotateToInterfaceOrientation(int(orientation)), allowed) << int(orientation);
}

TEST_F(DocumentViewerTest, aPdfZoomsAroundADoubleTapOrAPinchAndDragsWhileZoomed)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = documentIn(folder, "Quarterly report.pdf", [](const std::string& path) { return writeNumberedPdf(path, 3); });
    openFromRoot(folder, file);
    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntilShown(*viewer, 20));
    WebView& web = *viewer->webView();
    // The fitted content width is kept to check zooming in, and back out, against it.
    const double fittedWidth = web.contentSize().width();
    // A point of the view's frame (from its top left) on the screen, wherever the content is.
    const auto onScreen = [&](const QPointF& anchor) { return TestDriver::screenPoint(web, web.contentOffset() + anchor); };
    // Where the content under a point of the view lies, at the fitted width.
    const auto contentAtFit = [&](const QPointF& anchor) { return (web.contentOffset() + anchor) / web.pageZoom(); };
    // Pages keep their spacing when zoomed, so a point moves by a few points at most.
    constexpr double slack = 8;

    const QPointF tapped(80, 120);
    const QPointF before = contentAtFit(tapped);
    // Two taps 0.1 seconds apart make a double tap.
    driver().tapAt(onScreen(tapped));
    driver().advance(0.1);
    driver().tapAt(onScreen(tapped));
    driver().advance(1.0);
    EXPECT_DOUBLE_EQ(web.pageZoom(), WebView::doubleTapZoom);
    EXPECT_NEAR(web.contentSize().width(), fittedWidth * WebView::doubleTapZoom, 1);
    EXPECT_NEAR(contentAtFit(tapped).x(), before.x(), slack) << "the tapped point stays under the finger";
    EXPECT_NEAR(contentAtFit(tapped).y(), before.y(), slack);
    saveSnapshotForViewing(driver(), "document-viewer-zoomed");

    const QPointF zoomedOffset = web.contentOffset();
    // The finger moves 80 points left and 100 up, so the content offset must grow by more than 40
    // on each axis.
    driver().drag(onScreen({ 200, 300 }), onScreen({ 120, 200 }));
    driver().advance(2.0);
    EXPECT_GT(web.contentOffset().x(), zoomedOffset.x() + 40) << "the zoomed page drags sideways";
    EXPECT_GT(web.contentOffset().y(), zoomedOffset.y() + 40);

    driver().tapAt(onScreen(tapped));
    driver().advance(0.1);
    driver().tapAt(onScreen(tapped));
    driver().advance(1.0);
    EXPECT_DOUBLE_EQ(web.pageZoom(), 1) << "a second double tap zooms back out";
    EXPECT_DOUBLE_EQ(web.contentSize().width(), fittedWidth);
    // Zoomed out, the view returns to its leftmost offset.
    EXPECT_DOUBLE_EQ(web.contentOffset().x(), web.minimumContentOffset().x());

    // Two fingers 60 points apart spread to 150: two and a half times, about their middle.
    const QPointF middle(160, 200);
    // The content under the fingers' middle is recorded before they touch, at the fitted width.
    const QPointF pinched = contentAtFit(middle);
    driver().touchDown(onScreen(middle - QPointF(30, 0)));
    driver().touchDown(onScreen(middle + QPointF(30, 0)), 1);
    driver().touchMove(onScreen(middle - QPointF(75, 0)));
    driver().touchMove(onScreen(middle + QPointF(75, 0)), 1);
    EXPECT_NEAR(web.pageZoom(), 2.5, 0.3);
    EXPECT_NEAR(contentAtFit(middle).x(), pinched.x(), slack) << "the point between the fingers stays between them";
    // The spread grows from 150 to 475 points, but zoom stops at `WebView::maximumZoom`.
    driver().touchMove(onScreen(middle + QPointF(400, 0)), 1);
    EXPECT_DOUBLE_EQ(web.pageZoom(), WebView::maximumZoom) << "capped";
    driver().touchUp(onScreen(middle), 1);
    driver().touchUp(onScreen(middle));
    driver().advance(1.0);
    EXPECT_DOUBLE_EQ(web.pageZoom(), WebView::maximumZoom) << "a zoomed page stays zoomed";
    EXPECT_TRUE(web.isScrollEnabled());
}

// A help page is opened from a plain path, with no `File` behind it: the title field starts empty
// and disabled, and the title comes from whatever the caller writes into it.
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
    // The spinner runs from the moment of the push, before any loading has finished.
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
    // The file starts with a PDF header but is cut short, so the viewer cannot draw it.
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

// Taps the web view and waits, a second at most, for the tap to be handled: the screen is not
// held up by the document it loads.
void expectTheScreenAnswers(TestDriver& driver, WebView& view)
{
    // The timer covers the tap and the handling of the block queued after it, so the recorded time
    // shows how long the main loop was held up.
    QElapsedTimer answer;
    answer.start();
    bool handled = false;
    driver.tap(view);
    // The block is queued on the main queue after the tap, so `handled` only turns true once the
    // main loop has gone past the tap.
    dispatchAsyncMain([&] { handled = true; });
    EXPECT_TRUE(RunLoop::runUntil([&] { return handled; }, 1.0));
    measured("tap_answered_ms", std::to_string(answer.elapsed()));
}

TEST_F(DocumentViewerTest, aPdfWhosePageTreeLoopsGetsTheErrorAlertAndNothingElseChanges)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = documentIn(folder, "loop.pdf", [](const std::string& path) { return writeSelfReferencingPdf(path); });
    const std::string bytes = FileSystem::readTextFile(file->path()).value_or("");
    // Resident memory is sampled before opening, so the growth caused by the bad document can be
    // recorded at the end.
    const double residentBefore = residentMegabytes();
    openFromRoot(folder, file);
    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    // The helper's process id stays 0 until the helper is running; the id is kept to check later
    // that it ended.
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
    const long long helper = DocumentHelper::shared().processId();
    EXPECT_TRUE(viewer->activityIndicator()->isAnimating());
    EXPECT_FALSE(viewer->preparingLabel()->isHidden());
    EXPECT_EQ(viewer->preparingLabel()->text(), localizedString("PreparingDocumentMsg"));
    expectTheScreenAnswers(driver(), *viewer->webView());
    saveSnapshotForViewing(driver(), "document-viewer-preparing");

    // Advancing the driver past `WebView::pdfCheckSeconds` gives up on the stuck document; the
    // alert may still take real time to arrive.
    driver().advance(WebView::pdfCheckSeconds + 1);
    ASSERT_TRUE(RunLoop::runUntil([] { return bool(AlertView::visibleAlert()); }, 20));
    auto alert = AlertView::visibleAlert();
    EXPECT_EQ(alert->title(), localizedString("Error"));
    EXPECT_EQ(alert->message(), localizedString("CouldnotOpenDocumentMsg"));
    EXPECT_TRUE(viewer->activityIndicator()->isHidden());
    EXPECT_TRUE(viewer->preparingLabel()->isHidden());
    EXPECT_EQ(top<DocumentViewerViewController>(), viewer) << "the way back stays open";
    // The file's bytes and the folder's single entry must be as they were.
    EXPECT_EQ(FileSystem::readTextFile(file->path()).value_or(""), bytes);
    EXPECT_EQ(folder->subelements().size(), 1u);
    EXPECT_TRUE(RunLoop::runUntil([&] { return processGone(helper); }, 20)) << "the helper stuck in it was ended";
    measured("vault_rss_growth_MB", std::to_string(residentMegabytes() - residentBefore));
}

TEST_F(DocumentViewerTest, backLeavesADocumentStillBeingPreparedAndEndsItsWork)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypePDF);
    auto file = documentIn(folder, "loop.pdf", [](const std::string& path) { return writeSelfReferencingPdf(path); });
    openFromRoot(folder, file);
    // A weak reference, so popping must free the viewer even while the helper is still busy.
    std::weak_ptr<DocumentViewerViewController> viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer.lock());
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
    const long long helper = DocumentHelper::shared().processId();
    auto back = navigation->navigationBar()->backButton();
    ASSERT_TRUE(back);
    driver().tap(*back);
    driver().advance(1.0);
    EXPECT_FALSE(top<DocumentViewerViewController>());
    EXPECT_FALSE(viewer.lock());
    EXPECT_TRUE(RunLoop::runUntil([&] { return processGone(helper); }, 20));
    // Even after the check time passes, a viewer that is gone raises no alert.
    driver().advance(WebView::pdfCheckSeconds + 1);
    EXPECT_FALSE(AlertView::visibleAlert()) << "a document left behind says nothing";
}

TEST_F(DocumentViewerTest, tappedFilesOpenInTheEditorOrTheViewerByKind)
{
    // No office suite here: the office documents only need to reach the viewer.
    DocumentHelper::setProgram(FileSystem::join(home(), "no-document-helper"));
    auto folder = userFolder("Mixed");
    struct Case {
        const char* name;
        enum { Editor, Viewer, Nothing } opens;
    };
    // Plain text opens the editor; Word, Excel and PowerPoint files in both formats, and PDF, open
    // the viewer; a zip archive opens nothing, so the browser stays on top.
    const Case cases[] = { { "notes.txt", Case::Editor }, { "letter.doc", Case::Viewer }, { "letter.docx", Case::Viewer },
        { "sums.xls", Case::Viewer }, { "sums.xlsx", Case::Viewer }, { "slides.ppt", Case::Viewer }, { "slides.pptx", Case::Viewer },
        { "scan.pdf", Case::Viewer }, { "archive.zip", Case::Nothing } };
    for (const Case& c : cases)
        fileIn(folder, c.name);
    showRoot();
    tapItem(folder);
    auto browser = topBrowser();
    for (const Case& c : cases) {
        // Every case name was listed above, so `find_if` always finds it here.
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
        // Goes back only when something was pushed; panels are cleared so the next tap lands on
        // the browser.
        if (topBrowser() != browser)
            navigation->popViewControllerAnimated(false);
        ButtonPanel::dismissAllWithoutReports();
        driver().advance(1.0);
    }
    // Restores the default helper program for later tests.
    DocumentHelper::setProgram({});
}

// Runs the real office suite once: a cold start on a busy machine takes a while.
class DocumentViewerLibreOfficeTest : public DocumentViewerTest { };

TEST_F(DocumentViewerLibreOfficeTest, aWordDocumentIsConvertedInAPrivateFolderThatGoesWithTheViewer)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypeWord);
    auto file = documentIn(folder, "Minutes.docx", [](const std::string& path) { return writeNumberedDocx(path, 2); });
    // A two-page Word document goes through the real office suite; up to 300 seconds are allowed
    // for conversion.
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
        // The conversion folder is readable by the owner alone (mode 0700) and lies inside the
        // temporary directory; `rfind` at position 0 tests the prefix.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(privateFolder.rfind(Paths::temporaryDirectory(), 0), 0u);
        saveSnapshotForViewing(driver(), "document-viewer-word");
    }
    navigation->popViewControllerAnimated(true);
    driver().advance(1.0);
    EXPECT_FALSE(weakViewer.lock());
    // The converted copy must be deleted once the viewer is gone.
    EXPECT_FALSE(FileSystem::exists(privateFolder)) << "the converted document left with the viewer";
}

// Pixels darker than mid grey in `area` of the picture: text and lines, not paper.
int inkedPixels(const QImage& picture, const QRect& area)
{
    int inked = 0;
    // The area is clipped to the picture, so a page frame reaching off screen is counted only
    // where it overlaps; the bounds are inclusive, matching `QRect::bottom` and `QRect::right`.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            inked += qGray(picture.pixel(x, y)) < 128;
    }
    return inked;
}

TEST_F(DocumentViewerLibreOfficeTest, everyDocumentKindOpensFromTheBrowserOnItsFirstPage)
{
    struct Case {
        std::string fileName;
        std::string source;
    };
    std::vector<Case> cases;
    // Every office fixture is copied in, plus a generated two-page PDF added last.
    for (const OfficeFixture& fixture : officeFixtures())
        cases.push_back({ fixture.fileName, officeFixturePath(fixture) });
    const std::string scan = FileSystem::join(home(), "scan.pdf");
    ASSERT_TRUE(writeNumberedPdf(scan, 2));
    cases.push_back({ "scan.pdf", scan });

    long long helper = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Each document goes into the default folder for the file type of its extension.
        auto folder = FileManager::createDefaultDirectoryForFileType(Utils::getFileTypeForExtension(FileSystem::pathExtension(c.fileName)));
        auto file = documentIn(folder, c.fileName, [&](const std::string& path) { return QFile::copy(QString::fromStdString(c.source), QString::fromStdString(path)); });
        openFromRoot(folder, file);
        auto viewer = top<DocumentViewerViewController>();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->title(), FileSystem::deletingPathExtension(c.fileName));
        ASSERT_TRUE(waitUntilShown(*viewer, 300)) << "shown within the time-out";
        EXPECT_FALSE(AlertView::visibleAlert());
        WebView& web = *viewer->webView();
        PdfContent* pdf = web.pdfContent();
        ASSERT_TRUE(pdf);
        ASSERT_GE(pdf->pageCount(), 1);
        // The first page's frame is converted to window coordinates, the same space as the
        // snapshot's pixels.
        const QRect firstPage = web.convertRectToView(pdf->pageFrame(0), nullptr).toAlignedRect();
        EXPECT_GT(inkedPixels(driver().snapshot(), firstPage), 50) << "the first page is drawn with its text";
        // The first document's helper id is kept, and every later document must be served by that
        // same process.
        if (!helper)
            helper = DocumentHelper::shared().processId();
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << "one helper serves every document";
        if (c.fileName == "sums.xlsx")
            saveSnapshotForViewing(driver(), "document-viewer-workbook");
        if (c.fileName == "statement.xls")
            saveSnapshotForViewing(driver(), "document-viewer-values-as-workbook");
        if (c.fileName == "slides.pptx")
            saveSnapshotForViewing(driver(), "document-viewer-presentation");
        navigation->popViewControllerAnimated(false);
        driver().advance(1.0);
    }
}

TEST_F(DocumentViewerLibreOfficeTest, aZipBombDocumentEndsWithTheErrorAlertWithinTheHelpersMemory)
{
    auto folder = FileManager::createDefaultDirectoryForFileType(FileTypeWord);
    // A Word file whose compressed content expands far beyond the helper's memory limit.
    auto file = documentIn(folder, "bomb.docx", [](const std::string& path) { return writeZipBombDocx(path); });
    const double residentBefore = residentMegabytes();
    QElapsedTimer elapsed;
    elapsed.start();
    openFromRoot(folder, file);
    auto viewer = top<DocumentViewerViewController>();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(viewer->preparingLabel()->isHidden());
    ASSERT_TRUE(RunLoop::runUntil([] { return DocumentHelper::shared().processId() != 0; }, 20));
    expectTheScreenAnswers(driver(), *viewer->webView());
    ProcessPeaks helperPeaks;
    // Each poll samples the helper's peak memory until the alert shows; 600 seconds leaves room
    // for the helper to run out of memory before the clock ends the wait.
    ASSERT_TRUE(RunLoop::runUntil([&] {
        helperPeaks.sample(DocumentHelper::shared().processId());
        return bool(AlertView::visibleAlert());
    }, 600)) << "ended by memory, not by the clock";
    measured("zip_bomb_alert_after_ms", std::to_string(elapsed.elapsed()));
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("CouldnotOpenDocumentMsg"));
    EXPECT_EQ(top<DocumentViewerViewController>(), viewer);
    measured("helper_peak_resident_MB", std::to_string(helperPeaks.residentMegabytes));
    measured("helper_peak_address_space_MB", std::to_string(helperPeaks.addressSpaceMegabytes));
    // Converts the megabyte peak back to bytes, to compare it with the limit placed on the helper.
    EXPECT_LE(helperPeaks.addressSpaceMegabytes * 1024 * 1024, double(DocumentHelper::memoryLimitBytes));
    measured("vault_rss_growth_MB", std::to_string(residentMegabytes() - residentBefore));
}

// A document saved with an open password is intact: the user is told it is protected, never
// that it may be damaged, while a damaged workbook still is.
TEST_F(DocumentViewerLibreOfficeTest, aPasswordProtectedDocumentIsSaidToBeProtectedNotDamaged)
{
    // The second field of the fixture is left empty because only its file name is used to find the
    // path.
    const std::string sums = FileSystem::readTextFile(officeFixturePath({ "sums.xlsx", "" })).value_or("");
    struct Case {
        const char* fileName;
        std::string contents;
        const char* message;
    };
    const Case cases[] = {
        { "budget-protected.xls", FileSystem::readTextFile(officeFixturePath({ "budget-protected.xls", "" })).value_or(""), "PasswordProtectedDocumentMsg" },
        { "letter-protected.doc", FileSystem::readTextFile(officeFixturePath({ "letter-protected.doc", "" })).value_or(""), "PasswordProtectedDocumentMsg" },
        { "cut-off.xlsx", sums.substr(0, sums.size() / 2), "CouldnotOpenDocumentMsg" },
    };
    long long helper = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // An empty read means the fixture was missing, which would test nothing.
        ASSERT_FALSE(c.contents.empty());
        auto folder = FileManager::createDefaultDirectoryForFileType(Utils::getFileTypeForExtension(FileSystem::pathExtension(c.fileName)));
        auto file = fileIn(folder, c.fileName, c.contents);
        openFromRoot(folder, file);
        auto viewer = top<DocumentViewerViewController>();
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(RunLoop::runUntil([] { return bool(AlertView::visibleAlert()); }, 300));
        auto alert = AlertView::visibleAlert();
        EXPECT_EQ(alert->title(), localizedString("Error"));
        EXPECT_EQ(alert->message(), localizedString(c.message));
        EXPECT_TRUE(viewer->activityIndicator()->isHidden());
        EXPECT_EQ(FileSystem::readTextFile(file->path()).value_or(""), c.contents) << "the document is left as it was";
        if (!helper)
            helper = DocumentHelper::shared().processId();
        // The same helper serves all three cases: declining a password or failing on a damaged
        // file does not restart it.
        EXPECT_EQ(DocumentHelper::shared().processId(), helper) << "declining the password costs no restart";
        if (std::string(c.fileName) == "budget-protected.xls")
            saveSnapshotForViewing(driver(), "document-viewer-password-protected");
        // Dismisses the alert before going back, so the next case starts with none showing.
        driver().pressAlertButton(0);
        driver().advance(1.0);
        EXPECT_FALSE(AlertView::visibleAlert());
        navigation->popViewControllerAnimated(false);
        driver().advance(1.0);
    }
}

} // namespace

// Turning the device left gives a right landscape interface and the reverse. The cases run in
// order: the upside-down row keeps the previous landscape and its 480-point width, and portrait
// returns to 320.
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
        // Whatever the orientation, the web view starts at (0, 64) in window coordinates.
        EXPECT_EQ(shown.topLeft(), QPointF(0, 64)) << "below the status bar and the navigation bar";
        EXPECT_EQ(shown.width(), c.width);
        ASSERT_TRUE(web->pdfContent());
        // The pages refit to each width, keeping `PdfContent::pageSpacing` on both sides.
        EXPECT_DOUBLE_EQ(web->pdfContent()->pageFrame(0).width(), c.width - 2 * PdfContent::pageSpacing) << "the pages fill the new width";
        if (c.device == DeviceOrientation::LandscapeLeft) {
            // Pending work runs before the landscape snapshot is taken.
            driver().runPending();
            saveSnapshotForViewing(driver(), "document-viewer-pdf-landscape");
        }
    }
}
