/*
 * Runs the settings table, one row per section, with the Section enum as the row's index, and
 * sends each tap to a pushed screen, an opened address or the time-out sheet. The sheet lives in a
 * TimeoutSheetPresenter member. This screen hands it a weak delegate, the store function and its
 * own reload as after-action, so a stored slideshow time shows in its row once the sheet has gone.
 * Rows read the protection and slideshow values fresh from TouchSequenceHelper each time they are
 * drawn.
 */
#include "Classes/Settings/SettingsViewController.h"

#include "Classes/Common/Utils.h"
#include "Classes/Settings/CopyrightCell.h"
#include "Classes/Settings/InstructionsViewController.h"
#include "Classes/Settings/TimeoutViewController.h"
#include "Classes/TouchSequence/ProtectionViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <QUrl>
#include <cstdlib>

namespace {

struct RowText {
    const char* titleKey;
};

constexpr RowText kRows[] = {
    { "Instructions" },
    { "VideoDemo" },
    { "ProtectionSettings" },
    { "SlideshowTimer" },
    { "ContactSupport" },
};

// Percent-encodes as UTF-8, leaving only unreserved characters and those in keep as they are. For
// example, "a b&c" becomes "a%20b%26c".
std::string percentEscaped(const std::string& text, const QByteArray& keep = {})
{
    return QUrl::toPercentEncoding(QString::fromStdString(text), keep).toStdString();
}

}

// The address keeps its "@" unescaped. The subject "Quelvarin JB Support Request" becomes
// "Quelvarin%20JB%20Support%20Request".
std::string SettingsViewController::supportMailAddress()
{
    // Both parts are escaped: a localized address holding "?" or "&" must not add headers.
    return formatString("mailto:%@?subject=%@", percentEscaped(localizedString("SupportEmail"), "@"), percentEscaped(kSupportSubject));
}

void SettingsViewController::viewDidLoad()
{
    setTitle(localizedString("Settings"));
    m_tblContent = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    m_tblContent->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_tblContent->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The table holds this screen only through weak pointers made from the controller's own shared
    // pointer, so the table does not keep its owner alive.
    auto self = std::static_pointer_cast<SettingsViewController>(sharedController());
    m_tblContent->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tblContent->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    view()->addSubview(m_tblContent);

    // The flag is cleared before the alert shows, so the first-start alert appears on one load
    // only, even if the view loads again later.
    if (TouchSequenceHelper::isFirstStartSettings()) {
        TouchSequenceHelper::setIsFirstStartSettings(false);
        showAlertMessage(localizedString("FirstStartAlertMsg"), localizedString("FirstStartAlertTitle"));
    }
}

void SettingsViewController::viewWillAppear(bool)
{
    // Reloads on each appearance, so a protection switch changed on the pushed protection screen
    // shows on return.
    m_tblContent->reloadData();
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true);
}

void SettingsViewController::viewWillDisappear(bool)
{
    // Shows the toolbar again for the screen beneath. This also runs when this screen pushes
    // another one, which then hides the toolbar itself if it needs to.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(false);
}

std::shared_ptr<TableViewCell> SettingsViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    if (indexPath.section == SectionCopyright)
        return CopyrightCell::dequeue(tableView);

    static constexpr const char* identifier = "SettingsCell";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    }
    // The section picks both the title and the detail. For example, a slideshow span of 5 reads
    // "5" followed by a space and the localized seconds word.
    cell->textLabel()->setText(localizedString(kRows[indexPath.section].titleKey));
    // The detail stays empty for the other rows, which also clears any detail text a reused cell
    // still shows.
    std::string detail;
    if (indexPath.section == SectionProtection)
        detail = localizedString(TouchSequenceHelper::isProtected() ? "On" : "Off");
    else if (indexPath.section == SectionSlideshowTimer)
        detail = formatString("%d %@", TouchSequenceHelper::getTimeSpanForSlideShow(), localizedString("SecText"));
    cell->detailTextLabel()->setText(detail);
    return cell;
}

std::optional<IndexPath> SettingsViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (indexPath.section == SectionCopyright)
        return std::nullopt;
    return indexPath;
}

void SettingsViewController::accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    didSelectRowAtIndexPath(tableView, indexPath);
}

void SettingsViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // The row is deselected at once, without animation, so it is not left highlighted when the
    // user comes back from a pushed screen or the sheet.
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto navigation = navigationController();
    switch (indexPath.section) {
    case SectionInstructions:
        if (navigation)
            navigation->pushViewController(std::make_shared<InstructionsViewController>(), true);
        break;
    case SectionVideoDemo:
        openDemoVideo();
        break;
    case SectionProtection:
        if (navigation)
            navigation->pushViewController(std::make_shared<ProtectionViewController>(), true);
        break;
    case SectionSlideshowTimer:
        presentTimeOutPicker();
        break;
    case SectionContactSupport:
        // A refusal by the system needs no answer here.
        Application::shared().openURL(supportMailAddress());
        break;
    default:
        break;
    }
}

void SettingsViewController::openDemoVideo()
{
    // The variable is read at each tap, not cached. Unset or empty means nothing opens.
    const char* address = std::getenv(kDemoVideoAddressVariable);
    if (!address || !*address)
        return;
    Application::shared().openURL(address);
}

// The slideshow sheet.

std::weak_ptr<TimeoutViewControllerDelegate> SettingsViewController::weakTimeoutDelegate()
{
    // Cast back from the controller's own shared pointer, so the sheet refers to this screen only
    // weakly.
    return std::static_pointer_cast<SettingsViewController>(sharedController());
}

const std::shared_ptr<TimeoutViewController>& SettingsViewController::timeoutViewController()
{
    // The presenter makes the sheet once and keeps it, so the delegate passed here matters only on
    // the first call.
    return m_timeoutSheet.timeoutViewController(weakTimeoutDelegate());
}

void SettingsViewController::presentTimeOutPicker()
{
    // Opens the sheet at the span currently stored.
    m_timeoutSheet.present(*this, weakTimeoutDelegate(), localizedString("SlideshowTimer"), TouchSequenceHelper::getTimeSpanForSlideShow());
}

void SettingsViewController::timeoutViewController(TimeoutViewController& picker, std::optional<int> didSelectTimeout)
{
    // The setter's bool result decides whether the not-saved alert shows. The reload runs only
    // after the sheet has slid away, and only when a choice was made.
    m_timeoutSheet.answer(*this, picker, didSelectTimeout, TouchSequenceHelper::setTimeSpanForSlideShow, [this] { updateAfter(); });
}

void SettingsViewController::presentSemiModalView(const std::shared_ptr<View>& sheet)
{
    m_timeoutSheet.presentSemiModalView(*this, sheet);
}

void SettingsViewController::dismissSemiModalView(const std::shared_ptr<View>& sheet)
{
    // Goes through the presenter, so the reload runs only when the last answer stored a choice.
    m_timeoutSheet.dismissSemiModalView(*this, sheet, [this] { updateAfter(); });
}

void SettingsViewController::updateAfter()
{
    // Redraws every row, and each row rereads the stored values.
    m_tblContent->reloadData();
}
