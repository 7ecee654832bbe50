/*
 * Tests saving images and videos into a photo library rooted in a temporary directory. SetUp
 * points PhotoLibrary at a Photos folder inside it and TearDown clears the root. waitFor runs one
 * save, spins the main loop until its completion answers, and checks that the answer came on the
 * main thread. An empty error text means the save succeeded.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { PhotoLibrary::setRootDirectory(dir.filePath("Photos").toStdString()); }
    void TearDown() override { PhotoLibrary::setRootDirectory(""); }

    // Runs one save and answers the error text its completion got on the main thread.
    std::string waitFor(const std::function<void(PhotoLibrary::Completion)>& save)
    {
        // Stays empty until the completion runs, which is what runUntil waits for; a save that
        // never answers returns "no answer", which fails any comparison with success.
        std::optional<std::string> answer;
        bool onMain = false;
        save([&](const std::string& error) {
            onMain = isMainThread();
            answer = error;
        });
        EXPECT_TRUE(RunLoop::runUntil([&] { return answer.has_value(); }, 10));
        EXPECT_TRUE(onMain);
        return answer.value_or("no answer");
    }

    QTemporaryDir dir;
};

TEST_F(PhotoLibraryTest, savesIntoTheCameraRollUnderFreshNames)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(waitFor([&](auto done) { PhotoLibrary::saveImageToSavedPhotosAlbum(image, done); }), "");
    std::string album = PhotoLibrary::savedPhotosAlbumPath();
    EXPECT_EQ(FileSystem::lastPathComponent(album), "Camera Roll");
    // Names count up from IMG_0001 with the extension in capitals.
    EXPECT_EQ(FileSystem::listDirectory(album), (std::vector<std::string> { "IMG_0001.JPG", "IMG_0002.JPG" }));
    EXPECT_EQ(QImage(QString::fromStdString(album + "/IMG_0002.JPG")).size(), QSize(20, 10));

    std::string video = dir.filePath("clip.mov").toStdString();
    ASSERT_TRUE(FileSystem::writeAtomically(video, std::string("movie")));
    EXPECT_TRUE(PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(video));
    EXPECT_EQ(waitFor([&](auto done) { PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(video, done); }), "");
    // The video takes the next number after the two images, so the numbering runs on across images
    // and videos, and its bytes are stored unchanged.
    EXPECT_EQ(FileSystem::readTextFile(album + "/IMG_0003.MOV"), "movie");
}

TEST_F(PhotoLibraryTest, refusesWhatTheAlbumCannotHold)
{
    std::string avi = dir.filePath("clip.avi").toStdString();
    ASSERT_TRUE(FileSystem::writeAtomically(avi, std::string("movie")));
    // An .avi file is refused by its type even though it exists, and a .mov that does not exist is
    // refused too.
    EXPECT_FALSE(PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(avi));
    EXPECT_FALSE(PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(dir.filePath("missing.mov").toStdString()));
    EXPECT_NE(waitFor([&](auto done) { PhotoLibrary::saveVideoAtPathToSavedPhotosAlbum(avi, done); }), "");
    // A null QImage also gets a non-empty error text.
    EXPECT_NE(waitFor([&](auto done) { PhotoLibrary::saveImageToSavedPhotosAlbum(QImage(), done); }), "");
}

}
