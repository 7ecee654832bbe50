/*
 * Builds the store schema once and gives every caller the same read-only model. Each entity lists
 * its attributes with their starting values, then its relationships as name, target entity and the
 * inverse on that target, and, for the four record entities, a factory for the matching class. The
 * two entity kinds without a factory are the track records. The helpers in the anonymous namespace
 * only shorten the attribute lists.
 */
#include "MediaLibrary/QBMediaLibraryModel.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBLabel.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"

namespace {

// The factory the store uses for an entity's objects, which is what lets QBShow and QBShowEpisode
// fetch typed objects of their class.
template<typename T>
std::function<std::shared_ptr<ManagedObject>()> recordClass()
{
    return [] { return std::make_shared<T>(); };
}

AttributeDescription text(const char* name)
{
    return { name, AttributeType::String };
}

AttributeDescription flag(const char* name, bool initial)
{
    return { name, AttributeType::Boolean, initial };
}

// With no initial value the attribute starts empty rather than 0: "duration", "width", "height",
// "bitrate" and "channelsNumber" stay unset until something writes them.
AttributeDescription integer(const char* name, Value initial = {})
{
    return { name, AttributeType::Integer, std::move(initial) };
}

}

std::shared_ptr<const ObjectModel> QBMediaLibraryModel::model()
{
    // A function-local static is built on the first call only, thread-safely by the language's
    // rules, and later calls return the same pointer.
    static const std::shared_ptr<const ObjectModel> shared = [] {
        auto model = std::make_shared<ObjectModel>(version);
        // Every flag starts at the value a new file needs: safe to hand to the engine, not
        // being parsed, nothing fetched yet, so a new file is parsed and thumbnailed.
        model->addEntity({ "File", "",
            { { "url", AttributeType::String, {}, true }, text("title"), text("type"), flag("currentlyWatching", false),
                { "lastPosition", AttributeType::Double, 0.0 }, { "remainingTime", AttributeType::Double, 0.0 },
                flag("unread", true), integer("playCount", int64_t(0)), integer("duration"),
                integer("seasonNumber", int64_t(0)), integer("episodeNumber", int64_t(0)), flag("isOnDisk", false),
                flag("hasFetchedInfo", false), flag("noOnlineMetaData", false), text("artworkURL"), text("shortSummary"),
                text("releaseYear"), flag("isSafe", true), flag("isBeingParsed", false), flag("thumbnailTimeouted", false) },
            { { "tracks", "TrackInformation", "file", true }, { "labels", "Label", "files", true },
                { "showEpisode", "ShowEpisode", "files", false } },
            recordClass<QBFile>() });
        // A show never synced has the sync date 0, which is what the update pass looks for.
        model->addEntity({ "Show", "",
            { text("name"), text("theTVDBID"), text("shortSummary"), text("releaseYear"), text("artworkURL"),
                integer("lastSyncDate", int64_t(0)) },
            { { "episodes", "ShowEpisode", "show", true } }, recordClass<QBShow>() });
        // An episode starts unread and not displayed, and its numbers start at 0 like a file's.
        model->addEntity({ "ShowEpisode", "",
            { text("name"), text("theTVDBID"), text("shortSummary"), text("artworkURL"), integer("lastSyncDate", int64_t(0)),
                integer("seasonNumber", int64_t(0)), integer("episodeNumber", int64_t(0)), flag("shouldBeDisplayed", false),
                flag("unread", true) },
            { { "files", "File", "showEpisode", true }, { "show", "Show", "episodes", false } }, recordClass<QBShowEpisode>() });
        // Label and File each name the other's relationship as the inverse, so either side can
        // reach the other.
        model->addEntity({ "Label", "", { text("name") }, { { "files", "File", "labels", true } }, recordClass<QBLabel>() });
        // The second field names the entity's parent: here it is empty, and the two track entities
        // below name "TrackInformation" and inherit its "file" relationship.
        model->addEntity({ "TrackInformation", "", {}, { { "file", "File", "tracks", false } } });
        model->addEntity({ "VideoTrackInformation", "TrackInformation", { integer("width"), integer("height") }, {} });
        model->addEntity({ "AudioTrackInformation", "TrackInformation", { integer("bitrate"), integer("channelsNumber") }, {} });
        return model;
    }();
    return shared;
}
