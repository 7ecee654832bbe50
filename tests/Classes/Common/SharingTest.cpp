/*
 * Tests the alert, clipboard-copy and photo-library export helpers as they appear on screen. The
 * fixture resets the shared Application, installs a delegate whose window is made key and visible
 * so alerts and the loading overlay have somewhere to appear, and points the photo library at a
 * test folder. shownAlert and overlay read what is currently visible, and TearDown dismisses
 * panels, hides the overlay and resets the application, so no test leaves an alert or overlay for
 * the next.
 */
#include "tests/Classes/Common/VaultTestFixture.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/LoadingView.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/media/Pasteboard.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

namespace {

class WindowDelegate : public ApplicationDelegate {
public:
    // Hands the application one window that lives as long as the delegate.
    std::shared_ptr<Window> window() const override { return m_window; }
    std::shared_ptr<Window> m_window = std::make_shared<Window>();
};

// Export and clipboard copy of vault files, with the alerts and the overlay they show.
class Sharing : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        // Reset before the delegate is set so nothing from an earlier test stays attached.
        Application::shared().reset();
        Application::shared().setDelegate(delegate);
        delegate->window()->makeKeyAndVisible();
        PhotoLibrary::setRootDirectory(home() + "/Photos");
        folder = userFolder("Shared");
    }
    void TearDown() override
    {
        ButtonPanel::dismissAllWithoutReports();
        Utils::hideLoadingView();
        PhotoLibrary::setRootDirectory("");
        Application::shared().reset();
        VaultTest::TearDown();
    }

    // The alert on screen as "title: message", or "" when none shows.
    std::string shownAlert() const
    {
        auto alert = driver.visibleAlert();
        return alert ? alert->title() + ": " + alert->message() : "";
    }

    std::shared_ptr<LoadingView> overlay() const
    {
        auto& views = delegate->window()->subviews();
        // Only the topmost subview is inspected, so a LoadingView under some other view counts as
        // no overlay.
        return views.empty() ? nullptr : std::dynamic_pointer_cast<LoadingView>(views.back());
    }

    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<Directory> folder;
    TestDriver driver;
};

TEST_F(Sharing, alertMessageHasOneButton)
{
    // The message comes first and the title second.
    showAlertMessage("Message", "Title");
    auto alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "Message");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), localizedString("OK"));
    EXPECT_TRUE(driver.pressAlertButton(0));
    // Lets the dismissal started by the button press finish.
    driver.runPending();
    EXPECT_FALSE(driver.visibleAlert());
}

TEST_F(Sharing, clipboardTakesUpToEightMegabytes)
{
    // Exactly this many bytes still copy; one byte more fails.
    const size_t limit = 8'388'608;
    auto fits = fileIn(folder, "fits.jpg", std::string(limit, 'p'));
    Utils::copyToClipboard(fits);
    EXPECT_EQ(shownAlert(), "Success!: " + localizedString("PictureWasCopiedMsg"));
    // The jpg file's bytes are placed unchanged under the public.png type.
    auto copied = Pasteboard::dataForPasteboardType("public.png");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), limit);
    ButtonPanel::dismissAllWithoutReports();

    auto tooLarge = fileIn(folder, "large.mov", std::string(limit + 1, 'v'));
    Utils::copyToClipboard(tooLarge);
    EXPECT_EQ(shownAlert(), "Failed: " + localizedString("DataCopiedErrorMsg"));
    // A refused copy leaves nothing under the movie type.
    EXPECT_FALSE(Pasteboard::dataForPasteboardType("com.apple.quicktime-movie"));
    ButtonPanel::dismissAllWithoutReports();

    auto video = fileIn(folder, "clip.mov", "movie");
    Utils::copyToClipboard(video);
    EXPECT_EQ(shownAlert(), "Success!: " + localizedString("VideoWasCopiedMsg"));
    EXPECT_EQ(Pasteboard::dataForPasteboardType("com.apple.quicktime-movie"), Value::Data({ 'm', 'o', 'v', 'i', 'e' }));
    ButtonPanel::dismissAllWithoutReports();

    // A text file shows no alert at all.
    Utils::copyToClipboard(fileIn(folder, "notes.txt"));
    EXPECT_EQ(shownAlert(), "");
}

TEST_F(Sharing, exportSavesToTheAlbumUnderTheOverlay)
{
    auto picture = fileIn(folder, "photo.jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(QString::fromStdString(picture->path()), "jpeg"));

    Utils::exportFileToPhotoLibrary(picture);
    ASSERT_TRUE(overlay());
    // The overlay goes up at once with the Exporting label, while the save completes later.
    EXPECT_EQ(overlay()->lblLoading()->text(), localizedString("Exporting"));
    // Waits, up to the given limit, for the result alert that replaces the overlay.
    ASSERT_TRUE(RunLoop::runUntil([&] { return !shownAlert().empty(); }, 10));
    EXPECT_EQ(shownAlert(), localizedString("Success") + ": " + localizedString("PictureWasExportedMsg"));
    EXPECT_FALSE(overlay());
    // The album folder holds one saved picture under the name IMG_0001.JPG.
    EXPECT_EQ(FileSystem::listDirectory(PhotoLibrary::savedPhotosAlbumPath()), (std::vector<std::string> { "IMG_0001.JPG" }));
    ButtonPanel::dismissAllWithoutReports();

    // A video the album cannot hold is refused at once; other kinds are not exported.
    Utils::exportFileToPhotoLibrary(fileIn(folder, "clip.avi"));
    // The refusal is immediate, so no overlay ever shows.
    EXPECT_EQ(shownAlert(), localizedString("Error") + ": " + localizedString("ExportVideoError"));
    EXPECT_FALSE(overlay());
    ButtonPanel::dismissAllWithoutReports();
    Utils::exportFileToPhotoLibrary(fileIn(folder, "notes.txt"));
    EXPECT_EQ(shownAlert(), "");
    EXPECT_FALSE(overlay());

    // A picture that does not decode ends in an error alert, and the overlay goes.
    Utils::exportFileToPhotoLibrary(fileIn(folder, "broken.jpg", "not a picture"));
    ASSERT_TRUE(RunLoop::runUntil([&] { return !shownAlert().empty(); }, 10));
    // Only the title is checked, since the message for a picture that fails to decode is not fixed
    // by this test.
    EXPECT_EQ(driver.visibleAlert()->title(), localizedString("Error"));
    EXPECT_FALSE(overlay());
}

}
