/*
 * Tests how the application delegate routes a launch. Without protection, or after the right tap
 * code, the vault browser opens. After a failed entry, the helper is asked to open the application
 * named in the hide-as record, or else the notes decoy is shown. An unreadable settings archive
 * keeps everything shut. Each test clears the touch-sequence and file-manager singletons, so every
 * launch reads its state from disk. `launch` injects a helper client that counts list questions
 * and records open requests, and the tap helpers drive the lock screen's zones letter by letter.
 */
#include "Classes/QuelvarinAppDelegate.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/CustomUI/LoadingView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/TextEditor/NotesViewController.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "tests/Classes/SnapshotForViewing.h"
#include "tests/platform/ui/UiTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"

#include <QImage>

#include <unistd.h>

namespace {

// Holds the launched delegate and what its injected helper client saw; `opened` is cleared by hand
// in the looping test, while `appListQuestions` is never reset inside a test.
class UnlockRoutingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Caches go under the per-test folder, so whatever the launch caches stays inside it.
        Paths::setSharedCachesDirectory(folder() + "/caches");
        // Fixes the device identifier, so every run sees the same one.
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        // Drops any in-memory touch-sequence and file-manager state left by an earlier test, so
        // the launch reads both anew.
        TouchSequenceHelper::remove();
        FileManager::remove();
    }

    void TearDown() override
    {
        // Releases the delegate first, then clears the singletons, so the next test starts only
        // from what is on disk.
        app.reset();
        FileManager::remove();
        TouchSequenceHelper::remove();
        UiTest::TearDown();
    }

    // Launches the application as main does, with a helper that answers `appList` and records
    // the applications it is asked to open.
    void launch(std::optional<Value::Array> appList = std::nullopt)
    {
        app = QuelvarinAppDelegate::createWithMainInterface();
        // Captured before launching finishes so `expectTheVaultOpens` can check this first
        // interface was later taken off the window.
        interfaceView = app->rootNavigationController()->view();
        // Installed before `applicationDidFinishLaunching`, so any routing done during or after
        // the launch already goes through this client.
        app->setHelperClient({
            [this, appList] {
                // Counted so a successful entry can be shown never to ask for the application
                // list.
                ++appListQuestions;
                return appList;
            },
            [this](const std::string& appId) { opened.push_back(appId); },
        });
        // The delegate is registered with the shared application before the finish-launching call
        // is made on it.
        Application::shared().setDelegate(app);
        app->applicationDidFinishLaunching(Application::shared());
    }

    static void protectWithTapCode(const std::string& code)
    {
        // Static and needing no delegate, so it runs before `launch`: it sets the code, writes the
        // archive, and then turns protection on.
        TouchSequenceHelper::getDefaultTouchSequence()->setPassword(code);
        TouchSequenceHelper::saveTouchSequences();
        TouchSequenceHelper::setIsProtected(true);
        TouchSequenceHelper::remove(); // the launch reads the archive as the program does
    }

    void tap(const std::string& code)
    {
        // Each letter picks zone index `letter - 'A'`, so "ADHB" taps zones 0, 3, 7 and 1; a
        // letter past the last zone makes `at()` throw.
        for (char letter : code)
            driver().tap(*app->enterTouchSequenceHelper()->touchView()->zones().at(size_t(letter - 'A')));
    }

    // The entry's last touch ends without the run loop turning afterwards: the file-sharing
    // step's background pass posts its end at once, and a turn of the loop could take the
    // "Synchronizing" overlay down before it is looked at.
    void tapTheCodeThatOpens(const std::string& code)
    {
        // Every letter but the last is tapped normally, e.g. "ADH" for "ADHB".
        tap(code.substr(0, code.size() - 1));
        // The last zone is touched down through the driver and then ended with a raw pointer
        // event, which does not turn the run loop.
        auto last = TestDriver::screenPoint(*app->enterTouchSequenceHelper()->touchView()->zones().at(size_t(code.back() - 'A')));
        driver().touchDown(last);
        Application::shared().sendPointer(TouchPhase::Ended, last);
    }

    std::shared_ptr<LoadingView> overlay() const
    {
        // Only direct subviews of the window are searched; the first loading view found is
        // returned, or null when there is none.
        for (const auto& subview : app->window()->subviews()) {
            if (auto loading = std::dynamic_pointer_cast<LoadingView>(subview))
                return loading;
        }
        return nullptr;
    }

    // After a successful entry: the "Synchronizing" step, then the browser on the root.
    void expectTheVaultOpens()
    {
        // Right after the final touch, the overlay must already be up and the touch view already
        // gone.
        auto synchronizing = overlay();
        ASSERT_TRUE(synchronizing);
        EXPECT_EQ(synchronizing->lblLoading()->text(), localizedString("Synchronizing"));
        EXPECT_FALSE(app->enterTouchSequenceHelper()->touchView());
        // Waits up to 10 for a root navigation controller with no overlay, then advances the clock
        // a further second before checking the browser.
        ASSERT_TRUE(RunLoop::runUntil([&] { return app->rootNavigationController() && !overlay(); }, 10));
        driver().advance(1.0);

        auto navigation = app->rootNavigationController();
        auto browser = std::dynamic_pointer_cast<DirectoryManagerController>(navigation->topViewController());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser, app->directoryManagerController());
        EXPECT_EQ(browser->currentDirectory(), FileManager::getRootDirectory());
        EXPECT_EQ(navigation->navigationBar()->barStyle(), BarStyle::Black);
        EXPECT_EQ(navigation->toolbar()->barStyle(), BarStyle::Black);
        EXPECT_FALSE(navigation->isToolbarHidden());
        EXPECT_EQ(navigation->view()->superview(), app->window());
        // The interface captured at launch must be detached once the vault is shown.
        EXPECT_EQ(interfaceView->superview(), nullptr);
        EXPECT_TRUE(FileSystem::isDirectory(FileManager::rootDirectoryPath()));
        EXPECT_EQ(appListQuestions, 0);
    }

    // Replaced on each `launch`; assigning a new delegate releases the previous one.
    std::shared_ptr<QuelvarinAppDelegate> app;
    // The root navigation view as it stood at launch.
    std::shared_ptr<View> interfaceView;
    int appListQuestions { 0 };
    std::vector<std::string> opened;
};

