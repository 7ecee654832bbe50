/*
 * Imports music-library items. The picker hands each item's URL and title to a background thread,
 * which picks the target folder and a free name on the main thread and lists the file before the
 * copy starts. It then runs a VKLibraryImport export while a main-thread timer polls its progress.
 * The export's end, or any thrown VKLibraryImportException, leads to exportDidEnd or importFailed;
 * both restore the idle timer and then close everything through finishPickingMediaFiles on the
 * main thread.
 */
#include "Classes/Common/FileImporting/MediaLibraryImportHelper.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileImporting/VKLibraryImport.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/media/MediaPickerController.h"

#include <QString>
#include <QUrl>

namespace {

// Keys of the Value that carries an item from the picker callback to the import thread.
constexpr const char* kURLKey = "URL_KEY";
constexpr const char* kTitleKey = "TITLE_KEY";

}

// A timer left running stops itself once the importer is gone (it holds it weakly).
MediaLibraryImportHelper::~MediaLibraryImportHelper() = default;

void MediaLibraryImportHelper::start()
{
    // Without a destination, a presenting screen and a live delegate there is nothing to present
    // from or report to, so start does nothing.
    if (!isReadyToStart())
        return;
    auto picker = MediaPickerController::create();
    // The picker is given the importer itself as its delegate, so its callbacks land here.
    picker->setDelegate(std::static_pointer_cast<MediaLibraryImportHelper>(shared_from_this()));
    baseController()->presentModalViewController(picker, true);
}

void MediaLibraryImportHelper::mediaPickerDidCancel(const std::shared_ptr<MediaPickerController>&)
{
    // A cancel goes through the same close-down as a finished import, so the delegate is told
    // either way.
    finishPickingMediaFiles();
}

void MediaLibraryImportHelper::mediaPickerDidPickMediaItems(const std::shared_ptr<MediaPickerController>&,
    const std::vector<MediaItem>& mediaItemCollection)
{
    auto self = std::static_pointer_cast<MediaLibraryImportHelper>(shared_from_this());
    // Each item with a URL gets its own background import that captures the same shared self.
    for (const auto& item : mediaItemCollection) {
        // An item the library does not expose as a file cannot be copied.
        if (item.assetURL.empty()) {
            // An item without a URL ends the whole pick at once, and items after it are not looked
            // at.
            finishPickingMediaFiles();
            return;
        }
        Utils::showLoadingViewWithText(localizedString("Importing"), true);
        Value handOver;
        handOver.set(kURLKey, item.assetURL);
        handOver.set(kTitleKey, item.title);
        dispatchBackground([self, handOver] { self->exportAssetAtURLThread(handOver); });
    }
}

std::string MediaLibraryImportHelper::fileBaseNameForTitle(const std::string& title)
{
    // Only the last path component is kept, so "Live/Intro" becomes "Intro" and a title can never
    // name a subfolder.
    std::string last = title;
    if (auto slash = last.find_last_of('/'); slash != std::string::npos)
        last = last.substr(slash + 1);
    std::string cleaned;
    for (unsigned char c : last) {
        // Bytes below 0x20 and 0x7f are dropped; bytes of 0x80 and above pass, so UTF-8 text
        // survives.
        if (c >= 0x20 && c != 0x7f)
            cleaned.push_back(char(c));
    }
    if (cleaned.size() > maximumTitleBytes) {
        size_t cut = maximumTitleBytes;
        // Never in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(cleaned[cut]) & 0xc0) == 0x80)
            --cut;
        cleaned.resize(cut);
    }
    // Names that would mean the folder itself or its parent, and names of whitespace only, give an
    // empty result, so the caller falls back to a generated name.
    if (cleaned == "." || cleaned == ".." || QString::fromStdString(cleaned).trimmed().isEmpty())
        return {};
    return cleaned;
}

