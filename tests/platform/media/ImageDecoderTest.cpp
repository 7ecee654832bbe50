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
