/*
 * Tests thumbnail making at two levels. Utils::generateThumbnailForImage is checked on synthetic
 * banded images: a crop to the middle square must come out all green, and an uncropped result
 * keeps the aspect ratio. The StoreThumbnails fixture then drives FileManager end to end. Pictures
 * and videos are written into the fixed folders, and createThumbnailsForFile or a load through the
 * thumbnail queue makes the 100 x 100 PNG, which the test reads back from disk. Failing inputs,
 * such as an undecodable video, a decompression bomb or a corrupt duration file, must fall back to
 * the file icon or be rebuilt.
 */
#include "tests/Classes/Common/VaultTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/ThumbnailQueue.h"
#include "Classes/Common/Utils.h"
#include "platform/core/RunLoop.h"
#include "platform/media/ImageDecoder.h"

#include <QImageWriter>
#include <QPainter>

#include <functional>

namespace {

// Three bands across the longer side: red, green (the middle square) and blue.
QImage banded(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // Each outer band is half the difference: for 400 x 300 the margin is 50, so red covers x
    // 0–50, green the 300-wide square x 50–350 and blue x 350–400.
    int margin = std::abs(width - height) / 2;
    if (width > height) {
        painter.fillRect(0, 0, margin, height, Qt::red);
        painter.fillRect(margin, 0, height, height, Qt::green);
        painter.fillRect(margin + height, 0, margin, height, Qt::blue);
    } else {
        painter.fillRect(0, 0, width, margin, Qt::red);
        painter.fillRect(0, margin, width, width, Qt::green);
        painter.fillRect(0, margin + width, width, margin, Qt::blue);
    }
    return image;
}

bool allGreen(const QImage& image)
{
    // Samples a 3 x 3 grid, corners one pixel in from each edge plus the centre, each within a
    // tolerance of 10 of pure green.
    for (int y : { 1, image.height() / 2, image.height() - 2 }) {
        for (int x : { 1, image.width() / 2, image.width() - 2 }) {
            if (!similarColours(image.pixelColor(x, y), Qt::green, 10))
                return false;
        }
    }
    return true;
}

TEST(ImageThumbnail, cropShowsTheMiddleSquare)
{
    for (QSize size : { QSize(400, 300), QSize(300, 400) }) {
        SCOPED_TRACE(size.width());
        // With cropping on, both orientations must yield a 100 x 100 square cut from the green
        // middle, so no red or blue band may reach the sampled edges.
        QImage thumbnail = Utils::generateThumbnailForImage(banded(size.width(), size.height()), 100, true);
        EXPECT_EQ(thumbnail.size(), QSize(100, 100));
        EXPECT_TRUE(allGreen(thumbnail));
    }
    // Without cropping the longer side is scaled to 100 and the other follows: 400 x 300 gives 100
    // x 75, and 300 x 400 gives 75 x 100.
    EXPECT_EQ(Utils::generateThumbnailForImage(banded(400, 300), 100, false).size(), QSize(100, 75));
    EXPECT_EQ(Utils::generateThumbnailForImage(banded(300, 400), 100, false).size(), QSize(75, 100));
    // A source smaller than the target is still enlarged to the full square.
    EXPECT_EQ(Utils::generateThumbnailForImage(banded(40, 30), 100, true).size(), QSize(100, 100));
    // A null image in gives a null thumbnail rather than a blank one.
    EXPECT_TRUE(Utils::generateThumbnailForImage(QImage(), 100, true).isNull());
}

class StoreThumbnails : public VaultTest {
protected:
    std::shared_ptr<Directory> folder(const char* name)
    {
        // Asking the root for a fixed folder also runs the vault load the first time.
        return FileManager::getRootDirectory()->getSubdirectoryWithName(name);
    }
    static QImage thumbnailOf(const std::shared_ptr<File>& file)
    {
        // Reads the PNG stored at the entity's thumbnail path, so the tests check the written file
        // rather than an in-memory image.
        return QImage(QString::fromStdString(FileManager::pathForThumbnailForEntity(file, false)), "png");
    }
};

TEST_F(StoreThumbnails, pictureThumbnailHonoursTheOrientationTag)
{
    // Stored landscape, red left and blue right; orientation 6 turns it a quarter clockwise,
    // so it shows portrait with red on top.
    QImage stored(600, 400, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 300, 400, Qt::red);
    painter.fillRect(300, 0, 300, 400, Qt::blue);
    painter.end();
    struct Row {
        const char* name;
        const char* file;
        std::function<bool(const std::string& path)> write;
    };
    const Row rows[] = {
        { "a JPEG's EXIF tag", "turned.jpg", [&](const std::string& path) { return writeJpegWithOrientation(path, stored, 6); } },
        { "a TIFF's own tag", "turned.tiff",
            [&](const std::string& path) {
                QImageWriter writer(QString::fromStdString(path), "tiff");
                // The TIFF case stores the same quarter turn in the TIFF's own orientation tag
                // through Qt's writer.
                writer.setTransformation(QImageIOHandler::TransformationRotate90);
                return writer.write(stored);
            } },
    };
    auto pictures = folder("Pictures");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto photo = fileIn(pictures, row.file);
        ASSERT_TRUE(row.write(photo->path()));

        FileManager::createThumbnailsForFile(photo);
        QImage thumbnail = thumbnailOf(photo);
        // Trace: the shown image is 400 wide and 600 tall with red in rows 0–300. The middle
        // square spans rows 100–500, so thumbnail row 10 maps to source row 140 (red) and row 90
        // to row 460 (blue).
        ASSERT_EQ(thumbnail.size(), QSize(100, 100));
        EXPECT_TRUE(similarColours(thumbnail.pixelColor(50, 10), Qt::red)) << thumbnail.pixelColor(50, 10).name().toStdString();
        EXPECT_TRUE(similarColours(thumbnail.pixelColor(50, 90), Qt::blue)) << thumbnail.pixelColor(50, 90).name().toStdString();
        // thumbnailForFile must hand back exactly the stored PNG.
        EXPECT_EQ(FileManager::thumbnailForFile(photo).qimage(), thumbnail);
    }
}

