#pragma once

// Makes the thumbnails of vault pictures and videos, and the durations of videos, off the main
// thread. Reading a video can take as long as the frame grabber's deadline (a broken or hostile
// file takes all of it), so neither the window nor the web server may wait for it.
//
// The vault's load queues every picture without a thumbnail and every video without a duration,
// so the window opens at once and thumbnails come in behind it. Pictures decode under the
// process's decode budget (DecodeBudget), so a batch of huge ones takes turns in memory.
//
// A file is queued with the path it has at that moment. The slow part (decoding, the frame
// grab, the duration) runs on the queue's own few threads; the result comes back to the main
// thread, which writes the thumbnail and the duration file and sets the file's duration only
// when the file is still in the vault tree at that same path. A file renamed, moved or deleted
// meanwhile keeps nothing of it: its thumbnail would land under a name that is no longer its
// own. A thumbnail or duration that lands is announced (thumbnailDidArriveNotificationName,
// the File as object) after the file's cached image is forgotten, so screens that show the
// file redraw it.
//
// The queue ends with the program's other workers (RunLoop::endWorkers): files not started are
// dropped, a video in hand finishes its frame without waiting for a duration parse, and its
// result is still written before the application object goes.

#include "platform/media/VideoFrameGrabber.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class File;

class ThumbnailQueue {
public:
    // Thumbnails made at the same time: enough to keep a batch of uploads moving, few enough
    // to leave the cores to the window and the server.
    static constexpr int kThreads = 2;

    // Posted on the main thread with the File whose thumbnail (or duration) was just written.
    static constexpr const char* thumbnailDidArriveNotificationName = "QuelvarinThumbnailDidArrive";

    // Queues the thumbnail of a picture or video (and a video's duration); other files are
    // ignored. Main thread, or the thread that builds a file not yet in the tree.
    static void enqueue(const std::shared_ptr<File>& file);

    // Files queued whose result has not yet been handed back (tests wait for 0).
    static int pendingCount();

    struct VideoPreview {
        QImage thumbnail; // null when no frame came
        double durationSeconds { 0 };
    };
    // The thumbnail and length of a video, as long as it takes (any thread).
    static VideoPreview makeVideoPreview(const std::string& path);

    // Tests: where video frames come from (the frame grabber when none is set), so a test can
    // hold a grab for as long as it likes.
    using FrameGrabber = std::function<VideoFrameGrabber::Result(const std::string& path, double atSeconds, int shortSide)>;
    static void setFrameGrabberForTesting(FrameGrabber grabber);
};
