#pragma once

// Pictures from files, in their display orientation (the EXIF orientation applied), decoded
// straight at a reduced size where the format allows it (JPEG scales while decoding), so a
// thumbnail of a 12-megapixel photo never holds the full picture in memory.
//
// Every decode first reads the size the file's header claims and refuses, before a pixel is
// decoded, a picture that would need more than `maximumDecodedBytes` whole: a few hundred bytes
// can claim 30000 x 30000 pixels, and a progressive JPEG that does makes the JPEG library
// allocate and clear gigabytes even for a thumbnail. The same bound is Qt's allocation limit
// for every image it reads in this process (the default, 128 MB, refuses a 40-megapixel photo).
//
// Decodes side by side are bounded together too: each one reserves what it will hold from the
// process's DecodeBudget (pixels at the size decoded, a turned copy, a progressive JPEG's
// coefficients) and waits for room; the calls below may therefore block while other threads
// decode, and answer a null image for a picture that could never fit the budget alone.

#include "platform/core/Value.h"

#include <QImage>
#include <QtGlobal>

#include <string>

class ImageDecoder {
public:
    enum class Side { Shorter, Longer };

    // The most one decoded picture may take: a 100-megapixel photo (12240 x 8160) at four
    // bytes a pixel is 400 MB. A picture is counted at no fewer than four bytes a pixel,
    // whatever its file stores, since that is what it becomes to be drawn, turned or
    // encoded; so at most 134 million pixels pass. Importing one holds two such copies at
    // most (the stored pixels and the upright redraw).
    static constexpr qint64 maximumDecodedBytes = qint64(512) << 20;
    // Whether a picture of this size, decoded into this format (Format_Invalid when unknown),
    // stays within the bound.
    static bool fitsDecodingBound(const QSize& size, QImage::Format format);

    // The whole picture; a null image when the file does not decode or is over the bound
    // (as for every decode below).
    static QImage decode(const std::string& path);
    // The whole picture as stored, the file's orientation tag not applied.
    static QImage decodeAsStored(const std::string& path);
    // The picture scaled, aspect kept, so that its shorter (or longer) side is `length`
    // pixels; small pictures are enlarged. A null image when the file does not decode.
    static QImage decodeScaled(const std::string& path, int length, Side side);
    // The picture with its longer side at most `maxLength` pixels (0 = no limit), never
    // enlarged. A null image when the file does not decode.
    static QImage decodeFitting(const std::string& path, int maxLength);
    // The picture reduced by the largest of 1/2, 1/4 and 1/8 that keeps its longer side at
    // least `minimumLength` pixels (JPEG decodes such reductions directly, several times
    // faster than a full decode); pictures already that small come whole.
    static QImage decodeReduced(const std::string& path, int minimumLength);
    // The display size from the file's header alone, without decoding the pixels; an empty
    // size when the file is not a picture.
    static QSize imageSize(const std::string& path);

    // A PNG of the image; one whose pixels are all opaque is written without an alpha channel.
    static Value::Data pngData(const QImage& image);
    static Value::Data jpegData(const QImage& image, int quality = 90);
};
