/*
 * Runs the TV-series service's lookups. The title and show-ID searches use a URLConnection the
 * grabber owns and end in reportSearch. The server-time and updates requests use a QBURLConnection
 * download whose tag lets urlConnectionDidFinishWithError tell them apart. The server time and the
 * moment it was fetched sit in file-scope state shared by every grabber, and each reply carrying a
 * time replaces it. A search holds its grabber through m_keepAlive until reportSearch, and a
 * download holds the grabber as its delegate until it reports.
 */
#include "MediaLibrary/QBTVShowInfoGrabber.h"

#include "MediaLibrary/QBMetadataSettings.h"
#include "MediaLibrary/QBURLConnection.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace {

// The tags are compared by content with the download's userObject string, so the two must differ.
const char* const fetchServerTimeTag = "fetchServerTime";
const char* const fetchUpdatesTag = "fetchUpdatesSinceServerTime";

// Main thread only, like every lookup.
std::optional<int64_t> heldServerTime;
std::optional<double> heldServerTimeFetchDate;

// The fetch date stamped here is what fetchServerTime measures against serverTimeValiditySeconds.
void holdServerTime(int64_t time)
{
    heldServerTime = time;
    heldServerTimeFetchDate = Clock::now();
}

}

std::optional<int64_t> QBTVShowInfoGrabber::serverTime()
{
    return heldServerTime;
}

void QBTVShowInfoGrabber::resetServerTime()
{
    heldServerTime.reset();
    heldServerTimeFetchDate.reset();
}

void QBTVShowInfoGrabber::lookUpForTitle(const std::string& title)
{
    search("/api/GetSeries.php?seriesname=" + escaped(title));
}

void QBTVShowInfoGrabber::lookUpForShowID(const std::string& showID)
{
    search("/api/" + escaped(QBMetadataSettings::tvShowServiceAPIKey()) + "/series/" + escaped(showID) + "/all/en.xml");
}

void QBTVShowInfoGrabber::search(const std::string& path)
{
    // An earlier search of this grabber is cancelled and dropped before the new one starts.
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
    // shared_from_this requires the grabber to be owned by a shared_ptr; the hold lasts until
    // reportSearch.
    m_keepAlive = shared_from_this();
    std::weak_ptr<QBTVShowInfoGrabber> weak = weak_from_this();
    auto base = QBMetadataSettings::tvShowServiceBaseURL();
    if (!base) {
        // With no base URL the failure is still reported later on the main loop, so the delegate
        // never hears during lookUpForTitle or lookUpForShowID.
        dispatchAsyncMain([weak] {
            if (auto self = weak.lock())
                self->reportSearch(notConfigured());
        });
        return;
    }
    // Only a successful reply replaces m_results; on an error the earlier results stay. The
    // completion holds the grabber weakly, so a grabber already gone is not called.
    m_connection = URLConnection::start(requestURL(*base, path), timeoutSeconds,
        [weak, base = *base](const Value::Data& data, const std::optional<URLConnection::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!error)
                self->m_results = resultsFromReply(data, base);
            self->reportSearch(error);
        });
}

void QBTVShowInfoGrabber::reportSearch(const std::optional<URLConnection::Error>& error)
{
    // Moving the hold into a local keeps the grabber alive through the delegate calls and lets it
    // go at return.
    auto self = std::move(m_keepAlive);
    m_connection.reset();
    if (auto delegate = m_delegate.lock()) {
        if (error)
            delegate->tvShowInfoGrabberDidFailWithError(*this, *error);
        else
            delegate->tvShowInfoGrabberDidFinishGrabbing(*this);
    }
}

