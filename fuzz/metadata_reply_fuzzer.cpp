// Reads arbitrary bytes as a reply of each metadata service: the movie search, the series
// search, the episode list, the server time and the updates. Checks that every record the
// readers build carries its identifier and that nothing they do crashes or leaks.
#include "MediaLibrary/QBMovieInfoGrabber.h"
#include "MediaLibrary/QBTVShowEpisodesInfoGrabber.h"
#include "MediaLibrary/QBTVShowInfoGrabber.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Value::Data reply(data, data + size);
    const QUrl base(QStringLiteral("http://tv.test"));

    if (auto movies = QBMovieInfoGrabber::resultsFromReply(reply)) {
        for (auto& record : *movies) {
            if (!record.count("shortSummary") || !record.count("releaseYear"))
                std::abort();
        }
    }
    if (auto series = QBTVShowInfoGrabber::resultsFromReply(reply, base)) {
        for (auto& record : *series) {
            if (!record.count("id"))
                std::abort();
        }
    }
    auto episodes = QBTVShowEpisodesInfoGrabber::parseReply(reply, base);
    if (episodes.episodesResults.has_value() != episodes.results.has_value())
        std::abort();
    if (episodes.episodesResults) {
        for (auto& record : *episodes.episodesResults) {
            if (!record.count("id"))
                std::abort();
        }
    }
    QBXMLReply document(reply);
    QBTVShowInfoGrabber::serverTimeFromReply(document);
    QBTVShowInfoGrabber::updatedSeriesFromReply(document);
    return 0;
}