std::shared_ptr<Directory> MediaLibraryImportHelper::targetForType(int type)
{
    return onMainThread([&]() -> std::shared_ptr<Directory> {
        auto destination = destinationDirectory();
        auto top = FileManager::findRootParentForDirectory(destination);
        // The destination counts as fixed when it is the root, or when its top-level ancestor is
        // the default Video or Audio folder.
        const bool intoFixedFolder = destination == FileManager::getRootDirectory()
            || (top && (top == FileManager::getDefaultDirectoryForFileType(FileTypeVideo)
                           || top == FileManager::getDefaultDirectoryForFileType(FileTypeAudio)));
        if (!intoFixedFolder)
            return destination;
        // Only video maps to the video folder; any other type goes to the audio folder. So a song
        // picked while inside a subfolder of the video folder goes to the audio folder.
        const int fixedType = type == FileTypeVideo ? FileTypeVideo : FileTypeAudio;
        auto fixed = FileManager::getDefaultDirectoryForFileType(fixedType);
        // A missing default folder is created here; a null result makes the caller throw.
        return fixed ? fixed : FileManager::createDefaultDirectoryForFileType(fixedType);
    });
}

void MediaLibraryImportHelper::exportAssetAtURLThread(const Value& handOver)
{
    // The old setting is kept so every way out (exportDidEnd or importFailed) can restore it.
    const bool idleTimerWasDisabled = disableIdleTimer();
    // A missing key or a non-string value gives an empty string, which extensionForAssetURL
    // rejects by throwing.
    const std::string assetURL = handOver.find(kURLKey) && handOver.find(kURLKey)->asString() ? *handOver.find(kURLKey)->asString() : "";
    const std::string title = handOver.find(kTitleKey) && handOver.find(kTitleKey)->asString() ? *handOver.find(kTitleKey)->asString() : "";
    std::shared_ptr<File> file;
    std::shared_ptr<Directory> target;
    try {
        const std::string extension = VKLibraryImport::extensionForAssetURL(assetURL);
        const int type = Utils::getFileTypeForExtension(extension);
        target = targetForType(type);
        // Thrown as a VKLibraryImportException so the catch below handles it like any export
        // error.
        if (!target)
            throw VKLibraryImportException(VKLibraryImport::VKUnknownError, "No folder to import into");

        file = std::make_shared<File>();
        onMainThread([&] {
            // A file on disk that the tree does not list keeps its name and its bytes: the
            // import moves on to a name free in the tree and on disk.
            std::string base = fileBaseNameForTitle(title);
            std::string name = base.empty() ? std::string() : base + "." + extension;
            // A title that yields no usable name, or a name the file manager refuses, falls back
            // to a generated typed name; otherwise the title is used, with "_2" and up added when
            // taken.
            if (name.empty() || !FileManager::isValidEntityName(name))
                name = generateFreeFileName(type, extension, target);
            else
                name = generateFreeFileNameForTitle(base, extension, target);
            file->setName(name);
            file->setType(type);
            file->setPath(FileSystem::join(target->path(), name));
        });
        // Listed now, so that the next name made in the folder cannot take its name.
        listFile(file, target);

        auto exporter = std::make_shared<VKLibraryImport>();
        auto self = std::static_pointer_cast<MediaLibraryImportHelper>(shared_from_this());
        onMainThread([&] {
            // Any earlier timer is stopped first, so m_progressTimer only ever polls the newest
            // exporter.
            stopProgressTimer();
            std::weak_ptr<MediaLibraryImportHelper> weakSelf = self;
            // The timer holds the importer weakly and the exporter strongly; once the importer is
            // gone, the next tick invalidates the timer.
            m_progressTimer = Timer::scheduled(progressInterval, true, [weakSelf, exporter](Timer& timer) {
                if (auto helper = weakSelf.lock())
                    helper->progressTimer(exporter);
                else
                    timer.invalidate();
            });
        });
        // The path is turned into a fully encoded file URL, the form importAsset converts back to
        // a local path.
        const std::string destinationURL
            = QUrl::fromLocalFile(QString::fromStdString(file->path())).toString(QUrl::FullyEncoded).toStdString();
        // importAsset throws on a bad URL or an existing destination, which lands in the catch.
        // Otherwise the completion passes the file and target on so exportDidEnd can finish or
        // undo this item.
        exporter->importAsset(assetURL, destinationURL, [self, file, target, idleTimerWasDisabled](VKLibraryImport& ended) {
            self->exportDidEnd(ended, file, target, idleTimerWasDisabled);
        });
    } catch (const VKLibraryImportException& error) {
        logFormat("Error importing: %@", error.name());
        // file is null here when the failure came before it was made, and then nothing is
        // unlisted.
        importFailed(file, target, idleTimerWasDisabled);
    }
}

