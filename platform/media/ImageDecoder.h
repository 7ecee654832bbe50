#pragma once

// Pictures from files, in their display orientation (the EXIF orientation applied), decoded
// straight at a reduced size where the format allows it (JPEG scales while decoding), so a
// thumbnail of a 12-megapixel photo never holds the full picture in memory.

#include "platform/core/Value.h"

#include <QImage>

#include <string>

class ImageDecoder {
public:
    enum class Side { Shorter, Longer };

    // The whole picture; a null image when the file does not decode.
    static QImage decode(const std::string& path);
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
