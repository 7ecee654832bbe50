/*
 * Drives the file browser's menus, and the screens they open, through the test driver, and checks
 * both the UI and the files on disk. The fixture holds an item by its list-row accessory button or
 * its grid tile. It reads the shown action sheet back into entry keys through a title-to-key
 * lookup, and it writes real JPEG pictures with thumbnails. Each test builds folders, shows the
 * root and opens a browser. It then presses sheet buttons, the navigation bar's right view or
 * alert buttons, advancing the driver after each step so screens and alerts settle before the next
 * check.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/BrowserTestFixture.h"

#include "Classes/TextEditor/TextEditorViewController.h"

#include "Classes/Common/FileImporting/CameraCaptureHelper.h"
#include "Classes/Common/FileImporting/CameraRollImportHelper.h"
#include "Classes/Common/FileMailComposer.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddDirectoryViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/AddTextFileViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ItemMenu.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/ManageMenu.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/SetNameViewController.h"
#include "platform/media/ImagePickerController.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/HostKeyboard.h"

#include <QImage>

#include <set>

#include <sys/stat.h>

namespace {

using Names = std::vector<std::string>;
using Keys = std::vector<std::string>;

class BrowserMenuTest : public BrowserTest {
protected:
    void TearDown() override
    {
        // Clears the capture source path that a test may set, so later tests start with none; the
        // base teardown runs after.
        ImagePickerController::setCaptureSourcePath({});
        BrowserTest::TearDown();
    }

    // Holds an item: the accessory button of a file's list row, or the item's tile.
    void holdItem(DirectoryManagerController& browser, const std::shared_ptr<BaseEntity>& item)
    {
        // The row or tile index is the item's position in filteredItems, so the item must be shown
        // there.
        const auto& shown = browser.filteredItems();
        auto at = std::find(shown.begin(), shown.end(), item);
        ASSERT_NE(at, shown.end());
        const int index = int(at - shown.begin());
        // List mode holds the row's accessory button; any other view mode is treated as a
        // thumbnail grid.
        if (browser.currentDMControl() == browser.listControl()) {
            auto table = browser.listControl()->tblContent();
            // Scrolls without animation and runs pending work before asking for the cell, so the
            // row has been laid out when it is fetched.
            table->scrollToRowAtIndexPath(IndexPath::forRow(index, 0), TableViewScrollPosition::None, false);
            driver().runPending();
            auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(index, 0));
            ASSERT_TRUE(cell && cell->accessoryButton());
            driver().tap(*cell->accessoryButton());
        } else {
            auto grid = std::static_pointer_cast<DMThumbnailControl>(browser.currentDMControl());
            // A tile is held by a tap given 1.2 as its extra argument, while a list row uses a
            // plain tap on its accessory button.
            driver().tap(*grid->thumbsArray().at(size_t(index)), 1.2);
        }
        // Advancing by a second lets the action sheet come up before the caller looks for it.
        driver().advance(1.0);
    }

    // The keys of the entries on the sheet now shown, destructive one first.
    static Keys shownEntries(const ActionSheet& sheet, const std::function<std::optional<std::string>(const std::string&)>& entryForTitle)
    {
        Keys keys;
        // Skips the cancel button; every other button title becomes its entry key, in button
        // order.
        for (int i = 0; i < sheet.numberOfButtons(); ++i) {
            if (i == sheet.cancelButtonIndex())
                continue;
            // A title the lookup does not know becomes "?", so an unexpected entry shows up in the
            // compared key list instead of being dropped.
            keys.push_back(entryForTitle(sheet.buttonTitleAtIndex(i)).value_or("?"));
        }
        return keys;
    }

    void typeIntoFirstResponder(const std::string& text)
    {
        // Types into whatever holds focus, then runs pending work so the text reaches the field
        // before the next check.
        driver().typeText(text);
        driver().runPending();
    }

    template<typename Screen>
    std::shared_ptr<Screen> topScreen()
    {
        // Yields null when the top screen is of another type, which callers check.
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    std::shared_ptr<File> writePicture(const std::shared_ptr<Directory>& folder, const std::string& name)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 80, 40));
        auto file = fileIn(folder, name);
        // Writes a 64 by 48 JPEG over the file fileIn made. Thumbnails are then built so the
        // picture can show as a tile and serve as a folder cover.
        EXPECT_TRUE(picture.save(QString::fromStdString(file->path()), "JPEG"));
        FileManager::createThumbnailsForFile(file);
        return file;
    }
};

TEST_F(BrowserMenuTest, itemMenuEntriesByKindAndFolder)
{
    auto mine = userFolder("Mine");
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto videos = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    auto covered = FileManager::createSubdirectoryForDirectory(mine, "covered");
    auto cover = writePicture(mine, "cover.jpg");
    // Gives covered a cover picture, which is what adds RemoveThumbnail to its menu below.
    ASSERT_TRUE(FileManager::createThumbnailsForDirectory(covered, cover));
    struct Case {
        const char* label;
        std::shared_ptr<BaseEntity> item;
        std::optional<MenuEntries> expected;
    };
    // A picture in a fixed folder gets these four entries; in a user folder, SetThumbnail follows
    // them.
    const Keys pictureInFixed { "Rename", "EmailImage", "CopyToClipboard", "ExportToCameraRoll" };
    const Case cases[] = {
        { "picture in a fixed folder", fileIn(pictures, "p.jpg"), MenuEntries { "Delete", pictureInFixed } },
        { "picture in a user folder", fileIn(mine, "p.png"),
            MenuEntries { "Delete", { "Rename", "EmailImage", "CopyToClipboard", "ExportToCameraRoll", "SetThumbnail" } } },
        { "video in a fixed folder", fileIn(videos, "v.mov"),
            MenuEntries { "Delete", { "Rename", "EmailVideo", "CopyToClipboard", "ExportToCameraRoll" } } },
        { "video in a user folder", fileIn(mine, "v.avi"),
            MenuEntries { "Delete", { "Rename", "EmailVideo", "CopyToClipboard", "ExportToCameraRoll", "SetThumbnail" } } },
        { "audio", fileIn(mine, "song.mp3"), MenuEntries { "DeleteFile", { "EmailFile", "RenameFile" } } },
        { "a document", fileIn(mine, "report.pdf"), MenuEntries { "DeleteFile", { "EmailFile", "RenameFile" } } },
        { "a folder without a cover", FileManager::createSubdirectoryForDirectory(mine, "plain"),
            MenuEntries { "DeleteFolder", { "RenameFolder" } } },
        { "a folder with a cover", covered, MenuEntries { "DeleteFolder", { "RenameFolder", "RemoveThumbnail" } } },
        { "a fixed folder", pictures, std::nullopt },
    };
    // Each case compares the destructive entry and the ordered other entries. A null expectation
    // means the item has no menu at all.
    for (const auto& c : cases) {
        auto entries = ItemMenu::entriesForItem(c.item);
        ASSERT_EQ(entries.has_value(), c.expected.has_value()) << c.label;
        if (entries) {
            EXPECT_EQ(entries->destructive, c.expected->destructive) << c.label;
            EXPECT_EQ(entries->others, c.expected->others) << c.label;
            // Every title of the menu reads distinctly and leads back to its entry.
            std::set<std::string> titles { localizedString("Cancel") };
            for (const auto& key : entries->others) {
                EXPECT_TRUE(titles.insert(localizedString(key)).second) << c.label << ": " << key;
                // Each localized title must map back to the same key, since pressed buttons are
                // recognised by their titles.
                EXPECT_EQ(ItemMenu::entryForTitle(localizedString(key)), key);
            }
        }
    }
}

TEST_F(BrowserMenuTest, heldItemsOpenTheirMenuAndFixedFoldersNone)
{
    auto mine = userFolder("Mine");
    auto song = fileIn(mine, "song.mp3");
    auto root = showRoot();
    // A long press on a fixed folder in the root opens no sheet.
    root->itemWasLongPressed(FileManager::getDefaultDirectoryForFileType(FileTypePicture));
    EXPECT_FALSE(driver().visibleActionSheet()) << "a fixed folder has no item menu";

    auto browser = open(mine);
    holdItem(*browser, song);
    auto sheet = driver().visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), ItemMenu::kTag);
    EXPECT_EQ(sheet->actionSheetStyle(), ActionSheetStyle::BlackOpaque);
    // The destructive entry comes first, then the others in their menu order.
    EXPECT_EQ(shownEntries(*sheet, ItemMenu::entryForTitle), (Keys { "DeleteFile", "EmailFile", "RenameFile" }));
    // Holding the row also makes the song the browser's selected item.
    EXPECT_EQ(browser->selectedItem(), song);
    saveSnapshotForViewing(driver(), "browser-item-menu");
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("Cancel")));
    driver().advance(1.0);
    // Cancel only dismisses the sheet: the browser stays on top and no alert follows.
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_FALSE(AlertView::visibleAlert());
}

TEST_F(BrowserMenuTest, coverEntriesSetAndRemoveTheFolderCover)
{
    auto mine = userFolder("Mine");
    auto trip = FileManager::createSubdirectoryForDirectory(mine, "trip");
    writePicture(trip, "beach.jpg");
    // Folders are held in the grid: list rows offer the item menu for files only.
    mine->setCurrentViewMode(ViewModeSmallThumbs);
    showRoot();
    auto outer = open(mine);
    auto inner = open(trip);
    // The picture is trip's only item, so front() is that picture. SetThumbnail makes it the cover
    // of the folder it sits in.
    holdItem(*inner, trip->subelements().front());
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("SetThumbnail")));
    driver().advance(1.0);
    EXPECT_TRUE(FileManager::haveThubnailDirectory(trip));

    // Back in Mine, holding trip now shows RemoveThumbnail, and pressing it takes the cover away.
    navigation->popViewControllerAnimated(false);
    driver().advance(0.5);
    holdItem(*outer, trip);
    auto sheet = driver().visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shownEntries(*sheet, ItemMenu::entryForTitle), (Keys { "DeleteFolder", "RenameFolder", "RemoveThumbnail" }));
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("RemoveThumbnail")));
    driver().advance(1.0);
    EXPECT_FALSE(FileManager::haveThubnailDirectory(trip));
}

TEST_F(BrowserMenuTest, copyAndExportReportTheirResult)
{
    auto mine = userFolder("Mine");
    mine->setCurrentViewMode(ViewModeSmallThumbs);
    writePicture(mine, "beach.jpg");
    // Points the photo library at a folder under the test home and creates its saved-photos album,
    // so the export has a place to write. The root is cleared at the end of the test.
    PhotoLibrary::setRootDirectory(FileSystem::join(home(), "Photos"));
    FileSystem::createDirectory(PhotoLibrary::savedPhotosAlbumPath());
    showRoot();
    auto browser = open(mine);
    holdItem(*browser, mine->subelements().front());
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("CopyToClipboard")));
    driver().advance(1.0);
    // Copying reports its result through an alert, which must be dismissed before the item is held
    // again.
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("PictureWasCopiedMsg"));
    driver().pressAlertButton(0);
    driver().advance(0.5);

    holdItem(*browser, mine->subelements().front());
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("ExportToCameraRoll")));
    // Export finishes later, so the test waits up to 30 for its alert instead of advancing a fixed
    // time.
    ASSERT_TRUE(RunLoop::runUntil([] { return AlertView::visibleAlert() != nullptr; }, 30));
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("PictureWasExportedMsg"));
    // Exactly one file lands in the album.
    EXPECT_EQ(FileSystem::listDirectory(PhotoLibrary::savedPhotosAlbumPath()).size(), 1u);
    PhotoLibrary::setRootDirectory({});
}

TEST_F(BrowserMenuTest, theCameraEntriesFollowTheCameraStandIn)
{
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    showRoot();
    auto browser = open(pictures);
    tapManageButton(*browser);
    auto sheet = driver().visibleActionSheet();
    ASSERT_TRUE(sheet);
    // With no capture source path set, the Pictures menu lacks TakePhoto.
    EXPECT_EQ(shownEntries(*sheet, ManageMenu::entryForTitle), (Keys { "DeleteAll", "CreateFolder", "StartFileManager", "AddFromCameraRoll" }));
    driver().pressActionSheetButton(localizedString("Cancel"));
    driver().advance(1.0);

    // Setting a capture source path to a written picture makes the menu offer TakePhoto.
    ImagePickerController::setCaptureSourcePath(writePicture(userFolder("Sources"), "source.jpg")->path());
    tapManageButton(*browser);
    sheet = driver().visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shownEntries(*sheet, ManageMenu::entryForTitle),
        (Keys { "DeleteAll", "CreateFolder", "StartFileManager", "AddFromCameraRoll", "TakePhoto" }));
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("TakePhoto")));
    driver().advance(1.0);
    auto camera = std::dynamic_pointer_cast<ImagePickerController>(browser->presentedViewController());
    ASSERT_TRUE(camera) << "the camera screen is up";
    // The capture helper is set up for pictures going into the Pictures folder before the shutter
    // is pressed.
    EXPECT_EQ(browser->cameraCaptureHelper()->fileType(), FileTypePicture);
    EXPECT_EQ(browser->cameraCaptureHelper()->destinationDirectory(), pictures);
    driver().tap(*camera->shutterButton());
    // Waits for the taken photo to land in Pictures, then for the browser to list it. The second
    // wait's result is checked by the line after it.
    ASSERT_TRUE(RunLoop::runUntil([&] { return !pictures->subelements().empty(); }, 30));
    driver().advance(1.0);
    RunLoop::runUntil([&] { return browser->filteredItems().size() == 1; }, 10);
    EXPECT_EQ(browser->filteredItems().size(), 1u) << "the browser lists the photo taken";

    // A picture records no video: the Videos folder offers no camera.
    navigation->popViewControllerAnimated(false);
    driver().advance(0.5);
    auto videos = open(FileManager::getDefaultDirectoryForFileType(FileTypeVideo));
    tapManageButton(*videos);
    sheet = driver().visibleActionSheet();
    ASSERT_TRUE(sheet);
    // Videos gets AddFromMediaLibrary in place of TakePhoto, even though the capture source path
    // is still set.
    EXPECT_EQ(shownEntries(*sheet, ManageMenu::entryForTitle),
        (Keys { "DeleteAll", "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" }));
    driver().pressActionSheetButton(localizedString("Cancel"));
    driver().advance(1.0);
}

TEST_F(BrowserMenuTest, addFromCameraRollOpensThePicker)
{
    auto mine = userFolder("Mine");
    PhotoLibrary::setRootDirectory(FileSystem::join(home(), "Photos"));
    FileSystem::createDirectory(PhotoLibrary::savedPhotosAlbumPath());
    showRoot();
    auto browser = open(mine);
    tapManageButton(*browser);
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("AddFromCameraRoll")));
    driver().advance(1.0);
    // The picker is presented on the browser, and its import helper targets the folder open in it.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKPImagePickerController>(browser->presentedViewController()));
    EXPECT_EQ(browser->cameraRollImportHelper()->destinationDirectory(), mine);
    PhotoLibrary::setRootDirectory({});
}

TEST_F(BrowserMenuTest, newFolderScreenChecksTheNameAndCreatesTheFolder)
{
    showRoot();
    auto root = std::static_pointer_cast<DirectoryManagerController>(navigation->topViewController());
    auto openScreen = [&] {
        tapManageButton(*root);
        EXPECT_TRUE(driver().pressActionSheetButton(localizedString("CreateFolder")));
        driver().advance(1.0);
        // Each open goes through Manage and CreateFolder, then waits a second for the screen,
        // whose name field must already hold focus.
        auto screen = topScreen<AddDirectoryViewController>();
        EXPECT_TRUE(screen);
        EXPECT_TRUE(screen && screen->txtName()->isFirstResponder()) << "the keyboard opens at once";
        return screen;
    };
    struct Case {
        const char* label;
        const char* typed;
        std::string message;
    };
    // Each refused name shows a Validation alert with its own message and leaves the screen up.
    // "Pictures" is refused as taken because the root lists a fixed folder shown by that name.
    const Case refused[] = {
        { "empty", "", localizedString("AddNewFolderErrorMsg") },
        { "a fixed folder's display name", "Pictures", formatString(localizedString("NameTakenErrorMsg"), "Pictures") },
        { "a path", "a/b", formatString(localizedString("NameNotAllowedErrorMsg"), "a/b") },
        { "the parent", "..", formatString(localizedString("NameNotAllowedErrorMsg"), "..") },
    };
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    // The root's names are taken before the refused attempts and compared after, so none of them
    // may create anything.
    const auto before = namesOf(FileManager::getRootDirectory());
    for (const auto& c : refused) {
        screen->txtName()->setText(c.typed);
        // The navigation bar's right view is the screen's confirm button.
        driver().tap(*navigation->navigationBar()->rightView());
        auto alert = AlertView::visibleAlert();
        ASSERT_TRUE(alert) << c.label;
        EXPECT_EQ(alert->title(), localizedString("Validation")) << c.label;
        EXPECT_EQ(alert->message(), c.message) << c.label;
        driver().pressAlertButton(0);
        driver().advance(0.5);
        EXPECT_EQ(navigation->topViewController(), screen) << c.label;
    }
    EXPECT_EQ(namesOf(FileManager::getRootDirectory()), before);

    // The keyboard's Done key creates, as the button does.
    screen->txtName()->setText({});
    // Taps the field to focus it, types the name and presses return instead of the confirm button.
    driver().tap(*screen->txtName());
    typeIntoFirstResponder("Holidays");
    driver().pressReturn();
    driver().advance(1.0);
    // Creating pops back to the root, makes the folder in the vault, and lists it both in the root
    // directory and in the root browser.
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(FileSystem::isDirectory(inVault("Holidays")));
    EXPECT_TRUE(lists(FileManager::getRootDirectory(), "Holidays"));
    const auto& shown = root->filteredItems();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& item) { return item->name() == "Holidays"; }));
}

TEST_F(BrowserMenuTest, newTextFileIsCreatedEmptyAndListedOnceTheBrowserShowsAgain)
{
    auto text = FileManager::getDefaultDirectoryForFileType(FileTypeText);
    // A folder named report and a file taken.txt are made beforehand: the first name must not
    // clash with a new text file, while the second must.
    FileManager::createSubdirectoryForDirectory(text, "report");
    fileIn(text, "taken.txt");
    showRoot();
    auto browser = open(text);
    tapManageButton(*browser);
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("CreateTextFile")));
    driver().advance(1.0);
    auto screen = topScreen<AddTextFileViewController>();
    ASSERT_TRUE(screen);
    const std::vector<std::pair<std::string, std::string>> refused {
        { "", localizedString("AddNewTextFileErrorMsg") },
        { "taken", formatString(localizedString("NameTakenErrorMsg"), "taken") },
        { "../escape", formatString(localizedString("NameNotAllowedErrorMsg"), "../escape") },
    };
    for (const auto& [typed, message] : refused) {
        screen->txtName()->setText(typed);
        driver().tap(*navigation->navigationBar()->rightView());
        ASSERT_TRUE(AlertView::visibleAlert()) << typed;
        EXPECT_EQ(AlertView::visibleAlert()->message(), message);
        driver().pressAlertButton(0);
        driver().advance(0.5);
    }
    // A folder of the name does not take the file's name.
    screen->txtName()->setText("report");
    // With the extension added, report becomes report.txt, which nothing holds yet, so the name is
    // accepted.
    driver().tap(*navigation->navigationBar()->rightView());
    driver().advance(1.0);
    // The browser shows again, lists the new file and opens the editor on it.
    auto editor = topScreen<TextEditorViewController>();
    ASSERT_TRUE(editor) << "a new text file opens in the editor";
    EXPECT_TRUE(editor->isNew());
    // The editor sits directly above the browser, so the add screen is gone from the stack.
    EXPECT_EQ(navigation->viewControllers().at(navigation->viewControllers().size() - 2), browser);
    EXPECT_TRUE(lists(text, "report.txt"));
    // The new file exists and holds zero bytes.
    auto size = FileSystem::fileSize(FileSystem::join(text->path(), "report.txt"));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 0u);
    const auto& shown = browser->filteredItems();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& item) { return item->name() == "report.txt"; }));
}

TEST_F(BrowserMenuTest, renameKeepsTheExtensionAndChecksTheName)
{
    auto mine = userFolder("Mine");
    auto photo = fileIn(mine, "photo.jpg");
    fileIn(mine, "taken.jpg");
    // The folder's name holds a dot, so that the rename checks below show folder names are not
    // split into a name and an extension.
    auto folder = FileManager::createSubdirectoryForDirectory(mine, "v1.2");
    mine->setCurrentViewMode(ViewModeLargeThumbs);
    showRoot();
    auto browser = open(mine);
    auto renameTo = [&](const std::shared_ptr<BaseEntity>& item, const std::string& entry, const std::string& typed) {
        holdItem(*browser, item);
        EXPECT_TRUE(driver().pressActionSheetButton(localizedString(entry)));
        driver().advance(1.0);
        auto screen = topScreen<SetNameViewController>();
        EXPECT_TRUE(screen);
        if (!screen)
            return std::shared_ptr<SetNameViewController>();
        screen->txtName()->setText(typed);
        driver().tap(*navigation->navigationBar()->rightView());
        driver().advance(1.0);
        return screen;
    };

    // The kept extension turns taken into taken.jpg, which exists, so the alert names taken.
    auto screen = renameTo(photo, "Rename", "taken");
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), formatString(localizedString("NameTakenErrorMsg"), "taken"));
    driver().pressAlertButton(0);
    driver().advance(0.5);
    // An empty name gets its own message, different from the taken-name one.
    screen->txtName()->setText("");
    driver().tap(*navigation->navigationBar()->rightView());
    ASSERT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(AlertView::visibleAlert()->message(), localizedString("InvalidNameAlertMsg"));
    driver().pressAlertButton(0);
    driver().advance(0.5);
    // The typed text keeps its dot, and the original .jpg is still appended, giving
    // holiday.png.jpg.
    screen->txtName()->setText("holiday.png");
    driver().tap(*navigation->navigationBar()->rightView());
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(photo->name(), "holiday.png.jpg");
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(mine->path(), "holiday.png.jpg")));

    // A folder's name is shown whole; leaving it as it is changes nothing.
    screen = renameTo(folder, "RenameFolder", "v1.2");
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(folder->name(), "v1.2");
    renameTo(folder, "RenameFolder", "v1.3");
    EXPECT_EQ(folder->name(), "v1.3");
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::join(mine->path(), "v1.3")));
    // v1 replaces v1.3 whole, with no extension kept, and raises no alert.
    renameTo(folder, "RenameFolder", "v1");
    // gtest builds the streamed message only when the check fails, so the message is read only
    // when an alert exists.
    EXPECT_FALSE(AlertView::visibleAlert()) << AlertView::visibleAlert()->message();
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(folder->name(), "v1");
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::join(mine->path(), "v1")));
}

TEST_F(BrowserMenuTest, namesTypedOnTheKeyboardKeepTheirEmoji)
{
    const std::string palm = "\xF0\x9F\x8C\xB4";
    auto mine = userFolder("Mine");
    auto photo = fileIn(mine, "photo.jpg");
    showRoot();
    auto browser = open(mine);
    // Typing here goes through HostKeyboard rather than driver().typeText, so the emoji passes
    // through the keyboard path.
    HostKeyboard keys(driver());

    tapManageButton(*browser);
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("CreateFolder")));
    driver().advance(1.0);
    ASSERT_TRUE(topScreen<AddDirectoryViewController>());
    // The new-folder screen opens with its field focused, so the keys go straight into it and
    // return confirms.
    keys.type((palm + " Trips").c_str());
    keys.pressReturn();
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_TRUE(FileSystem::isDirectory(FileSystem::join(mine->path(), palm + " Trips")));

    holdItem(*browser, photo);
    ASSERT_TRUE(driver().pressActionSheetButton(localizedString("Rename")));
    driver().advance(1.0);
    auto rename = topScreen<SetNameViewController>();
    ASSERT_TRUE(rename);
    ASSERT_TRUE(rename->txtName()->isFirstResponder());
    rename->txtName()->setText({});
    // The field is emptied first, so only the emoji is typed; the kept extension then makes the
    // name the emoji followed by .jpg.
    keys.type(palm.c_str());
    driver().tap(*navigation->navigationBar()->rightView());
    driver().advance(1.0);
    EXPECT_EQ(navigation->topViewController(), browser);
    EXPECT_EQ(photo->name(), palm + ".jpg");
    EXPECT_TRUE(FileSystem::exists(FileSystem::join(mine->path(), palm + ".jpg")));
}

TEST_F(BrowserMenuTest, mailAttachesTheFilesAndTheOutboxKeepsTheMessage)
{
    auto mine = userFolder("Mine");
    mine->setCurrentViewMode(ViewModeSmallThumbs);
    fileIn(mine, "a.txt", "first");
    fileIn(mine, "b.jpg", "second");
    auto big = fileIn(mine, "big.mov");
    FileManager::createSubdirectoryForDirectory(mine, "skipped");
    // a.txt holds 5 bytes and b.jpg 6, so with big.mov at 10 below the limit, the three files
    // total 1 byte over it.
    ASSERT_TRUE(FileSystem::writeAtomically(big->path(), std::string(FileMailComposer::MaxEmailAttachmentBytes - 10, 'x')));
    showRoot();
    auto browser = open(mine);

    // The limit counts every selected file together, before reading any.
    tapTool(*browser, "finger");
    for (const auto& tile : browser->smallThumbsControl()->thumbsArray())
        driver().tap(*tile);
    tapTool(*browser, "email");
    driver().advance(1.0);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    // The title is a literal, not a localized string.
    EXPECT_EQ(alert->title(), "Failed!");
    EXPECT_EQ(alert->message(), localizedString("DataEmailErrorMsg"));
    // The refusal presents no composer.
    EXPECT_FALSE(browser->presentedViewController());
    driver().pressAlertButton(0);
    driver().advance(0.5);

    // Two small files: the folder is skipped, the composer shows up and sends.
    driver().tap(*browser->smallThumbsControl()->thumbsArray().at(3));
    tapTool(*browser, "email");
    driver().advance(1.0);
    auto composer = std::dynamic_pointer_cast<MailComposeViewController>(browser->presentedViewController());
    ASSERT_TRUE(composer);
    ASSERT_EQ(composer->attachments().size(), 2u);
    EXPECT_EQ(composer->attachments()[0].fileName, "a.txt");
    EXPECT_EQ(composer->attachments()[1].fileName, "b.jpg");
    // The image attachment's mime type is recorded as plain image, while the written message below
    // uses image/jpeg.
    EXPECT_EQ(composer->attachments()[1].mimeType, "image");
    EXPECT_EQ(composer->navigationBar()->barStyle(), BarStyle::Black);
    EXPECT_EQ(browser->currentDMControl()->selectedItems().size(), 3u) << "the selection stays";
    saveSnapshotForViewing(driver(), "mail-composer-attachments");
    const auto attachmentList = composer->attachmentsLabel()->text();
    // The attachment list shows each name with its size in bytes, matching the 5 and 6 bytes
    // written above.
    EXPECT_NE(attachmentList.find("a.txt (5 bytes)"), std::string::npos) << attachmentList;
    EXPECT_NE(attachmentList.find("b.jpg (6 bytes)"), std::string::npos) << attachmentList;
    const QRectF listFrame = composer->attachmentsLabel()->frame();
    // The label is tall enough for two lines and the body starts below it, so the list is neither
    // clipped nor covered.
    EXPECT_GE(listFrame.height(), 2 * composer->attachmentsLabel()->font().lineHeight()) << "both lines show";
    EXPECT_GE(composer->bodyView()->frame().top(), listFrame.bottom()) << "the body starts under the list";

    // No recipient, no message.
    EXPECT_FALSE(composer->sendItem()->isEnabled());
    driver().tap(*composer->navigationBar()->rightView());
    driver().advance(1.0);
    EXPECT_EQ(browser->presentedViewController(), composer);
    EXPECT_TRUE(composer->lastMessagePath().empty());
    EXPECT_FALSE(FileSystem::exists(MailComposeViewController::outboxDirectory()));
    driver().tap(*composer->toField());
    typeIntoFirstResponder("friend@example.org");
    EXPECT_TRUE(composer->sendItem()->isEnabled());
    driver().tap(*composer->navigationBar()->rightView());
    driver().advance(1.0);
    EXPECT_FALSE(browser->presentedViewController());
    // A successful send dismisses the composer and leaves the saved message's path.
    const std::string path = composer->lastMessagePath();
    ASSERT_FALSE(path.empty());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Only the owner may read and write the saved message.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto message = FileSystem::readTextFile(path);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("To: friend@example.org\r\n"), std::string::npos);
    // The attachment name uses the RFC 2231 extended parameter form with a UTF-8 charset.
    EXPECT_NE(message->find("filename*=UTF-8''b.jpg"), std::string::npos);
    EXPECT_NE(message->find("Content-Type: image/jpeg"), std::string::npos);
}

} // namespace
