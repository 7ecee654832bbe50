#pragma once

// A TV series ("Show"): its episodes and what the TV-series service says of it.

#include "platform/store/ManagedObject.h"

#include <optional>
#include <vector>

class QBShowEpisode;

class QBShow : public ManagedObject {
public:
    // The first show of that name; nullptr when there is none or the store cannot be read.
    static std::shared_ptr<QBShow> showWithName(const std::string& name);
    // Every show, by name descending; nullopt when the store cannot be read.
    static std::optional<std::vector<std::shared_ptr<QBShow>>> allShows();

    std::string name() const { return stringForKey("name"); }
    void setName(const std::string& name) { setValueForKey("name", name); }
    std::string theTVDBID() const { return stringForKey("theTVDBID"); }
    int64_t lastSyncDate() const { return integerForKey("lastSyncDate"); }
    void setLastSyncDate(int64_t date) { setValueForKey("lastSyncDate", date); }
    std::vector<std::shared_ptr<QBShowEpisode>> episodes() const;
    // The episodes whose `unread` is set, in the order of `episodes()`. Derived on each call
    // from the episodes themselves, so it never disagrees with them; observers of the show's
    // "unreadEpisodes" hear when an episode's flag changes.
    std::vector<std::shared_ptr<QBShowEpisode>> unreadEpisodes() const;
};
