/*
 * Derives the shown values of a catalogued file record. An episode-typed file takes its title and
 * artwork from its linked show episode. The thumbnail is a PNG under the library's thumbnail
 * folder, named by the record identifier. willDisplay and didHide move the file's thumbnail work
 * between high and default priority in the thumbnailer queue. allFiles fetches on-disk records,
 * sorted by title, from the shared library's context.
 */
#include "MediaLibrary/QBFile.h"

#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBShow.h"
#include "MediaLibrary/QBShowEpisode.h"
#include "MediaLibrary/QBThumbnailerQueue.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FileURL.h"
#include "platform/core/Log.h"
#include "platform/core/StringFormat.h"
#include "platform/store/ObjectContext.h"

#include <QBuffer>
#include <QImageReader>

// Stored in the "type" field, which isKindOfType compares as an exact string.
const char* const kQBFileTypeMovie = "movie";
const char* const kQBFileTypeClip = "clip";
const char* const kQBFileTypeTVShowEpisode = "tvShowEpisode";

std::optional<std::vector<std::shared_ptr<QBFile>>> QBFile::allFiles()
{
    auto context = QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
    if (!context)
        return std::nullopt;
    std::string error;
    auto files = context->fetch<QBFile>({ "File", Predicate::equals("isOnDisk", true),
                                            { { "title", true, SortDescriptor::Comparison::LocalizedCaseInsensitive } } },
        &error);
    if (!files)
        logFormat("WARNING: %@", error);
    return files;
}

std::string QBFile::fileURLStringFromPath(const std::string& path)
{
    return FileURL::fromPath(path);
}

std::string QBFile::pathFromFileURLString(const std::string& url)
{
    return FileURL::toPath(url).value_or(std::string());
}

void QBFile::willDisplay()
{
    QBThumbnailerQueue::sharedThumbnailerQueue().setHighPriorityForFile(std::static_pointer_cast<QBFile>(shared_from_this()));
}

void QBFile::didHide()
{
    QBThumbnailerQueue::sharedThumbnailerQueue().setDefaultPriorityForFile(std::static_pointer_cast<QBFile>(shared_from_this()));
}

std::shared_ptr<QBShowEpisode> QBFile::showEpisode() const
{
    return std::dynamic_pointer_cast<QBShowEpisode>(objectForKey("showEpisode"));
}

std::string QBFile::title() const
{
    // A file typed as an episode but with no linked episode falls back to the stored title.
    auto episode = isShowEpisode() ? showEpisode() : nullptr;
    if (!episode)
        return storedTitle();
    auto show = episode->show();
    // For show "Foo", season 2, episode 5, named "Pilot", this gives "Foo - S02E05 - Pilot". With
    // no show the name part is empty, giving " - S02E05".
    std::string title = formatString("%@ - S%02dE%02d", show ? show->name() : std::string(), int(episode->seasonNumber()),
        int(episode->episodeNumber()));
    if (episode->hasValueForKey("name"))
        title += formatString(" - %@", episode->name());
    return title;
}

std::string QBFile::artworkURL() const
{
    if (isShowEpisode()) {
        auto episode = showEpisode();
        // An episode-typed file never uses its own stored artwork URL, even when no episode is
        // linked.
        return episode ? episode->artworkURL() : std::string();
    }
    return stringForKey("artworkURL");
}

std::optional<int64_t> QBFile::duration() const
{
    Value value = valueForKey("duration");
    // A stored null stays distinct from a stored 0.
    return value.isNull() ? std::nullopt : std::optional<int64_t>(integerForKey("duration"));
}

std::string QBFile::thumbnailPath() const
{
    return QBMediaLibrary::sharedMediaLibrary()->thumbnailFolderPath() + objectID().uriPath() + ".png";
}

QImage QBFile::computedThumbnail() const
{
    const std::string path = thumbnailPath();
    if (!FileSystem::exists(path))
        return {};
    return QImage(QString::fromStdString(path), "PNG");
}

void QBFile::setComputedThumbnail(const QImage& image)
{
    const std::string path = thumbnailPath();
    if (image.isNull()) {
        if (FileSystem::exists(path))
            FileSystem::removeItem(path);
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Stops at the first failure, in this order: encoding, making the folder, writing. Any one
        // of them gives the same log line.
        if (!image.save(&buffer, "PNG")
            || !FileSystem::createDirectory(FileSystem::deletingLastPathComponent(path))
            || !FileSystem::writeAtomically(path, bytes.toStdString()))
            logLine("Can't write a thumbnail");
    }
    // Posted whether the write succeeded or not, and on removal too.
    didChangeValueForKey("computedThumbnail");
}

bool QBFile::hasThumbnail() const
{
    // Asked for every new file; most have none yet, and the reader would first try the name
    // with every image suffix it knows.
    const std::string path = thumbnailPath();
    if (!FileSystem::exists(path))
        return false;
    QImageReader reader(QString::fromStdString(path), "PNG");
    return reader.canRead();
}

std::shared_ptr<ManagedObject> QBFile::videoTrack() const
{
    // The first track whose entity is VideoTrackInformation wins.
    for (auto& track : objectsForKey("tracks")) {
        if (track->entityName() == "VideoTrackInformation")
            return track;
    }
    return nullptr;
}

uint64_t QBFile::fileSizeInBytes() const
{
    return FileSystem::fileSize(path()).value_or(0);
}

bool QBFile::isHD() const
{
    auto track = videoTrack();
    // 1280x720 gives 921600, which is HD; 1024x576 gives 589824, which is not. A file with no
    // video track is never HD.
    return track && track->doubleForKey("width") * track->doubleForKey("height") > 600000;
}

std::string QBFile::description() const
{
    return formatString("<QBFile title='%@'>", title());
}
