#pragma once

// Lookups at the TV-series service: a series search by title, one series' record, the
// service's current server time, and the series changed since a server time. The server
// time is process-wide: every successful time or updates reply replaces it, and a time
// fetched less than five minutes ago is reused without a request.
//
// A lookup keeps itself alive from its request until it has reported.

#include "MediaLibrary/QBMetadataLookup.h"
#include "MediaLibrary/QBTVShowInfoGrabberDelegate.h"
#include "MediaLibrary/QBURLConnectionDelegate.h"

class QBURLConnection;

class QBTVShowInfoGrabber : public QBMetadataLookup,
                            public QBURLConnectionDelegate,
                            public std::enable_shared_from_this<QBTVShowInfoGrabber> {
public:
    static constexpr double timeoutSeconds = 15.0;
    // How long a fetched server time is reused.
    static constexpr double serverTimeValiditySeconds = 300.0;

    void lookUpForTitle(const std::string& title);
    void lookUpForShowID(const std::string& showID);
    void fetchServerTime();
    void fetchUpdatesSinceServerTime(int64_t serverTime);

    // The server time held by the process, if one was ever fetched.
    static std::optional<int64_t> serverTime();
    // Tests: forget the held server time.
    static void resetServerTime();

    const Records& results() const { return m_results; }
    std::shared_ptr<QBTVShowInfoGrabberDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QBTVShowInfoGrabberDelegate> delegate) { m_delegate = std::move(delegate); }

    // The series records of a reply; nullopt when it holds no series node.
    static Records resultsFromReply(const Value::Data& reply, const QUrl& base);
    // The time under the root element of a time or updates reply.
    static std::optional<int64_t> serverTimeFromReply(const QBXMLReply& reply);
    static std::vector<int64_t> updatedSeriesFromReply(const QBXMLReply& reply);

    void urlConnectionDidFinishWithError(QBURLConnection& connection, const std::optional<URLConnection::Error>& error) override;

private:
    void search(const std::string& path);
    void reportSearch(const std::optional<URLConnection::Error>& error);

    std::shared_ptr<URLConnection> m_connection;
    std::shared_ptr<QBURLConnection> m_download;
    Records m_results;
    std::weak_ptr<QBTVShowInfoGrabberDelegate> m_delegate;
    std::shared_ptr<QBTVShowInfoGrabber> m_keepAlive;
};
