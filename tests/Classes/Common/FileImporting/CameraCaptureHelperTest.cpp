/*
 * Runs CameraCaptureHelper end to end with a picker whose capture comes from the file set by
 * ImagePickerController::setCaptureSourcePath. startCamera configures a new helper, starts it,
 * advances the driver a second and returns the picker it presented, or null. Each case follows a
 * capture through a shutter tap or takePicture, waitForImport and the delegate recorder, then
 * checks the tree, the files on disk and the thumbnails.
 */
#include "Classes/Common/FileImporting/CameraCaptureHelper.h"
#include "tests/Classes/Common/FileImporting/ImportTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "Classes/Common/Constants.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QImageReader>

namespace {

class CameraCaptureHelperTest : public ImportTest {
protected:
    void TearDown() override
    {
        // The capture path is set through a static call, so it is cleared here to keep it from
        // carrying into the next case; the helper goes before the base teardown.
        ImagePickerController::setCaptureSourcePath("");
        importer.reset();
        ImportTest::TearDown();
    }

    std::shared_ptr<ImagePickerController> startCamera(const std::shared_ptr<Directory>& destination, int fileType)
    {
        importer = std::make_shared<CameraCaptureHelper>();
        importer->setDestinationDirectory(destination);
        importer->setBaseController(presenter);
        importer->setDelegate(recorder);
        importer->setFileType(fileType);
        importer->start();
        driver().advance(1.0);
        // The cast yields null when nothing, or something other than a picker, is presented.
        return std::dynamic_pointer_cast<ImagePickerController>(presenter->presentedViewController());
    }

    std::shared_ptr<CameraCaptureHelper> importer;
};

TEST_F(CameraCaptureHelperTest, aPortraitPhotoLandsUprightUnderTheNextNameFreeInTreeAndOnDisk)
{
    QImage sensor(40, 20, QImage::Format_RGB32);
    sensor.fill(Qt::darkGreen);
    std::string source = home() + "/sensor.jpg";
    // Orientation 6 turns the 40×20 sensor image a quarter turn, so upright it is 20×40, the size
    // checked below.
    ASSERT_TRUE(writeJpegWithOrientation(source, sensor, 6));
    ImagePickerController::setCaptureSourcePath(source);

    auto trip = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Trip");
    fileIn(trip, "IMG_0.jpg");
    fileIn(trip, "IMG_1.jpg");
    // Not in the tree, but on disk under the next generated name: it is kept.
    writeFile(trip->path() + "/IMG_2.jpg", "unlisted");
    auto picker = startCamera(trip, FileTypePicture);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->cameraCaptureMode(), ImagePickerController::CameraCaptureMode::Photo);
    driver().tap(*picker->shutterButton());
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->lblLoading()->text(), localizedString("Importing"));
    waitForImport();

    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(recorder->onMain);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(presenter->presentedViewController()) << "the camera closes before the report";
    // IMG_0 and IMG_1 are listed and IMG_2 is taken on disk, so the photo becomes IMG_3 and the
    // unlisted file's text stays as written.
    EXPECT_EQ(namesOf(trip), (std::vector<std::string> { "IMG_0.jpg", "IMG_1.jpg", "IMG_3.jpg" }));
    EXPECT_EQ(FileSystem::readTextFile(trip->path() + "/IMG_2.jpg"), "unlisted");
    QImageReader stored(QString::fromStdString(trip->path() + "/IMG_3.jpg"));
    // TransformationNone means the pixels themselves were turned and no orientation is left for a
    // reader to apply.
    EXPECT_EQ(stored.transformation(), QImageIOHandler::TransformationNone);
    EXPECT_EQ(stored.size(), QSize(20, 40)) << "the JPEG itself is upright";
    EXPECT_TRUE(hasThumbnail(trip, "IMG_3.jpg"));
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled()) << "the idle timer is given back";
}

TEST_F(CameraCaptureHelperTest, aHundredMegapixelPhotoIsPreviewedAtTheScreensSizeAndStoredWhole)
{
    std::string source = home() + "/sensor.jpg";
    // 12240×8160 with orientation 6, so stored whole and upright it reads 8160×12240.
    ASSERT_TRUE(writeLargePhoto(source, QSize(12240, 8160), 6));
    ImagePickerController::setCaptureSourcePath(source);
    auto trip = userFolder("Trip");
    auto picker = startCamera(trip, FileTypePicture);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->previewView()->image().qimage().size(), QSize(640, 960))
        << "upright, at two pixels a point of the screen: never the whole sensor on the main thread";
    driver().tap(*picker->shutterButton());
    ASSERT_TRUE(overlay()) << "the shutter took the photo";
    waitForImport(1, 600);

    EXPECT_EQ(namesOf(trip), std::vector<std::string> { "IMG_0.jpg" });
    QImageReader stored(QString::fromStdString(trip->path() + "/IMG_0.jpg"));
    EXPECT_EQ(stored.size(), QSize(8160, 12240));
    EXPECT_EQ(stored.transformation(), QImageIOHandler::TransformationNone);
    EXPECT_TRUE(hasThumbnail(trip, "IMG_0.jpg"));
}

