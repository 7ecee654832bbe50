/*
 * Tests a camera-source image picker whose camera is a file set through the static
 * setCaptureSourcePath. With no file there is no camera, a JPEG gives photos only on the rear
 * camera, and a video gives both image and movie types. RecordingDelegate keeps every pick and
 * cancel. It reads a movie's recording inside the callback, and the test later checks that the
 * file is gone once the picker is released. The fixture presents each picker as the window's root,
 * and TearDown resets the capture source.
 */
#include "platform/media/ImagePickerController.h"
#include "tests/platform/ui/UiTestFixture.h"
#include "tests/support/MediaFixtures.h"

#include "platform/core/FileSystem.h"
#include "platform/media/AssetExportSession.h"
#include "platform/ui/Button.h"

namespace {

class RecordingDelegate : public ImagePickerControllerDelegate {
public:
    void imagePickerController(const std::shared_ptr<ImagePickerController>&, const ImagePickerMediaInfo& info) override
    {
        picked.push_back(info);
        // An empty mediaURL leaves recordingBytes unset; otherwise the file is read at once, while
        // the picker still keeps it.
        if (!info.mediaURL.empty())
            recordingBytes = FileSystem::readTextFile(AssetExportSession::localPathForURL(info.mediaURL));
    }
    void imagePickerControllerDidCancel(const std::shared_ptr<ImagePickerController>&) override { ++cancels; }

    std::vector<ImagePickerMediaInfo> picked;
    // Compared whole with readTextFile of the source, so an unset value matches only a source that
    // could not be read either.
    std::optional<std::string> recordingBytes;
    int cancels { 0 };
};

class ImagePickerControllerTest : public UiTest {
protected:
    void TearDown() override
    {
        // The capture source is static and would otherwise carry into the next test.
        ImagePickerController::setCaptureSourcePath("");
        UiTest::TearDown();
    }

    // Builds a Camera picker with the one media type that matches mode, then makes it the window's
    // root. runPending lets the presentation settle before the test taps. A second call replaces
    // the root, so the earlier picker stops being shown.
    std::shared_ptr<ImagePickerController> present(ImagePickerController::CameraCaptureMode mode)
    {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(ImagePickerController::SourceType::Camera);
        picker->setMediaTypes({ mode == ImagePickerController::CameraCaptureMode::Video ? ImagePickerMediaInfo::mediaTypeMovie
                                                                                         : ImagePickerMediaInfo::mediaTypeImage });
        picker->setCameraCaptureMode(mode);
        picker->setDelegate(delegate);
        window->setRootViewController(picker);
        driver().runPending();
        return picker;
    }

    // One delegate serves every picker a test presents, so picks add up across them; the check on
    // picked after the video recorder relies on this.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImagePickerControllerTest, withoutACaptureSourceThereIsNoCamera)
{
    using Picker = ImagePickerController;
    // A path where no file is ever written.
    Picker::setCaptureSourcePath(folder() + "/missing.jpg");
    EXPECT_FALSE(Picker::isSourceTypeAvailable(Picker::SourceType::Camera));
    EXPECT_FALSE(Picker::isCameraDeviceAvailable(Picker::CameraDevice::Rear));
    EXPECT_TRUE(Picker::availableMediaTypesForSourceType(Picker::SourceType::Camera).empty());

    auto picker = present(Picker::CameraCaptureMode::Photo);
    // Without a camera the shutter is disabled and takePicture returns false, but Cancel still
    // reaches the delegate.
    EXPECT_FALSE(picker->shutterButton()->isEnabled());
    EXPECT_FALSE(picker->takePicture());
    driver().tap(*picker->cancelButton());
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->picked.empty());
}

TEST_F(ImagePickerControllerTest, aPictureSourceTakesPhotosWithTheirOrientation)
{
    using Picker = ImagePickerController;
    QImage stored(40, 30, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    std::string source = folder() + "/sensor.jpg";
    // EXIF orientation 6 is read back as ImageOrientation::Right, so the stored 40x30 pixels
    // report a 30x40 size.
    ASSERT_TRUE(writeJpegWithOrientation(source, stored, 6));
    Picker::setCaptureSourcePath(source);
    EXPECT_TRUE(Picker::isCameraDeviceAvailable(Picker::CameraDevice::Rear));
    EXPECT_FALSE(Picker::isCameraDeviceAvailable(Picker::CameraDevice::Front));
    EXPECT_EQ(Picker::availableMediaTypesForSourceType(Picker::SourceType::Camera),
        (std::vector<std::string> { ImagePickerMediaInfo::mediaTypeImage }));

    auto picker = present(Picker::CameraCaptureMode::Photo);
    driver().tap(*picker->shutterButton());
    ASSERT_EQ(delegate->picked.size(), 1u);
    const ImagePickerMediaInfo& info = delegate->picked[0];
    EXPECT_EQ(info.mediaType, ImagePickerMediaInfo::mediaTypeImage);
    EXPECT_EQ(info.originalImage.orientation(), ImageOrientation::Right);
    EXPECT_EQ(info.originalImage.qimage().size(), QSize(40, 30));
    EXPECT_EQ(info.originalImage.size(), QSizeF(30, 40));

    // A picture cannot be recorded as a video.
    auto recorder = present(Picker::CameraCaptureMode::Video);
    // The recorder shares the delegate; picked staying at one shows that the picture source
    // delivered no movie.
    EXPECT_FALSE(recorder->shutterButton()->isEnabled());
    EXPECT_FALSE(recorder->takePicture());
    EXPECT_EQ(delegate->picked.size(), 1u);
}

TEST_F(ImagePickerControllerTest, aVideoSourceRecordsATemporaryCopy)
{
    using Picker = ImagePickerController;
    std::string source = folder() + "/sensor.MOV";
    ASSERT_TRUE(makeTestVideo(source, { "red" }, 0.5));
    Picker::setCaptureSourcePath(source);
    // A video source offers both types, image first.
    EXPECT_EQ(Picker::availableMediaTypesForSourceType(Picker::SourceType::Camera),
        (std::vector<std::string> { ImagePickerMediaInfo::mediaTypeImage, ImagePickerMediaInfo::mediaTypeMovie }));

    auto picker = present(Picker::CameraCaptureMode::Video);
    driver().tap(*picker->shutterButton());
    ASSERT_EQ(delegate->picked.size(), 1u);
    const ImagePickerMediaInfo& info = delegate->picked[0];
    EXPECT_EQ(info.mediaType, ImagePickerMediaInfo::mediaTypeMovie);
    std::string recording = AssetExportSession::localPathForURL(info.mediaURL);
    EXPECT_EQ(FileSystem::pathExtension(recording), "MOV");
    // Equal bytes show that the recording is a copy of the source.
    EXPECT_EQ(delegate->recordingBytes, FileSystem::readTextFile(source));

    // Both references to the picker are dropped before the recording's existence is checked.
    window->setRootViewController(nullptr);
    picker.reset();
    EXPECT_FALSE(FileSystem::exists(recording)) << "the picker takes its recording with it";
}

}
