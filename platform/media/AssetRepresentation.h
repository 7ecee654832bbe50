#pragma once

// The full-size form of an asset: its pixels as stored, with the orientation the file records
// (a camera's EXIF orientation) kept apart, as the phone hands them out. Showing the picture
// upright is the caller's business.

#include "platform/ui/Image.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>

class AssetRepresentation {
public:
    explicit AssetRepresentation(std::string path) : m_path(std::move(path)) { }

    const std::string& path() const { return m_path; }
    std::string url() const;
    std::string filename() const;
    std::optional<uint64_t> size() const;

    // The stored pixels, not turned; a null image for a video, a file that does not decode or
    // a picture over the decoder's bound.
    QImage fullResolutionImage() const;
    // Library pictures are one pixel a point.
    double scale() const { return 1.0; }
    ImageOrientation orientation() const;

private:
    std::string m_path;
};
