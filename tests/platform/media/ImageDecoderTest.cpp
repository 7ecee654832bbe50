/*
 * Checks ImageDecoder: decode gives the picture upright after its EXIF orientation, decodeAsStored
 * gives it as stored, and decodeScaled, decodeFitting and decodeReduced aim at smaller sizes. The
 * format is read from the file's content, not its name. Before decoding, the header's claimed size
 * is tested by fitsDecodingBound, and each decode reserves its bytes from the process-wide
 * DecodeBudget. pngData encodes an image, keeping an alpha channel only when a pixel uses it.
 * Failures give a null image or empty data.
 */
#include "platform/media/ImageDecoder.h"

#include "platform/media/DecodeBudget.h"
#include "tests/support/MediaFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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
    // 1200 x 900 with the shorter side at 100 gives 1200 × 100 / 900 = 133.3, so 133 x 100; with
    // the longer side at 100, 100 x 75.
    EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("photo.jpg"), 100, ImageDecoder::Side::Shorter).size(), QSize(133, 100));
    EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("photo.jpg"), 100, ImageDecoder::Side::Longer).size(), QSize(100, 75));
    EXPECT_EQ(ImageDecoder::decode(pathFor("photo.jpg")).size(), QSize(1200, 900));
}

TEST_F(ImageDecoderTest, appliesTheExifOrientation)
{
    QImage stored(120, 60, QImage::Format_RGB32);
    stored.fill(Qt::red);
    // Orientations 6 and 8 are quarter turns and swap the sides, so the 120 x 60 picture decodes
    // as 60 x 120, and with its shorter side at 30 as 30 x 60; 1 and 3 keep the shape.
    for (int orientation : { 1, 3, 6, 8 }) {
        SCOPED_TRACE(orientation);
        ASSERT_TRUE(writeJpegWithOrientation(pathFor("turned.jpg"), stored, orientation));
        bool quarterTurn = orientation == 6 || orientation == 8;
        EXPECT_EQ(ImageDecoder::decode(pathFor("turned.jpg")).size(), quarterTurn ? QSize(60, 120) : QSize(120, 60));
        EXPECT_EQ(ImageDecoder::decodeScaled(pathFor("turned.jpg"), 30, ImageDecoder::Side::Shorter).size(),
            quarterTurn ? QSize(30, 60) : QSize(60, 30));
    }
}

// A PNG named .jpg and a JPEG with no suffix both decode at full and scaled size, so the decoder
// reads the content rather than the name.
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
    // halfClear zeroes the left fifty columns (fully transparent); the right half keeps the opaque
    // green, which pixel (90, 90) checks in every case.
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
        // Pixel (10, 10) is in the cleared half of the transparent case, and opaque in the other
        // two.
        EXPECT_EQ(qAlpha(decoded.pixel(10, 10)), c.transparent ? 0 : 255);
        EXPECT_EQ(decoded.pixel(90, 90), qRgb(10, 200, 30)) << "every other pixel as it was";
    }
}

