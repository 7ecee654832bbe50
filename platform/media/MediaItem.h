#pragma once

// One song or music video of the music library, as the picker hands it out.

#include <string>

enum class MediaItemType { Music = 1, MusicVideo = 2 };

struct MediaItem {
    // From the file's tags, else the file's name without its extension.
    std::string title;
    // "ipod-library://item/item.<extension>?id=<number>"; empty for an item the library does
    // not expose as a file (one it cannot read).
    std::string assetURL;
    MediaItemType type { MediaItemType::Music };
};
