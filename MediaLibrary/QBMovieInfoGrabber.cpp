/*
 * One lookup runs per call: lookUpForTitle drops any request in hand, holds a strong reference to
 * itself, and either starts the request or, with no service configured, posts the failure to the
 * main loop. Both routes end in report, which releases that reference and tells the delegate once.
 * On success the results are replaced before the delegate hears of it.
 */
#include "MediaLibrary/QBMovieInfoGrabber.h"

#include "MediaLibrary/QBMetadataSettings.h"
#include "platform/core/RunLoop.h"

void QBMovieInfoGrabber::lookUpForTitle(const std::string& title)
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
    // Keeps the grabber alive while no caller holds it; report releases it.
    m_keepAlive = shared_from_this();
    auto base = QBMetadataSettings::movieServiceBaseURL();
    if (!base) {
        std::weak_ptr<QBMovieInfoGrabber> weak = weak_from_this();
        // Posted rather than reported at once, so the delegate is never called from inside
        // lookUpForTitle.
        dispatchAsyncMain([weak] {
            if (auto self = weak.lock())
                self->report(notConfigured());
        });
        return;
    }
    // Both values are escaped: the title "A&B" goes out as "title=A%26B".
    QUrl url = requestURL(*base, "/2.0/Movie.search?title=" + escaped(title) + "&api_key=" + escaped(QBMetadataSettings::movieServiceAPIKey()));
    std::weak_ptr<QBMovieInfoGrabber> weak = weak_from_this();
    m_connection = URLConnection::start(url, timeoutSeconds, [weak](const Value::Data& data, const std::optional<URLConnection::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // On an error the previous results stay as they were.
        if (!error)
            self->m_results = resultsFromReply(data);
        self->report(error);
    });
}

void QBMovieInfoGrabber::report(const std::optional<URLConnection::Error>& error)
{
    // Moved into a local so the grabber lives through the delegate call and is freed when report
    // returns.
    auto self = std::move(m_keepAlive);
    m_connection.reset();
    if (auto delegate = m_delegate.lock()) {
        if (error)
            delegate->movieInfoGrabberDidFailWithError(*this, *error);
        else
            delegate->movieInfoGrabberDidFinishGrabbing(*this);
    }
}

QBMetadataLookup::Records QBMovieInfoGrabber::resultsFromReply(const Value::Data& reply)
{
    QBXMLReply document(reply);
    auto nodes = document.nodesForXPath(document.document(), "./results/moviematches/movie");
    // With no movie node there are no results at all; movie nodes that all lack an id give an
    // empty list instead.
    if (nodes.empty())
        return std::nullopt;
    std::vector<Record> records;
    for (xmlNodePtr node : nodes) {
        if (!document.stringValueForXPath(node, "./id"))
            continue;
        Record record;
        // The title has no fallback, so a record can lack "title", while "shortSummary" is at
        // least empty.
        copyString(document, node, "./title", record, "title");
        copyString(document, node, "./short_overview", record, "shortSummary", std::string());
        copyYear(document, node, "./release", record, "releaseYear");
        // The cover-sized poster first, then any poster, then the backdrops likewise.
        for (const char* xpath : { "./poster[@size='cover']", "./poster", "./backdrop[@size='cover']", "./backdrop" }) {
            if (auto artwork = document.stringValueForXPath(node, xpath)) {
                record["artworkURL"] = *artwork;
                break;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}
