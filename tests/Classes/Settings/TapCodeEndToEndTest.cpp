/*
 * Checks across two processes that a tap code set through the screens controls a later launch.
 * `Launch` sets up the paths, identity, helpers and app delegate for one home directory, and its
 * destructor tears them down in roughly the reverse order. The main test runs a first `Launch`
 * inside a block, so its teardown ends before `secondLaunch` starts this same test binary again on
 * the same home. The child picks its branch ("right" or "wrong") from two environment variables
 * and runs only the `TapCodeSecondLaunch` test. The parent then reads the child's exit status and
 * merged output and checks that neither secret appears in it.
 */
#include "Classes/Common/FileManager.h"
#include "Classes/CustomUI/LoadingView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/QuelvarinAppDelegate.h"
#include "Classes/Settings/SettingsViewController.h"
#include "Classes/TextEditor/NotesViewController.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/ProtectionViewController.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/Classes/SnapshotForViewing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

// A tap code set through the screens reaches a later launch: the first process goes from the
// lock through the vault's Settings to the protection screen and the recorder; a new process of
// this same test program (a second launch that knows only the disk) then takes the lock.

namespace {

// The parent passes the home path to the child through this variable.
constexpr const char* kHomeVariable = "QUELVARIN_E2E_HOME";
// Chooses the child's branch: "right" taps the stored code, anything else taps a wrong one.
constexpr const char* kEntryVariable = "QUELVARIN_E2E_ENTRY";
// Each letter picks a tap zone by its offset from 'A', so "BGEA" taps zones 1, 6, 4 and 0.
const std::string kTapCode = "BGEA";
const std::string kResetCode = "letmein";

// One launch of the application in the given home, as main does, with the test driver's input.
class Launch {
public:
    // The paths are set before the strings are reloaded and the app is created, so both see this
    // launch's home.
    explicit Launch(const std::string& home)
    {
        Paths::setHomeDirectory(home);
        Paths::setSharedCachesDirectory(FileSystem::join(home, "caches"));
        // No home-screen helper answers here.
        Paths::setRuntimeDirectory(FileSystem::join(home, "run"));
        // Resources come from the source tree only when `QUELVARIN_SOURCE_DIR` is set; otherwise
        // the resources directory is left as it was.
        if (const char* source = std::getenv("QUELVARIN_SOURCE_DIR"))
            Paths::setResourcesDirectory(std::string(source) + "/Resources");
        LocalizedStrings::reload();
        // A fixed identifier gives the first and the second process the same device identity.
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        // The helpers are removed here and again in the destructor, so each launch is bracketed.
        TouchSequenceHelper::remove();
        FileManager::remove();
        setHelperClient(std::make_shared<AppsDataCache>());
        driver = std::make_unique<TestDriver>();
        app = QuelvarinAppDelegate::createWithMainInterface();
        Application::shared().setDelegate(app);
        // The app sees the launch callback exactly as a real start would, after the delegate is
        // installed.
        app->applicationDidFinishLaunching(Application::shared());
    }

    ~Launch()
    {
        // Panels are dismissed before the app is released, and the app before the driver that fed
        // it input, which reverses the construction order.
        ButtonPanel::dismissAllWithoutReports();
        app.reset();
        driver.reset();
        setHelperClient(nullptr);
        FileManager::remove();
        TouchSequenceHelper::remove();
        // The caches and runtime paths are reset to empty; the home and resources paths are left
        // as they are.
        Paths::setSharedCachesDirectory({});
        Paths::setRuntimeDirectory({});
    }

    // Taps the lock screen's zones letter by letter. `at()` throws on any letter whose zone does
    // not exist.
    void tapZones(const std::string& code)
    {
        auto lock = app->enterTouchSequenceHelper();
        for (char letter : code)
            driver->tap(*lock->touchView()->zones().at(size_t(letter - 'A')));
    }

    // Polls, advancing the driver 0.1 each pass, until the root navigation's top screen is the
    // directory manager. Returns false if that does not happen within the bound of 20.
    bool vaultIsOpen()
    {
        return RunLoop::runUntil(
            [&] {
                driver->advance(0.1);
                auto navigation = app->rootNavigationController();
                return navigation && std::dynamic_pointer_cast<DirectoryManagerController>(navigation->topViewController());
            },
            20);
    }

    std::shared_ptr<NavigationController> navigation() const { return app->rootNavigationController(); }

    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation()->topViewController());
    }

    // Taps row 0 of a section. The row is scrolled to the middle and pending work is run first, so
    // the cell exists before it is looked up.
    void tapRow(TableView& table, int section)
    {
        const auto path = IndexPath::forRow(0, section);
        table.scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
        driver->runPending();
        auto cell = table.cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell) << "section " << section;
        driver->tap(*cell);
        driver->advance(1.0);
    }

    void tapBarButton(bool right)
    {
        auto button = right ? navigation()->navigationBar()->rightView() : navigation()->navigationBar()->leftView();
        ASSERT_TRUE(button);
        driver->tap(*button);
        driver->advance(1.0);
    }

    // Dismisses the one-time help of a first visit.
    void dismissAlerts()
    {
        // Up to 20 alerts are answered with their first button. The guard stops the loop if an
        // alert keeps reappearing.
        for (int guard = 0; AlertView::visibleAlert() && guard < 20; ++guard) {
            driver->pressAlertButton(0);
            driver->advance(1.0);
        }
    }

    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<QuelvarinAppDelegate> app;
};

