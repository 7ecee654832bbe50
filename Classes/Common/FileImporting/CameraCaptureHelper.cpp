/*
 * Runs one camera capture. start() configures and presents the system picker, and the picker's
 * delegate callbacks hand a finished capture to a background thread. That thread writes the photo
 * or movie into the destination folder, then returns to the main thread to dismiss the picker and
 * report the end. Each dispatched task captures a shared pointer to the helper, so it stays alive
 * until the report.
 */
#include "Classes/Common/FileImporting/CameraCaptureHelper.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/MainThread.h"
#include "Classes/Common/Utils.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/ImagePickerController.h"

void CameraCaptureHelper::start()
{
    // Returns before any picker exists when the helper is not ready to start.
    if (!isReadyToStart())
        return;
    auto presenter = baseController();
    using Picker = ImagePickerController;
    auto picker = std::make_shared<Picker>();
    picker->setSourceType(Picker::SourceType::Camera);
    // Type 1 takes stills in photo mode and type 2 records in video mode; any other type returns
    // without presenting anything.
    if (m_fileType == FileTypePicture) {
        picker->setMediaTypes({ ImagePickerMediaInfo::mediaTypeImage });
        picker->setCameraCaptureMode(Picker::CameraCaptureMode::Photo);
    } else if (m_fileType == FileTypeVideo) {
        picker->setMediaTypes({ ImagePickerMediaInfo::mediaTypeMovie });
        picker->setCameraCaptureMode(Picker::CameraCaptureMode::Video);
    } else {
        return;
    }
    picker->setDelegate(std::static_pointer_cast<CameraCaptureHelper>(shared_from_this()));
    presenter->presentModalViewController(picker, true);
}

void CameraCaptureHelper::imagePickerControllerDidCancel(const std::shared_ptr<ImagePickerController>& picker)
{
    // A cancel only dismisses the picker; no import report is sent.
    picker->dismissModalViewControllerAnimated(true);
}

void CameraCaptureHelper::imagePickerController(const std::shared_ptr<ImagePickerController>& picker,
    const ImagePickerMediaInfo& didFinishPickingMediaWithInfo)
{
    // The overlay goes up on the main thread before the write starts, and the picker stays
    // presented until finishPicking.
    Utils::showLoadingViewWithText(localizedString("Importing"), false);
    auto self = std::static_pointer_cast<CameraCaptureHelper>(shared_from_this());
    // The task holds a copy of the info plus self and the picker, so all of them outlive this
    // callback.
    dispatchBackground([self, info = didFinishPickingMediaWithInfo, picker] { self->pickingItemsFromCameraThread(info, picker); });
}

void CameraCaptureHelper::pickingItemsFromCameraThread(const ImagePickerMediaInfo& info,
    const std::shared_ptr<ImagePickerController>& picker)
{
    // Keeps the screen awake during a possibly long write; the earlier state is restored
    // afterwards.
    bool idleTimerWasDisabled = disableIdleTimer();
    // Any other media type imports nothing but still finishes normally.
    if (info.mediaType == ImagePickerMediaInfo::mediaTypeImage)
        importPhoto(info.originalImage);
    else if (info.mediaType == ImagePickerMediaInfo::mediaTypeMovie)
        importMovie(info.mediaURL);
    restoreIdleTimer(idleTimerWasDisabled);
    auto self = std::static_pointer_cast<CameraCaptureHelper>(shared_from_this());
    // Hiding the overlay, dismissing and reporting are UI work, so they go back to the main
    // thread.
    dispatchAsyncMain([self, picker] { self->finishPicking(picker); });
}

void CameraCaptureHelper::importPhoto(const Image& photo)
{
    // The sensor's pixels with an orientation beside them: the JPEG must be upright itself.
    Value::Data jpeg = photo.uprightImage().jpegData(jpegQuality);
    // An encoding failure is logged, and nothing is written or listed.
    if (jpeg.empty()) {
        logLine("UIImageJPEGRepresentation problem");
        return;
    }
    importData(jpeg, FileTypePicture, "jpg", destinationDirectory());
}

void CameraCaptureHelper::importMovie(const std::string& mediaURL)
{
    // An unresolved URL or an unreadable recording imports nothing, but the picker is still
    // dismissed and the finish reported.
    std::string recording = AssetExportSession::localPathForURL(mediaURL);
    auto bytes = recording.empty() ? std::nullopt : FileSystem::readFile(recording);
    if (!bytes)
        return;
    // Keeps the recording's own extension, lower-cased.
    importData(*bytes, FileTypeVideo, lowercasedExtension(recording), destinationDirectory());
}

void CameraCaptureHelper::finishPicking(const std::shared_ptr<ImagePickerController>& picker)
{
    // The overlay is hidden before the dismissal, and the delegate hears of the finish last.
    Utils::hideLoadingView();
    picker->dismissModalViewControllerAnimated(true);
    reportImportDidFinished();
}
