#pragma once

// One episode of a show ("ShowEpisode") and the files that show it.

#include "platform/store/ManagedObject.h"

#include <optional>
#include <vector>

class QBFile;
class QBShow;

class QBShowEpisode : public ManagedObject {
public:
    // Finds the show by name; with `createIfNeeded` a missing show is made (and `wasCreated`
    // says so). Then as episodeWithShow.
    static std::shared_ptr<QBShowEpisode> episodeWithShowName(const std::string& showName, std::optional<int> episodeNumber,
        std::optional<int> seasonNumber, bool createIfNeeded, bool* wasCreated = nullptr);
    // The show's episode with both numbers; when there is none and `createIfNeeded`, a new one
    // with the numbers, added to the show.
    static std::shared_ptr<QBShowEpisode> episodeWithShow(const std::shared_ptr<QBShow>& show, std::optional<int> episodeNumber,
        std::optional<int> seasonNumber, bool createIfNeeded);
    // Episodes that some file shows, by name descending.
    static std::optional<std::vector<std::shared_ptr<QBShowEpisode>>> allEpisodes();

    std::string name() const { return stringForKey("name"); }
    void setName(const std::string& name) { setValueForKey("name", name); }
    int64_t seasonNumber() const { return integerForKey("seasonNumber"); }
    int64_t episodeNumber() const { return integerForKey("episodeNumber"); }
    std::string artworkURL() const { return stringForKey("artworkURL"); }
    // Also tells the observers of each file's "artworkURL" (which reads the episode's) and
    // "showEpisode.artworkURL".
    void setArtworkURL(const std::optional<std::string>& url);
    bool unread() const { return boolForKey("unread"); }
    // Also tells the observers of the show's "unreadEpisodes".
    void setUnread(bool unread);
    std::shared_ptr<QBShow> show() const;
    std::vector<std::shared_ptr<QBFile>> files() const;
};