// Runs this test program again in a new process on the same home; its exit status and output.
std::pair<int, std::string> secondLaunch(const std::string& home, const std::string& entry)
{
    // The child inherits the system environment plus the two test variables.
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kHomeVariable, QString::fromStdString(home));
    environment.insert(kEntryVariable, QString::fromStdString(entry));
    child.setProcessEnvironment(environment);
    // Merging the channels lets `readAll` capture stdout and stderr together for the parent's
    // checks.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=TapCodeSecondLaunch.*" });
    // Waits up to 120000 ms. On timeout the child is killed and reaped, and the result is -1 with
    // a message.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return { -1, "the second launch did not end" };
    }
    // The exit code counts only on a normal exit; a crash reports -1.
    return { child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, child.readAll().toStdString() };
}

// The first launch turns on protection, records "BGEA" and saves a reset code. Two fresh processes
// on the same home then check that the right code opens the vault and a wrong one does not.
TEST(TapCodeEndToEndTest, aTapCodeSetThroughTheScreensOpensTheVaultOnTheNextLaunch)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        Launch first(home.path().toStdString());
        // With no protection stored yet, the first launch goes straight to the vault.
        ASSERT_TRUE(first.vaultIsOpen()) << "without protection the first launch opens the vault";
        first.dismissAlerts();

        first.tapBarButton(false); // Settings
        auto settings = first.top<SettingsViewController>();
        ASSERT_TRUE(settings);
        first.dismissAlerts();
        first.tapRow(*settings->tblContent(), SettingsViewController::SectionProtection);
        auto protection = first.top<ProtectionViewController>();
        ASSERT_TRUE(protection);
        first.dismissAlerts();

        // The protection switch is the accessory view of the row's cell, so it is tapped directly.
        auto switchCell = protection->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(0, ProtectionViewController::RowProtection));
        ASSERT_TRUE(switchCell && switchCell->accessoryView());
        first.driver->tap(*switchCell->accessoryView());
        first.driver->advance(1.0);
        first.tapRow(*protection->tblContent(), ProtectionViewController::RowTouchSequence);
        auto recorder = first.top<SetTouchSequenceViewController>();
        ASSERT_TRUE(recorder);
        first.dismissAlerts();
        for (char letter : kTapCode)
            first.driver->tap(*recorder->helper()->touchView()->zones().at(size_t(letter - 'A')));
        // The right bar button is Done, which stores the recorded code and returns to the
        // protection screen.
        first.tapBarButton(true); // Done
        ASSERT_EQ(first.top<ProtectionViewController>(), protection);

        first.tapRow(*protection->tblContent(), ProtectionViewController::RowResetCode);
        first.driver->typeText(kResetCode);
        first.tapBarButton(true); // Save
        EXPECT_EQ(first.top<SettingsViewController>(), settings) << "saved";
    }

    auto [rightStatus, rightOutput] = secondLaunch(home.path().toStdString(), "right");
    EXPECT_EQ(rightStatus, 0) << rightOutput;
    // A skipped child also exits with 0, so the gtest "OK" line is what shows the child's test
    // really ran and passed.
    EXPECT_NE(rightOutput.find("[       OK ] TapCodeSecondLaunch"), std::string::npos) << rightOutput;
    // Neither secret may appear in a child's merged output.
    EXPECT_EQ(rightOutput.find(kTapCode), std::string::npos) << "the tap code is never logged";
    auto [wrongStatus, wrongOutput] = secondLaunch(home.path().toStdString(), "wrong");
    EXPECT_EQ(wrongStatus, 0) << wrongOutput;
    EXPECT_NE(wrongOutput.find("[       OK ] TapCodeSecondLaunch"), std::string::npos) << wrongOutput;
    EXPECT_EQ(wrongOutput.find(kResetCode), std::string::npos) << "the reset code is never logged";
}

// The second launch; it runs only when the test above starts it.
TEST(TapCodeSecondLaunch, theStoredCodeDecides)
{
    // Without both variables the test skips, so a plain run of the program passes over it.
    const char* home = std::getenv(kHomeVariable);
    const char* entry = std::getenv(kEntryVariable);
    if (!home || !entry)
        GTEST_SKIP() << "started by TapCodeEndToEndTest only";
    Launch second(home);
    if (std::string(entry) == "right") {
        second.tapZones(kTapCode);
        EXPECT_TRUE(second.vaultIsOpen()) << "the code opens the vault";
        return;
    }
    // "HHHH" taps zone 7 four times, which is not the stored code.
    second.tapZones("HHHH");
    // Time is advanced past the default entry window plus 0.5, so the entry is judged.
    second.driver->advance(TouchSequenceHelper::DefaultTimeSpan + 0.5);
    auto navigation = second.navigation();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), second.app->notesViewController()) << "a wrong entry shows the decoy";
    // Fails only if the vault root exists and the directory manager is on top, which is the vault
    // opened.
    EXPECT_FALSE(FileSystem::exists(FileManager::rootDirectoryPath()) && second.top<DirectoryManagerController>());
}

}
