/*
 * Describes one camera-roll file by its path and type. A fixed table maps file extensions to a
 * photo or video type and a type identifier, and the asset derives its URL map, video duration and
 * square thumbnail from its path. Duration and thumbnail are worked out on first request under one
 * mutex and then kept, so later callers on any thread get the stored result.
 */
#include "platform/media/Asset.h"

#include "platform/core/FileSystem.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/MediaDurationParser.h"
#include "platform/media/VideoFrameGrabber.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace {

struct KnownExtension {
    const char* extension;
    AssetType type;
    const char* typeIdentifier;
};

// What a camera roll holds: the picture formats the image decoder reads and the video
// containers a phone records or receives. A video's type is the one its pass-through export
// claims, so every video listed here can be exported as it is.
constexpr std::array knownExtensions {
    KnownExtension { "jpg", AssetType::Photo, "public.jpeg" },
    KnownExtension { "jpeg", AssetType::Photo, "public.jpeg" },
    KnownExtension { "png", AssetType::Photo, "public.png" },
    KnownExtension { "gif", AssetType::Photo, "com.compuserve.gif" },
    KnownExtension { "bmp", AssetType::Photo, "com.microsoft.bmp" },
    KnownExtension { "bmpf", AssetType::Photo, "com.microsoft.bmp" },
    KnownExtension { "tif", AssetType::Photo, "public.tiff" },
    KnownExtension { "tiff", AssetType::Photo, "public.tiff" },
    KnownExtension { "mov", AssetType::Video, AssetExportSession::fileTypeQuickTimeMovie },
    KnownExtension { "mp4", AssetType::Video, AssetExportSession::fileTypeMPEG4 },
    KnownExtension { "m4v", AssetType::Video, AssetExportSession::fileTypeAppleM4V },
    KnownExtension { "3gp", AssetType::Video, AssetExportSession::fileType3GPP },
    KnownExtension { "3gpp", AssetType::Video, AssetExportSession::fileType3GPP },
    KnownExtension { "sdv", AssetType::Video, AssetExportSession::fileType3GPP },
    KnownExtension { "avi", AssetType::Video, AssetExportSession::fileTypeAVI },
    KnownExtension { "mkv", AssetType::Video, AssetExportSession::fileTypeMatroska },
    KnownExtension { "mpg", AssetType::Video, AssetExportSession::fileTypeMPEG },
    KnownExtension { "mpeg", AssetType::Video, AssetExportSession::fileTypeMPEG },
    KnownExtension { "webm", AssetType::Video, AssetExportSession::fileTypeWebM },
};

// Case-insensitive: "JPG" and "jpg" find the same entry. An extension not in the table, including
// an empty one, gives nullptr.
const KnownExtension* lookUp(const std::string& extension)
{
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto found = std::find_if(knownExtensions.begin(), knownExtensions.end(),
        [&](const KnownExtension& known) { return lower == known.extension; });
    return found == knownExtensions.end() ? nullptr : &*found;
}

QImage centreSquare(const QImage& image)
{
    if (image.isNull())
        return image;
    // Crops the middle of the longer side: a 400×300 image gives side 300, starting at x 50, y 0.
    int side = std::min(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

}

Asset::Asset(std::string path, AssetType type)
    : m_path(std::move(path))
    , m_type(type)
{
}

AssetType Asset::typeForExtension(const std::string& extension)
{
    const KnownExtension* known = lookUp(extension);
    return known ? known->type : AssetType::Unknown;
}

std::string Asset::url() const
{
    return AssetRepresentation(m_path).url();
}

std::map<std::string, std::string> Asset::urls() const
{
    const KnownExtension* known = lookUp(FileSystem::pathExtension(m_path));
    // An extension the table does not know is published under "public.data", so the map always
    // holds exactly one entry.
    return { { known ? known->typeIdentifier : "public.data", url() } };
}

std::optional<double> Asset::duration() const
{
    // Photos and unknown files report no duration and never reach the parser.
    if (m_type != AssetType::Video)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (!m_duration)
        m_duration = MediaDurationParser::durationOfFile(m_path);
    return *m_duration;
}

Image Asset::thumbnail() const
{
    std::lock_guard lock(m_mutex);
    if (m_thumbnail)
        return *m_thumbnail;
    constexpr double pixelsPerPoint = 2;
    // The point size is doubled to pixels before decoding: a thumbnailSide of 75 points would ask
    // for 150 pixels.
    const int side = int(std::lround(thumbnailSide * pixelsPerPoint));
    QImage picture;
    // Videos use the frame at time zero. Photos are decoded at that size by their shorter side,
    // before the centre crop.
    if (m_type == AssetType::Video)
        picture = VideoFrameGrabber::grabFrame(m_path, 0, side).frame;
    else if (m_type == AssetType::Photo)
        picture = ImageDecoder::decodeScaled(m_path, side, ImageDecoder::Side::Shorter);
    picture = centreSquare(picture);
    // A type with no picture, or a failed decode, stores an empty Image, so the failure is kept
    // and not retried.
    m_thumbnail = picture.isNull() ? Image() : Image(picture, picture.width() / thumbnailSide);
    return *m_thumbnail;
}
