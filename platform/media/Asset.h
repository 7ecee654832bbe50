#pragma once

// One picture or video of the photo library: a file in an album folder (see AssetsLibrary).
// Its kind comes from the file's extension. The thumbnail and the duration are worked out on
// first use and kept; both may be asked from any thread (the picker's grid prepares
// thumbnails in the background), and the first call for a video blocks until the media
// engine answers or gives up.

#include "platform/media/AssetRepresentation.h"
#include "platform/ui/Image.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

enum class AssetType { Photo, Video, Unknown };

class Asset {
public:
    // Thumbnails are squares of this many points, cut about the middle (two pixels a point).
    static constexpr double thumbnailSide = 75;

    Asset(std::string path, AssetType type);

    // The kind the library gives a file of this extension (compared without case).
    static AssetType typeForExtension(const std::string& extension);

    AssetType type() const { return m_type; }
    const std::string& path() const { return m_path; }
    // The asset's address: a file URL of its path.
    std::string url() const;
    // The URL map: one uniform type identifier (from the extension) to the URL.
    std::map<std::string, std::string> urls() const;
    // Seconds, videos only; nullopt for a picture or a video the engine cannot measure.
    std::optional<double> duration() const;
    // A null image when the file does not decode.
    Image thumbnail() const;

    AssetRepresentation defaultRepresentation() const { return AssetRepresentation(m_path); }

private:
    std::string m_path;
    AssetType m_type;
    mutable std::mutex m_mutex;
    mutable std::optional<Image> m_thumbnail;
    mutable std::optional<std::optional<double>> m_duration;
};