void MediaLibraryImportHelper::progressTimer(const std::shared_ptr<VKLibraryImport>& exporter)
{
    // Values are VKLibraryImport's status codes, read under its lock.
    switch (exporter->status()) {
    case VKLibraryImport::StatusExporting:
        Utils::setProgress(exporter->progress(), "");
        break;
    case VKLibraryImport::StatusCompleted:
    case VKLibraryImport::StatusFailed:
    case VKLibraryImport::StatusCancelled:
        // Any end state stops the polling; other states such as waiting leave the timer running
        // without updating the bar.
        stopProgressTimer();
        break;
    default:
        break;
    }
}

void MediaLibraryImportHelper::exportDidEnd(VKLibraryImport& exporter, const std::shared_ptr<File>& file,
    const std::shared_ptr<Directory>& target, bool idleTimerWasDisabled)
{
    // Anything other than Completed, including Cancelled, is treated as a failure and undone.
    if (exporter.status() != VKLibraryImport::StatusCompleted) {
        auto error = exporter.error();
        // Logs "unknown error" when the exporter has no error to report.
        logFormat("Error importing: %@", error ? error->localizedDescription : std::string("unknown error"));
        importFailed(file, target, idleTimerWasDisabled);
        return;
    }
    // Directory preferences are saved only after a completed export, so only successful items are
    // recorded.
    FileManager::saveDirectoryPreferecesForDirectory(target);
    createThumbnailsForFile(file);
    restoreIdleTimer(idleTimerWasDisabled);
    auto self = std::static_pointer_cast<MediaLibraryImportHelper>(shared_from_this());
    // Closing is posted to the main thread, which owns the timer, the overlay and the picker.
    dispatchAsyncMain([self] { self->finishPickingMediaFiles(); });
}

void MediaLibraryImportHelper::importFailed(const std::shared_ptr<File>& file, const std::shared_ptr<Directory>& target,
    bool idleTimerWasDisabled)
{
    // A failed export leaves nothing at the path (it writes under a temporary name and takes
    // the name only when whole), so whatever is there now is not the import's to delete.
    if (file && target)
        unlistFile(file, target);
    restoreIdleTimer(idleTimerWasDisabled);
    auto self = std::static_pointer_cast<MediaLibraryImportHelper>(shared_from_this());
    dispatchAsyncMain([self] { self->finishPickingMediaFiles(); });
}

void MediaLibraryImportHelper::createThumbnailsForFile(const std::shared_ptr<File>& file)
{
    // The store hands its tree work to the main thread and decodes here.
    FileManager::createThumbnailsForFile(file);
}

void MediaLibraryImportHelper::stopProgressTimer()
{
    if (m_progressTimer) {
        // Invalidating and then resetting makes a second call do nothing.
        m_progressTimer->invalidate();
        m_progressTimer.reset();
    }
}

void MediaLibraryImportHelper::finishPickingMediaFiles()
{
    // Order matters: stop polling, hide the overlay, ask the picker to close, then tell the
    // delegate, which expects the picker already closing.
    stopProgressTimer();
    Utils::hideLoadingView();
    if (auto presenter = baseController())
        presenter->dismissModalViewControllerAnimated(true);
    reportImportDidFinished();
}
