/*
 * Runs the photo viewer end to end through the app's file browser. Each test writes a vault folder
 * of generated pictures, opens it in the browser, taps a picture row and drives the pushed
 * PhotoViewController with simulated taps, drags and clock advances. The helpers are used in a
 * fixed order: trip or userFolder writes the files, browse shows the root and opens the folder,
 * tapPicture pushes the viewer, and waitForPictures lets decoding finish before sizes or frames
 * are checked. Time moves only through driver().advance, so timed behaviour such as delayed
 * full-image loading, chrome fades and the slideshow is checked against exact intervals.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/Classes/TileGestures.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/FileMailComposer.h"
#include "Classes/CustomUI/DMListControl.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/PhotoViewer/PhotoViewController.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/media/ThumbsViewController.h"
#include "platform/ui/GridView.h"
#include "platform/ui/GridViewCell.h"
#include "platform/ui/ImageView.h"

#include <QBuffer>
#include <QPainter>

namespace {

// Builds an in-memory JPEG of the given size, filled with one colour and marked with a white ring,
// so each picture is really decodable and differs from its neighbours. The image is saved at
// quality 85 into a QByteArray through a QBuffer and returned as raw bytes for fileIn to write.
std::string jpeg(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 8));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// The application's browser in the key window, with folders of pictures to open.
class PhotoViewControllerTest : public BrowserTest {
protected:
    // Panels are dismissed and the window and navigation stack dropped first, so no view keeps
    // asking for images while the queue drains; only then does the base fixture tear down.
    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        window.reset();
        navigation.reset();
        // Decodes still on their way land before the vault goes.
        RunLoop::runUntil([] { return ImageRequestQueue::mainQueue().outstandingCount() == 0; });
        BrowserTest::TearDown();
    }

    // "Trip" with the pictures photo1.jpg ... and, between them, the videos clip1.mp4 ...
    std::shared_ptr<Directory> trip(int pictures, int videos = 0)
    {
        // Picture i is 400 + 40 * i pixels wide and 300 high, so photo1 is 440 x 300, photo2 480 x
        // 300 and photo3 520 x 300; tests derive their fitted frames from these sizes. Colours
        // cycle through five, so photo6 repeats photo1's colour. The loop runs to the larger
        // count, so pictures and videos are written alternately; with trip(5, 2) that is photo1,
        // clip1, photo2, clip2, photo3, photo4, photo5.
        auto folder = userFolder("Trip");
        const QColor colours[] = { Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkCyan, Qt::darkMagenta };
        for (int i = 1; i <= std::max(pictures, videos); ++i) {
            if (i <= pictures)
                fileIn(folder, "photo" + std::to_string(i) + ".jpg", jpeg(400 + 40 * i, 300, colours[(i - 1) % 5]));
            if (i <= videos)
                fileIn(folder, "clip" + std::to_string(i) + ".mp4");
        }
        return folder;
    }

    std::shared_ptr<DirectoryManagerController> browse(const std::shared_ptr<Directory>& folder)
    {
        // Showing the root first means every test starts from the same stack: the root, then the
        // folder's browser.
        showRoot();
        return open(folder);
    }

    // Taps the row of the folder's `ordinal`-th picture (from 1) and waits for the viewer.
    std::shared_ptr<PhotoViewController> tapPicture(DirectoryManagerController& browser, int ordinal)
    {
        // Walks the browser's filtered rows counting only picture files. Because the condition
        // short-circuits, seen is incremented only for rows that are Files of picture type, so
        // videos and folders never count toward ordinal.
        const auto& rows = browser.filteredItems();
        int seen = 0;
        for (size_t row = 0; row < rows.size(); ++row) {
            auto file = std::dynamic_pointer_cast<File>(rows[row]);
            if (!file || file->type() != FileTypePicture || ++seen != ordinal)
                continue;
            auto table = browser.listControl()->tblContent();
            // Scrolls the row to the middle without animation and runs pending work so the table
            // has a cell for that row before cellForRowAtIndexPath is asked.
            table->scrollToRowAtIndexPath(IndexPath::forRow(int(row), 0), TableViewScrollPosition::Middle, false);
            driver().runPending();
            auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(int(row), 0));
            EXPECT_TRUE(cell) << "row " << row;
            if (!cell)
                return nullptr;
            driver().tap(*cell);
            // One simulated second lets the push finish; the cast yields null if the top
            // controller is not a viewer.
            driver().advance(1.0);
            return std::dynamic_pointer_cast<PhotoViewController>(navigation->topViewController());
        }
        // Reached when the folder has fewer than ordinal pictures. The failure is recorded and
        // null returned, and callers stop on it with ASSERT_TRUE.
        ADD_FAILURE() << "no picture " << ordinal;
        return nullptr;
    }

    // The limit only stops a hung decode; a 100-megapixel photo takes its time on a busy machine.
    void waitForPictures(PhotoViewController& viewer, double limitSeconds = 5)
    {
        // Polls until the centre page shows its full image and the shared queue is idle, failing
        // after limitSeconds. The runPending afterwards applies any layout the arrival queued.
        EXPECT_TRUE(RunLoop::runUntil([&] {
            auto page = centrePage(viewer);
            return page && page->shown() == PhotoView::Shown::Full && ImageRequestQueue::mainQueue().outstandingCount() == 0;
        }, limitSeconds));
        driver().runPending();
    }

    static std::shared_ptr<PhotoView> centrePage(PhotoViewController& viewer)
    {
        // Null when there is no centre page or it is not a PhotoView.
        return std::dynamic_pointer_cast<PhotoView>(viewer.scrollView()->centerPage());
    }

    // Taps a toolbar item the way a user would. Because ASSERT_TRUE in a void helper returns only
    // from the helper, a failed press does not stop the calling test.
    void press(const std::shared_ptr<BarButtonItem>& item, PhotoViewController& viewer)
    {
        ASSERT_TRUE(item);
        if (viewer.toolbar()->alpha() == 0) {
            // The chrome is away: a tap on the picture brings it back first.
            driver().tap(*viewer.scrollView());
            driver().advance(0.25);
        }
        // Forces layout so viewForItem can find the view built for the item.
        viewer.toolbar()->layoutIfNeeded();
        auto button = viewer.toolbar()->viewForItem(item.get());
        ASSERT_TRUE(button);
        driver().tap(*button);
    }

    std::shared_ptr<BarButtonItem> systemItem(PhotoViewController& viewer, BarButtonSystemItem kind)
    {
        // Returns the first item of the given system kind, or null, which press then rejects.
        for (const auto& item : viewer.toolbar()->items())
            if (item->systemItem() == kind)
                return item;
        return nullptr;
    }

    void swipeLeft(PhotoViewController& viewer)
    {
        auto& scroll = *viewer.scrollView();
        // Drags 160 points right to left across the middle of the scroll view, from x 260 to x 100
        // at y 240, then gives the page change half a second to settle. The first test checks that
        // this also hides the chrome.
        driver().drag(TestDriver::screenPoint(scroll, { 260, 240 }), TestDriver::screenPoint(scroll, { 100, 240 }));
        driver().advance(0.5);
    }

    void deleteShownPicture(PhotoViewController& viewer)
    {
        // Expects a black opaque sheet of two buttons and chooses DeleteImage; the second
        // afterwards lets the deletion and the viewer's update run.
        press(systemItem(viewer, BarButtonSystemItem::Trash), viewer);
        auto sheet = ActionSheet::visibleActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->numberOfButtons(), 2);
        EXPECT_EQ(sheet->actionSheetStyle(), ActionSheetStyle::BlackOpaque);
        EXPECT_TRUE(driver().pressActionSheetButton(localizedString("DeleteImage")));
        driver().advance(1.0);
    }
};

TEST_F(PhotoViewControllerTest, tappingAPictureOpensItsFolderSwipingMovesOnAndDeleteRemovesItFromTheVault)
{
    // Five pictures and two videos; the viewer's list holds only the pictures, so the third
    // picture opens as "3 of 5".
    auto folder = trip(5, 2);
    auto browser = browse(folder);
    auto viewer = tapPicture(*browser, 3);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), "3 of 5");
    EXPECT_EQ(viewer->imageList().size(), 5u) << "the videos stay out";
    EXPECT_EQ(viewer->centerFile()->name(), "photo3.jpg");
    EXPECT_EQ(viewer->photoSet()->title(), "Pictures");
    EXPECT_TRUE(navigation->toolbar()->isHidden()) << "the browser's toolbar makes way for the viewer's";
    waitForPictures(*viewer);
    const double height = viewer->scrollView()->bounds().height();
    // photo3.jpg is 520 x 300. Fitted to the 320-point width it is 320 * 300 / 520, about 184.6,
    // high, centred in the scroll view's height.
    const double fitted = 320.0 * 300 / 520;
    EXPECT_TRUE(fuzzyEqual(viewer->scrollView()->centerPage()->frame(), QRectF(0, (height - fitted) / 2, 320, fitted)));
    saveSnapshotForViewing(driver(), "photo-viewer-fitted");

    swipeLeft(*viewer);
    EXPECT_EQ(viewer->title(), "4 of 5");
    EXPECT_EQ(viewer->centerFile()->name(), "photo4.jpg");
    EXPECT_EQ(viewer->toolbar()->alpha(), 0) << "dragging hid the chrome";

    // The path is kept before deleting, because centerFile points at the next picture afterwards.
    const std::string path = viewer->centerFile()->path();
    deleteShownPicture(*viewer);
    EXPECT_FALSE(FileSystem::exists(path));
    EXPECT_FALSE(lists(folder, "photo4.jpg"));
    // Deleting photo4, the fourth of five, leaves four and shows the picture that followed it at
    // the same position, so photo5 appears as "4 of 4".
    EXPECT_EQ(viewer->title(), "4 of 4");
    EXPECT_EQ(viewer->centerFile()->name(), "photo5.jpg");
    // Each remaining photo's stored index must equal its position, so the set is renumbered after
    // a removal.
    for (int i = 0; i < viewer->photoSet()->numberOfPhotos(); ++i)
        EXPECT_EQ(viewer->photoSet()->photoAtIndex(i)->index(), i);

    // Back in the browser, the deleted file is gone from the list and the browser's toolbar and
    // black bars are back.
    navigation->popViewControllerAnimated(true);
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), browser);
    for (const auto& item : browser->filteredItems())
        EXPECT_NE(item->name(), "photo4.jpg");
    EXPECT_FALSE(navigation->toolbar()->isHidden());
    EXPECT_EQ(navigation->navigationBar()->barStyle(), BarStyle::Black) << "the bars the browser had";
}

// Photos of 40 and 100 megapixels as phones take them, and between them a decompression bomb:
// a few hundred bytes whose header claims 30000 x 30000 pixels.
TEST_F(PhotoViewControllerTest, photosOf40And100MegapixelsShowAndADecompressionBombLeavesItsPageEmpty)
{
    auto folder = userFolder("Trip");
    // The files are created first so the folder lists them; the helpers below then give them their
    // content.
    for (const char* name : { "IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg" })
        fileIn(folder, name);
    ASSERT_TRUE(writeLargePhoto(folder->path() + "/IMG_0.jpg", QSize(7744, 5164)));
    ASSERT_TRUE(writeDecompressionBomb(folder->path() + "/IMG_1.jpg", "jpeg", QSize(30000, 30000), true));
    ASSERT_TRUE(writeLargePhoto(folder->path() + "/IMG_2.jpg", QSize(12240, 8160), 6));
    auto viewer = tapPicture(*browse(folder), 1);
    ASSERT_TRUE(viewer);
    // A 300-second limit leaves room for decoding very large photos.
    waitForPictures(*viewer, 300);
    // The 7744 x 5164 photo comes back scaled so its long side is 4096: 5164 * 4096 / 7744 is
    // about 2731.
    EXPECT_EQ(centrePage(*viewer)->image().qimage().size(), QSize(4096, 2731)) << "as much as the deepest zoom shows";
    saveSnapshotForViewing(driver(), "photo-viewer-40-megapixels");

    // Each page asks for its full picture half a second after it became the centre one.
    swipeLeft(*viewer);
    EXPECT_EQ(viewer->title(), "2 of 3");
    // Half a second after settling on the page is enough for the delayed request to go out.
    driver().advance(0.5);
    EXPECT_FALSE(viewer->isImageLoadTimerPending()) << "the full picture was asked for";
    // The queue is awaited directly instead of waitForPictures, because this page never reaches
    // Full.
    EXPECT_TRUE(RunLoop::runUntil([] { return ImageRequestQueue::mainQueue().outstandingCount() == 0; }, 300));
    driver().runPending();
    // The bomb's page keeps its default image and shows no full picture.
    EXPECT_EQ(centrePage(*viewer)->shown(), PhotoView::Shown::DefaultImage);

    swipeLeft(*viewer);
    EXPECT_EQ(viewer->title(), "3 of 3");
    driver().advance(0.5);
    waitForPictures(*viewer, 300);
    // Scaled the same way, the 12240 x 8160 photo gives 8160 * 4096 / 12240, about 2731, for its
    // short side. The expected size is tall rather than wide, so the picture is shown turned
    // upright.
    EXPECT_EQ(centrePage(*viewer)->image().qimage().size(), QSize(2731, 4096)) << "upright";
    saveSnapshotForViewing(driver(), "photo-viewer-100-megapixels");
}

TEST_F(PhotoViewControllerTest, deletingTheMiddleTheLastAndTheOnlyPicture)
{
    // Each case opens one picture, deletes it and checks what is shown next; a null shownAfter
    // marks the case where nothing remains.
    struct Case {
        const char* name;
        int pictures;
        int open; // from 1
        const char* shownAfter;
        const char* titleAfter;
    };
    // Middle: opening photo2 of three and deleting it shows photo3 as "2 of 2". Last: deleting
    // photo3 falls back to photo2, now the last of two.
    const Case cases[] = {
        { "middle", 3, 2, "photo3.jpg", "2 of 2" },
        { "last", 3, 3, "photo2.jpg", "2 of 2" },
        { "only", 1, 1, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so trip builds its folder in a fresh vault each
        // time.
        FileManager::remove();
        if (FileSystem::exists(vault()))
            FileSystem::removeItem(vault());
        auto folder = trip(c.pictures);
        auto browser = browse(folder);
        auto viewer = tapPicture(*browser, c.open);
        ASSERT_TRUE(viewer);
        // The slideshow is started first so the checks below can see that deleting stops it.
        viewer->playAction();
        deleteShownPicture(*viewer);
        EXPECT_EQ(folder->subelements().size(), size_t(c.pictures - 1));
        if (c.shownAfter) {
            EXPECT_EQ(navigation->topViewController(), viewer);
            EXPECT_EQ(viewer->centerFile()->name(), c.shownAfter);
            EXPECT_EQ(viewer->title(), c.titleAfter);
            EXPECT_FALSE(viewer->isSlideshowRunning()) << "deleting stops the slideshow";
            EXPECT_EQ(viewer->toolbarItemWithTag(JXPhotoViewController::kPlayPauseTag)->systemItem(), BarButtonSystemItem::Play);
        } else {
            // With no picture left the viewer pops itself, leaving the root and the browser, and
            // clears its centre index to -1.
            EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the viewer closes itself, once";
            EXPECT_EQ(navigation->topViewController(), browser);
            EXPECT_EQ(viewer->centerPhotoIndex(), -1);
            EXPECT_FALSE(viewer->centerPhoto());
            EXPECT_TRUE(browser->filteredItems().empty());
        }
        // Returning to the root without animation gives the next case's browse the same starting
        // stack.
        navigation->popToRootViewControllerAnimated(false);
        driver().advance(1.0);
    }
}

TEST_F(PhotoViewControllerTest, aPictureTheVaultCouldNotDeleteStaysAndTheUserIsTold)
{
    auto folder = trip(2);
    auto viewer = tapPicture(*browse(folder), 1);
    ASSERT_TRUE(viewer);
    // Marking the shown file as undeletable makes the deletion fail, so the alert appears and the
    // list, the set and the title stay as they were.
    viewer->centerFile()->setCanDelete(false);
    deleteShownPicture(*viewer);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localizedString("DeleteImageErrorMsg"));
    EXPECT_EQ(viewer->imageList().size(), 2u);
    EXPECT_EQ(viewer->photoSet()->numberOfPhotos(), 2);
    EXPECT_EQ(viewer->title(), "1 of 2");
    EXPECT_TRUE(lists(folder, "photo1.jpg"));
}

TEST_F(PhotoViewControllerTest, titlesAndButtonsFollowTheCountAndThePosition)
{
    // Viewers are built directly from photo sets of 0, 1, 2 and 5 placeholder photos, with no
    // files behind them, replacing the fixture's navigation controller each time.
    for (int count : { 0, 1, 2, 5 }) {
        std::vector<std::shared_ptr<Photo>> photos;
        for (int i = 0; i < count; ++i)
            photos.push_back(std::make_shared<Photo>("p", "file:///nowhere/p.jpg", "", "", QSizeF(4, 3)));
        auto set = PhotoSet::create("Pictures", photos);
        auto viewer = JXPhotoViewController::initWithPhotoSource(set);
        navigation = std::make_shared<NavigationController>(viewer);
        window->setRootViewController(navigation);
        driver().runPending();
        // std::max lets the empty set still check index 0 once.
        for (int index = 0; index < std::max(count, 1); ++index) {
            SCOPED_TRACE(std::to_string(count) + " photos, index " + std::to_string(index));
            viewer->moveToPhotoAtIndex(index, false);
            viewer->updateChrome();
            // Fewer than two photos shows the set's title, otherwise "n of count". Play needs at
            // least two photos, previous is off at index 0 and next is off at the last index; for
            // example count 5, index 4 gives "5 of 5" with next disabled.
            EXPECT_EQ(viewer->title(), count < 2 ? std::string("Pictures") : formatString("%d of %d", index + 1, count));
            EXPECT_EQ(viewer->toolbarItemWithTag(JXPhotoViewController::kPlayPauseTag)->isEnabled(), count > 1);
            EXPECT_EQ(viewer->previousButton()->isEnabled(), index > 0);
            EXPECT_EQ(viewer->nextButton()->isEnabled(), index < count - 1);
            EXPECT_FALSE(viewer->navigationItem()->rightBarButtonItem());
        }
        // Indices just past either end return null.
        EXPECT_EQ(set->photoAtIndex(count), nullptr);
        EXPECT_EQ(set->photoAtIndex(-1), nullptr);
    }
}

TEST_F(PhotoViewControllerTest, theFullPictureLoadsAtOnceAfterHalfASecondOrAQuarter)
{
    auto viewer = tapPicture(*browse(trip(3)), 1);
    ASSERT_TRUE(viewer);
    auto first = std::dynamic_pointer_cast<PhotoView>(viewer->scrollView()->centerPage());
    // The starting picture is requested at once, with no timer.
    EXPECT_TRUE(first->isLoadingFullImage() || first->shown() == PhotoView::Shown::Full) << "the start picture at once";
    EXPECT_FALSE(viewer->isImageLoadTimerPending());
    waitForPictures(*viewer);

    press(viewer->nextButton(), *viewer);
    EXPECT_EQ(viewer->title(), "2 of 3");
    auto second = std::dynamic_pointer_cast<PhotoView>(viewer->scrollView()->centerPage());
    EXPECT_NE(second->shown(), PhotoView::Shown::Full);
    EXPECT_FALSE(second->isLoadingFullImage());
    // 0.48 and then 0.04 more seconds bracket the half-second delay: the timer is still pending
    // just before 0.5 s and has fired just after.
    driver().advance(0.48);
    EXPECT_TRUE(viewer->isImageLoadTimerPending());
    EXPECT_FALSE(second->isLoadingFullImage());
    driver().advance(0.04);
    EXPECT_FALSE(viewer->isImageLoadTimerPending());
    EXPECT_TRUE(second->isLoadingFullImage() || second->shown() == PhotoView::Shown::Full);
    waitForPictures(*viewer);

    // A release that stays on the page waits a quarter of a second after the bounce.
    auto& scroll = *viewer->scrollView();
    // A 40-point drag that stays on the same page.
    driver().drag(TestDriver::screenPoint(scroll, { 160, 240 }), TestDriver::screenPoint(scroll, { 200, 240 }), 2, 0.05);
    driver().advance(0.35); // the bounce back takes 0.3 s
    // A 0.3 s bounce plus the quarter second puts the request about 0.55 s after release: still
    // pending at 0.35 and at 0.5, fired by 0.6.
    EXPECT_TRUE(viewer->isImageLoadTimerPending());
    driver().advance(0.15);
    EXPECT_TRUE(viewer->isImageLoadTimerPending());
    driver().advance(0.1);
    EXPECT_FALSE(viewer->isImageLoadTimerPending());
    EXPECT_EQ(viewer->title(), "2 of 3");
}

TEST_F(PhotoViewControllerTest, aTapHidesTheChromeWithAFadeAndAnotherShowsItAtOnce)
{
    auto viewer = tapPicture(*browse(trip(2)), 1);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isShowingChrome());
    auto& scroll = *viewer->scrollView();
    driver().tap(scroll);
    driver().advance(0.2);
    // After 0.2 s the chrome already counts as hidden and the status bar is gone, but the toolbar
    // is still fading; by 0.5 s its alpha is 0 and the navigation bar is hidden.
    EXPECT_FALSE(viewer->isShowingChrome());
    EXPECT_TRUE(Application::shared().isStatusBarHidden());
    EXPECT_GT(viewer->toolbar()->presentationAlpha(), 0) << "fading";
    driver().advance(0.3);
    EXPECT_EQ(viewer->toolbar()->alpha(), 0);
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    driver().tap(scroll);
    driver().advance(0.2);
    EXPECT_TRUE(viewer->isShowingChrome());
    // The presentation alpha is already 1 after 0.2 s, so showing has no fade.
    EXPECT_EQ(viewer->toolbar()->presentationAlpha(), 1);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(Application::shared().isStatusBarHidden());
}

TEST_F(PhotoViewControllerTest, theSlideshowRunsAtTheSettingsIntervalAndWrapsAround)
{
    // A three-second interval, starting on the second of three pictures.
    TouchSequenceHelper::setTimeSpanForSlideShow(3);
    auto viewer = tapPicture(*browse(trip(3)), 2);
    ASSERT_TRUE(viewer);
    press(viewer->toolbarItemWithTag(JXPhotoViewController::kPlayPauseTag), *viewer);
    EXPECT_EQ(viewer->toolbarItemWithTag(JXPhotoViewController::kPlayPauseTag)->systemItem(), BarButtonSystemItem::Pause);
    // At 2.9 s the title is unchanged, at 3.1 s it has moved on, and three seconds later it has
    // wrapped from the last picture to the first.
    driver().advance(2.9);
    EXPECT_EQ(viewer->title(), "2 of 3");
    driver().advance(0.2);
    EXPECT_EQ(viewer->title(), "3 of 3");
    driver().advance(3);
    EXPECT_EQ(viewer->title(), "1 of 3") << "from the last back to the first";
    // Pressing next both stops the slideshow and moves one picture; the ten idle seconds then show
    // that no timer is left running.
    press(viewer->nextButton(), *viewer);
    EXPECT_FALSE(viewer->isSlideshowRunning()) << "an arrow stops it";
    EXPECT_EQ(viewer->toolbarItemWithTag(JXPhotoViewController::kPlayPauseTag)->systemItem(), BarButtonSystemItem::Play);
    EXPECT_EQ(viewer->title(), "2 of 3");
    driver().advance(10);
    EXPECT_EQ(viewer->title(), "2 of 3");
}

TEST_F(PhotoViewControllerTest, mailRefusesAPictureOverTheLimitAndComposesOneWithin)
{
    auto folder = trip(1);
    auto picture = std::dynamic_pointer_cast<File>(folder->subelements().front());
    auto bytes = *FileSystem::readFile(picture->path());
    std::string content(bytes.begin(), bytes.end());
    // Pads the real JPEG with zero bytes to one byte over MaxEmailAttachmentBytes, so only the
    // size decides the outcome.
    content.resize(FileMailComposer::MaxEmailAttachmentBytes + 1, '\0');
    writeFile(picture->path(), content);
    auto viewer = tapPicture(*browse(folder), 1);
    ASSERT_TRUE(viewer);

    press(systemItem(*viewer, BarButtonSystemItem::Action), *viewer);
    auto sheet = ActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    // The sheet offers email, clipboard copy and camera roll export, in that order, followed by
    // Cancel.
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), localizedString("EmailImage"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), localizedString("CopyToClipboard"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), localizedString("ExportToCameraRoll"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), localizedString("Cancel"));
    EXPECT_TRUE(driver().pressActionSheetButton(localizedString("EmailImage")));
    driver().advance(0.5);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Failed!");
    EXPECT_EQ(alert->message(), localizedString("DataEmailErrorMsg"));
    // The refusal shows only the alert; no composer is presented.
    EXPECT_FALSE(viewer->presentedViewController());
    ButtonPanel::dismissAllWithoutReports();

    // Exactly at the limit the composer comes up with the picture attached.
    content.resize(FileMailComposer::MaxEmailAttachmentBytes);
    // Truncating to exactly MaxEmailAttachmentBytes shows the limit is inclusive. emailImage is
    // called directly, since the sheet path was already checked above.
    writeFile(picture->path(), content);
    viewer->emailImage();
    driver().advance(1.0);
    EXPECT_TRUE(std::dynamic_pointer_cast<MailComposeViewController>(viewer->presentedViewController()));
}

TEST_F(PhotoViewControllerTest, doubleTapZoomsTheShownPictureAndBack)
{
    auto viewer = tapPicture(*browse(trip(2)), 2);
    ASSERT_TRUE(viewer);
    waitForPictures(*viewer);
    auto& scroll = *viewer->scrollView();
    const QPointF point = TestDriver::screenPoint(scroll, { 200, 260 });
    // Two taps at one point 0.1 s apart form a double tap.
    driver().tapAt(point);
    driver().advance(0.1);
    driver().tapAt(point);
    driver().advance(0.5); // apart enough that the next tap starts a new double tap
    // Zoomed in, the page hides its extras, such as the caption.
    EXPECT_NEAR(scroll.zoomScale(), 3.08, 0.01);
    auto page = std::dynamic_pointer_cast<PhotoView>(scroll.centerPage());
    EXPECT_TRUE(page->hidesExtras()) << "no caption over a zoomed picture";
    saveSnapshotForViewing(driver(), "photo-viewer-zoomed");

    // A second double tap at the same point returns to scale 1 and brings the extras back, without
    // changing the page.
    driver().tapAt(point);
    driver().advance(0.1);
    driver().tapAt(point);
    driver().advance(0.35);
    EXPECT_EQ(scroll.zoomScale(), 1);
    EXPECT_FALSE(page->hidesExtras());
    EXPECT_EQ(viewer->title(), "2 of 2");
}

// Scans as TIFFs, at 8 and at 16 bits a channel: each shows whole, and zooms.
TEST_F(PhotoViewControllerTest, tiffPicturesOf8And16BitsShowAndZoom)
{
    // The two scans are generated at 640 x 480 in one colour, one with 8 and one with 16 bits a
    // channel.
    auto folder = userFolder("Scans");
    const std::pair<const char*, const char*> scans[] = { { "scan8.tiff", "rgb24" }, { "scan16.tif", "rgb48le" } };
    const QColor colour(30, 110, 170);
    for (const auto& [name, pixelFormat] : scans)
        ASSERT_TRUE(makeTestPicture(fileIn(folder, name)->path(), "tiff", pixelFormat, QSize(640, 480), colour)) << name;
    auto viewer = tapPicture(*browse(folder), 1);
    ASSERT_TRUE(viewer);
    for (size_t i = 0; i < std::size(scans); ++i) {
        SCOPED_TRACE(scans[i].first);
        if (i > 0) {
            swipeLeft(*viewer);
            // The extra half second lets the delayed full-image request go out before waiting.
            driver().advance(0.5);
        }
        EXPECT_EQ(viewer->centerFile()->name(), scans[i].first);
        EXPECT_EQ(viewer->photoSet()->photoAtIndex(int(i))->size(), QSizeF(640, 480));
        waitForPictures(*viewer);
        auto page = centrePage(*viewer);
        ASSERT_EQ(page->shown(), PhotoView::Shown::Full);
        EXPECT_EQ(page->image().qimage().size(), QSize(640, 480));
        // The centre colour matching the fill shows both bit depths decode correctly.
        EXPECT_TRUE(similarColours(centreColour(page->image().qimage()), colour));
        const double height = viewer->scrollView()->bounds().height();
        // 640 x 480 fitted to the 320-point width is 240 high, centred in the scroll view's
        // height.
        EXPECT_TRUE(fuzzyEqual(page->frame(), QRectF(0, (height - 240) / 2, 320, 240)));
    }
    saveSnapshotForViewing(driver(), "photo-viewer-16-bit-tiff");

    auto& scroll = *viewer->scrollView();
    const QPointF point = TestDriver::screenPoint(scroll, { 160, 240 });
    driver().tapAt(point);
    driver().advance(0.1);
    driver().tapAt(point);
    driver().advance(0.5);
    EXPECT_GT(scroll.zoomScale(), 1) << "a double tap zooms the TIFF";
    saveSnapshotForViewing(driver(), "photo-viewer-16-bit-tiff-zoomed");
}

TEST_F(PhotoViewControllerTest, aPictureChosenInTheThumbnailGridBecomesTheCentreOne)
{
    auto viewer = tapPicture(*browse(trip(5)), 1);
    ASSERT_TRUE(viewer);
    waitForPictures(*viewer);
    // Until a test places it, the viewer's bar has no grid button.
    EXPECT_FALSE(viewer->navigationItem()->rightBarButtonItem()) << "nothing offers the grid on screen";

    // Its own button opens the grid over the browser.
    viewer->navigationItem()->setRightBarButtonItem(viewer->thumbnailsButtonItem());
    // Running pending work lets the bar build a view for the new item, so rightView has something
    // to tap.
    driver().runPending();
    auto seeAll = navigation->navigationBar()->rightView();
    ASSERT_TRUE(seeAll);
    driver().tap(*seeAll);
    driver().advance(1.0);
    auto thumbs = std::dynamic_pointer_cast<ThumbsViewController>(navigation->topViewController());
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs, viewer->thumbsController());
    EXPECT_EQ(thumbs->title(), viewer->photoSource()->title());
    auto grid = thumbs->gridView();
    // Five items in four columns make two rows.
    ASSERT_EQ(grid->numberOfItems(), 5);
    EXPECT_EQ(grid->numberOfColumns(), 4);
    // A tile counts as shown once the first subview of its content view is an ImageView holding a
    // non-null image. Thumbnails arrive asynchronously, so the test polls for them.
    auto thumbnailShown = [&](int index) {
        auto picture = std::dynamic_pointer_cast<ImageView>(grid->cellForItemAtIndex(index)->contentView()->subviews().front());
        return picture && !picture->image().isNull();
    };
    EXPECT_TRUE(RunLoop::runUntil([&] {
        for (int index = 0; index < 5; ++index)
            if (!thumbnailShown(index))
                return false;
        return true;
    })) << "every tile shows its picture";
    driver().runPending();
    saveSnapshotForViewing(driver(), "photo-thumbnails");

    // Tapping tile 3 pops the grid and makes photo 3 the centre, shown as "4 of 5".
    driver().tap(*grid->cellForItemAtIndex(3));
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), viewer) << "the grid goes";
    EXPECT_EQ(viewer->centerPhotoIndex(), 3);
    EXPECT_EQ(viewer->centerPhoto(), viewer->photoSource()->photoAtIndex(3));
    EXPECT_EQ(viewer->title(), "4 of 5");
}

TEST_F(PhotoViewControllerTest, aFlickOrDragFromAThumbnailScrollsTheGridAndOnlyATapChoosesIt)
{
    // Seven rows of thumbnails: more than the grid shows, so it scrolls.
    auto viewer = tapPicture(*browse(trip(28)), 1);
    // 28 pictures in four columns make seven rows.
    ASSERT_TRUE(viewer);
    waitForPictures(*viewer);
    // The viewer takes its button away whenever it updates its bars: put it back each time.
    auto showGrid = [&] {
        viewer->navigationItem()->setRightBarButtonItem(viewer->thumbnailsButtonItem());
        driver().runPending();
        auto seeAll = navigation->navigationBar()->rightView();
        EXPECT_TRUE(seeAll);
        if (seeAll)
            driver().tap(*seeAll);
        driver().advance(1.0);
    };
    showGrid();
    auto thumbs = viewer->thumbsController();
    ASSERT_TRUE(thumbs);
    auto grid = thumbs->gridView();
    // An offset range over 100 points shows the grid can scroll at all.
    ASSERT_GT(grid->maximumContentOffset().y(), 100);

    // Each gesture starts from offset 0 with photo 0 as the centre and is performed on tile 9. The
    // grid must scroll only when gesture.scrolls, and after 3 s it must be gone, with photo 9 as
    // the centre, only when gesture.opens.
    for (const auto& gesture : tileGestures()) {
        SCOPED_TRACE(gesture.name);
        // A gesture that opened a picture left the viewer on top, so the grid is reopened first.
        if (navigation->topViewController() != thumbs)
            showGrid();
        ASSERT_EQ(navigation->topViewController(), thumbs);
        grid->setContentOffset(QPointF(0, 0));
        viewer->setCenterPhoto(viewer->photoSource()->photoAtIndex(0));
        driver().runPending();
        performTileGesture(driver(), gesture, TestDriver::screenPoint(*grid->cellForItemAtIndex(9)));
        EXPECT_EQ(grid->contentOffset().y() > 0, gesture.scrolls) << "offset " << grid->contentOffset().y();
        driver().advance(3.0);
        EXPECT_EQ(navigation->topViewController() != thumbs, gesture.opens);
        EXPECT_EQ(viewer->centerPhotoIndex(), gesture.opens ? 9 : 0);
    }
}
}

TEST_F(PhotoViewControllerTest, thePictureLiesUnderTheBarsSoHidingThemLeavesNoBand)
{
    auto viewer = tapPicture(*browse(trip(2)), 1);
    ASSERT_TRUE(viewer);
    waitForPictures(*viewer);
    auto& scroll = *viewer->scrollView();
    // photo1.jpg is 440 x 300, so fitted to the 320-point width it is 320 * 300 / 440, about
    // 218.2, high, centred on the 480-point screen.
    const double fitted = 320.0 * 300 / 440;
    for (bool chrome : { true, false }) {
        SCOPED_TRACE(chrome ? "bars shown" : "bars hidden");
        if (viewer->isShowingChrome() != chrome) {
            driver().tap(scroll);
            driver().advance(0.5);
        }
        ASSERT_EQ(Application::shared().isStatusBarHidden(), !chrome);
        // The scroll view fills the whole screen whether or not the bars show, so hiding them does
        // not move the picture.
        EXPECT_EQ(scroll.convertRectToView(scroll.bounds(), nullptr), QRectF(0, 0, 320, 480)) << "the whole screen, in both";
        EXPECT_TRUE(fuzzyEqual(scroll.centerPage()->frame(), QRectF(0, (480 - fitted) / 2, 320, fitted))) << "the picture stays put";
        auto bar = navigation->navigationBar();
        // The navigation bar sits 20 points down, below the status bar, while the chrome shows,
        // and at 0 when it is hidden.
        EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr).top(), chrome ? 20 : 0) << "below the status bar";
    }
    saveSnapshotForViewing(driver(), "photo-viewer-bars-hidden");

    navigation->popViewControllerAnimated(false);
    driver().advance(0.5);
    // Back in the browser, the navigation view starts 20 points down and is 460 high.
    EXPECT_EQ(navigation->view()->frame(), QRectF(0, 20, 320, 460)) << "the browser gives the status bar its place back";
}

TEST_F(PhotoViewControllerTest, theViewerTurnsWithTheDeviceItsToolbarAndPictureFollow)
{
    auto viewer = tapPicture(*browse(trip(3)), 2);
    ASSERT_TRUE(viewer);
    waitForPictures(*viewer);
    auto& scroll = *viewer->scrollView();
    struct Case {
        const char* name;
        DeviceOrientation device;
        bool zoomed; // double-clicked before the turn, and again after it to go back to fit
        InterfaceOrientation interface;
        QSizeF screen;
        double toolbarHeight;
        QRectF picture; // photo2.jpg is 480 x 300
    };
    // The cases run in order, each turning from where the previous one left off. The upside-down
    // case expects LandscapeRight to stay, carried over from the case before it. The toolbar is 34
    // high in landscape and 44 in portrait.
    const Case cases[] = {
        { "landscape 3", DeviceOrientation::LandscapeLeft, false, InterfaceOrientation::LandscapeRight, { 480, 320 }, 34, { 0, 10, 480, 300 } },
        { "upside down is refused", DeviceOrientation::PortraitUpsideDown, false, InterfaceOrientation::LandscapeRight, { 480, 320 }, 34,
            { 0, 10, 480, 300 } },
        { "landscape 4", DeviceOrientation::LandscapeRight, false, InterfaceOrientation::LandscapeLeft, { 480, 320 }, 34, { 0, 10, 480, 300 } },
        { "portrait", DeviceOrientation::Portrait, false, InterfaceOrientation::Portrait, { 320, 480 }, 44, { 0, 140, 320, 200 } },
        { "zoomed in portrait, to landscape", DeviceOrientation::LandscapeLeft, true, InterfaceOrientation::LandscapeRight, { 480, 320 }, 34,
            { 0, 10, 480, 300 } },
        { "zoomed in landscape, to portrait", DeviceOrientation::Portrait, true, InterfaceOrientation::Portrait, { 320, 480 }, 44,
            { 0, 140, 320, 200 } },
    };
    auto doubleClick = [&](const QPointF& point) {
        driver().tapAt(point);
        driver().advance(0.1);
        driver().tapAt(point);
        driver().advance(0.5); // apart enough that the next click starts a new double click
    };
    // Where the middle of the screen lies on the picture, as fractions of its width and height.
    auto middleOnPicture = [&] {
        // For example, a picture frame at x 0 and 960 wide with the middle at x 240 gives 0.25.
        const QRectF picture = scroll.centerPage()->frame();
        const QPointF middle = scroll.bounds().center();
        return QPointF((middle.x() - picture.x()) / picture.width(), (middle.y() - picture.y()) / picture.height());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double zoom = 1;
        QPointF middle;
        if (c.zoomed) {
            // The zoom is aimed 70% across and 60% down, off centre, so keeping the same spot in
            // the middle through the turn is a real check.
            doubleClick(TestDriver::screenPoint(scroll, { scroll.bounds().width() * 0.7, scroll.bounds().height() * 0.6 }));
            zoom = scroll.zoomScale();
            ASSERT_GT(zoom, 2);
            middle = middleOnPicture();
        }
        driver().turnDevice(c.device);
        driver().runPending();
        EXPECT_EQ(Application::shared().statusBarOrientation(), c.interface);
        EXPECT_EQ(viewer->view()->frame().size(), c.screen);
        EXPECT_EQ(viewer->toolbar()->frame(), QRectF(0, c.screen.height() - c.toolbarHeight, c.screen.width(), c.toolbarHeight));
        if (c.zoomed) {
            // The zoom scale and the spot under the screen's middle must each stay within 0.01
            // through the turn.
            EXPECT_NEAR(scroll.zoomScale(), zoom, 0.01) << "the zoom stays within its bounds";
            EXPECT_TRUE(scroll.centerPage()->frame().contains(scroll.bounds().center())) << "the picture stays on screen";
            EXPECT_NEAR(middleOnPicture().x(), middle.x(), 0.01);
            EXPECT_NEAR(middleOnPicture().y(), middle.y(), 0.01) << "the middle of the screen shows the same place";
            if (c.device == DeviceOrientation::Portrait)
                saveSnapshotForViewing(driver(), "photo-viewer-zoomed-turned");
            // A second double click returns to fit before the frame is compared with the case's
            // picture.
            doubleClick(TestDriver::screenPoint(scroll));
        }
        EXPECT_TRUE(fuzzyEqual(scroll.centerPage()->frame(), c.picture));
        auto caption = std::dynamic_pointer_cast<PhotoView>(scroll.centerPage())->captionLabel();
        EXPECT_FALSE(caption->isHidden());
        const auto toolbar = viewer->toolbar();
        // The caption's bottom may not go below the toolbar's top, with 1e-6 of slack for
        // rounding.
        EXPECT_LE(caption->convertRectToView(caption->bounds(), nullptr).bottom(),
            toolbar->convertRectToView(toolbar->bounds(), nullptr).top() + 1e-6)
            << "the caption lies above the toolbar";
        if (c.device == DeviceOrientation::LandscapeLeft && !c.zoomed)
            saveSnapshotForViewing(driver(), "photo-viewer-landscape");
    }

    // After the turns, a swipe in landscape must still move to the next picture.
    driver().turnDevice(DeviceOrientation::LandscapeLeft);
    swipeLeft(*viewer);
    EXPECT_EQ(viewer->title(), "3 of 3") << "paging still works turned";
    EXPECT_EQ(viewer->centerFile()->name(), "photo3.jpg");
}
