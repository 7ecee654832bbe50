#pragma once

// The camera screen. There is no camera here: a capture source stands in for the sensor, a
// picture or video file named by QUELVARIN_CAPTURE_SOURCE (or setCaptureSourcePath). Without
// one the device has no camera at all, front or rear, and the screen offers nothing to take.
// A picture source can take photos; a video source can take photos (its first frame) and
// record videos (a copy of the file).
//
// The screen shows the source full-screen with Cancel and a shutter button. The shutter sends
// the delegate what was taken; Cancel sends the cancellation. A recording is a temporary file
// that the picker removes when it goes, so the delegate reads it before dismissing the picker.

#include "platform/media/ImagePickerControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class ImageView;

class ImagePickerController : public ViewController {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    enum class CameraDevice { Rear = 0, Front = 1 };
    enum class CameraCaptureMode { Photo = 0, Video = 1 };

    static std::string captureSourcePath();
    // Empty: QUELVARIN_CAPTURE_SOURCE decides again.
    static void setCaptureSourcePath(const std::string& path);

    static bool isSourceTypeAvailable(SourceType type);
    static bool isCameraDeviceAvailable(CameraDevice device);
    static std::vector<std::string> availableMediaTypesForSourceType(SourceType type);

    ImagePickerController() = default;
    ~ImagePickerController() override;

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }
    const std::vector<std::string>& mediaTypes() const { return m_mediaTypes; }
    void setMediaTypes(const std::vector<std::string>& types) { m_mediaTypes = types; }
    CameraCaptureMode cameraCaptureMode() const { return m_captureMode; }
    void setCameraCaptureMode(CameraCaptureMode mode) { m_captureMode = mode; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<ImagePickerControllerDelegate>& delegate) { m_delegate = delegate; }

    // Whether the shutter has something to take in the current mode.
    bool canCapture() const;
    // The shutter: a photo in photo mode, a recording in video mode. Answers false (sending
    // nothing) when there is nothing to take.
    bool takePicture();
    // Cancel.
    void cancel();

    std::shared_ptr<ImageView> previewView() const { return m_preview; }
    std::shared_ptr<Button> shutterButton() const { return m_shutterButton; }
    std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    // What the sensor sees, reduced to the screen: the preview.
    Image capturePreview() const;
    // What the shutter takes, at the sensor's full size.
    Image capturePhoto() const;
    std::string captureRecording();

    SourceType m_sourceType { SourceType::PhotoLibrary };
    std::vector<std::string> m_mediaTypes { ImagePickerMediaInfo::mediaTypeImage };
    CameraCaptureMode m_captureMode { CameraCaptureMode::Photo };
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    std::shared_ptr<ImageView> m_preview;
    std::shared_ptr<Button> m_shutterButton;
    std::shared_ptr<Button> m_cancelButton;
    std::vector<std::string> m_recordings;
};
