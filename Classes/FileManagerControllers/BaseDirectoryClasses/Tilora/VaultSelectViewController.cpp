/*
 * Lists the helper's installed applications, leaving out the vault application and the one its
 * icon hides behind, grouped by AppNameIndex into titled sections. A tap on a row or on its toggle
 * flips the application in two places. m_changeList records whether it now differs from how the
 * screen began, and m_vaultList holds the intended vault membership. Save appears once any change
 * is pending and goes away when the toggles cancel out. Saving walks the applications in the
 * helper's order, sends hide or unhide for each changed one and then one finishChanges; Back with
 * pending changes asks first.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectViewController.h"

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectDelegate.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

const char* const kUnsavedChangesMessage = "You have made changes to your App Vault. Do you want to save these changes?";

// The application the vault's icon hides behind, or "" when the record names none.
std::string hiddenBehindAppId()
{
    const std::string path = cstrHideAsPath();
    auto record = PropertyList::readSharedFile(path);
    // A missing record, or one that is not a dictionary, gives an empty string, so defineAppList
    // skips no application on its account.
    return record && record->isDictionary() ? record->stringFor("AppId") : std::string();
}

}

VaultSelectViewController::VaultSelectViewController()
{
    setTitle("All Applications");
}

VaultSelectViewController::~VaultSelectViewController() = default;

void VaultSelectViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    m_tableView = std::make_shared<TableView>(root->bounds(), TableViewStyle::Plain);
    // The table resizes with the root view, so it fills the screen at any size.
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    auto self = std::static_pointer_cast<VaultSelectViewController>(sharedController());
    // The table takes its delegate and data source as weak pointers, so it does not keep this
    // controller alive.
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setRowHeight(rowHeight);
    root->addSubview(m_tableView);
}

void VaultSelectViewController::viewDidLoad()
{
    std::weak_ptr<VaultSelectViewController> weak = std::static_pointer_cast<VaultSelectViewController>(sharedController());
    navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>("Back", BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->backButtonPressed();
    }));
    // Hiding the system back button routes Back through backButtonPressed, which can ask about
    // unsaved changes.
    navigationItem()->setHidesBackButton(true);
}

void VaultSelectViewController::viewWillAppear(bool)
{
    // Each appearance rereads the helper's list and clears pending changes before the table
    // reloads.
    defineAppList();
    m_tableView->reloadData();
}

void VaultSelectViewController::defineAppList()
{
    m_nameIndexesDictionary.clear();
    m_apps = helperClient()->appList().value_or(Value::Array {});
    m_changeList.clear();
    const std::string hiddenBehind = hiddenBehindAppId();

    AppNameIndex index;
    for (auto& entry : m_apps) {
        const std::string appId = entry.stringFor("AppId");
        // The vault application is always skipped; the hidden-behind application is skipped only
        // when the record names one.
        if (appId == cstrQuelvarinIdentifier || (!hiddenBehind.empty() && appId == hiddenBehind))
            continue;
        index.add(entry);
        // Every listed application starts as unchanged; each toggle flips its entry.
        m_changeList[appId] = false;
    }
    m_nameIndexesDictionary = index.sections();
    m_appsNameIndexArray = index.titles();
}

const Value& VaultSelectViewController::appDataForIndexPath(const IndexPath& indexPath) const
{
    // at() throws when the section or row is out of range, rather than reading past the end.
    return m_nameIndexesDictionary.at(m_appsNameIndexArray.at(size_t(indexPath.section))).at(size_t(indexPath.row));
}

bool VaultSelectViewController::isInVault(const std::string& appId) const
{
    return std::find(m_vaultList.begin(), m_vaultList.end(), appId) != m_vaultList.end();
}

bool VaultSelectViewController::wasChanged() const
{
    return std::any_of(m_changeList.begin(), m_changeList.end(), [](const auto& change) { return change.second; });
}

// Table data.

int VaultSelectViewController::numberOfSectionsInTableView(TableView&)
{
    return int(m_appsNameIndexArray.size());
}

int VaultSelectViewController::numberOfRowsInSection(TableView&, int section)
{
    auto found = m_nameIndexesDictionary.find(m_appsNameIndexArray.at(size_t(section)));
    // A title without a section yields zero rows.
    return found == m_nameIndexesDictionary.end() ? 0 : int(found->second.size());
}

std::string VaultSelectViewController::titleForHeaderInSection(TableView&, int section)
{
    return m_appsNameIndexArray.at(size_t(section));
}

std::vector<std::string> VaultSelectViewController::sectionIndexTitlesForTableView(TableView&)
{
    return m_appsNameIndexArray;
}

std::shared_ptr<TableViewCell> VaultSelectViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // A reused cell is taken when the table has one; otherwise a Subtitle-style cell is made.
    auto cell = std::dynamic_pointer_cast<AppCell>(tableView.dequeueReusableCellWithIdentifier(AppCell::cellIdentifier));
    if (!cell)
        cell = std::make_shared<AppCell>(TableViewCellStyle::Subtitle, AppCell::cellIdentifier);

    const Value& entry = appDataForIndexPath(indexPath);
    const std::string appId = entry.stringFor("AppId");
    cell->setName(entry.stringFor("AppDisplayName"));
    // Each cell gets a new toggle, so its picture matches the current vault membership.
    cell->setAccessoryView(toggleButton(appId));
    AppCell::showSmallIcon(cell, appId);
    auto change = m_changeList.find(appId);
    // Changed applications are shown selected; an application missing from m_changeList counts as
    // unchanged.
    cell->setSelectedStatus(change != m_changeList.end() && change->second);
    return cell;
}

std::shared_ptr<Button> VaultSelectViewController::toggleButton(const std::string& appId)
{
    // The picture is chosen from m_vaultList when the button is built; the reloadData after each
    // toggle rebuilds it. The button takes the picture's size.
    Image image = Image::named(isInVault(appId) ? "inVault.png" : "inSpringboard.png");
    auto button = std::make_shared<Button>(QRectF(QPointF(0, 0), image.size()), ButtonType::Custom);
    button->setBackgroundImage(image, ControlStateNormal);
    std::weak_ptr<VaultSelectViewController> weak = std::static_pointer_cast<VaultSelectViewController>(sharedController());
    button->addTarget(ControlEventTouchUpInside, [weak](Control& sender) {
        if (auto self = weak.lock())
            self->checkButtonTapped(static_cast<Button&>(sender));
    });
    return button;
}

// Toggling.

void VaultSelectViewController::checkButtonTapped(Button& button)
{
    if (!m_tableView)
        return;
    // Finds the row under the button's centre in table coordinates; a point on no row does
    // nothing.
    auto indexPath = m_tableView->indexPathForRowAtPoint(button.convertPointToView(button.bounds().center(), m_tableView.get()));
    if (indexPath)
        accessoryButtonTappedForRowWithIndexPath(*m_tableView, *indexPath);
}

void VaultSelectViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    accessoryButtonTappedForRowWithIndexPath(tableView, indexPath);
}

void VaultSelectViewController::accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // Holds a shared reference to the controller for the rest of the call.
    auto protector = sharedController();
    const std::string appId = appDataForIndexPath(indexPath).stringFor("AppId");
    // A missing entry starts as false. Example: two taps on one row go false, true, false, so
    // wasChanged turns false again and the Save button is removed.
    m_changeList[appId] = !m_changeList[appId];

    auto item = navigationItem();
    // Save is added only when no right button is shown, so further changes keep the one button.
    if (wasChanged() && !item->rightBarButtonItem()) {
        std::weak_ptr<VaultSelectViewController> weak = std::static_pointer_cast<VaultSelectViewController>(sharedController());
        item->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Save,
                                        [weak](BarButtonItem&) {
                                            if (auto self = weak.lock())
                                                self->saveButtonPressed();
                                        }),
            true);
    } else if (!wasChanged()) {
        item->setRightBarButtonItem(nullptr, true);
    }

    // Membership flips in step with the change mark: an application in the list is removed, any
    // other is appended.
    auto inVault = std::find(m_vaultList.begin(), m_vaultList.end(), appId);
    if (inVault != m_vaultList.end())
        m_vaultList.erase(inVault);
    else
        m_vaultList.push_back(appId);
    // Reloading redraws every toggle picture and selection mark.
    tableView.reloadData();
}

// Leaving.

void VaultSelectViewController::saveButtonPressed()
{
    auto protector = sharedController();
    saveChanges();
    // Leaves only after the delegate has been told of the changes.
    pop();
}

void VaultSelectViewController::backButtonPressed()
{
    // With nothing pending Back leaves at once; otherwise the alert's answer decides.
    if (!wasChanged()) {
        pop();
        return;
    }
    // The cancel button is "Don't Save" and the one other button is "Save"; this controller is the
    // alert's delegate, held weakly.
    auto alert = std::make_shared<AlertView>(localizedString("Warning"), kUnsavedChangesMessage,
        std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<VaultSelectViewController>(sharedController())), localizedString("Don't Save"),
        std::vector<std::string> { localizedString("Save") });
    alert->show();
}

void VaultSelectViewController::alertViewWillDismissWithButtonIndex(AlertView&, int index)
{
    auto protector = sharedController();
    // The cancel button (index 0) is "Don't Save".
    if (index != 0)
        saveChanges();
    // The screen is left whichever button was chosen.
    pop();
}

void VaultSelectViewController::pop()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void VaultSelectViewController::saveChanges()
{
    auto delegate = m_delegate.lock();
    // Without a delegate nothing is sent, yet both callers still leave the screen.
    if (!delegate)
        return;
    bool sent = false;
    // In the list's order, so that applications turned on together keep it in the vault.
    for (auto& entry : m_apps) {
        const std::string appId = entry.stringFor("AppId");
        auto change = m_changeList.find(appId);
        // Applications never listed, such as the vault itself, and unchanged ones are skipped.
        if (change == m_changeList.end() || !change->second)
            continue;
        // The vault list already holds the toggled state, so an application now in it is hidden
        // and any other is shown again.
        if (isInVault(appId))
            delegate->hideAppWithAppId(appId);
        else
            delegate->unhideAppWithAppId(appId);
        sent = true;
    }
    // finishChanges is sent only when at least one application was reported.
    if (sent)
        delegate->finishChanges();
}
