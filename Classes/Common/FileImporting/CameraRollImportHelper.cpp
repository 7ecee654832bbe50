#include "Classes/Common/FileImporting/CameraRollImportHelper.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/ZKPAlbumPickerController.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetExportSession.h"

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

// How often the import thread looks at a running export (and logs that it still runs).
constexpr std::chrono::seconds exportPollInterval { 1 };

const char* statusText(AssetExportSession::Status status)
{
    switch (status) {
    case AssetExportSession::Status::Exporting:
        return "Exporting";
    case AssetExportSession::Status::Completed:
        return "Completed";
    case AssetExportSession::Status::Failed:
        return "Failed";
    default:
        return nullptr;
    }
}

// Starts the export and waits for its end, logging its status at every poll.
void runExport(const std::shared_ptr<AssetExportSession>& session)
{
    struct Completion {
        std::mutex mutex;
        std::condition_variable condition;
        bool done { false };
    };
    auto completion = std::make_shared<Completion>();
    session->exportAsynchronously([completion] {
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->condition.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    bool done = false;
    while (!done) {
        done = completion->condition.wait_for(lock, exportPollInterval, [&] { return completion->done; });
        if (const char* text = statusText(session->status()))
            logLine(text);
    }
}

}

void CameraRollImportHelper::start()
{
    if (!isReadyToStart())
        return;
    auto presenter = baseController();
    auto top = FileManager::findRootParentForDirectory(destinationDirectory());
    std::optional<AssetType> mediaType;
    if (top && top == FileManager::getDefaultDirectoryForFileType(FileTypeVideo))
        mediaType = AssetType::Video;
    else if (top && top == FileManager::getDefaultDirectoryForFileType(FileTypePicture))
        mediaType = AssetType::Photo;
    auto albums = std::make_shared<ZKPAlbumPickerController>();
    albums->setMediaType(mediaType);
    auto picker = std::make_shared<ZKPImagePickerController>(albums);
    albums->setParent(picker);
    picker->setDelegate(std::static_pointer_cast<CameraRollImportHelper>(shared_from_this()));
    presenter->presentModalViewController(picker, true);
}

void CameraRollImportHelper::zkpImagePickerControllerDidCancel(const std::shared_ptr<ZKPImagePickerController>&)
{
    if (auto presenter = baseController())
        presenter->dismissModalViewControllerAnimated(true);
    reportImportDidFinished();
}

void CameraRollImportHelper::zkpImagePickerController(const std::shared_ptr<ZKPImagePickerController>&,
    const std::vector<std::shared_ptr<Asset>>& didFinishPickingMediaWithAsserts)
{
    // The picker stays on screen under the overlay until the import is over.
    Utils::showLoadingViewWithText(localizedString("Importing"), true);
    auto self = std::static_pointer_cast<CameraRollImportHelper>(shared_from_this());
    dispatchBackground([self, assets = didFinishPickingMediaWithAsserts] { self->pickingItemsFromCameraRollThread(assets); });
}

void CameraRollImportHelper::setProgress(float progress, const std::string& text)
{
    Utils::setProgress(progress, text);
}

void CameraRollImportHelper::pickingItemsFromCameraRollThread(const std::vector<std::shared_ptr<Asset>>& assets)
{
    bool idleTimerWasDisabled = disableIdleTimer();
    m_exportCount = 0;
    m_receivingFolders.clear();
    const int count = int(assets.size());
    auto reportProgress = [&] {
        int done = m_exportCount;
        setProgress(count ? float(done) / float(count) : 1.0f, formatString("%d of %d", done, count));
    };
    int imported = 0;
    for (const auto& asset : assets) {
        // The program is ending: the asset in hand was the last; what came in is saved below.
        if (RunLoop::isEnding())
            break;
        reportProgress();
        if (!asset)
            continue;
        bool done = false;
        if (asset->type() == AssetType::Photo)
            done = importPhoto(*asset);
        else if (asset->type() == AssetType::Video)
            done = importVideo(*asset);
        else
            continue;
        imported += done ? 1 : 0;
        ++m_exportCount;
        reportProgress();
    }
    m_notImportedCount = count - imported;
    restoreIdleTimer(idleTimerWasDisabled);
    // The browser saves the folder it shows; files that went elsewhere (into "Pictures" or
    // "Videos" from the root) need their own folder's preferences saved.
    for (const auto& folder : m_receivingFolders)
        FileManager::saveDirectoryPreferecesForDirectory(folder);
    m_receivingFolders.clear();
    auto self = std::static_pointer_cast<CameraRollImportHelper>(shared_from_this());
    dispatchAsyncMain([self] { self->finishPickingMediaFiles(); });
}

std::shared_ptr<Directory> CameraRollImportHelper::targetForType(int type)
{
    return onMainThread([&]() -> std::shared_ptr<Directory> {
        if (destinationDirectory() != FileManager::getRootDirectory())
            return destinationDirectory();
        auto fixed = FileManager::getDefaultDirectoryForFileType(type);
        return fixed ? fixed : FileManager::createDefaultDirectoryForFileType(type);
    });
}

bool CameraRollImportHelper::importPhoto(const Asset& asset)
{
    AssetRepresentation representation = asset.defaultRepresentation();
    QImage pixels = representation.fullResolutionImage();
    if (pixels.isNull()) {
        logLine("Can't get image");
        return false;
    }
    auto target = targetForType(FileTypePicture);
    // The stored pixels go as soon as the upright copy exists, so a 100-megapixel photo is
    // encoded with one copy in memory, and never more than two are held.
    Image upright = Image(std::move(pixels), representation.scale(), representation.orientation()).uprightImage();
    Value::Data jpeg = upright.jpegData(jpegQuality);
    if (jpeg.empty()) {
        logLine("UIImageJPEGRepresentation problem");
        return false;
    }
    if (!target || !importData(jpeg, FileTypePicture, "jpg", target))
        return false;
    m_receivingFolders.insert(target);
    return true;
}

bool CameraRollImportHelper::importVideo(const Asset& asset)
{
    auto target = targetForType(FileTypeVideo);
    auto urls = asset.urls();
    std::string sourceURL = urls.empty() ? std::string() : urls.begin()->second;
    std::string extension = lowercasedExtension(QUrl(QString::fromStdString(sourceURL)).path().toStdString());
    // Every video the library lists has a pass-through type; a source URL that names none is
    // no video the export can copy.
    auto outputFileType = AssetExportSession::passThroughFileTypeForExtension(extension);
    if (!outputFileType) {
        logLine("Export failed: unrecognized file extension");
        return false;
    }
    if (!target)
        return false;

    auto file = std::make_shared<File>();
    // A file on disk that the tree does not list keeps its name; the export never replaces
    // anything (it creates its output only where nothing is).
    file->setName(generateFreeFileName(FileTypeVideo, extension, target));
    file->setPath(FileSystem::join(onMainThread([&] { return target->path(); }), file->name()));
    file->setType(FileTypeVideo);
    // Listed now, so that the next name generated in the folder cannot take its name.
    listFile(file, target);

    auto session = AssetExportSession::create(sourceURL, AssetExportSession::presetPassthrough);
    session->setOutputURL(QUrl::fromLocalFile(QString::fromStdString(file->path())).toString(QUrl::FullyEncoded).toStdString());
    session->setOutputFileType(*outputFileType);
    runExport(session);

    switch (session->status()) {
    case AssetExportSession::Status::Completed:
        m_receivingFolders.insert(target);
        FileManager::createThumbnailsForFile(file);
        return true;
    case AssetExportSession::Status::Cancelled:
        logLine("Export canceled");
        break;
    default: {
        auto error = session->error();
        logFormat("Export failed:%@, %@", error.localizedDescription, error.localizedRecoverySuggestion);
        break;
    }
    }
    // A failed or cancelled export removes what it wrote itself; whatever else is at the
    // path now is not the import's to delete.
    unlistFile(file, target);
    return false;
}

void CameraRollImportHelper::finishPickingMediaFiles()
{
    auto protector = shared_from_this();
    Utils::hideLoadingView();
    if (auto presenter = baseController())
        presenter->dismissModalViewControllerAnimated(true);
    reportImportDidFinished();
    // The picker showed every chosen item ticked: one that did not arrive must be said, or the
    // user takes the import for complete.
    if (const int notImported = m_notImportedCount; notImported > 0)
        showAlertMessage(formatString(localizedString("NotImportedMsg"), notImported), localizedString("Error"));
}
