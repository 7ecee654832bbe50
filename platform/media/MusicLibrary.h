#pragma once

// The device's music library, which here is a folder of audio and video files (subfolders
// included): Media/MusicLibrary in the app home, or where QUELVARIN_MUSIC_LIBRARY points.
// Songs are the audio files, music videos the video files; an item's title comes from the
// file's tags (read in process, with no deadline), else from the file's name; only regular
// files count. Items are reached through library asset URLs, which only this class turns back
// into files.

#include "platform/media/MediaItem.h"

#include <string>
#include <vector>

class MusicLibrary {
public:
    static constexpr const char* assetURLScheme = "ipod-library";

    static std::string rootDirectory();
    // Empty: QUELVARIN_MUSIC_LIBRARY or the default decides again.
    static void setRootDirectory(const std::string& path);

    // Every song and music video, sorted by title.
    static std::vector<MediaItem> items();
    // The file behind an asset URL of this library; empty for any other address or a file
    // that is gone.
    static std::string pathForAssetURL(const std::string& url);
    // The title of a media file: its title tag, else its name without the extension.
    static std::string titleOfFile(const std::string& path);
};
