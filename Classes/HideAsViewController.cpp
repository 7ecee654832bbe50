/*
 * Lets the user choose the application to hide behind, or drop the current choice, from a grouped
 * table of the applications the helper reports. The constructor takes the helper's list once.
 * setHideAppData stores the current choice and rebuilds the sections through defineAppList, which
 * leaves out the cstrQuelvarinIdentifier entry and those in the App Vault, and moves the current
 * choice into a first section of its own. The table callbacks read those sections by index path. A
 * choice or an erase is confirmed in an alert and passed to the delegate; after a choice the
 * controller leaves the navigation stack.
 */
#include "Classes/HideAsViewController.h"

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppNameIndex.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/HideAsViewControllerDelegate.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/PropertyList.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

// kConfirmUnhideKey goes through localizedString; the header and the hide question are shown as
// written.
constexpr const char* kCurrentSectionHeader = "Currently Hidden behind:";
constexpr const char* kConfirmHideFormat = "Are you sure you want to hide behind %@?";
constexpr const char* kConfirmUnhideKey = "Are you sure you want to unhide?";

// The identifiers of the applications in the App Vault; none when the list is missing or is
// not the array of pages of dictionaries it should be.
std::vector<std::string> hiddenVaultIdentifiers()
{
    std::vector<std::string> identifiers;
    auto list = PropertyList::readSharedFile(cstrHiddenPath());
    if (!list || !list->asArray())
        return identifiers;
    // A page that is not an array is skipped, so one bad page does not drop the others.
    for (auto& page : *list->asArray()) {
        if (!page.asArray())
            continue;
        for (auto& item : *page.asArray()) {
            if (item.isDictionary() && !item.stringFor("appId").empty())
                identifiers.push_back(item.stringFor("appId"));
        }
    }
    return identifiers;
}

}

HideAsViewController::HideAsViewController()
    : m_apps(helperClient()->appList().value_or(Value::Array {}))
{
    setTitle("Hide Behind");
}

HideAsViewController::~HideAsViewController() = default;

void HideAsViewController::setHideAppData(const Value::Dictionary& hideAppData)
{
    m_hideAppData = hideAppData;
    defineAppList();
}

std::string HideAsViewController::currentAppId() const
{
    auto appId = m_hideAppData.find("AppId");
    return appId != m_hideAppData.end() && appId->second.asString() ? *appId->second.asString() : std::string();
}

void HideAsViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    m_tableView = std::make_shared<TableView>(root->bounds(), TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    auto self = std::static_pointer_cast<HideAsViewController>(sharedController());
    // Weak references, so the table does not keep its own controller alive.
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setRowHeight(kRowHeight);
    root->addSubview(m_tableView);
}

void HideAsViewController::defineAppList()
{
    // Rebuilt from scratch each time, so a choice that changed or was erased leaves no stale
    // section.
    m_nameIndexesDictionary.clear();
    m_hiddenIconIds = hiddenVaultIdentifiers();
    // A record of at least one key can name the current choice.
    const std::string current = m_hideAppData.empty() ? std::string() : currentAppId();

    AppNameIndex index;
    std::optional<Value> currentEntry;
    for (auto& entry : m_apps) {
        const std::string appId = entry.stringFor("AppId");
        // A vault application is left out even when it is the current choice, so no current
        // section appears for it.
        if (appId == cstrQuelvarinIdentifier || std::find(m_hiddenIconIds.begin(), m_hiddenIconIds.end(), appId) != m_hiddenIconIds.end())
            continue;
        // Only the first entry with the current id is taken out; a later duplicate is listed under
        // its letter as usual.
        if (!current.empty() && appId == current && !currentEntry) {
            currentEntry = entry;
            continue;
        }
        index.add(entry);
    }
    m_nameIndexesDictionary = index.sections();
    m_appsNameIndexArray = index.titles();
    if (currentEntry) {
        m_nameIndexesDictionary[kCurrentSectionTitle] = Value::Array { *currentEntry };
        // Put at the front, so the current choice is always section 0 and its entry row 0.
        m_appsNameIndexArray.insert(m_appsNameIndexArray.begin(), kCurrentSectionTitle);
    }
}

const Value& HideAsViewController::appDataForIndexPath(const IndexPath& indexPath) const
{
    // at() throws std::out_of_range for a section or row the rebuilt lists no longer hold.
    return m_nameIndexesDictionary.at(m_appsNameIndexArray.at(size_t(indexPath.section))).at(size_t(indexPath.row));
}

int HideAsViewController::numberOfRowsInSection(TableView&, int section)
{
    auto found = m_nameIndexesDictionary.find(m_appsNameIndexArray.at(size_t(section)));
    // A title with no entry in the dictionary counts as an empty section rather than failing.
    return found == m_nameIndexesDictionary.end() ? 0 : int(found->second.size());
}

std::string HideAsViewController::titleForHeaderInSection(TableView&, int section)
{
    const std::string& title = m_appsNameIndexArray.at(size_t(section));
    return title == kCurrentSectionTitle ? kCurrentSectionHeader : title;
}

