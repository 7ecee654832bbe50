#pragma once

// Media files for tests, made at test time: videos through ffmpeg, JPEGs with an EXIF
// orientation.

#include <QImage>

#include <string>
#include <vector>

// A video of solid colours shown one after another, `secondsEach` each, with a key frame
// every 0.2 s. H.264 for .mp4/.mov/.m4v, MPEG-4 part 2 otherwise. Answers false (and prints
// ffmpeg's complaint) when ffmpeg fails.
bool makeTestVideo(const std::string& path, const std::vector<std::string>& colours, double secondsEach,
    int width = 320, int height = 240);

// A short tone (mono, 8 kHz) in the container of the path's extension (mp3, m4a, wav, ...),
// with a title tag when `title` is not empty. Answers false (and prints ffmpeg's complaint)
// when ffmpeg fails.
bool makeTestSong(const std::string& path, double seconds, const std::string& title = {});

// A picture of one colour, `size` pixels, made by ffmpeg's encoder `codec` ("png", "mjpeg",
// "bmp", "gif", "tiff", ...) in `pixelFormat` ("rgb24"; "rgb48le" for 16 bits a channel),
// whatever the path's extension says. Answers false (and prints ffmpeg's complaint) when
// ffmpeg fails.
bool makeTestPicture(const std::string& path, const char* codec, const char* pixelFormat, const QSize& size,
    const QColor& colour);

// One picture of each extension the vault's file-type table calls a picture, as ffmpeg writes
// it: a "bmpf" holds a BMP, the TIFFs have 8 and 16 bits a channel. Each its own colour.
struct PictureKindSample {
    const char* extension;
    const char* codec;
    const char* pixelFormat;
    QColor colour;
};
std::vector<PictureKindSample> everyPictureKindSample();

// A picture whose every pixel differs from its neighbours, so that it compresses poorly and a
// copy cut short leaves most of its data out.
QImage detailedPicture(const QSize& size);
// That picture (400 x 300) as a JPEG whose copy stopped halfway: it still decodes, and libjpeg
// complains of the premature end.
bool writeJpegCutShort(const std::string& path);

// Writes `image` as a JPEG whose EXIF orientation tag says `orientation` (1 to 8).
bool writeJpegWithOrientation(const std::string& path, const QImage& image, int orientation);

// The colours of largePhoto: its stored top-left quarter and the rest.
inline const QColor largePhotoCorner { 200, 30, 30 };
inline const QColor largePhotoRest { 40, 90, 160 };
// A photo of `size` pixels as a phone stores it (a 100-megapixel one is 12240 x 8160), made
// in moments: flat colours, so even that size compresses to a few megabytes. Its stored
// top-left quarter is largePhotoCorner, the rest largePhotoRest; the EXIF tag says `orientation`.
bool writeLargePhoto(const std::string& path, const QSize& size, int orientation = 1);

// A decompression bomb: a few hundred bytes of "jpeg" (baseline, or progressive, the kind the
// JPEG library buffers whole) or "png" whose header claims `claimed` pixels.
bool writeDecompressionBomb(const std::string& path, const char* format, const QSize& claimed, bool progressive = false);

// The colour at the middle of an image, for "is this the red part" checks.
QColor centreColour(const QImage& image);
// Whether two colours are alike within a tolerance that JPEG and video compression keep.
bool similarColours(const QColor& a, const QColor& b, int tolerance = 40);
