/*
 * Tests the manage menu. It checks which entries a folder offers, judged by its top-level folder
 * and by the camera's abilities, and that each entry has a distinct localized title that maps back
 * to its key. End to end, it checks that the browser's manage button opens the sheet and that its
 * file manager entry starts the transfer screen with a running server for the shown folder. The
 * fixture takes the root directory before each test, and fixed obtains the default folder for a
 * file type.
 */
#include "FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "FileManagerControllers/BaseDirectoryClasses/ManageMenu.h"
#include "FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "FileManagerControllers/HTTPFileManager/HTTPServer.h"

#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/Classes/Common/VaultTestFixture.h"

#include <set>

namespace {

using Keys = std::vector<std::string>;

class ManageMenuTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        root = FileManager::getRootDirectory();
        ASSERT_TRUE(root);
    }

    static std::shared_ptr<Directory> fixed(int type) { return FileManager::createDefaultDirectoryForFileType(type); }

    std::shared_ptr<Directory> root;
};

}

TEST_F(ManageMenuTest, entriesByTopFolder)
{
    auto nestedVideos = FileManager::createSubdirectoryForDirectory(
        FileManager::createSubdirectoryForDirectory(fixed(FileTypeVideo), "Trips"), "Day 1");
    auto mine = userFolder("Mine");
    auto nestedMine = FileManager::createSubdirectoryForDirectory(mine, "Inner");
    struct Case {
        const char* label;
        std::shared_ptr<Directory> folder;
        CameraAbilities camera;
        std::optional<std::string> destructive;
        Keys others;
    };
    const Keys pictures { "CreateFolder", "StartFileManager", "AddFromCameraRoll" };
    const Keys videos { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" };
    // CameraAbilities holds two flags. In these cases TakePhoto appears when both are set, and
    // TakeVideo is missing whenever the second one is false.
    const CameraAbilities both { true, true }, photosOnly { true, false }, none {};
    // Entries follow the top-level folder, so a nested folder offers what its top folder offers. A
    // user folder offers the same list as Videos without a camera. Only the root has no
    // destructive entry.
    const Case cases[] = {
        { "the root", root, both, std::nullopt, { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" } },
        { "Text", fixed(FileTypeText), both, "DeleteAll", { "CreateFolder", "CreateTextFile", "StartFileManager" } },
        { "Audio", fixed(FileTypeAudio), both, "DeleteAll", { "CreateFolder", "StartFileManager", "AddFromMediaLibrary" } },
        { "Videos with a camera", fixed(FileTypeVideo), both, "DeleteAll",
            { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary", "TakeVideo" } },
        { "Videos without a camera", fixed(FileTypeVideo), none, "DeleteAll", videos },
        { "Videos with a camera that takes only pictures", fixed(FileTypeVideo), photosOnly, "DeleteAll", videos },
        { "a folder nested below Videos", nestedVideos, none, "DeleteAll", videos },
        { "Pictures with a camera", fixed(FileTypePicture), both, "DeleteAll",
            { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "TakePhoto" } },
        { "Pictures without a camera", fixed(FileTypePicture), none, "DeleteAll", pictures },
        { "another fixed folder", fixed(FileTypePDF), both, "DeleteAll", { "CreateFolder", "StartFileManager" } },
        { "a user folder", mine, both, "DeleteAll", videos },
        { "below a user folder", nestedMine, none, "DeleteAll", videos },
    };
    for (const auto& c : cases) {
        auto entries = ManageMenu::entriesForDirectory(c.folder, c.camera);
        EXPECT_EQ(entries.destructive, c.destructive) << c.label;
        EXPECT_EQ(entries.others, c.others) << c.label;
    }
}

TEST_F(ManageMenuTest, titlesOfEveryMenuAreDistinctAndNameTheirEntries)
{
    for (int type : { FileTypePicture, FileTypeVideo, FileTypeAudio, FileTypeText, FileTypePDF }) {
        for (const auto& folder : { root, fixed(type) }) {
            auto entries = ManageMenu::entriesForDirectory(folder, { true, true });
            Keys keys = entries.others;
            if (entries.destructive)
                keys.push_back(*entries.destructive);
            // Cancel's title goes into the set first, so no entry may share it.
            std::set<std::string> titles { localizedString("Cancel") };
            for (const auto& key : keys) {
                auto title = localizedString(key);
                EXPECT_NE(title, key) << "no text for " << key;
                EXPECT_TRUE(titles.insert(title).second) << "two entries read " << title;
                // entryForTitle maps a localized title back to its key.
                EXPECT_EQ(ManageMenu::entryForTitle(title), key);
            }
        }
    }
    EXPECT_EQ(ManageMenu::entryForTitle(localizedString("Cancel")), std::nullopt);
    // A raw key is not a title, so it maps to nothing. Cancel also maps to nothing.
    EXPECT_EQ(ManageMenu::entryForTitle("StartFileManager"), std::nullopt);
}

TEST_F(ManageMenuTest, theBrowsersMenuStartsTheWiFiTransferOverTheShownFolder)
{
    TouchSequenceHelper::remove();
    TouchSequenceHelper::setIsFirstStartMainMenu(false);
    // The transfer screen starts a server from this factory: port 0, no type, bound to the
    // loopback address.
    FileManagerController::setServerFactory([] {
        auto server = FileManagerController::createServer(0);
        server->setType({});
        server->setInterfaceAddress("127.0.0.1");
        return server;
    });
    {
        // The driver, the window and the controllers go out of scope at the closing brace, before
        // the factory and the current directory are reset below.
        TestDriver driver;
        auto window = std::make_shared<Window>();
        auto mine = userFolder("Mine");
        auto browser = std::make_shared<DirectoryManagerController>(mine);
        auto navigation = std::make_shared<NavigationController>(browser);
        navigation->setToolbarHidden(false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver.runPending();

        driver.tap(*browser->navigationItem()->rightBarButtonItem()->customView());
        driver.advance(1);
        auto sheet = driver.visibleActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "");
        EXPECT_EQ(sheet->tag(), ManageMenu::kTag);
        EXPECT_EQ(sheet->actionSheetStyle(), ActionSheetStyle::BlackOpaque);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), localizedString("DeleteAll"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), localizedString("Cancel"));
        // Six buttons: DeleteAll, the four other entries a user folder offers, and Cancel.
        EXPECT_EQ(sheet->numberOfButtons(), 6);

        ASSERT_TRUE(driver.pressActionSheetButton(localizedString("StartFileManager")));
        driver.advance(1);
        auto screen = std::dynamic_pointer_cast<FileManagerController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        // The transfer screen serves the folder the browser was showing.
        EXPECT_EQ(FileManagerController::getCurrentFileManagerDirectory(), mine);
        EXPECT_TRUE(screen->serverIsRunning());
        ButtonPanel::dismissAllWithoutReports();

        screen->btnDone_Pressed();
        driver.advance(1);
        EXPECT_EQ(navigation->topViewController(), browser);
        // Leaving the screen with Done pops it and stops its server.
        EXPECT_FALSE(screen->httpServer()->isRunning());

        // Cancel does nothing.
        driver.tap(*browser->navigationItem()->rightBarButtonItem()->customView());
        driver.advance(1);
        ASSERT_TRUE(driver.pressActionSheetButton(localizedString("Cancel")));
        driver.advance(1);
        EXPECT_EQ(navigation->topViewController(), browser);
    }
    // Restores the default factory and clears the current directory, so later tests do not inherit
    // them.
    FileManagerController::setServerFactory(nullptr);
    FileManagerController::setCurrentFileManagerDirectory(nullptr);
    TouchSequenceHelper::remove();
}
