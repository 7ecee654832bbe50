#pragma once

// The device's photo library, which here is a folder of albums (one folder each) in the app
// home, Media/PhotoLibrary, or where QUELVARIN_PHOTO_LIBRARY points. The saved-photos album,
// where exports land, is the album "Camera Roll". Saved files get the next free name
// IMG_0001, IMG_0002, ... and never replace a file.

#include <QImage>

#include <functional>
#include <string>

class PhotoLibrary {
public:
    static std::string rootDirectory();
    static void setRootDirectory(const std::string& path);
    static std::string savedPhotosAlbumPath();

    // Whether the album can hold this video: a readable file in one of the album's formats.
    static bool isVideoCompatibleWithSavedPhotosAlbum(const std::string& path);

    // The save runs in the background; `completion` runs later on the main thread with an
    // empty error text on success, or with a description of what went wrong.
    using Completion = std::function<void(const std::string& error)>;
    static void saveImageToSavedPhotosAlbum(const QImage& image, Completion completion);
    static void saveVideoAtPathToSavedPhotosAlbum(const std::string& path, Completion completion);
};
