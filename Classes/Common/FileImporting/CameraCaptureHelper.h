#pragma once

// Takes one photo or records one video with the camera into a vault folder. Set the
// destination folder, the presenting screen, the delegate and the file type (1 photo, 2 video),
// then start(); without the first three start() does nothing, and another file type presents
// nothing.
//
// A cancelled camera reports nothing. A taken photo or video is written into the folder first
// and listed in the tree afterwards, so a failed write leaves no entry behind; then the import
// reports importDidFinished.

#include "Classes/Common/FileImporting/FileImportHelper.h"

#include "platform/media/ImagePickerControllerDelegate.h"

#include <memory>


class CameraCaptureHelper : public FileImportHelper, public ImagePickerControllerDelegate {
public:
    int fileType() const { return m_fileType; }
    void setFileType(int type) { m_fileType = type; }

    void start() override;

    void imagePickerController(const std::shared_ptr<ImagePickerController>& picker,
        const ImagePickerMediaInfo& didFinishPickingMediaWithInfo) override;
    void imagePickerControllerDidCancel(const std::shared_ptr<ImagePickerController>& picker) override;

private:
    void pickingItemsFromCameraThread(const ImagePickerMediaInfo& info, const std::shared_ptr<ImagePickerController>& picker);
    void importPhoto(const Image& photo);
    void importMovie(const std::string& mediaURL);
    void finishPicking(const std::shared_ptr<ImagePickerController>& picker);

    int m_fileType { 0 };
};
