#pragma once

#include "platform/net/URLConnection.h"

class QBTVShowEpisodesInfoGrabber;

// Hears the end of an episode-list lookup. A delegate that does not override a message is not
// told.
class QBTVShowEpisodesInfoGrabberDelegate {
public:
    virtual ~QBTVShowEpisodesInfoGrabberDelegate() = default;
    virtual void tvShowEpisodesInfoGrabberDidFinishGrabbing(QBTVShowEpisodesInfoGrabber&) { }
    virtual void tvShowEpisodesInfoGrabberDidFailWithError(QBTVShowEpisodesInfoGrabber&, const URLConnection::Error&) { }
};
