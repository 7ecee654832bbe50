#pragma once

// Stands in for the video frame grabber of the thumbnail queue and holds every grab until the
// test releases it, as a broken or slow video would. It answers a plain 100 x 100 frame and a
// length of 7 s. Released at the latest when the object goes (or after a long deadline, so a
// failing test cannot hang).

#include "Classes/Common/ThumbnailQueue.h"

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class BlockedFrameGrabber {
public:
    BlockedFrameGrabber()
    {
        auto state = m_state;
        ThumbnailQueue::setFrameGrabberForTesting([state](const std::string&, double, int) {
            std::unique_lock lock(state->mutex);
            ++state->grabsStarted;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->released; });
            VideoFrameGrabber::Result result;
            result.frame = QImage(100, 100, QImage::Format_RGB32);
            result.frame.fill(Qt::darkCyan);
            result.durationSeconds = 7;
            return result;
        });
    }
    ~BlockedFrameGrabber()
    {
        release();
        ThumbnailQueue::setFrameGrabberForTesting({});
    }
    BlockedFrameGrabber(const BlockedFrameGrabber&) = delete;
    BlockedFrameGrabber& operator=(const BlockedFrameGrabber&) = delete;

    int grabsStarted() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->grabsStarted;
    }
    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int grabsStarted { 0 };
        bool released { false };
    };
    std::shared_ptr<State> m_state { std::make_shared<State>() };
};