TEST_F(UnlockRoutingTest, withoutProtectionTheVaultOpensAfterTheEntryTimer)
{
    launch();
    // At 0.9 seconds nothing has opened yet; the 0.2 that follows brings the clock to 1.1, past
    // the one-second entry timer.
    driver().advance(0.9);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath())) << "the vault is built only when it opens";
    // The entry timer fires without the run loop turning, as the last tap of a code ends.
    Clock::advance(0.2);
    expectTheVaultOpens();
    saveSnapshotForViewing(driver(), "vault-after-unlock");
}

TEST_F(UnlockRoutingTest, theRightTapCodeOpensTheVault)
{
    // The same code is protected and tapped, so the entry succeeds.
    protectWithTapCode("ADHB");
    launch();
    tapTheCodeThatOpens("ADHB");
    expectTheVaultOpens();
}

TEST_F(UnlockRoutingTest, startedWithTheDeviceTurnedTheLockScreenAndTheVaultStayUpright)
{
    // Set before launch and cleared right after `applyStartOrientation`, so later tests in the
    // process do not see it.
    setenv("QUELVARIN_ORIENTATION", "3", 1);
    protectWithTapCode("ADHB");
    launch();
    applyStartOrientation(); // as main does once launching has finished
    unsetenv("QUELVARIN_ORIENTATION");
    driver().runPending();
    // The device reports landscape while the interface stays portrait at 320 by 480, and the lock
    // screen fills that whole area.
    EXPECT_EQ(Device::orientation(), DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 320, 480));
    EXPECT_EQ(app->enterTouchSequenceHelper()->touchView()->frame(), QRectF(0, 0, 320, 480));

    tapTheCodeThatOpens("ADHB");
    expectTheVaultOpens();
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait) << "the vault allows portrait only";
    // The vault's navigation view starts 20 points down and is 460 tall, 480 minus those 20.
    EXPECT_EQ(app->rootNavigationController()->view()->frame(), QRectF(0, 20, 320, 460));
}

