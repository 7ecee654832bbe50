#include "FileResource.h"

#include "FileRoute.h"
#include "HTTPFileResponse.h"
#include "WebFolder.h"
#include "WebItemNames.h"

#include "Classes/Common/MainThread.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkQueue.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HeaderText.h"

#include <string_view>
#include <utility>

namespace {

void postOnMain(const char* name, const std::string& object)
{
    dispatchAsyncMain([name, object = std::make_shared<std::string>(object)] {
        NotificationCenter::defaultCenter().post(name, object);
    });
}

// Downloads carry "X-Content-Type-Options: nosniff", so a browser shows a file only as the
// type given here: the kinds the vault keeps that a browser can show safely, and plain bytes
// for the rest. Nothing is ever served as a page.
std::string contentTypeForDownload(const std::string& name)
{
    static constexpr std::pair<std::string_view, std::string_view> shown[] = {
        { "jpg", "image/jpeg" }, { "jpeg", "image/jpeg" }, { "png", "image/png" }, { "gif", "image/gif" },
        { "bmp", "image/bmp" }, { "tif", "image/tiff" }, { "tiff", "image/tiff" }, { "mp4", "video/mp4" },
        { "m4v", "video/mp4" }, { "mov", "video/quicktime" }, { "webm", "video/webm" }, { "mp3", "audio/mpeg" },
        { "txt", "text/plain; charset=utf-8" }, { "pdf", "application/pdf" },
    };
    auto extension = FileSystem::pathExtension(name);
    for (auto [known, type] : shown) {
        if (equalsIgnoringCase(extension, known))
            return std::string(type);
    }
    return "application/octet-stream";
}

std::string parameter(const HTTPConnection::Parameters& parameters, const std::string& key)
{
    auto found = parameters.find(key);
    return found == parameters.end() ? std::string() : found->second;
}

}

HTTPResourceClass FileResource::resourceClass()
{
    return {
        [](const HTTPMessage& request) { return canHandle(request); },
        [](const std::shared_ptr<HTTPConnection>& connection) -> std::shared_ptr<HTTPResource> {
            return std::make_shared<FileResource>(connection);
        },
    };
}

bool FileResource::canHandle(const HTTPMessage& request)
{
    return FileRoute::isFilesPath(FileRoute::pathOfTarget(request.url()));
}

FileResource::FileResource(const std::shared_ptr<HTTPConnection>& connection)
    : m_request(connection->request())
    , m_parameters(connection->params())
    , m_connection(connection)
{
}

WorkQueue& FileResource::handlerPool()
{
    // Ends with the program's other workers; a handler in hand may still take its steps on the
    // main thread meanwhile.
    static WorkQueue& pool = WorkQueue::processWide(kHandlerThreads);
    return pool;
}

void FileResource::handleRequest()
{
    if (auto folder = FileRoute::queryParameter(m_request->url(), FileRoute::kFolderParameter))
        m_folder = WebFolderPath::fromEncoded(*folder);
    auto route = FileRoute::forRequest(m_request->method(), FileRoute::pathOfTarget(m_request->url()),
        parameter(m_parameters, "_method"));
    if (route.action != FileAction::Delete && route.action != FileAction::Upload && isMainThread()) {
        handleRequest2(route);
        m_connection.reset();
        return;
    }
    handlerPool().enqueue([self = shared_from_this(), route = std::move(route)] {
        self->handleRequest2(route);
        // The work is done and its reply handed over: let the connection go, on the main
        // thread, where its socket lives, in case this was the last hold on it.
        dispatchAsyncMain([connection = std::move(self->m_connection)] { });
    });
}

void FileResource::handleRequest2(const FileRoute& route)
{
    switch (route.action) {
    case FileAction::List:
        return actionList();
    case FileAction::Show:
        return actionShow(route.itemName, route.saveAsAttachment);
    case FileAction::Delete:
        return actionDelete(route.itemName);
    case FileAction::Upload:
        return actionNew();
    case FileAction::NotFound:
        return reply([](HTTPConnection& connection) { connection.handleResourceNotFound(); });
    case FileAction::MethodNotAllowed:
        return reply([method = m_request->method()](HTTPConnection& connection) { connection.handleUnknownMethod(method); });
    }
}

void FileResource::redirectToPage(const std::string& folder)
{
    reply([location = pageLocation(folder)](HTTPConnection& connection) { connection.redirectoTo(location); });
}

void FileResource::reply(std::function<void(HTTPConnection&)> answer)
{
    if (isMainThread())
        return answer(*m_connection);
    dispatchAsyncMain([connection = m_connection, answer = std::move(answer)] { answer(*connection); });
}

