#pragma once

// The picker's first screen: the photo library's albums that hold something of the wanted
// kind, "Camera Roll" first, each with its poster and count. The library answers on the main
// loop after the screen has loaded. When the library refuses access the screen explains it in
// a chain of alerts and then cancels the picker.

#include "platform/media/Asset.h"
#include "platform/ui/AlertView.h"
#include "Classes/CustomUI/ZKPTableViewController.h"

#include <memory>
#include <optional>
#include <vector>

class AssetsGroup;
class AssetsLibrary;
class ZKPImagePickerController;

class ZKPAlbumPickerController : public ZKPTableViewController, public AlertViewDelegate {
public:
    // The tags of the refusal alerts, in the order they show.
    enum AlertTag {
        NotificationAlertTag = 11101,
        ClarificationAlertTag = 22202,
        MoreClarificationAlertTag = 33303,
        LastAlertTag = 44404,
    };
    static constexpr double rowHeight = 57;

    const std::vector<std::shared_ptr<AssetsGroup>>& assetGroups() const { return m_assetGroups; }
    // Photo, Video, or nullopt for every asset.
    const std::optional<AssetType>& mediaType() const { return m_mediaType; }
    void setMediaType(const std::optional<AssetType>& type) { m_mediaType = type; }
    std::shared_ptr<ZKPImagePickerController> parent() const { return m_parent.lock(); }
    void setParent(const std::weak_ptr<ZKPImagePickerController>& parent) { m_parent = parent; }

    void selectedAssets(const std::vector<std::shared_ptr<Asset>>& assets);
    void reloadTableView();

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return rowHeight; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;

    void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<ZKPAlbumPickerController> self();
    void enumerateGroups();
    void addGroup(const std::shared_ptr<AssetsGroup>& group);
    void showAccessFailure();
    void showAlert(int tag, const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
        const std::vector<std::string>& otherButtonTitles = {});
    void cancel();

    std::vector<std::shared_ptr<AssetsGroup>> m_assetGroups;
    std::optional<AssetType> m_mediaType;
    std::weak_ptr<ZKPImagePickerController> m_parent;
    std::shared_ptr<AssetsLibrary> m_library;
};
