/*
 * Fetches a whole series from the TV-series service through a QBURLConnection that has this
 * grabber as its delegate. urlConnectionDidFinishWithError then parses the reply, stores the
 * series record and the episode records, and tells the grabber's own delegate. The base address of
 * the request is kept so that banner addresses are built on the same service.
 */
#include "MediaLibrary/QBTVShowEpisodesInfoGrabber.h"

#include "MediaLibrary/QBMetadataSettings.h"
#include "MediaLibrary/QBURLConnection.h"

void QBTVShowEpisodesInfoGrabber::lookUpForShowID(const std::string& showID)
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
    auto base = QBMetadataSettings::tvShowServiceBaseURL();
    // Kept for parseReply, so banners use the address this request went to even if the setting
    // changes before the reply.
    m_base = base.value_or(QUrl());
    // With the key "K" and the show "123": base + "/api/K/series/123/all/en.xml"; with no service
    // configured, an empty URL.
    QUrl url = base ? requestURL(*base,
                          "/api/" + escaped(QBMetadataSettings::tvShowServiceAPIKey()) + "/series/" + escaped(showID) + "/all/en.xml")
                    : QUrl();
    // The download holds this lookup as its delegate until it reports.
    m_connection = QBURLConnection::runConnectionWithURL(url, shared_from_this());
}

void QBTVShowEpisodesInfoGrabber::urlConnectionDidFinishWithError(QBURLConnection& connection,
    const std::optional<URLConnection::Error>& error)
{
    // The connection has reported; it is no longer held.
    m_connection.reset();
    auto delegate = m_delegate.lock();
    // On an error both result sets keep their earlier values.
    if (error) {
        if (delegate)
            delegate->tvShowEpisodesInfoGrabberDidFailWithError(*this, *error);
        return;
    }
    Parsed parsed = parseReply(connection.data(), m_base);
    m_results = std::move(parsed.results);
    m_episodesResults = std::move(parsed.episodesResults);
    if (delegate)
        delegate->tvShowEpisodesInfoGrabberDidFinishGrabbing(*this);
}

QBTVShowEpisodesInfoGrabber::Parsed QBTVShowEpisodesInfoGrabber::parseReply(const Value::Data& data, const QUrl& base)
{
    QBXMLReply reply(data);
    Parsed parsed;
    std::optional<std::string> poster;
    auto series = reply.nodesForXPath(reply.document(), "./Data/Series");
    // Only a reply with exactly one series gives a poster; none or several give no series artwork.
    if (series.size() == 1)
        poster = reply.stringValueForXPath(series.front(), "./poster");
    auto nodes = reply.nodesForXPath(reply.document(), "./Data/Episode");
    // With no episode node both results are left as a default Parsed holds them.
    if (nodes.empty())
        return parsed;
    std::vector<Record> episodes;
    for (xmlNodePtr node : nodes) {
        // Episodes without an id are skipped.
        if (!reply.stringValueForXPath(node, "./id"))
            continue;
        Record record;
        copyString(reply, node, "./id", record, "id");
        copyString(reply, node, "./EpisodeName", record, "title", std::string());
        copyString(reply, node, "./Overview", record, "shortSummary", std::string());
        // Each number is set only when the reply gives one.
        if (auto number = reply.numberValueForXPath(node, "./EpisodeNumber"))
            record["episodeNumber"] = *number;
        if (auto number = reply.numberValueForXPath(node, "./SeasonNumber"))
            record["seasonNumber"] = *number;
        // An empty file name gives no artwork address.
        if (auto file = reply.stringValueForXPath(node, "./filename"); file && !file->empty())
            record["artworkURL"] = bannerURL(base, *file);
        episodes.push_back(std::move(record));
    }
    parsed.episodesResults = std::move(episodes);
    // Made even when there is no poster, so a reply with episodes gives a series record, empty or
    // not.
    Record results;
    if (poster && !poster->empty())
        results["serieArtworkURL"] = bannerURL(base, *poster);
    parsed.results = std::move(results);
    return parsed;
}
