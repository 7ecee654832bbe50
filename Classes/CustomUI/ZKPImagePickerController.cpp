/*
 * Forwards the picker's two outcomes, a cancel and a finished pick, to a delegate held weakly,
 * passing the picker itself as a shared handle; once the delegate is gone, either report is
 * dropped without effect.
 */
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "platform/core/Log.h"

ZKPImagePickerController::~ZKPImagePickerController()
{
    logLine("deallocing ZKPImagePickerController");
}

// The controller's shared handle, cast to this type so the delegate gets the picker itself.
std::shared_ptr<ZKPImagePickerController> ZKPImagePickerController::self()
{
    return std::static_pointer_cast<ZKPImagePickerController>(sharedController());
}

void ZKPImagePickerController::cancelImagePicker()
{
    if (auto delegate = m_delegate.lock())
        delegate->zkpImagePickerControllerDidCancel(self());
}

void ZKPImagePickerController::selectedAssets(const std::vector<std::shared_ptr<Asset>>& assets)
{
    if (auto delegate = m_delegate.lock())
        delegate->zkpImagePickerController(self(), assets);
}

void ZKPImagePickerController::didReceiveMemoryWarning()
{
    logLine("ZKP Image Picker received memory warning!!!");
    NavigationController::didReceiveMemoryWarning();
}