std::shared_ptr<TableViewCell> HideAsViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AppCell>(tableView.dequeueReusableCellWithIdentifier(AppCell::cellIdentifier));
    if (!cell)
        cell = std::make_shared<AppCell>(TableViewCellStyle::Subtitle, AppCell::cellIdentifier);

    const Value& entry = appDataForIndexPath(indexPath);
    cell->setName(entry.stringFor("AppDisplayName"));
    cell->setSelectedStatus(false);
    if (m_appsNameIndexArray.at(size_t(indexPath.section)) == kCurrentSectionTitle) {
        cell->setAccessoryView(eraseButton());
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    } else {
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    }
    AppCell::showSmallIcon(cell, entry.stringFor("AppId"));
    return cell;
}

std::shared_ptr<Button> HideAsViewController::eraseButton()
{
    auto button = std::make_shared<Button>(QRectF(0, 0, kEraseButtonSide, kEraseButtonSide), ButtonType::Custom);
    button->setBackgroundImage(Image::named("eraseBehide.png"), ControlStateNormal);
    std::weak_ptr<HideAsViewController> weak = std::static_pointer_cast<HideAsViewController>(sharedController());
    // A weak capture: the button lives in a cell of this controller's table, and a strong one
    // would keep the controller alive.
    button->addTarget(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock())
            self->eraseBehideButtonTapped();
    });
    return button;
}

// Choosing and erasing.

void HideAsViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    const Value& entry = appDataForIndexPath(indexPath);
    const std::string current = currentAppId();
    // Tapping the current choice only deselects it; any other row asks before it is chosen.
    if (current.empty() || entry.stringFor("AppId") != current) {
        std::weak_ptr<HideAsViewController> weak = std::static_pointer_cast<HideAsViewController>(sharedController());
        // Copied into the alert action, so the choice survives a rebuild of the list before Yes is
        // tapped.
        Value::Dictionary chosen = entry.asDictionary() ? *entry.asDictionary() : Value::Dictionary {};
        auto alert = std::make_shared<AlertView>(localizedString("Confirmation"),
            formatString(kConfirmHideFormat, entry.stringFor("AppDisplayName")), AlertAction { localizedString("No"), {} },
            std::vector<AlertAction> { { localizedString("Yes"), [weak, chosen] {
                                            auto self = weak.lock();
                                            if (!self)
                                                return;
                                            self->selectData(chosen);
                                            self->pop();
                                        } } });
        alert->show();
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void HideAsViewController::eraseBehideButtonTapped()
{
    std::weak_ptr<HideAsViewController> weak = std::static_pointer_cast<HideAsViewController>(sharedController());
    auto alert = std::make_shared<AlertView>(localizedString("Confirmation"), localizedString(kConfirmUnhideKey),
        AlertAction { localizedString("No"), {} }, std::vector<AlertAction> { { localizedString("Yes"), [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Clearing the stored record already rebuilds the list; the delegate is then told of
            // an empty choice, and the table is reloaded so the current section disappears.
            self->setHideAppData({});
            self->selectData({});
            self->defineAppList();
            if (self->m_tableView)
                self->m_tableView->reloadData();
        } } });
    alert->show();
}

void HideAsViewController::selectData(const Value::Dictionary& data)
{
    if (auto delegate = m_delegate.lock())
        delegate->didSelectHideAppData(data);
}

void HideAsViewController::pop()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// Appearing: the helper's absence or the one-time tutorial.

void HideAsViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (m_apps.empty()) {
        // An empty list has nothing to choose: this alert's button leaves the screen through
        // alertViewClickedButtonAtIndex.
        auto alert = std::make_shared<AlertView>(cstrMobileSubstrateErrorTitle, cstrMobileSubstrateErrorMessage,
            std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<HideAsViewController>(sharedController())), localizedString("OK"));
        alert->setTag(kErrorAlertTag);
        alert->show();
    } else if (TouchSequenceHelper::isFirstStartHideBehind()) {
        playTutorial();
    }
}

void HideAsViewController::playTutorial()
{
    // m_tutorialindex counts from 0: index 0 shows "Hide_Tutorial_Page1", and the page at
    // kTutorialLastPage is the last, with "OkayAlready" in place of "Next".
    const bool last = m_tutorialindex >= kTutorialLastPage;
    auto alert = std::make_shared<AlertView>(localizedString("Tutorial"), std::string(),
        std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<HideAsViewController>(sharedController())), std::nullopt,
        std::vector<std::string> { localizedString(last ? "OkayAlready" : "Next") });
    alert->setMessage(localizedString(formatString("Hide_Tutorial_Page%d", m_tutorialindex + 1)));
    alert->setTag(kTutorialAlertTag);
    // Cleared only once the last page is shown, so leaving halfway plays the tutorial again on the
    // next appearance.
    if (last)
        TouchSequenceHelper::setIsFirstStartHideBehind(false);
    alert->show();
}

void HideAsViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int)
{
    // Of the alerts here with this controller as delegate, only the error alert carries another
    // tag, so only it leaves the screen.
    if (alertView.tag() != kTutorialAlertTag)
        pop();
}

void HideAsViewController::alertViewDidDismissWithButtonIndex(AlertView& alertView, int)
{
    if (alertView.tag() != kTutorialAlertTag || m_tutorialindex >= kTutorialLastPage)
        return;
    // Advanced on dismissal rather than on the click, so the next page opens only after the
    // current alert has closed.
    ++m_tutorialindex;
    playTutorial();
}
