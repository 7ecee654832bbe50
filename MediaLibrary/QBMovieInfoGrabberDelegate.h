#pragma once

#include "platform/net/URLConnection.h"

class QBMovieInfoGrabber;

// Hears the end of a movie lookup. A delegate that does not override a message is not told.
class QBMovieInfoGrabberDelegate {
public:
    virtual ~QBMovieInfoGrabberDelegate() = default;
    // The reply was read; the grabber's results hold the records (nullopt when none matched).
    virtual void movieInfoGrabberDidFinishGrabbing(QBMovieInfoGrabber&) { }
    virtual void movieInfoGrabberDidFailWithError(QBMovieInfoGrabber&, const URLConnection::Error&) { }
};
