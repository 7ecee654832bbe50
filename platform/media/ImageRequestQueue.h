#pragma once

// The photo browser's request queue: decodes pictures named by address on background threads
// and hands each result to the main thread. Only local files ("file://...") are served; any
// other address fails. A request names a size: a preview (the picture reduced as far as it
// stays at least that long, which decodes fastest) or a full picture (longer side at most that
// long; 0 = whole), so pages ask for a screen-sized preview first and the full picture only
// for the page in view.
//
// The queue can be suspended (a screen sliding in asks for nothing until it is in place):
// requests made meanwhile wait and start on resume. Files longer than the largest content
// length fail (0 means no limit). A cancelled request never calls back.
//
// Created, sent, cancelled and answered on the main thread.

#include "platform/core/WorkQueue.h"

#include <QImage>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ImageRequest {
public:
    using Completion = std::function<void(const QImage& image, const std::string& error)>;

    const std::string& url() const { return m_url; }
    int maxPixelLength() const { return m_maxPixelLength; }
    bool isPreview() const { return m_preview; }
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    friend class ImageRequestQueue;
    std::string m_url;
    int m_maxPixelLength { 0 };
    bool m_preview { false };
    bool m_urgent { false };
    size_t m_maxContentLength { 0 };
    Completion m_completion;
    std::atomic<bool> m_cancelled { false };
};

class ImageRequestQueue {
public:
    static constexpr size_t defaultMaxContentLength = 150000;

    static ImageRequestQueue& mainQueue();
    explicit ImageRequestQueue(int threads = 2);

    size_t maxContentLength() const { return m_maxContentLength; }
    void setMaxContentLength(size_t length) { m_maxContentLength = length; }
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    // Urgent requests (what the user looks at now) go before the others.
    std::shared_ptr<ImageRequest> send(const std::string& url, int maxPixelLength, bool urgent,
        ImageRequest::Completion completion);
    // A reduced picture whose longer side stays at least `minimumLength`.
    std::shared_ptr<ImageRequest> sendPreview(const std::string& url, int minimumLength, bool urgent,
        ImageRequest::Completion completion);

    // Requests sent and not yet answered or dropped.
    int outstandingCount() const { return m_outstanding; }

    // The path of a "file://" address; empty for anything else.
    static std::string localPathForURL(const std::string& url);

private:
    std::shared_ptr<ImageRequest> send(const std::string& url, int pixelLength, bool urgent,
        ImageRequest::Completion completion, bool preview);
    void start(const std::shared_ptr<ImageRequest>& request);
    static void decode(const std::shared_ptr<ImageRequest>& request, QImage& image, std::string& error);

    WorkQueue m_workers;
    size_t m_maxContentLength { defaultMaxContentLength };
    bool m_suspended { false };
    std::vector<std::shared_ptr<ImageRequest>> m_waiting;
    int m_outstanding { 0 };
};
