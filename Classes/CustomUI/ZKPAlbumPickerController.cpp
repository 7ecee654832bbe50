/*
 * Lists the library's albums and leads into the grid. viewDidLoad sets up the bar and queues
 * enumerateGroups on the main loop. Each group the library reports goes through addGroup, which
 * applies the m_mediaType filter, drops empty groups, puts the saved-photos album first and
 * reloads. A row tap pushes a ZKPAssetTablePicker for that group, with this screen as its parent;
 * picked assets and Cancel both go up to the parent picker. A library error starts
 * showAccessFailure, whose alerts are chained by their tags in alertViewDidDismissWithButtonIndex.
 */
#include "Classes/CustomUI/ZKPAlbumPickerController.h"

#include "Classes/CustomUI/ZKPAssetTablePicker.h"
#include "Classes/CustomUI/ZKPImagePickerController.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/StringFormat.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* cellIdentifier = "Cell";

// The explanations shown when the photo library refuses access. They speak of the phone's
// location-service permission, which is what stood between applications and the camera roll.
constexpr const char* notificationMessage
    = "Due to a change in Apple’s rules, third-party apps now need Location Services permission to access the Camera "
      "Roll. This can be managed in your device Settings under \"Location Services.\"";
constexpr const char* clarificationMessage
    = "Starting in iOS 4, Apple made some changes to the way Location Services permissions are managed for third-party "
      "apps. They added a requirement that an app must be able to read the GeoTag data (if it exists) embedded in Camera "
      "Roll photos in order to have access to those photos.";
constexpr const char* moreClarificationMessage
    = "If you tapped \"OK\" when you saw that \"QV would like to use your current location\" system message, then this "
      "has already been done for you. However, if you chose \"Don't Allow\" when you saw that message, then you'll need "
      "to manually add Quelvarin by going to your device Settings, tapping Location Services, scrolling down to \"QV\" "
      "and turning this ticker to ON.";
constexpr const char* lastMessage
    = "But, just to be clear, Quelvarin is NOT tracking your location, nor is it accessing your GPS chip in any way. It "
      "is only being allowed to see the location data in your Camera Roll photos in order to access them. That's it.";

// A nullopt or any other type gives every asset, because an empty optional compares unequal to
// both types.
AssetsFilter filterFor(const std::optional<AssetType>& mediaType)
{
    if (mediaType == AssetType::Video)
        return AssetsFilter::AllVideos;
    if (mediaType == AssetType::Photo)
        return AssetsFilter::AllPhotos;
    return AssetsFilter::AllAssets;
}

}

std::shared_ptr<ZKPAlbumPickerController> ZKPAlbumPickerController::self()
{
    // Gives this controller's shared pointer as its own type, for the weak captures and for the
    // grid's parent.
    return std::static_pointer_cast<ZKPAlbumPickerController>(sharedController());
}

void ZKPAlbumPickerController::viewDidLoad()
{
    setTitle(localizedString("Loading"));
    // Without a navigation controller, the parent picker's bar is styled instead.
    auto navigation = navigationController();
    if (!navigation)
        navigation = parent();
    if (navigation)
        navigation->navigationBar()->setBarStyle(BarStyle::Black);
    // The button and the queued work hold only a weak pointer, so they do not keep the screen
    // alive and do nothing once it is gone.
    std::weak_ptr<ZKPAlbumPickerController> weakSelf = self();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weakSelf](BarButtonItem&) {
        if (auto strong = weakSelf.lock())
            strong->cancel();
    }));
    navigationItem()->setBackBarButtonItem(std::make_shared<BarButtonItem>(localizedString("Back"), BarButtonItemStyle::Bordered));
    // The list starts empty; rows come only from groups passed to addGroup.
    m_assetGroups.clear();
    dispatchAsyncMain([weakSelf] {
        if (auto strong = weakSelf.lock())
            strong->enumerateGroups();
    });
}

void ZKPAlbumPickerController::didReceiveMemoryWarning()
{
    logLine("ZKPAlbumPickerController received memory warning!!!");
    ViewController::didReceiveMemoryWarning();
}

void ZKPAlbumPickerController::enumerateGroups()
{
    m_library = AssetsLibrary::create();
    std::weak_ptr<ZKPAlbumPickerController> weakSelf = self();
    // Null groups are skipped. The error callback always logs but shows the alerts only while the
    // screen still exists.
    m_library->enumerateGroupsWithTypes(AssetsGroup::TypeAll,
        [weakSelf](const std::shared_ptr<AssetsGroup>& group) {
            if (auto strong = weakSelf.lock(); strong && group)
                strong->addGroup(group);
        },
        [weakSelf](const std::string& error) {
            logFormat("Photo library: %@", error);
            if (auto strong = weakSelf.lock())
                strong->showAccessFailure();
        });
    // This runs right after the request. If nothing has been added yet, whether no group passed or
    // the answers come later, the title reads NoItems until addGroup's reload sets SelectAnAlbum.
    if (m_assetGroups.empty())
        setTitle(localizedString("NoItems"));
}