TEST_F(UnlockRoutingTest, anUnreadableSettingsArchiveKeepsTheVaultShutAndTheFileUnchanged)
{
    // Protection off and the right code tapped: both would open a vault whose archive reads.
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("ADHB");
    // The archive is written and the in-memory copy dropped, so the launch must read it back from
    // disk.
    TouchSequenceHelper::saveTouchSequences();
    TouchSequenceHelper::remove();
    auto archive = FileManager::touchSequencesFilePath();
    // The original bytes are kept to show at the end that they were neither changed nor replaced.
    auto stored = FileSystem::readFile(archive);
    ASSERT_TRUE(stored);
    // The archive cannot be read on this launch: a folder stands where it must be read from.
    ASSERT_TRUE(FileSystem::moveItem(archive, folder() + "/TouchSequences.saved"));
    ASSERT_TRUE(FileSystem::createDirectory(archive));

    // An empty helper list; in the failed-entry test this alone already prevents a hand-off.
    launch(Value::Array {});
    tap("ADHB");
    // 1.1 seconds is past the one-second opening used when protection is off.
    driver().advance(1.1);
    EXPECT_FALSE(overlay()) << "neither the tap code nor the one-second opening works";
    // Then the entry window also runs out without an entry having been accepted.
    driver().advance(TouchSequenceHelper::DefaultTimeSpan);

    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr);
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath())) << "the vault stays shut";
    auto navigation = app->rootNavigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), app->notesViewController());
    EXPECT_TRUE(FileSystem::isDirectory(archive));
    EXPECT_TRUE(FileSystem::listDirectory(archive).empty()) << "nothing was written over it";
    EXPECT_EQ(FileSystem::listDirectory(Paths::libraryDirectory()), std::vector<std::string> { "TouchSequences" })
        << "nothing was set aside or written beside it";
    // The moved-aside archive still holds exactly the bytes written at the start.
    EXPECT_EQ(FileSystem::readFile(folder() + "/TouchSequences.saved"), stored);
}

TEST_F(UnlockRoutingTest, aFailedEntryHandsOverOrShowsTheDecoy)
{
    // The only record with all three keys; every other row removes or spoils at least one of them,
    // or changes the helper list.
    const Value::Dictionary fullRecord {
        { "AppId", "com.example.weather" }, { "AppPath", "/Applications/Weather.app" }, { "AppDisplayName", "Weather" }
    };
    const Value::Array someApplications { Value(fullRecord) };
    struct Row {
        const char* name;
        std::optional<Value> record;
        std::optional<Value::Array> appList;
        bool handsOver;
    };
    // Copies the full record and replaces one key, e.g. "AppId" set to 7 or to an empty string.
    auto recordWith = [&](const char* key, Value value) {
        Value::Dictionary record = fullRecord;
        record[key] = std::move(value);
        return Value(record);
    };
    // Only the first row expects a hand-off: it needs the full record and a non-empty helper list
    // together.
    for (const Row& row : {
             Row { "a full record and a helper list", Value(fullRecord), someApplications, true },
             Row { "no record", std::nullopt, someApplications, false },
             Row { "the empty record", Value(Value::Dictionary {}), someApplications, false },
             Row { "a record of one key", Value(Value::Dictionary { { "AppId", "com.example.weather" } }), someApplications, false },
             Row { "a full record and an empty helper list", Value(fullRecord), Value::Array {}, false },
             Row { "a full record and no helper", Value(fullRecord), std::nullopt, false },
             Row { "an identifier that is no text", recordWith("AppId", 7), someApplications, false },
             Row { "an empty identifier", recordWith("AppId", ""), someApplications, false },
             Row { "a record that is no dictionary", Value(Value::Array { "com.example.weather", "x" }), someApplications, false },
         }) {
        SCOPED_TRACE(row.name);
        // Rows share one fixture, so each row clears the singletons and the hide-as file; a row
        // without a record leaves no file at all.
        TouchSequenceHelper::remove();
        FileManager::remove();
        FileSystem::removeItem(cstrHideAsPath());
        if (row.record) {
            ASSERT_TRUE(PropertyList::writeFile(cstrHideAsPath(), *row.record));
        }
        opened.clear();
        protectWithTapCode("ADHB");
        launch(row.appList);
        // A single "H" is a wrong entry, and waiting `DefaultTimeSpan + 0.1` lets the entry window
        // expire.
        tap("H");
        driver().advance(TouchSequenceHelper::DefaultTimeSpan + 0.1);

        EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr);
        EXPECT_FALSE(overlay());
        EXPECT_FALSE(app->enterTouchSequenceHelper()->touchView());
        EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath())) << "a failed entry never builds the vault";
        const auto& shown = app->window()->subviews();
        if (row.handsOver) {
            EXPECT_EQ(opened, std::vector<std::string> { "com.example.weather" });
            ASSERT_FALSE(shown.empty());
            // On a hand-off, the topmost view is a black view covering the whole window.
            EXPECT_EQ(shown.back()->backgroundColor(), QColor(Qt::black)) << "the window stays black under the hand-off";
            EXPECT_EQ(shown.back()->frame(), app->window()->bounds());
            // A hand-off shows no decoy, so the decoy checks below are skipped.
            continue;
        }
        EXPECT_TRUE(opened.empty());
        auto navigation = app->rootNavigationController();
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->topViewController(), app->notesViewController());
        EXPECT_EQ(navigation->navigationBar()->barStyle(), BarStyle::Black);
        // The decoy's navigation view is topmost, with the black view directly beneath it.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), navigation->view());
        EXPECT_EQ(shown[shown.size() - 2]->backgroundColor(), QColor(Qt::black)) << "the decoy shows over the black view";
        // Only the row without a record saves a snapshot, so the snapshot file is written once.
        if (!row.record)
            saveSnapshotForViewing(driver(), "decoy-after-wrong-entry");
    }
}