// The largest phone cameras take 100 megapixels: whole, such a photo needs 400 MB, past what
// Qt reads by default.
TEST_F(ImageDecoderTest, aHundredMegapixelPhotoDecodesWholeAndAtEveryReducedSize)
{
    // The picture is stored 12240 x 8160 with orientation 6, so it turns upright to 8160 x 12240.
    // A shorter side of 100 gives 100 x 150; fitting 4096 scales 12240 to 4096 and 8160 to 2730.7,
    // hence 2731. 1020 x 1530 is the upright picture divided by 8; dividing by 16 would leave 510,
    // under 960.
    const std::string path = pathFor("100mp.jpg");
    ASSERT_TRUE(writeLargePhoto(path, QSize(12240, 8160), 6));
    EXPECT_EQ(ImageDecoder::decodeAsStored(path).size(), QSize(12240, 8160));
    QImage upright = ImageDecoder::decode(path);
    ASSERT_EQ(upright.size(), QSize(8160, 12240));
    EXPECT_TRUE(similarColours(upright.pixelColor(8000, 100), largePhotoCorner)) << "turned a quarter clockwise";
    // The full picture is freed before the next decodes.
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
    // 30000 x 30000 at four bytes a pixel is 3.6 GB, far past the bound. imageSize must report the
    // claimed size, so the null results come from the bound and not from an unreadable header.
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

// Just under the single-decode bound, each of these progressive files makes the JPEG library
// hold some 385 MiB of coefficients even for a thumbnail; twelve decoded side by side would
// hold gigabytes. Under a budget with room for two, they take turns.
TEST_F(ImageDecoderTest, twelveNearBoundProgressiveMegapixelPicturesDecodedAtOnceStayWithinTheBudget)
{
    // 11585² is 134,212,225 pixels, 536,848,900 bytes at four a pixel, just under 512 MiB, so each
    // file passes the bound alone. With 380 MiB counted per decode, 1000 MiB holds two (760) but
    // not three (1140), so the twelve threads must take turns.
    constexpr qint64 kCoefficientsOfOne = qint64(380) << 20;
    constexpr qint64 kRoomForTwo = qint64(1000) << 20;
    auto& budget = DecodeBudget::processWide();
    budget.setCapacityForTesting(kRoomForTwo);
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(pathFor(("near-bound-" + std::to_string(i) + ".jpg").c_str()));
        ASSERT_TRUE(writeDecompressionBomb(paths.back(), "jpeg", QSize(11585, 11585), true));
        ASSERT_TRUE(ImageDecoder::fitsDecodingBound(QSize(11585, 11585), QImage::Format_RGB32));
    }
    std::vector<std::thread> decodes;
    for (const auto& path : paths)
        decodes.emplace_back([&path] { ImageDecoder::decodeScaled(path, 100, ImageDecoder::Side::Shorter); });
    for (auto& decode : decodes)
        decode.join();
    // The peak is read before the capacity is restored; the budget is process-wide, so later tests
    // need the default capacity back.
    const qint64 peak = budget.peakBytesInUse();
    budget.setCapacityForTesting(DecodeBudget::processBudgetBytes);
    EXPECT_GE(peak, kCoefficientsOfOne) << "each decode counts the coefficients it holds";
    EXPECT_LE(peak, kRoomForTwo);
    EXPECT_EQ(budget.bytesInUse(), 0);
}

// What a decode counts, from the header alone: more than the pixels that come out.
TEST_F(ImageDecoderTest, aDecodeReservesItsPixelsAndAProgressivePicturesCoefficients)
{
    // The sequential case is 1449 × 1449 × 4 = 8,398,404 bytes, about 8 MiB, inside its 16 MiB
    // ceiling; the progressive case must count far more.
    auto& budget = DecodeBudget::processWide();
    const struct {
        const char* label;
        bool progressive;
        qint64 atLeast;
        qint64 atMost;
    } cases[] = {
        // 4:2:0: 1450 x 1450 luma blocks and 725 x 725 of each chroma, 128 bytes a block.
        { "progressive: the whole picture's coefficients", true, qint64(1450 * 1450 + 2 * 725 * 725) * 128,
            qint64(400) << 20 },
        // Reduced by 8 while decoding: 1449 x 1449 pixels, then the thumbnail.
        { "sequential: the reduced picture only", false, qint64(1449) * 1449 * 4, qint64(16) << 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = pathFor("near-bound.jpg");
        ASSERT_TRUE(writeDecompressionBomb(path, "jpeg", QSize(11585, 11585), c.progressive));
        budget.setCapacityForTesting(DecodeBudget::processBudgetBytes);
        ImageDecoder::decodeScaled(path, 100, ImageDecoder::Side::Shorter);
        EXPECT_GE(budget.peakBytesInUse(), c.atLeast);
        EXPECT_LE(budget.peakBytesInUse(), c.atMost);
    }
}

// 16384 × 8192 × 4 = 536,870,912 bytes, exactly 512 MiB, fits; one row more does not. Grey and an
// unknown format are still counted at four bytes a pixel; 16 bits a channel is eight, so 100
// megapixels come to about 799 MB. 65535 × 65535 passes 32 bits, and an empty size is refused.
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

// The garbage file starts with the JPEG start marker but nothing valid follows; a missing file, an
// empty file and a null image to pngData all give nothing rather than failing loudly.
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
