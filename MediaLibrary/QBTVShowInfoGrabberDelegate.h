#pragma once

#include "platform/net/URLConnection.h"

#include <cstdint>
#include <vector>

class QBTVShowInfoGrabber;

// Hears the ends of a TV-series lookup. The series search's finish and failure are told only
// to a delegate that overrides them; the server time and the updates always.
class QBTVShowInfoGrabberDelegate {
public:
    virtual ~QBTVShowInfoGrabberDelegate() = default;
    virtual void tvShowInfoGrabberDidFinishGrabbing(QBTVShowInfoGrabber&) { }
    virtual void tvShowInfoGrabberDidFailWithError(QBTVShowInfoGrabber&, const URLConnection::Error&) { }
    // After fetchServerTime, also when its request failed (the held time is then unchanged).
    virtual void tvShowInfoGrabberDidFetchServerTime(QBTVShowInfoGrabber&) = 0;
    // The series changed since the asked time.
    virtual void tvShowInfoGrabberDidFetchUpdates(QBTVShowInfoGrabber&, const std::vector<int64_t>& seriesIDs) = 0;
};
