#pragma once

// The web file manager's side of the vault tree: the listing of its current folder and the
// show, delete and upload steps on it. Each step is one task on the main thread (the tree's
// thread), so nothing can change the tree between finding an item or choosing a target and
// acting on it. Callable from any thread; the main thread must be running its loop.
//
// Each step acts on the folder its request names (a WebFolderPath, found by walking the tree
// from the root name by name), or, for a request that names none, on FileManagerController's
// process-wide current folder. Two browser windows on two folders so never act on each
// other's: a step for a named folder leaves the process-wide one as it is, and a named folder
// that has left the tree (deleted or renamed meanwhile) is answered FolderGone with nothing
// changed. A process-wide current folder that has left the tree counts as the vault root.
//
// Every result names the folder it acted on or moved to (`folder`, in the form a page
// carries), so a page can follow it.

#include "WebFolderPath.h"

#include <memory>
#include <optional>
#include <string>

class Directory;

class WebFolder {
public:
    // nullopt: the process-wide current folder.
    using NamedFolder = std::optional<WebFolderPath>;

    struct Listing {
        // The listing (see FileListing); nullopt when the named folder is gone.
        std::optional<std::string> text;
        // The listed folder.
        std::string folder;
    };
    static Listing listing(const NamedFolder& named = std::nullopt);

    struct ShowResult {
        enum class Kind {
            // A folder or the way up: `folder` is the folder opened (which became the
            // process-wide current folder when the request named none).
            OpenedFolder,
            // A file to send.
            File,
            NotFound,
            // The named folder has left the tree.
            FolderGone,
        };
        Kind kind { Kind::NotFound };
        // For a file: its path and name.
        std::string path;
        std::string name;
        // For an opened folder: its path.
        std::string folder;
    };
    // `decodedName` is the item name as the listing shows it (fixed folders by their display
    // names), or the pseudo item that goes up.
    static ShowResult show(const std::string& decodedName, const NamedFolder& named = std::nullopt);
    // Opens a file of the vault (a path show() answered) for reading; -1 on failure. Main
    // thread. A path in the vault is resolved from a descriptor of the vault root held for as
    // long as the loaded tree, which, like the tree, assumes the root folder stays where it is
    // while the program runs; every download would otherwise walk the root's whole path.
    static int openFile(const std::string& path);

    struct DeleteResult {
        // The name of the item that left the tree, or nullopt when none matched, it could not
        // be removed (a fixed folder) or the named folder is gone.
        std::optional<std::string> deleted;
        bool folderGone { false };
        std::string folder;
    };
    // Removes the folder's item of that name.
    static DeleteResult deleteItem(const std::string& decodedName, const NamedFolder& named = std::nullopt);

    struct UploadResult {
        // The name the file is stored under (a clash in the target is renamed), when stored.
        std::optional<std::string> storedName;
        // Why it was refused, for the log and the error reply.
        std::string error;
        // The sent name could not be taken (as opposed to a failure of the vault).
        bool refusedName { false };
        // The named folder is gone: nothing was stored.
        bool folderGone { false };
        // The folder that received the file.
        std::string folder;
    };
    // Moves the upload's temporary file into the vault: into the folder, or into the fixed
    // folder of its kind when that folder is the root or a fixed folder or the placement rule
    // refuses it there (that folder is created when missing). For a request that names no
    // folder the target becomes the process-wide current folder. A refused upload removes its
    // temporary file.
    static UploadResult storeUpload(const std::string& sentName, const std::string& temporaryPath,
        const NamedFolder& named = std::nullopt);

    // The folder a path names in the tree now, or nullptr. Main thread.
    static std::shared_ptr<Directory> resolve(const WebFolderPath& path);
    // The path of a folder of the tree. Main thread.
    static WebFolderPath pathOf(const std::shared_ptr<Directory>& folder);
};
