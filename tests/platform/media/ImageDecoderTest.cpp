#include "platform/media/ImageDecoder.h"
#include "tests/support/MediaFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImageDecoderTest : public ::testing::Test {
protected:
    std::string pathFor(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(ImageDecoderTest, decodesStraightToTheAskedSize)
{
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg"), "jpeg"));
    EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("photo.jpg"), 100, ImageDecoder::Side::Shorter).size(), QSize(133, 100));
    EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("photo.jpg"), 100, ImageDecoder::Side::Longer).size(), QSize(100, 75));
    EXPECT_EQ(ImageDecoder::decode(pathFor("photo.jpg")).size(), QSize(1200, 900));
}

TEST_F(ImageDecoderTest, appliesTheExifOrientation)
{
    QImage stored(120, 60, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int orientation : { 1, 3, 6, 8 }) {
        SCOPED_TRACE(orientation);
        ASSERT_TRUE(writeJpegWithOrientation(pathFor("turned.jpg"), stored, orientation));
        bool quarterTurn = orientation == 6 || orientation == 8;
        EXPECT_EQ(ImageDecoder::decode(pathFor("turned.jpg")).size(), quarterTurn ? QSize(60, 120) : QSize(120, 60));
        EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("turned.jpg"), 30, ImageDecoder::Side::Shorter).size(),
            quarterTurn ? QSize(30, 60) : QSize(60, 30));
    }
}

TEST_F(ImageDecoderTest, theContentDecidesWhenTheNameMisleads)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("really-a-png.jpg"), "png"));
    ASSERT_TRUE(picture.save(dir.filePath("no-suffix"), "jpeg"));
    for (const char* name : { "really-a-png.jpg", "no-suffix" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ImageDecoder::decode(pathFor(name)).size(), QSize(40, 30));
        EXPECT_EQ(ImageDecoder::decodeScaled(pathFor(name), 15, ImageDecoder::Side::Shorter).size(), QSize(20, 15));
    }
}

TEST_F(ImageDecoderTest, pngKeepsTransparencyOnlyWhereThereIsSome)
{
    QImage opaque(100, 100, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(10, 200, 30));
    QImage halfClear = opaque.copy();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x)
            halfClear.setPixel(x, y, 0);
    }
    const struct {
        const char* label;
        QImage image;
        bool transparent;
    } cases[] = {
        { "opaque", opaque, false },
        { "opaque without an alpha channel", opaque.convertToFormat(QImage::Format_RGB32), false },
        { "half transparent", halfClear, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto png = ImageDecoder::pngData(c.image);
        QImage decoded = QImage::fromData(png.data(), int(png.size()), "png");
        ASSERT_EQ(decoded.size(), QSize(100, 100));
        EXPECT_EQ(decoded.hasAlphaChannel(), c.transparent);
        EXPECT_EQ(qAlpha(decoded.pixel(10, 10)), c.transparent ? 0 : 255);
        EXPECT_EQ(decoded.pixel(90, 90), qRgb(10, 200, 30)) << "every other pixel as it was";
    }
}

// The largest phone cameras take 100 megapixels: whole, such a photo needs 400 MB, past what
// Qt reads by default.
TEST_F(ImageDecoderTest, aHundredMegapixelPhotoDecodesWholeAndAtEveryReducedSize)
{
    const std::string path = pathFor("100mp.jpg");
    ASSERT_TRUE(writeLargePhoto(path, QSize(12240, 8160), 6));
    EXPECT_EQ(ImageDecoder::decodeAsStored(path).size(), QSize(12240, 8160));
    QImage upright = ImageDecoder::decode(path);
    ASSERT_EQ(upright.size(), QSize(8160, 12240));
    EXPECT_TRUE(similarColours(upright.pixelColor(8000, 100), largePhotoCorner)) << "turned a quarter clockwise";
    upright = QImage();
    EXPECT_EQ(ImageDecoder::decodeScaled(path, 100, ImageDecoder::Side::Shorter).size(), QSize(100, 150));
    EXPECT_EQ(ImageDecoder::decodeFitting(path, 4096).size(), QSize(2731, 4096));
    EXPECT_EQ(ImageDecoder::decodeReduced(path, 960).size(), QSize(1020, 1530));
}

// A few hundred bytes can claim any size. Refused from the header alone, such a file costs
// nothing; decoded, a progressive JPEG makes the JPEG library allocate and clear a buffer for
// every pixel it claims, gigabytes even for a thumbnail.
TEST_F(ImageDecoderTest, aPictureWhoseHeaderClaimsMoreThanTheBoundIsRefusedBeforeDecoding)
{
    const struct {
        const char* label;
        const char* format;
        QSize claimed;
        bool progressive;
    } bombs[] = {
        { "baseline JPEG", "jpeg", QSize(30000, 30000), false },
        { "progressive JPEG", "jpeg", QSize(20000, 20000), true },
        { "PNG", "png", QSize(30000, 30000), false },
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.label);
        const std::string path = pathFor("bomb");
        ASSERT_TRUE(writeDecompressionBomb(path, bomb.format, bomb.claimed, bomb.progressive));
        ASSERT_EQ(ImageDecoder::imageSize(path), bomb.claimed) << "a well-formed header";
        EXPECT_TRUE(ImageDecoder::decode(path).isNull());
        EXPECT_TRUE(ImageDecoder::decodeAsStored(path).isNull());
        EXPECT_TRUE(ImageDecoder::decodeScaled(path, 100, ImageDecoder::Side::Shorter).isNull());
        EXPECT_TRUE(ImageDecoder::decodeFitting(path, 4096).isNull());
        EXPECT_TRUE(ImageDecoder::decodeReduced(path, 960).isNull());
    }
}

TEST(ImageDecoderBound, countsFourBytesAPixelAtLeastUpTo512MiB)
{
    const struct {
        const char* label;
        QSize size;
        QImage::Format format;
        bool fits;
    } cases[] = {
        { "a 100-megapixel photo", QSize(12240, 8160), QImage::Format_RGB32, true },
        { "the most pixels", QSize(16384, 8192), QImage::Format_RGB32, true },
        { "one row more", QSize(16384, 8193), QImage::Format_RGB32, false },
        { "one row more of grey, which is drawn at four bytes a pixel too", QSize(16384, 8193), QImage::Format_Grayscale8, false },
        { "a format the header does not tell", QSize(16384, 8193), QImage::Format_Invalid, false },
        { "100 megapixels of 16 bits a channel", QSize(12240, 8160), QImage::Format_RGBA64, false },
        { "sides whose product passes 32 bits", QSize(65535, 65535), QImage::Format_RGB32, false },
        { "no size in the header", QSize(), QImage::Format_RGB32, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageDecoder::fitsDecodingBound(c.size, c.format), c.fits) << c.label;
}

TEST_F(ImageDecoderTest, undecodableFilesGiveNothing)
{
    QFile garbage(dir.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\xff\xd8 not really a jpeg");
    garbage.close();
    EXPECT_TRUE(ImageDecoder::decode(pathFor("garbage.jpg")).isNull());
    EXPECT_TRUE(ImageDecoder::decodeScaled(pathFor("garbage.jpg"), 100, ImageDecoder::Side::Shorter).isNull());
    EXPECT_TRUE(ImageDecoder::decode(pathFor("missing.png")).isNull());
    QFile empty(dir.filePath("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(ImageDecoder::decode(pathFor("empty.jpg")).isNull());
    EXPECT_TRUE(ImageDecoder::pngData(QImage()).empty());
}

}
