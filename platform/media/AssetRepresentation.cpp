#include "platform/media/AssetRepresentation.h"

#include "platform/core/FileSystem.h"
#include "platform/media/ImageDecoder.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QUrl>

std::string AssetRepresentation::url() const
{
    return QUrl::fromLocalFile(QString::fromStdString(m_path)).toString(QUrl::FullyEncoded).toStdString();
}

std::string AssetRepresentation::filename() const
{
    return FileSystem::lastPathComponent(m_path);
}

std::optional<uint64_t> AssetRepresentation::size() const
{
    return FileSystem::fileSize(m_path);
}

QImage AssetRepresentation::fullResolutionImage() const
{
    return ImageDecoder::decodeAsStored(m_path);
}

ImageOrientation AssetRepresentation::orientation() const
{
    // Only the image's orientation is asked for here; the pixels come from ImageDecoder.
    QImageReader reader(QString::fromStdString(m_path));
    // The file's own orientation tag, in the phone's terms (EXIF 1 to 8).
    switch (reader.transformation()) {
    case QImageIOHandler::TransformationMirror:
        return ImageOrientation::UpMirrored;
    case QImageIOHandler::TransformationRotate180:
        return ImageOrientation::Down;
    case QImageIOHandler::TransformationFlip:
        return ImageOrientation::DownMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return ImageOrientation::LeftMirrored;
    case QImageIOHandler::TransformationRotate90:
        return ImageOrientation::Right;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return ImageOrientation::RightMirrored;
    case QImageIOHandler::TransformationRotate270:
        return ImageOrientation::Left;
    // Any other value, TransformationNone among them, gives Up.
    default:
        return ImageOrientation::Up;
    }
}
