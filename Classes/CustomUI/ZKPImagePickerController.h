#pragma once

// The camera-roll multi-picker: a navigation controller whose first screen is the album list
// (ZKPAlbumPickerController); an album opens its grid of tiles (ZKPAssetTablePicker). The
// picker only reports to its delegate; whoever presented it dismisses it. The album list keeps
// the photo library open until the picker goes, so the handed-over assets stay valid while
// they are copied.

#include "Classes/CustomUI/ZKPImagePickerControllerDelegate.h"

#include "platform/ui/NavigationController.h"

class ZKPImagePickerController : public NavigationController {
public:
    using NavigationController::NavigationController;
    ~ZKPImagePickerController() override;

    std::shared_ptr<ZKPImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::weak_ptr<ZKPImagePickerControllerDelegate>& delegate) { m_delegate = delegate; }

    void cancelImagePicker();
    void selectedAssets(const std::vector<std::shared_ptr<Asset>>& assets);

    void didReceiveMemoryWarning() override;

private:
    std::shared_ptr<ZKPImagePickerController> self();

    std::weak_ptr<ZKPImagePickerControllerDelegate> m_delegate;
};
