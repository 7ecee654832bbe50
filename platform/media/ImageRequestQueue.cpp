/*
 * Runs picture requests through a suspend gate, a pool of worker threads and back to the main
 * thread. send builds an ImageRequest, counts it outstanding and either parks it in m_waiting or
 * hands it to start. start copies the current content limit into the request and enqueues a
 * decode, whose result is posted back to the main thread. There the count drops and the completion
 * runs unless the request was cancelled. The worker threads touch only the request and the decode.
 */
#include "platform/media/ImageRequestQueue.h"

#include "platform/core/RunLoop.h"
#include "platform/media/ImageDecoder.h"

#include <QFileInfo>
#include <QUrl>

ImageRequestQueue& ImageRequestQueue::mainQueue()
{
    // Never destroyed: its decoders end with the program's other workers, while the
    // application object is still there (a static destructor would run after it).
    static ImageRequestQueue* queue = [] {
        auto* made = new ImageRequestQueue;
        RunLoop::addWorker([made] { made->m_workers.shutdown(); });
        return made;
    }();
    return *queue;
}

ImageRequestQueue::ImageRequestQueue(int threads)
    : m_workers(threads)
{
}

void ImageRequestQueue::setSuspended(bool suspended)
{
    // Repeating the current state returns at once.
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    if (suspended)
        return;
    // Takes the waiting list out and clears the member, since a moved-from vector has no
    // guaranteed contents; requests then start in the order they were sent.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& request : waiting)
        start(request);
}

std::shared_ptr<ImageRequest> ImageRequestQueue::send(const std::string& url, int maxPixelLength, bool urgent,
    ImageRequest::Completion completion)
{
    return send(url, maxPixelLength, urgent, std::move(completion), false);
}

std::shared_ptr<ImageRequest> ImageRequestQueue::send(const std::string& url, int pixelLength, bool urgent,
    ImageRequest::Completion completion, bool preview)
{
    auto request = std::make_shared<ImageRequest>();
    request->m_url = url;
    request->m_maxPixelLength = pixelLength;
    request->m_preview = preview;
    request->m_urgent = urgent;
    request->m_completion = std::move(completion);
    // Counted at send time, before it may wait, so outstandingCount includes requests held while
    // suspended.
    ++m_outstanding;
    if (m_suspended)
        m_waiting.push_back(request);
    else
        start(request);
    return request;
}

std::shared_ptr<ImageRequest> ImageRequestQueue::sendPreview(const std::string& url, int minimumLength, bool urgent,
    ImageRequest::Completion completion)
{
    return send(url, minimumLength, urgent, std::move(completion), true);
}

std::string ImageRequestQueue::localPathForURL(const std::string& url)
{
    // StrictMode rejects malformed addresses; anything but a file URL, such as an http address,
    // yields the empty path that decode reports as an unsupported address.
    QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return {};
    return parsed.toLocalFile().toStdString();
}

void ImageRequestQueue::decode(const std::shared_ptr<ImageRequest>& request, QImage& image, std::string& error)
{
    std::string path = localPathForURL(request->m_url);
    if (path.empty()) {
        error = "unsupported address";
        return;
    }
    QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) {
        error = "no such file";
        return;
    }
    // With the default limit of 150000, a 200000-byte file fails as too large without being
    // decoded; a limit of 0 skips the check.
    if (request->m_maxContentLength > 0 && size_t(info.size()) > request->m_maxContentLength) {
        error = "too large";
        return;
    }
    image = request->m_preview ? ImageDecoder::decodeReduced(path, request->m_maxPixelLength)
                               : ImageDecoder::decodeFitting(path, request->m_maxPixelLength);
    if (image.isNull())
        error = "not a picture";
}

void ImageRequestQueue::start(const std::shared_ptr<ImageRequest>& request)
{
    // Copied at start rather than at send, so a waiting request gets the limit in force when the
    // queue resumes.
    request->m_maxContentLength = m_maxContentLength;
    auto priority = request->m_urgent ? WorkQueue::Priority::High : WorkQueue::Priority::Normal;
    bool queued = m_workers.enqueue(
        [this, request] {
            QImage image;
            std::string error;
            // A request cancelled before its turn skips decoding but still posts back, so the
            // outstanding count drops.
            if (!request->isCancelled())
                decode(request, image, error);
            dispatchAsyncMain([this, request, image = std::move(image), error = std::move(error)] {
                --m_outstanding;
                // Checked again on the main thread, since cancel may come while the decode runs; a
                // cancelled request is counted down but never answered.
                if (!request->isCancelled() && request->m_completion)
                    request->m_completion(image, error);
                // Resetting the completion destroys what its closure holds once the request is
                // answered or dropped.
                request->m_completion = nullptr;
            });
        },
        priority);
    // When the work queue refuses the job nothing will post back, so the count is undone here and
    // the completion never runs.
    if (!queued)
        --m_outstanding;
}
