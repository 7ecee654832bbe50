#pragma once

// What the camera-roll picker reports. The picker never dismisses itself.

#include <memory>
#include <vector>

class Asset;
class ZKPImagePickerController;

class ZKPImagePickerControllerDelegate {
public:
    virtual ~ZKPImagePickerControllerDelegate() = default;
    // Transfer was tapped: the ticked assets in album order (possibly none).
    virtual void zkpImagePickerController(const std::shared_ptr<ZKPImagePickerController>& picker,
        const std::vector<std::shared_ptr<Asset>>& didFinishPickingMediaWithAsserts) = 0;
    // Cancel on the album list, or the end of the photo library's refusal alerts.
    virtual void zkpImagePickerControllerDidCancel(const std::shared_ptr<ZKPImagePickerController>& picker) = 0;
};
