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

TEST_F(ImageDecoderTest, undecodableFilesGiveNothing)
{
    QFile garbage(dir.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\xff\xd8 not really a jpeg");
    garbage.close();
    EXPECT_TRUE(ImageDecoder::decode(pathFor("garbage.jpg")).isNull());
    EXPECT_TRUE(ImageDecoder::decodeScaled(pathFor("garbage.jpg"), 100, ImageDecoder::Side::Shorter).isNull());
    EXPECT_TRUE(ImageDecoder::decode(pathFor("missing.png")).isNull());
    EXPECT_TRUE(ImageDecoder::pngData(QImage()).empty());
}

}
