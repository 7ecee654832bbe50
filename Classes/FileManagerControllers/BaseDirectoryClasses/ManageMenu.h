#pragma once

// The vault browser's manage menu: the entries the shown folder offers (decided by its top
// folder) and, for a tapped button, the entry it stands for (see MenuSheet).
//
// Of the entries' actions, starting the Wi-Fi transfer lives here; the browser carries out
// the others (creating folders and text files, deleting all, the importers).

#include "Classes/FileManagerControllers/BaseDirectoryClasses/MenuSheet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActionSheet;
class ActionSheetDelegate;
class Directory;
class FileManagerController;
class NavigationController;

using ManageMenuEntries = MenuEntries;

// What the rear camera can take. A camera whose source is a still picture records no video.
struct CameraAbilities {
    bool photos { false };
    bool videos { false };
};

class ManageMenu {
public:
    // The tag of the manage menu's action sheet (the item menu has 3).
    static constexpr int kTag = 0;

    // "TakePhoto" and "TakeVideo" are offered only where `camera` can take that kind.
    static ManageMenuEntries entriesForDirectory(const std::shared_ptr<Directory>& currentDirectory, CameraAbilities camera);
    // The rear camera as the platform reports it.
    static CameraAbilities rearCameraAbilities();

    // An action sheet of those entries with the manage menu's tag.
    static std::shared_ptr<ActionSheet> actionSheet(const ManageMenuEntries& entries,
        std::weak_ptr<ActionSheetDelegate> delegate);

    // The key of the entry whose localized text is `title`, tested in the fixed dispatch
    // order; nullopt for the cancel button or a title of no entry.
    static std::optional<std::string> entryForTitle(const std::string& title);

    // "StartFileManager": makes the Wi-Fi transfer screen (which starts the server), makes the
    // shown folder the web file manager's current folder, and pushes the screen.
    static std::shared_ptr<FileManagerController> startFileManager(NavigationController& navigation,
        const std::shared_ptr<Directory>& currentDirectory);
};
