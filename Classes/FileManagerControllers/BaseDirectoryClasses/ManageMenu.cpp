/*
 * Builds the manage menu for the shown folder. It reads what the rear camera can take and chooses
 * entries by the folder's top-level ancestor. It shows those entries in a tag-0 action sheet and
 * maps a tapped title back to its key. It also opens the Wi-Fi transfer screen.
 * entriesForDirectory takes the camera abilities as an argument instead of probing the device, so
 * the choice of entries depends only on its inputs.
 */
#include "ManageMenu.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/FileManagerControllers/HTTPFileManager/FileManagerController.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <vector>

namespace {

// The order in which a tapped title is compared with the entries.
const std::vector<std::string> dispatchOrder {
    "DeleteAll",
    "CreateFolder",
    "StartFileManager",
    "CreateTextFile",
    "TakePhoto",
    "TakeVideo",
    "AddFromCameraRoll",
    "AddFromMediaLibrary",
};

}

CameraAbilities ManageMenu::rearCameraAbilities()
{
    // With no rear camera both flags stay false, so neither "TakePhoto" nor "TakeVideo" is ever
    // offered.
    if (!ImagePickerController::isCameraDeviceAvailable(ImagePickerController::CameraDevice::Rear))
        return {};
    const auto types = ImagePickerController::availableMediaTypesForSourceType(ImagePickerController::SourceType::Camera);
    // This is a membership test on the reported media types; a camera that reports only images
    // gives { true, false }.
    auto offers = [&](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    return { offers(ImagePickerMediaInfo::mediaTypeImage), offers(ImagePickerMediaInfo::mediaTypeMovie) };
}

ManageMenuEntries ManageMenu::entriesForDirectory(const std::shared_ptr<Directory>& currentDirectory, CameraAbilities camera)
{
    // Entries follow the top folder, not the shown one, so a subfolder deep inside the picture
    // folder gets the picture folder's menu.
    auto top = FileManager::findRootParentForDirectory(currentDirectory);
    // The `top &&` keeps a null top from matching a default directory that is also null.
    auto isFixedFolderOf = [&](int type) { return top && top == FileManager::getDefaultDirectoryForFileType(type); };

    // At the root, or with no top folder, "DeleteAll" is left out: the destructive slot is
    // nullopt.
    if (!top || top == FileManager::getRootDirectory())
        return { std::nullopt, { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" } };
    if (isFixedFolderOf(FileTypeText))
        return { "DeleteAll", { "CreateFolder", "CreateTextFile", "StartFileManager" } };
    if (isFixedFolderOf(FileTypeAudio))
        return { "DeleteAll", { "CreateFolder", "StartFileManager", "AddFromMediaLibrary" } };
    // "TakeVideo" is appended after the importers, and only when camera.videos is set; the picture
    // branch below does the same with "TakePhoto".
    if (isFixedFolderOf(FileTypeVideo)) {
        ManageMenuEntries entries { "DeleteAll", { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" } };
        if (camera.videos)
            entries.others.push_back("TakeVideo");
        return entries;
    }
    if (isFixedFolderOf(FileTypePicture)) {
        ManageMenuEntries entries { "DeleteAll", { "CreateFolder", "StartFileManager", "AddFromCameraRoll" } };
        if (camera.photos)
            entries.others.push_back("TakePhoto");
        return entries;
    }
    // A fixed folder that is none of the four type folders offers only folder creation and the
    // transfer.
    if (FileManager::isDirectoryStatic(top))
        return { "DeleteAll", { "CreateFolder", "StartFileManager" } };
    // User folders get both importers but never a camera entry.
    return { "DeleteAll", { "CreateFolder", "StartFileManager", "AddFromCameraRoll", "AddFromMediaLibrary" } };
}

std::shared_ptr<ActionSheet> ManageMenu::actionSheet(const ManageMenuEntries& entries, std::weak_ptr<ActionSheetDelegate> delegate)
{
    // Tag 0 is what separates this sheet from the item menu's sheet, which has tag 3.
    return MenuSheet::actionSheet(entries, kTag, std::move(delegate));
}

std::optional<std::string> ManageMenu::entryForTitle(const std::string& title)
{
    // The first key whose localized text equals the title wins, so the order matters only if two
    // keys share a text.
    return MenuSheet::entryForTitle(title, dispatchOrder);
}

std::shared_ptr<FileManagerController> ManageMenu::startFileManager(NavigationController& navigation,
    const std::shared_ptr<Directory>& currentDirectory)
{
    auto screen = FileManagerController::create();
    // The folder is set on the class, not on the screen, and this happens before the push.
    FileManagerController::setCurrentFileManagerDirectory(currentDirectory);
    navigation.pushViewController(screen, true);
    return screen;
}
