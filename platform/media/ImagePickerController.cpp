/*
 * The capture source path, set in code or else read from QUELVARIN_CAPTURE_SOURCE, decides what
 * the camera offers: sourceKind classifies it, and from that follow the available source types,
 * devices and media types and whether the shutter is enabled. loadView builds the preview and a
 * bottom bar of Cancel and shutter buttons whose actions hold the controller weakly, and
 * viewWillAppear refreshes the shutter and preview. takePicture either copies the source to a
 * temporary file, tracked in m_recordings and removed by the destructor, or decodes the full
 * picture (a video's first frame) and hands it to the delegate.
 */
#include "platform/media/ImagePickerController.h"

#include "platform/core/AtomicFileWriter.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/media/ImageDecoder.h"
#include "platform/media/VideoFrameGrabber.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

// The lock lets any thread set or read the path.
std::mutex g_sourceMutex;
std::string g_sourcePath;

constexpr double controlBarHeight = 54;

// Unknown when the path is empty, missing or a directory; otherwise the kind follows the extension
// alone, not the file's content.
AssetType sourceKind()
{
    std::string path = ImagePickerController::captureSourcePath();
    if (path.empty() || !FileSystem::exists(path) || FileSystem::isDirectory(path))
        return AssetType::Unknown;
    return Asset::typeForExtension(FileSystem::pathExtension(path));
}

bool contains(const std::vector<std::string>& list, const char* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::shared_ptr<Button> makeBarButton(const std::string& title, const QRectF& frame)
{
    auto button = std::make_shared<Button>(frame, ButtonType::Custom);
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(Qt::white, ControlStateNormal);
    button->setTitleColor(QColor(255, 255, 255, 90), ControlStateDisabled);
    button->titleLabel()->setFont(Font::boldSystemFont(17));
    return button;
}

}

// A path set in code wins; an empty one falls back to the environment variable, which is read
// again on each call.
std::string ImagePickerController::captureSourcePath()
{
    {
        std::lock_guard lock(g_sourceMutex);
        if (!g_sourcePath.empty())
            return g_sourcePath;
    }
    return Paths::environmentPath("QUELVARIN_CAPTURE_SOURCE");
}

void ImagePickerController::setCaptureSourcePath(const std::string& path)
{
    std::lock_guard lock(g_sourceMutex);
    g_sourcePath = path;
}

bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    return type == SourceType::Camera && sourceKind() != AssetType::Unknown;
}

bool ImagePickerController::isCameraDeviceAvailable(CameraDevice device)
{
    // Only the rear device is ever reported; Front is always false.
    return device == CameraDevice::Rear && isSourceTypeAvailable(SourceType::Camera);
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(SourceType type)
{
    if (type != SourceType::Camera)
        return {};
    switch (sourceKind()) {
    case AssetType::Photo:
        return { ImagePickerMediaInfo::mediaTypeImage };
    case AssetType::Video:
        // A video source offers photos too: the photo is its first frame.
        return { ImagePickerMediaInfo::mediaTypeImage, ImagePickerMediaInfo::mediaTypeMovie };
    case AssetType::Unknown:
        break;
    }
    return {};
}

ImagePickerController::~ImagePickerController()
{
    // Removes every recording this picker made, so a delegate must read or copy the file before
    // the picker goes.
    for (const std::string& recording : m_recordings)
        FileSystem::removeItem(recording);
}

bool ImagePickerController::canCapture() const
{
    if (m_sourceType != SourceType::Camera)
        return false;
    // Both checks are needed: the client asked for the type, and the current source can supply it.
    // Example: a photo source in video mode lacks the movie type, so this is false.
    const char* wanted = m_captureMode == CameraCaptureMode::Video ? ImagePickerMediaInfo::mediaTypeMovie : ImagePickerMediaInfo::mediaTypeImage;
    return contains(m_mediaTypes, wanted) && contains(availableMediaTypesForSourceType(m_sourceType), wanted);
}

void ImagePickerController::loadView()
{
    QRectF frame = Screen::bounds();
    auto root = std::make_shared<View>(frame);
    root->setBackgroundColor(Qt::black);

    m_preview = std::make_shared<ImageView>(QRectF(0, 0, frame.width(), frame.height() - controlBarHeight));
    m_preview->setContentMode(ContentMode::ScaleAspectFit);
    m_preview->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_preview);

    auto bar = std::make_shared<View>(QRectF(0, frame.height() - controlBarHeight, frame.width(), controlBarHeight));
    bar->setBackgroundColor(QColor(30, 30, 30));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    root->addSubview(bar);

    m_cancelButton = makeBarButton("Cancel", QRectF(10, 7, 80, 40));
    m_shutterButton = makeBarButton("", QRectF((frame.width() - 120) / 2, 7, 120, 40));
    m_shutterButton->setBackgroundColor(QColor(70, 70, 70));
    m_shutterButton->setCornerRadius(8);
    // Weak captures keep the buttons' actions from holding the controller alive; once it has gone,
    // a tap does nothing.
    std::weak_ptr<ImagePickerController> weakSelf = std::static_pointer_cast<ImagePickerController>(sharedController());
    m_cancelButton->addTarget(ControlEventTouchUpInside, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->cancel();
    });
    m_shutterButton->addTarget(ControlEventTouchUpInside, [weakSelf](Control&) {
        if (auto self = weakSelf.lock())
            self->takePicture();
    });
    bar->addSubview(m_cancelButton);
    bar->addSubview(m_shutterButton);
    setView(root);
}

