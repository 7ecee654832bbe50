/*
 * Locates the library folder and its saved-photos album, then saves images as JPEG and videos as
 * copies into that album on a background thread. Each save holds one lock while it creates the
 * album, picks the next IMG_ name and writes the file, then reports to the completion on the main
 * thread. The root is an in-process override, else the environment variable, else the home
 * default.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/media/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_root;
// Saves run on background threads; one at a time, so two never pick the same free name.
std::mutex g_saveMutex;

constexpr std::array albumVideoExtensions { "3gp", "3gpp", "sdv", "m4v", "mov", "mp4" };

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string uppercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Pictures and videos share one numbering, as a camera's do.
std::string nextFreePath(const std::string& album, const std::string& extension)
{
    auto names = FileSystem::listDirectory(album);
    // Counts up from 1 to the first stem that no file uses, whatever its extension. With
    // IMG_0001.JPG and IMG_0002.MOV present, the next is IMG_0003. Past 9999 the stem grows to
    // five digits.
    for (int n = 1;; ++n) {
        std::string stem = formatString("IMG_%04d", n);
        bool taken = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return FileSystem::deletingPathExtension(name) == stem;
        });
        if (!taken)
            return FileSystem::join(album, stem + "." + uppercase(extension));
    }
}

void saveInBackground(std::function<bool(const std::string& album)> save, PhotoLibrary::Completion completion)
{
    dispatchBackground([save = std::move(save), completion = std::move(completion)] {
        bool saved = false;
        {
            std::lock_guard lock(g_saveMutex);
            std::string album = PhotoLibrary::savedPhotosAlbumPath();
            // The album is created with owner-only permissions if missing; if that fails, the save
            // is skipped.
            saved = FileSystem::createDirectory(album, 0700) && save(album);
        }
        // Every failure gets the same text; success passes an empty one.
        std::string error = saved ? "" : "The photo library could not save the item.";
        // With no completion, the result is dropped.
        if (completion)
            dispatchAsyncMain([completion, error] { completion(error); });
    });
}

}

std::string PhotoLibrary::rootDirectory()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_root.empty())
            return g_root;
    }
    if (auto configured = Paths::environmentPath("QUELVARIN_PHOTO_LIBRARY"); !configured.empty())
        return configured;
    return FileSystem::join(Paths::homeDirectory(), "Media/PhotoLibrary");
}

void PhotoLibrary::setRootDirectory(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    g_root = path;
}

std::string PhotoLibrary::savedPhotosAlbumPath()
{
    return FileSystem::join(rootDirectory(), "Camera Roll");
}

bool PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(const std::string& path)
{
    std::string extension = lowercase(FileSystem::pathExtension(path));
    bool known = std::find(albumVideoExtensions.begin(), albumVideoExtensions.end(), extension) != albumVideoExtensions.end();
    // Only the extension is checked, and that the path exists and is not a folder; the content is
    // not inspected.
    return known && FileSystem::exists(path) && !FileSystem::isDirectory(path);
}

void PhotoLibrary::saveImageToSavedPhotosAlbum(const QImage& image, Completion completion)
{
    saveInBackground([image](const std::string& album) {
        Value::Data bytes = ImageDecoder::jpegData(image);
        // An empty JPEG encoding counts as a failure. The name is picked and written under the
        // save lock.
        return !bytes.empty() && FileSystem::writeAtomically(nextFreePath(album, "jpg"), bytes);
    }, std::move(completion));
}

void PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(const std::string& path, Completion completion)
{
    saveInBackground([path](const std::string& album) {
        // The video is checked again at save time on the background thread, since the file may
        // have changed since the call.
        return isVideoCompatibleWithSavedPhotosAlbum(path)
            && FileSystem::copyItem(path, nextFreePath(album, FileSystem::pathExtension(path)));
    }, std::move(completion));
}
