#pragma once

// The web file manager: one object per request under "/files". It lists the current folder,
// opens a subfolder or goes up, sends a file (inline or as an attachment), deletes an item and
// takes an upload into the vault.
//
// A request that only reads the tree or moves the current folder (listing, showing, going up,
// and the refusals) is answered at once on the main thread, where the connection dispatches
// it and where the tree lives: a look-up in one folder and the opening of one file cost less
// than handing the request to another thread and back, and the answer always sees the tree as
// it is. Deletes and uploads, which change the disk, run on a small pool of threads shared by
// all requests; every step they take on the tree is one task on the main thread (WebFolder),
// and their replies and notifications are handed to the main thread without waiting.
// Thumbnails are made on a queue of their own, never here.
//
// Notifications on the default centre, posted on the main thread:
//   "FileDeleted"        std::string, the name of the item a delete request removed (posted
//                        only when an item really left the tree)
//   "UploadingFinished"  std::string, the name the upload was stored under
//   "UploadingFailed"    std::string, the sent name of an upload that was not stored (the
//                        request is answered 400, 500 or 507)
//
// A request may name the folder its page shows (FileRoute::kFolderParameter, a WebFolderPath);
// it then acts on that folder and nowhere else, leaves the process-wide current folder alone,
// and its redirect leads to the listing of the folder the page is to show next
// ("/files?folder=" and the opened folder, the parent, the one that received an upload, or its
// own), whose kFolderHeader the page follows. (The page itself keeps its folder in its
// address's fragment: static files are served by the target as written, query included.)
// When the named folder has left the tree the request changes nothing and is answered 410
// (an upload's file is removed and "UploadingFailed" posted). A request that names no folder acts on the process-wide current
// folder and redirects to "/". Every listing names the folder it lists in kFolderHeader.
//
// The resource holds its connection only while it works, so a client that goes meanwhile
// does not free the connection under it and the two never keep each other alive.

#include "HTTPConnection.h"
#include "HTTPResource.h"
#include "WebFolderPath.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class HTTPMessage;
class WorkQueue;
struct FileRoute;

class FileResource : public HTTPResource, public std::enable_shared_from_this<FileResource> {
public:
    // What the server plugs in for "/files".
    static HTTPResourceClass resourceClass();
    // Whether the request's path is the web file manager's (see FileRoute::isFilesPath).
    static bool canHandle(const HTTPMessage& request);

    // initWithConnection:
    explicit FileResource(const std::shared_ptr<HTTPConnection>& connection);

    void handleRequest() override;

    // Requests under "/files" handled at the same time.
    static constexpr int kHandlerThreads = 4;
    // The response header of a listing naming the listed folder (WebFolderPath::encoded()).
    static constexpr std::string_view kFolderHeader = "X-Folder";

private:
    static WorkQueue& handlerPool();
    void handleRequest2(const FileRoute& route);
    void actionList();
    void actionShow(const std::string& encodedName, bool saveAsAttachment);
    void actionDelete(const std::string& encodedName);
    void actionNew();

    // Runs a reply on the main thread (at once when already there); the connection stays
    // alive until it has run.
    void reply(std::function<void(HTTPConnection&)> answer);
    // The page's address for a folder (see above).
    std::string pageLocation(const std::string& folder) const;
    void redirectToPage(const std::string& folder);
    void replyFolderGone();

    std::shared_ptr<const HTTPMessage> m_request;
    HTTPConnection::Parameters m_parameters;
    std::shared_ptr<HTTPConnection> m_connection;
    // The folder the request names, if any.
    std::optional<WebFolderPath> m_folder;
};