TEST_F(CameraCaptureHelperTest, aDecompressionBombShowsAndTakesNothingAndTheCameraStays)
{
    std::string source = home() + "/sensor.jpg";
    // The JPEG declares 30000×30000 pixels; no preview is made, the shutter starts no import, and
    // the camera stays up until cancelled, with nothing reported or stored.
    ASSERT_TRUE(writeDecompressionBomb(source, "jpeg", QSize(30000, 30000), true));
    ImagePickerController::setCaptureSourcePath(source);
    auto trip = userFolder("Trip");
    auto picker = startCamera(trip, FileTypePicture);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->previewView()->image().isNull());
    driver().tap(*picker->shutterButton());
    driver().advance(1.0);
    EXPECT_FALSE(overlay());
    EXPECT_EQ(presenter->presentedViewController(), picker);
    driver().tap(*picker->cancelButton());
    driver().advance(1.0);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_TRUE(trip->subelements().empty());
}

TEST_F(CameraCaptureHelperTest, aRecordingBecomesTheNextVideoWithItsLength)
{
    std::string source = home() + "/sensor.MOV";
    ASSERT_TRUE(makeTestVideo(source, { "red" }, 1.0));
    ImagePickerController::setCaptureSourcePath(source);
    auto videos = FileManager::getDefaultDirectoryForFileType(FileTypeVideo);
    ASSERT_TRUE(videos);
    auto picker = startCamera(videos, FileTypeVideo);
    ASSERT_TRUE(picker);
    // Asking for a video offers only the movie media type.
    EXPECT_EQ(picker->mediaTypes(), std::vector<std::string> { ImagePickerMediaInfo::mediaTypeMovie });
    ASSERT_TRUE(picker->takePicture());
    waitForImport();

    // The recording is copied byte for byte under the lower-case name video_0.mov, and its
    // one-second length is kept both on the entity and in a .duration_property file beside it.
    EXPECT_EQ(namesOf(videos), std::vector<std::string> { "video_0.mov" });
    EXPECT_EQ(FileSystem::readTextFile(videos->path() + "/video_0.mov"), FileSystem::readTextFile(source));
    auto file = std::dynamic_pointer_cast<File>(videos->subelements().at(0));
    EXPECT_EQ(file->type(), FileTypeVideo);
    EXPECT_EQ(file->duration(), 1.0);
    EXPECT_TRUE(FileSystem::exists(videos->path() + "/video_0.mov.duration_property"));
    EXPECT_TRUE(hasThumbnail(videos, "video_0.mov"));
}

TEST_F(CameraCaptureHelperTest, aCancelledCameraReportsNothing)
{
    QImage sensor(8, 8, QImage::Format_RGB32);
    sensor.fill(Qt::gray);
    ASSERT_TRUE(sensor.save(QString::fromStdString(home() + "/sensor.png")));
    ImagePickerController::setCaptureSourcePath(home() + "/sensor.png");
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    auto picker = startCamera(pictures, FileTypePicture);
    ASSERT_TRUE(picker);
    driver().tap(*picker->cancelButton());
    driver().advance(1.0);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_TRUE(pictures->subelements().empty());
}

TEST_F(CameraCaptureHelperTest, nothingIsPresentedWithoutItsSettings)
{
    auto pictures = FileManager::getDefaultDirectoryForFileType(FileTypePicture);
    // Each call replaces importer; a file type of 3 or a null destination leaves nothing
    // presented.
    EXPECT_FALSE(startCamera(pictures, 3)) << "an unknown file type";
    EXPECT_FALSE(startCamera(nullptr, FileTypePicture)) << "no destination";
    // The same setup as startCamera, but without setDelegate.
    importer = std::make_shared<CameraCaptureHelper>();
    importer->setDestinationDirectory(pictures);
    importer->setBaseController(presenter);
    importer->setFileType(FileTypePicture);
    importer->start();
    driver().advance(1.0);
    EXPECT_FALSE(presenter->presentedViewController()) << "no delegate";
}

TEST_F(CameraCaptureHelperTest, aPhotoThatCannotBeWrittenLeavesNoEntry)
{
    QImage sensor(8, 8, QImage::Format_RGB32);
    sensor.fill(Qt::gray);
    ASSERT_TRUE(sensor.save(QString::fromStdString(home() + "/sensor.png")));
    ImagePickerController::setCaptureSourcePath(home() + "/sensor.png");
    auto trip = FileManager::createSubdirectoryForDirectory(FileManager::getRootDirectory(), "Trip");
    auto picker = startCamera(trip, FileTypePicture);
    ASSERT_TRUE(picker);
    // The folder goes from the disk behind the tree's back: the write fails.
    ASSERT_TRUE(FileSystem::removeItem(trip->path()));
    ASSERT_TRUE(picker->takePicture());
    waitForImport();
    // The delegate still hears once, but no entry is added for the failed write.
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(trip->subelements().empty());
}

}
