#pragma once

// A catalogued video file ("File"): where it is, its cleaned title and kind, what the engine
// found in it, its thumbnail on disk, its episode link and what the online lookups said.
//
// Some values are derived: an episode-linked file shows the show's name with the season and
// episode numbers as its title and the episode's artwork; the thumbnail is a PNG named after
// the record's identifier, so it never changes name (identifiers are permanent from insert).

#include "platform/store/ManagedObject.h"

#include <QImage>

#include <optional>
#include <vector>

class QBShowEpisode;

extern const char* const kQBFileTypeMovie;
extern const char* const kQBFileTypeClip;
extern const char* const kQBFileTypeTVShowEpisode;

class QBFile : public ManagedObject {
public:
    // Files present at the last update pass, by title (case-insensitive, in the user's
    // locale); nullopt, with a logged warning, when the store cannot be read.
    static std::optional<std::vector<std::shared_ptr<QBFile>>> allFiles();
    // The file URL string the library stores for a path, and back; the path keeps its bytes.
    static std::string fileURLStringFromPath(const std::string& path);
    static std::string pathFromFileURLString(const std::string& url);

    // A cell shows it: its thumbnail goes first among the waiting work; and back.
    void willDisplay();
    void didHide();

    bool isShowEpisode() const { return isKindOfType(kQBFileTypeTVShowEpisode); }
    bool isClip() const { return isKindOfType(kQBFileTypeClip); }
    bool isMovie() const { return isKindOfType(kQBFileTypeMovie); }
    bool isKindOfType(const std::string& type) const { return stringForKey("type") == type; }

    std::string url() const { return stringForKey("url"); }
    std::string path() const { return pathFromFileURLString(url()); }
    std::string type() const { return stringForKey("type"); }
    void setType(const std::string& type) { setValueForKey("type", type); }
    // The displayed title (derived for episodes) and the stored one.
    std::string title() const;
    std::string storedTitle() const { return stringForKey("title"); }
    void setTitle(const std::string& title) { setValueForKey("title", title); }
    std::string artworkURL() const;
    void setArtworkURL(const std::string& url) { setValueForKey("artworkURL", url); }
    double lastPosition() const { return doubleForKey("lastPosition"); }
    // Milliseconds; nullopt before the first parse.
    std::optional<int64_t> duration() const;
    std::shared_ptr<QBShowEpisode> showEpisode() const;

    bool isSafe() const { return boolForKey("isSafe"); }
    void setIsSafe(bool safe) { setValueForKey("isSafe", safe); }
    bool isBeingParsed() const { return boolForKey("isBeingParsed"); }
    void setIsBeingParsed(bool parsing) { setValueForKey("isBeingParsed", parsing); }
    bool thumbnailTimeouted() const { return boolForKey("thumbnailTimeouted"); }
    void setThumbnailTimeouted(bool timedOut) { setValueForKey("thumbnailTimeouted", timedOut); }

    // The thumbnail on disk (a null image when there is none). Setting writes it as PNG,
    // atomically, making the folders; a null image removes the file. Observers of
    // "computedThumbnail" hear of both.
    QImage computedThumbnail() const;
    void setComputedThumbnail(const QImage& image);
    std::string thumbnailPath() const;
    // Whether a readable image is there, without decoding it.
    bool hasThumbnail() const;

    std::shared_ptr<ManagedObject> videoTrack() const;
    // 0 when the file cannot be read.
    uint64_t fileSizeInBytes() const;
    bool isHD() const;
    std::string description() const;
};
