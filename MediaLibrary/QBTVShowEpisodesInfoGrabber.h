#pragma once

// Fetches one series' full record from the TV-series service and reports its episodes and
// the series poster. The lookup keeps itself alive (through its download) until it has
// reported.

#include "MediaLibrary/QBMetadataLookup.h"
#include "MediaLibrary/QBTVShowEpisodesInfoGrabberDelegate.h"
#include "MediaLibrary/QBURLConnectionDelegate.h"

class QBURLConnection;

class QBTVShowEpisodesInfoGrabber : public QBMetadataLookup,
                                    public QBURLConnectionDelegate,
                                    public std::enable_shared_from_this<QBTVShowEpisodesInfoGrabber> {
public:
    void lookUpForShowID(const std::string& showID);

    // "serieArtworkURL" when the series has one poster; nullopt when there are no episodes.
    const std::optional<Record>& results() const { return m_results; }
    const Records& episodesResults() const { return m_episodesResults; }
    std::shared_ptr<QBTVShowEpisodesInfoGrabberDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QBTVShowEpisodesInfoGrabberDelegate> delegate) { m_delegate = std::move(delegate); }

    struct Parsed {
        std::optional<Record> results;
        Records episodesResults;
    };
    static Parsed parseReply(const Value::Data& reply, const QUrl& base);

    void urlConnectionDidFinishWithError(QBURLConnection& connection, const std::optional<URLConnection::Error>& error) override;

private:
    std::shared_ptr<QBURLConnection> m_connection;
    std::optional<Record> m_results;
    Records m_episodesResults;
    std::weak_ptr<QBTVShowEpisodesInfoGrabberDelegate> m_delegate;
    QUrl m_base;
};