// Every extension the file-type table calls a picture, written in its format (a "bmpf" holds
// a BMP; TIFFs at 8 and 16 bits a channel): each gets its thumbnail and the photo viewer learns
// its size.
TEST_F(StoreThumbnails, everyPictureKindOfTheFileTypeTableGetsAThumbnailAndItsSize)
{
    auto pictures = folder("Pictures");
    const QSize size(60, 40);
    for (const PictureKindSample& row : everyPictureKindSample()) {
        SCOPED_TRACE(row.extension);
        ASSERT_EQ(Utils::getFileTypeForExtension(row.extension), FileTypePicture);
        auto picture = fileIn(pictures, std::string("picture.") + row.extension);
        ASSERT_TRUE(makeTestPicture(picture->path(), row.codec, row.pixelFormat, size, row.colour));

        // The decoder must report the 60 x 40 size the viewer needs, apart from making the
        // thumbnail.
        EXPECT_EQ(ImageDecoder::imageSize(picture->path()), size);
        FileManager::createThumbnailsForFile(picture);
        QImage thumbnail = thumbnailOf(picture);
        // Even a 60 x 40 picture is cropped and enlarged to 100 x 100.
        ASSERT_EQ(thumbnail.size(), QSize(100, 100));
        EXPECT_TRUE(similarColours(centreColour(thumbnail), row.colour)) << centreColour(thumbnail).name().toStdString();
    }
}

TEST_F(StoreThumbnails, videoThumbnailShowsTheFrameAtTwoSecondsAndRecordsTheLength)
{
    auto videos = folder("Videos");
    auto clip = fileIn(videos, "clip.avi");
    // Two colour segments of 1.5 s each make a 3 s clip, red then blue, so the frame at two
    // seconds falls in the blue part.
    ASSERT_TRUE(makeTestVideo(clip->path(), { "red", "blue" }, 1.5));

    FileManager::createThumbnailsForFile(clip);
    QImage thumbnail = thumbnailOf(clip);
    ASSERT_EQ(thumbnail.size(), QSize(100, 100));
    EXPECT_TRUE(similarColours(centreColour(thumbnail), Qt::blue)) << centreColour(thumbnail).name().toStdString();
    EXPECT_NEAR(clip->duration(), 3.0, 0.2);

    // The duration file holds whole seconds and is what the next load reads.
    auto reloaded = std::make_shared<File>();
    // A fresh File with only its name, path and parent set must get its duration from the file on
    // disk, not from the clip object already in memory.
    reloaded->setName("clip.avi");
    reloaded->setPath(clip->path());
    reloaded->setParentDirectory(videos);
    ASSERT_TRUE(FileManager::loadDurationPropertyForVideo(reloaded));
    // The measured length of about 3.0 is stored as whole seconds, so exactly 3 comes back.
    EXPECT_EQ(reloaded->duration(), 3);
}