TEST_F(UnlockRoutingTest, theLogSaysNothingThatTellsAnOpenedVaultFromAWrongCode)
{
    // A vault in use, loaded anew at the unlock, with what a vault gathers over time: a folder
    // its root's saved order does not name yet, a picture, a picture and a video that give no
    // thumbnail, and a link someone put there.
    auto holiday = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Holiday");
    // A 30 by 20 blue picture that decodes, beside files with the same extensions that hold no
    // picture or movie.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(holiday->path() + "/beach.jpg"), "JPEG"));
    ASSERT_TRUE(FileSystem::writeAtomically(holiday->path() + "/damaged.jpg", std::string("no picture")));
    ASSERT_TRUE(FileSystem::writeAtomically(holiday->path() + "/damaged.mov", std::string("no movie")));
    // A link pointing outside the vault, placed among the pictures.
    ASSERT_EQ(::symlink("/etc/hostname", (holiday->path() + "/link.jpg").c_str()), 0);
    // And pictures the decoders complain about: a photo whose copy was cut short, and one whose
    // header claims more than a picture may take.
    ASSERT_TRUE(writeJpegCutShort(holiday->path() + "/cut.jpg"));
    // The header claims 30000 by 30000 pixels.
    ASSERT_TRUE(writeDecompressionBomb(holiday->path() + "/huge.png", "png", QSize(30000, 30000)));
    struct Row {
        const char* name;
        const char* code;
        bool opens;
    };
    std::vector<std::string> logs;
    // The wrong code differs from the right one only in its last letter.
    for (const Row& row : { Row { "the right code", "ADHB", true }, Row { "a wrong code", "ADHA", false } }) {
        SCOPED_TRACE(row.name);
        // Each row starts from a released delegate and cleared singletons, so both launches read
        // the same disk state.
        app.reset();
        TouchSequenceHelper::remove();
        FileManager::remove();
        protectWithTapCode("ADHB");
        // Capture runs from before launch until after the extra second, so both rows cover the
        // same stretch of time.
        testing::internal::CaptureStderr();
        launch();
        if (row.opens) {
            tapTheCodeThatOpens(row.code);
            expectTheVaultOpens();
            // Waits up to 30 for the thumbnail queue to drain, so any log lines from decoding fall
            // inside the capture.
            EXPECT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 30)) << "every thumbnail was tried";
        } else {
            tap(row.code);
            driver().advance(TouchSequenceHelper::DefaultTimeSpan + 0.1);
            ASSERT_TRUE(app->rootNavigationController());
            EXPECT_EQ(app->rootNavigationController()->topViewController(), app->notesViewController());
        }
        driver().advance(1.0);
        logs.push_back(testing::internal::GetCapturedStderr());
        // Forbidden strings include the home and documents paths, the code tapped, the folder
        // name, the decoder's format name and its rejection message.
        for (const std::string& revealing : { Paths::homeDirectory(), Paths::documentsDirectory(), std::string("Documents"),
                 std::string(row.code), std::string("Holiday"), std::string("JPEG"), std::string("Rejecting image") })
            EXPECT_EQ(logs.back().find(revealing), std::string::npos) << "\"" << revealing << "\" in the log:\n" << logs.back();
    }
    // The two captures must match exactly, not merely avoid the forbidden strings.
    EXPECT_EQ(logs[0], logs[1]) << "the log around an unlock and around a wrong code must read the same";
}

}
