#include "ThumbnailQueue.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/MediaDurationParser.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// The thumbnails' size in the browser's grid and list, and where in a video its frame is taken.
constexpr int kThumbnailLength = 100;
constexpr double kVideoFrameTime = 2.0;

std::atomic<int> g_pending { 0 };
std::mutex g_grabberMutex;
ThumbnailQueue::FrameGrabber g_grabber;

WorkQueue& workQueue()
{
    // Ends with the program's other workers, before the application object the painting needs.
    static WorkQueue& queue = WorkQueue::processWide(ThumbnailQueue::kThreads);
    return queue;
}

VideoFrameGrabber::Result grabFrame(const std::string& path)
{
    ThumbnailQueue::FrameGrabber grabber;
    {
        std::lock_guard lock(g_grabberMutex);
        grabber = g_grabber;
    }
    if (grabber)
        return grabber(path, kVideoFrameTime, kThumbnailLength);
    return VideoFrameGrabber::grabFrame(path, kVideoFrameTime, kThumbnailLength);
}

// Whether the file is still listed where it was queued: each folder up to the vault's root
// lists the step below it.
bool isStillInVault(const std::shared_ptr<File>& file, const std::string& queuedPath)
{
    if (file->path() != queuedPath)
        return false;
    std::shared_ptr<BaseEntity> step = file;
    for (auto parent = file->parentDirectory(); parent; parent = parent->parentDirectory()) {
        const auto& siblings = parent->subelements();
        if (std::find(siblings.begin(), siblings.end(), step) == siblings.end())
            return false;
        step = parent;
    }
    return step->path() == FileManager::rootDirectoryPath();
}

struct Made {
    Value::Data thumbnailPng; // empty when no thumbnail came
    std::optional<double> durationSeconds;
};

void handBack(const std::weak_ptr<File>& weakFile, const std::string& queuedPath, const Made& made)
{
    auto file = weakFile.lock();
    if (!file || !isStillInVault(file, queuedPath))
        return;
    // A file that gives no thumbnail is not logged: the vault's load queues its videos at the
    // unlock, and the log must not tell an opened vault from a wrong code.
    bool changed = false;
    if (!made.thumbnailPng.empty()) {
        std::string thumbnailPath = FileManager::pathForThumbnailForEntity(file, true);
        if (!thumbnailPath.empty() && FileManager::writeEncodedData(made.thumbnailPng, thumbnailPath)) {
            // A cell that showed the file before kept the icon it had then.
            file->updateImage();
            changed = true;
        }
    }
    if (made.durationSeconds) {
        file->setDuration(*made.durationSeconds);
        FileManager::saveDurationPropertyForVideo(file);
        changed = true;
    }
    if (changed)
        NotificationCenter::defaultCenter().post(ThumbnailQueue::thumbnailDidArriveNotificationName, file);
}

}

void ThumbnailQueue::enqueue(const std::shared_ptr<File>& file)
{
    if (!file)
        return;
    const int type = file->type();
    if (type != FileTypePicture && type != FileTypeVideo)
        return;
    std::weak_ptr<File> weakFile = file;
    std::string path = file->path();
    ++g_pending;
    const bool queued = workQueue().enqueue([weakFile, path, type] {
        Made made;
        QImage thumbnail;
        if (type == FileTypeVideo) {
            auto preview = makeVideoPreview(path);
            thumbnail = std::move(preview.thumbnail);
            made.durationSeconds = preview.durationSeconds;
        } else {
            // Waits here, off the main thread, while other decodes fill the process's budget.
            thumbnail = Utils::generateThumbnailForImageFile(path, kThumbnailLength, true);
        }
        // Encoded here too: the main thread only writes the bytes.
        if (!thumbnail.isNull())
            made.thumbnailPng = ImageDecoder::pngData(thumbnail);
        dispatchAsyncMain([weakFile, path, made = std::move(made)] {
            handBack(weakFile, path, made);
            --g_pending;
        });
    });
    // The program is ending: nothing is made for this file in this run.
    if (!queued)
        --g_pending;
}

int ThumbnailQueue::pendingCount()
{
    return g_pending.load();
}

ThumbnailQueue::VideoPreview ThumbnailQueue::makeVideoPreview(const std::string& path)
{
    auto grabbed = grabFrame(path);
    VideoPreview preview;
    preview.durationSeconds = grabbed.durationSeconds;
    // A file that made the grabber wait its whole deadline gets no second wait from the parser,
    // nor does any file once the program is ending.
    if (preview.durationSeconds <= 0 && !grabbed.timedOut && !RunLoop::isEnding())
        preview.durationSeconds = MediaDurationParser::durationOfFile(path).value_or(0.0);
    if (!grabbed.frame.isNull())
        preview.thumbnail = Utils::generateThumbnailForImage(grabbed.frame, kThumbnailLength, true);
    return preview;
}

void ThumbnailQueue::setFrameGrabberForTesting(FrameGrabber grabber)
{
    std::lock_guard lock(g_grabberMutex);
    g_grabber = std::move(grabber);
}