std::string FileResource::pageLocation(const std::string& folder) const
{
    return m_folder ? "/files?" + std::string(FileRoute::kFolderParameter) + "=" + folder : "/";
}

void FileResource::replyFolderGone()
{
    reply([](HTTPConnection& connection) { connection.handleFolderGone(); });
}

void FileResource::actionList()
{
    auto listing = WebFolder::listing(m_folder);
    if (!listing.text)
        return replyFolderGone();
    // The body's format is fixed; the folder it lists travels beside it, so a page that named
    // none learns which one it shows.
    reply([listing = std::move(listing)](HTTPConnection& connection) {
        connection.sendString(*listing.text, std::nullopt, { { std::string(kFolderHeader), listing.folder } });
    });
}

void FileResource::actionShow(const std::string& encodedName, bool saveAsAttachment)
{
    auto name = WebItemNames::percentDecoded(encodedName);
    if (!name)
        return reply([](HTTPConnection& connection) { connection.handleResourceNotFound(); });

    // The file is opened in the same task that found it, so it is the item the listing named.
    std::shared_ptr<HTTPFileResponse> response;
    auto shownKind = onMainThread([&] {
        auto shown = WebFolder::show(*name, m_folder);
        if (shown.kind == WebFolder::ShowResult::Kind::File) {
            response = std::make_shared<HTTPFileResponse>(shown.path, WebFolder::openFile(shown.path));
            response->setExtraHeader("X-Content-Type-Options", "nosniff");
            if (saveAsAttachment)
                response->setExtraHeader("Content-disposition", WebItemNames::attachmentDisposition(shown.name));
            // Several ranges come as multipart/byteranges, which names its own type.
            auto range = m_request->headerField("Range");
            if (!range || range->find(',') == std::string::npos)
                response->setExtraHeader("Content-Type", contentTypeForDownload(shown.name));
        }
        return std::pair(shown.kind, shown.folder);
    });
    if (shownKind.first == WebFolder::ShowResult::Kind::FolderGone)
        return replyFolderGone();
    if (shownKind.first == WebFolder::ShowResult::Kind::OpenedFolder)
        return redirectToPage(shownKind.second);
    if (!response)
        return reply([](HTTPConnection& connection) { connection.handleResourceNotFound(); });
    // Whole file or the requested ranges; the connection stays open afterwards.
    reply([response](HTTPConnection& connection) { connection.handleResponse(response, "GET"); });
}

void FileResource::actionDelete(const std::string& encodedName)
{
    // A name that does not decode matches nothing, as the empty name, which no item has, does;
    // the folder is still looked for, so a gone one is told.
    auto result = WebFolder::deleteItem(WebItemNames::percentDecoded(encodedName).value_or(""), m_folder);
    if (result.folderGone)
        return replyFolderGone();
    if (result.deleted)
        postOnMain("FileDeleted", *result.deleted);
    redirectToPage(result.folder);
}

void FileResource::actionNew()
{
    std::string sentName = parameter(m_parameters, "newfile");
    auto temporaryPath = m_connection->uploadedFilePath();
    // An upload that did not survive is an error for the page and for the screen, whose
    // status line would otherwise wait on "Uploading" for ever.
    auto announceFailure = [&] {
        if (!sentName.empty())
            postOnMain("UploadingFailed", sentName);
    };
    auto fail = [&](int status) {
        announceFailure();
        reply([status](HTTPConnection& connection) { connection.handleUploadFailure(status); });
    };
    if (!temporaryPath || !m_parameters.contains("newfile")) {
        switch (m_connection->uploadOutcome()) {
        case HTTPConnection::UploadOutcome::Malformed:
            return fail(400);
        case HTTPConnection::UploadOutcome::NoSpace:
            return fail(507);
        case HTTPConnection::UploadOutcome::Failed:
            return fail(500);
        case HTTPConnection::UploadOutcome::None:
        case HTTPConnection::UploadOutcome::Stored:
            // A form without a file (or a plain form post): nothing to store; the page reads
            // its folder again, which tells it when that folder has gone.
            if (m_folder && !m_folder->namesAFolder())
                return replyFolderGone();
            return redirectToPage(m_folder ? m_folder->encoded() : std::string());
        }
    }
    auto result = WebFolder::storeUpload(sentName, *temporaryPath, m_folder);
    if (!result.storedName) {
        logFormat("Upload refused: %@", result.error);
        if (result.folderGone) {
            announceFailure();
            return replyFolderGone();
        }
        return fail(result.refusedName ? 400 : 500);
    }
    postOnMain("UploadingFinished", *result.storedName);
    // The page follows the file to the folder that received it.
    redirectToPage(result.folder);
}