void ImagePickerController::viewWillAppear(bool)
{
    m_shutterButton->setTitle(m_captureMode == CameraCaptureMode::Video ? "Record" : "Take", ControlStateNormal);
    // canCapture is asked again on each appearance, since the source path may change between them.
    m_shutterButton->setEnabled(canCapture());
    m_preview->setImage(canCapture() ? capturePreview() : Image());
}

Image ImagePickerController::capturePreview() const
{
    if (sourceKind() == AssetType::Video)
        return capturePhoto();
    // The screen's longer side at two pixels a point: all the preview can show of a
    // 100-megapixel sensor, decoded at that size rather than whole on the main thread.
    const int length = int(std::ceil(std::max(Screen::width, Screen::height) * 2 * Screen::scale()));
    QImage picture = ImageDecoder::decodeFitting(captureSourcePath(), length);
    return picture.isNull() ? Image() : Image(picture);
}

Image ImagePickerController::capturePhoto() const
{
    std::string source = captureSourcePath();
    if (sourceKind() == AssetType::Video) {
        QImage frame = VideoFrameGrabber::grabFrame(source, 0, 0).frame;
        return frame.isNull() ? Image() : Image(frame);
    }
    // The full-resolution pixels are kept with the representation's scale and orientation, passed
    // to the Image rather than applied here.
    AssetRepresentation representation(source);
    QImage pixels = representation.fullResolutionImage();
    return pixels.isNull() ? Image() : Image(pixels, representation.scale(), representation.orientation());
}

std::string ImagePickerController::captureRecording()
{
    static std::atomic<int> counter { 0 };
    std::string source = captureSourcePath();
    std::string folder = Paths::temporaryDirectory();
    FileSystem::createDirectory(folder, 0700);
    std::string extension = FileSystem::pathExtension(source);
    // At most 100 names are tried: a name already taken is skipped, while a failed copy ends the
    // attempts at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Named as a write in progress: a recording left behind by a crash goes at the next start.
        std::string name = std::string(AtomicFileWriter::temporaryNamePrefix) + "capture-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter++) + "." + extension;
        std::string path = FileSystem::join(folder, name);
        if (FileSystem::exists(path))
            continue;
        if (!FileSystem::copyItem(source, path))
            break;
        // Kept so the destructor removes the copy.
        m_recordings.push_back(path);
        return path;
    }
    logLine("The camera could not record.");
    return {};
}

bool ImagePickerController::takePicture()
{
    if (!canCapture())
        return false;
    // The delegate receives the controller as a shared pointer.
    auto self = std::static_pointer_cast<ImagePickerController>(sharedController());
    ImagePickerMediaInfo info;
    if (m_captureMode == CameraCaptureMode::Video) {
        std::string recording = captureRecording();
        if (recording.empty())
            return false;
        info.mediaType = ImagePickerMediaInfo::mediaTypeMovie;
        info.mediaURL = QUrl::fromLocalFile(QString::fromStdString(recording)).toString(QUrl::FullyEncoded).toStdString();
    } else {
        // A null image (the source did not decode) sends nothing and answers false.
        info.originalImage = capturePhoto();
        if (info.originalImage.isNull())
            return false;
        info.mediaType = ImagePickerMediaInfo::mediaTypeImage;
    }
    // Without a delegate the capture still answers true; a recording made then stays until the
    // destructor removes it.
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerController(self, info);
    return true;
}

void ImagePickerController::cancel()
{
    // Cancellation is sent whether or not anything could be taken.
    auto self = std::static_pointer_cast<ImagePickerController>(sharedController());
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(self);
}