TEST_F(StoreThumbnails, shortVideoGivesItsFirstFrame)
{
    auto clip = fileIn(folder("Videos"), "short.mp4");
    ASSERT_TRUE(makeTestVideo(clip->path(), { "green" }, 0.6));
    // The clip ends before two seconds, so there is no frame at that time and the first frame is
    // used instead.
    Utils::generateThumbnailForVideoFile(clip, 100, true);
    QImage thumbnail = thumbnailOf(clip);
    ASSERT_EQ(thumbnail.size(), QSize(100, 100));
    // The named colour "green" is (0, 128, 0), not Qt::green's (0, 255, 0).
    EXPECT_TRUE(similarColours(centreColour(thumbnail), QColor(0, 128, 0))) << centreColour(thumbnail).name().toStdString();
    EXPECT_GT(clip->duration(), 0.3);
}

TEST_F(StoreThumbnails, undecodableVideoGetsNoThumbnail)
{
    // 4096 'z' bytes under a video extension, which no decoder can open.
    auto broken = fileIn(folder("Videos"), "broken.mkv", std::string(4096, 'z'));
    FileManager::createThumbnailsForFile(broken);
    EXPECT_FALSE(FileManager::haveThubnailDirectory(broken));
    EXPECT_EQ(broken->duration(), 0);
    // With no thumbnail directory the lookup falls back to the generic file icon.
    EXPECT_EQ(FileManager::thumbnailForFile(broken), Image::named("file-icon.png"));
}

// A few hundred bytes whose header claims 30000 x 30000 pixels would make the JPEG library
// allocate and clear gigabytes for its thumbnail at every unlock; the load refuses it and
// makes the other pictures' thumbnails.
TEST_F(StoreThumbnails, theLoadMakesNoThumbnailOfADecompressionBombAndGoesOnWithTheOthers)
{
    FileSystem::createDirectory(inVault("Pictures"));
    ASSERT_TRUE(writeDecompressionBomb(inVault("Pictures/bomb.jpg"), "jpeg", QSize(30000, 30000), true));
    ASSERT_TRUE(banded(400, 300).save(QString::fromStdString(inVault("Pictures/photo.jpg")), "jpeg"));
    // Looking up the folder runs the load, which queues thumbnails for both pictures.
    auto pictures = FileManager::getRootDirectory()->getSubdirectoryWithName("Pictures");
    ASSERT_TRUE(pictures);
    auto bomb = pictures->getSubfileWithName("bomb.jpg");
    ASSERT_TRUE(bomb);
    // The bomb must be refused within this wait so that the photo queued beside it is finished
    // too.
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 30));
    EXPECT_FALSE(FileManager::haveThubnailDirectory(bomb));
    EXPECT_EQ(FileManager::thumbnailForFile(bomb), Image::named("file-icon.png"));
    // The photo's thumbnail shows the refusal did not stop the queue.
    EXPECT_TRUE(FileManager::haveThubnailDirectory(pictures->getSubfileWithName("photo.jpg")));
}

TEST_F(StoreThumbnails, loadRebuildsAVideoWhoseDurationFileIsCorrupt)
{
    std::string path = inVault("Videos/clip.avi");
    FileSystem::createDirectory(inVault("Videos"));
    ASSERT_TRUE(makeTestVideo(path, { "red", "blue" }, 1.5));
    // This content is no keyed archive, so the load cannot take a duration from it.
    writeFile(path + ".duration_property", "corrupt");
    auto clip = FileManager::getRootDirectory()->getSubdirectoryWithName("Videos")->getSubfileWithName("clip.avi");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(RunLoop::runUntil([] { return ThumbnailQueue::pendingCount() == 0; }, 30));
    // A duration near 3 s shows the clip was decoded again rather than the corrupt file trusted.
    EXPECT_NEAR(clip->duration(), 3.0, 0.2);
    EXPECT_TRUE(FileManager::haveThubnailDirectory(clip));
    // The rebuilt duration file now reads back.
    EXPECT_TRUE(FileManager::loadDurationPropertyForVideo(clip));
}

}