void QBTVShowInfoGrabber::fetchServerTime()
{
    // A time fetched a moment ago is still the service's time.
    if (heldServerTime && heldServerTimeFetchDate && Clock::now() - *heldServerTimeFetchDate < serverTimeValiditySeconds) {
        // A reused time is reported at once, before fetchServerTime returns.
        if (auto delegate = m_delegate.lock())
            delegate->tvShowInfoGrabberDidFetchServerTime(*this);
        return;
    }
    auto base = QBMetadataSettings::tvShowServiceBaseURL();
    // Without a base URL an empty QUrl is still handed to the download; no report is made here.
    QUrl url = base ? requestURL(*base, "/api/Updates.php?type=none") : QUrl();
    // The download holds the grabber as its delegate until it has reported.
    m_download = QBURLConnection::runConnectionWithURL(url, shared_from_this(), fetchServerTimeTag);
}

void QBTVShowInfoGrabber::fetchUpdatesSinceServerTime(int64_t serverTime)
{
    auto base = QBMetadataSettings::tvShowServiceBaseURL();
    QUrl url = base ? requestURL(*base, "/api/Updates.php?type=all&time=" + std::to_string(serverTime)) : QUrl();
    m_download = QBURLConnection::runConnectionWithURL(url, shared_from_this(), fetchUpdatesTag);
}

void QBTVShowInfoGrabber::urlConnectionDidFinishWithError(QBURLConnection& connection, const std::optional<URLConnection::Error>& error)
{
    auto delegate = m_delegate.lock();
    // The delegate is told even when the request failed or the reply had no time; the held time is
    // then unchanged.
    if (connection.userObject() == fetchServerTimeTag) {
        if (!error) {
            QBXMLReply reply(connection.data());
            if (auto time = serverTimeFromReply(reply))
                holdServerTime(*time);
        }
        if (delegate)
            delegate->tvShowInfoGrabberDidFetchServerTime(*this);
    } else if (connection.userObject() == fetchUpdatesTag) {
        // A failed update request ends quietly; the next pass asks again.
        if (error)
            return;
        QBXMLReply reply(connection.data());
        // An updates reply also refreshes the held server time.
        if (auto time = serverTimeFromReply(reply))
            holdServerTime(*time);
        auto series = updatedSeriesFromReply(reply);
        if (delegate)
            delegate->tvShowInfoGrabberDidFetchUpdates(*this, series);
    } else {
        logLine("Unkown callback emitter");
    }
}

std::optional<int64_t> QBTVShowInfoGrabber::serverTimeFromReply(const QBXMLReply& reply)
{
    // On a reply that did not parse, the root is null and no time is found.
    return reply.numberValueForXPath(reply.rootElement(), "./Time");
}

std::vector<int64_t> QBTVShowInfoGrabber::updatedSeriesFromReply(const QBXMLReply& reply)
{
    std::vector<int64_t> series;
    // The path is taken from the document node, so the root element must be Items; a Series whose
    // text is not an integer is skipped.
    for (xmlNodePtr node : reply.nodesForXPath(reply.document(), "./Items/Series")) {
        if (auto id = reply.numberValueForXPath(node, "."))
            series.push_back(*id);
    }
    return series;
}

QBMetadataLookup::Records QBTVShowInfoGrabber::resultsFromReply(const Value::Data& data, const QUrl& base)
{
    QBXMLReply reply(data);
    auto nodes = reply.nodesForXPath(reply.document(), "./Data/Series");
    // No series node gives nullopt, while series nodes that all lack a seriesid give an empty
    // list.
    if (nodes.empty())
        return std::nullopt;
    std::vector<Record> records;
    for (xmlNodePtr node : nodes) {
        if (!reply.stringValueForXPath(node, "./seriesid"))
            continue;
        Record record;
        copyString(reply, node, "./SeriesName", record, "title");
        copyString(reply, node, "./seriesid", record, "id");
        // Only the summary is given a fallback argument, an empty string.
        copyString(reply, node, "./Overview", record, "shortSummary", std::string());
        copyYear(reply, node, "./FirstAired", record, "releaseYear");
        // An empty banner path adds no banner.
        if (auto banner = reply.stringValueForXPath(node, "./banner"); banner && !banner->empty())
            record["banner"] = bannerURL(base, *banner);
        records.push_back(std::move(record));
    }
    return records;
}
