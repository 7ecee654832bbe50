/*
 * Makes a file's thumbnail in three calls: prepare picks the frame time, runEngine grabs one frame
 * under the grabber's default deadline and the stop token, and apply stores that frame. A null
 * frame sets the timed-out mark instead.
 */
#include "MediaLibrary/ThumbnailOperation.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "platform/media/VideoFrameGrabber.h"

// The duration is in milliseconds, so 90000 gives a frame at 30 seconds.
void ThumbnailOperation::prepare(QBFile& file)
{
    // A third of the way in is past title cards and fades.
    if (auto duration = file.duration(); duration && *duration > 0)
        m_frameTime = double(*duration) / 1000.0 / 3.0;
}

void ThumbnailOperation::runEngine(const std::string& path, std::stop_token stop)
{
    m_frame = VideoFrameGrabber::grabFrame(path, m_frameTime, thumbnailShortSide, VideoFrameGrabber::defaultDeadlineSeconds,
        std::move(stop))
                  .frame;
}

void ThumbnailOperation::apply(QBFile& file)
{
    if (m_frame.isNull()) {
        file.setThumbnailTimeouted(true);
        return;
    }
    file.setComputedThumbnail(m_frame);
    file.setThumbnailTimeouted(false);
}

QBFileWorkQueue& ThumbnailOperation::owningQueue()
{
    return QBThumbnailerQueue::sharedThumbnailerQueue();
}
