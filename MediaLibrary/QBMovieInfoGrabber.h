#pragma once

// Looks a title up at the movie-metadata service ("/2.0/Movie.search") and reports the
// matching movies to its delegate. The lookup keeps itself alive from the request until it
// has reported.

#include "MediaLibrary/QBMetadataLookup.h"
#include "MediaLibrary/QBMovieInfoGrabberDelegate.h"

class QBMovieInfoGrabber : public QBMetadataLookup, public std::enable_shared_from_this<QBMovieInfoGrabber> {
public:
    static constexpr double timeoutSeconds = 4.0;

    void lookUpForTitle(const std::string& title);

    const Records& results() const { return m_results; }
    std::shared_ptr<QBMovieInfoGrabberDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QBMovieInfoGrabberDelegate> delegate) { m_delegate = std::move(delegate); }

    // The movie records of a reply, in document order; nullopt when it holds no movie node.
    static Records resultsFromReply(const Value::Data& reply);

private:
    void report(const std::optional<URLConnection::Error>& error);

    std::shared_ptr<URLConnection> m_connection;
    Records m_results;
    std::weak_ptr<QBMovieInfoGrabberDelegate> m_delegate;
    std::shared_ptr<QBMovieInfoGrabber> m_keepAlive;
};