void ZKPAlbumPickerController::addGroup(const std::shared_ptr<AssetsGroup>& group)
{
    // The filter is set before counting, so numberOfAssets counts only the wanted kind. A
    // photos-only screen therefore drops an album that holds only videos.
    group->setAssetsFilter(filterFor(m_mediaType));
    if (group->numberOfAssets() == 0) {
        logLine("[group numberOfAssets] == 0");
        return;
    }
    // The saved-photos album goes to the front; the rest keep their arrival order. A second group
    // with that name would go in front of the first.
    if (group->name() == AssetsLibrary::savedPhotosAlbumName)
        m_assetGroups.insert(m_assetGroups.begin(), group);
    else
        m_assetGroups.push_back(group);
    // Reloads after each group, so rows appear as groups arrive; reloadTableView also replaces the
    // Loading title.
    reloadTableView();
}

void ZKPAlbumPickerController::reloadTableView()
{
    if (auto table = tableView())
        table->reloadData();
    setTitle(localizedString("SelectAnAlbum"));
}

void ZKPAlbumPickerController::selectedAssets(const std::vector<std::shared_ptr<Asset>>& assets)
{
    // The parent is held weakly; once it is gone, the assets and cancel() go nowhere.
    if (auto picker = parent())
        picker->selectedAssets(assets);
}

void ZKPAlbumPickerController::cancel()
{
    if (auto picker = parent())
        picker->cancelImagePicker();
}

int ZKPAlbumPickerController::numberOfRowsInSection(TableView&, int)
{
    return int(m_assetGroups.size());
}

std::shared_ptr<TableViewCell> ZKPAlbumPickerController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, cellIdentifier);
    const auto& group = m_assetGroups.at(size_t(indexPath.row));
    // An album named Trips holding 12 assets of the wanted kind reads "Trips (12)"; the count
    // follows the filter set in addGroup.
    cell->textLabel()->setText(formatString("%@ (%d)", group->name(), group->numberOfAssets()));
    cell->imageView()->setImage(group->posterImage());
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void ZKPAlbumPickerController::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    // The grid holds this screen weakly as its parent. Without a navigation controller, the grid
    // is made and then dropped.
    auto grid = std::make_shared<ZKPAssetTablePicker>();
    grid->setParent(self());
    grid->setAssetGroup(m_assetGroups.at(size_t(indexPath.row)));
    if (auto navigation = navigationController())
        navigation->pushViewController(grid, true);
}

void ZKPAlbumPickerController::showAlert(int tag, const std::string& title, const std::string& message,
    const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    // This screen is each alert's delegate; the tag tells alertViewDidDismissWithButtonIndex which
    // step of the chain is ending.
    auto alert = std::make_shared<AlertView>(title, message, self(), cancelButtonTitle, otherButtonTitles);
    alert->setTag(tag);
    alert->show();
}

void ZKPAlbumPickerController::showAccessFailure()
{
    // A translation that answers "KO" to "WhoAmI" explains the refusal in one alert of its own.
    if (localizedString("WhoAmI") == "KO") {
        // This single alert carries LastAlertTag, so dismissing it cancels the picker.
        showAlert(LastAlertTag, localizedString("Error"), localizedString("UnableAccessMessage"), localizedString("OK"));
        return;
    }
    // Otherwise the four-alert chain starts: "Tell me more" leads on, and "OK" cancels the picker
    // at once.
    showAlert(NotificationAlertTag, "Notification", notificationMessage, "Tell me more", { "OK" });
}

void ZKPAlbumPickerController::alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex)
{
    switch (alertView.tag()) {
    case NotificationAlertTag:
        // Index 1 is the "OK" button; any other index goes on to the next explanation.
        if (buttonIndex == 1)
            cancel();
        else
            showAlert(ClarificationAlertTag, "Some clarification...", clarificationMessage, "Next");
        break;
    case ClarificationAlertTag:
        // Each later alert has a single button, so any dismissal moves the chain on, and the last
        // step cancels the picker.
        showAlert(MoreClarificationAlertTag, "Some more clarification...", moreClarificationMessage, "Next");
        break;
    case MoreClarificationAlertTag:
        showAlert(LastAlertTag, "Some more clarification...", lastMessage, "OK");
        break;
    case LastAlertTag:
        cancel();
        break;
    // Alerts with any other tag are ignored.
    default:
        break;
    }
}
