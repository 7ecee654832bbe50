#pragma once

// The web file manager's side of the vault tree: the listing of its current folder and the
// show, delete and upload steps on it. Each step is one task on the main thread (the tree's
// thread), so nothing can change the tree between finding an item or choosing a target and
// acting on it. Callable from any thread; the main thread must be running its loop.
//
// The current folder is FileManagerController's process-wide one. A current folder that has
// left the tree (deleted in the meantime) counts as the vault root.

#include <optional>
#include <string>

class WebFolder {
public:
    // The listing text of the current folder (see FileListing).
    static std::string listing();

    struct ShowResult {
        enum class Kind {
            // A folder or the way up: the current folder changed.
            OpenedFolder,
            // A file to send.
            File,
            NotFound,
        };
        Kind kind { Kind::NotFound };
        // For a file: its path and name.
        std::string path;
        std::string name;
    };
    // `decodedName` is the item name as the listing shows it (fixed folders by their display
    // names), or the pseudo item that goes up.
    static ShowResult show(const std::string& decodedName);
    // Opens a file of the vault (a path show() answered) for reading; -1 on failure. Main
    // thread. A path in the vault is resolved from a descriptor of the vault root held for as
    // long as the loaded tree, which, like the tree, assumes the root folder stays where it is
    // while the program runs; every download would otherwise walk the root's whole path.
    static int openFile(const std::string& path);

    // Removes the current folder's item of that name; answers the name of the item that left
    // the tree, or nullopt when none matched or it could not be removed (a fixed folder).
    static std::optional<std::string> deleteItem(const std::string& decodedName);

    struct UploadResult {
        // The name the file is stored under (a clash in the target is renamed), when stored.
        std::optional<std::string> storedName;
        // Why it was refused, for the log and the error reply.
        std::string error;
        // The sent name could not be taken (as opposed to a failure of the vault).
        bool refusedName { false };
    };
    // Moves the upload's temporary file into the vault: into the current folder, or into the
    // fixed folder of its kind when the current folder is the root or a fixed folder or the
    // placement rule refuses it there (that folder is created when missing). The target
    // becomes the current folder. A refused upload removes its temporary file.
    static UploadResult storeUpload(const std::string& sentName, const std::string& temporaryPath);
};
