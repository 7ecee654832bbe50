/*
 * Runs the protection screen as the table's data source and delegate, and as the delegate of the
 * reset-code field, the tutorial alerts, the tap-code recorder, the hide-behind chooser and the
 * time-out sheet. viewDidLoad copies the stored settings into members, and the rows, switches and
 * field edit only those copies. btnSave_Pressed checks the copies and writes them in one call to
 * TouchSequenceHelper, then writes the hide-behind record and messages the helper. Every section
 * holds one row, and rowForSection turns a section number into a Row, which also indexes
 * kRowTexts.
 */
#include "Classes/TouchSequence/ProtectionViewController.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/TouchSequence.h"
#include "Classes/Common/Utils.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/HideAsViewController.h"
#include "Classes/Settings/CopyrightCell.h"
#include "Classes/Settings/TimeoutViewController.h"
#include "Classes/TextEditor/KeyboardSpace.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/PropertyList.h"
#include "platform/core/StringFormat.h"
#include "platform/ipc/DistributedMessagingCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace {

// Row texts and footers by row; the texts are keys of the string table.
struct RowTexts {
    // A key of the string table, or null where the row has no footer.
    const char* titleKey;
    const char* footerKey;
};

constexpr RowTexts kRowTexts[] = {
    { "EnableProtection", nullptr },
    { "PlayProtectionTutorial", nullptr },
    { "TouchSequence", "DefineTSProtection" },
    { "Timeout", "DefineTimeForEntryCode" },
    { "ResetCode", "ResetCodeDescription" },
    { "Hide Behind:", "HideasDescription" },
    { "EnableEncryption", nullptr },
    { nullptr, nullptr },
};

// The reset-code field's frame inside its cell's content view; it keeps its distance from the left
// edge as the cell widens.
constexpr QRectF kResetCodeFieldFrame { 150, 12, 140, 25 };
// The hide-behind label's usual size; its width is also the most fitHideBehindLabel will give the
// name.
constexpr QSizeF kHideBehindLabelSize { 155, 25 };
// What a grouped row keeps beside its title and accessory: the group's side insets (10 each),
// the accessory's margin (10), the text's margins (10 each) and a little air between them.
constexpr double kGroupedRowMargins = 2 * 10 + 10 + 2 * 10 + 6;
// Footers are laid out like the table's own: 15-point type, 280 points wide, a small margin.
constexpr double kFooterFontSize = 15;
constexpr double kFooterWidth = 280;
constexpr double kFooterMargin = 14;
// Shown when there is no display name or the helper lists no applications.
constexpr const char* kNoneText = "None";

}

ProtectionViewController::ProtectionViewController() = default;
ProtectionViewController::~ProtectionViewController() = default;

// With protection on, section n is Row n, so sections 0 to 7 run from RowProtection to
// RowCopyright. With it off, only sections 0 to 2 exist, and section 2 becomes RowCopyright.
ProtectionViewController::Row ProtectionViewController::rowForSection(int section) const
{
    if (!m_isProtected && section >= RowTouchSequence)
        return RowCopyright;
    return Row(section);
}

void ProtectionViewController::viewDidLoad()
{
    // The controller must already be held by a shared pointer; the table, the bar buttons and the
    // field get only weak references to it.
    auto self = std::static_pointer_cast<ProtectionViewController>(sharedController());
    std::weak_ptr<ProtectionViewController> weak = self;
    m_tblContent = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    // Gives the view the grouped table's background colour.
    view()->setBackgroundColor(m_tblContent->backgroundColor());
    setTitle(localizedString("Protection"));
    m_tblContent->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_tblContent->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tblContent->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tblContent->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    view()->addSubview(m_tblContent);

    // The buttons' handlers lock the weak pointer, so a tap after the controller is gone does
    // nothing.
    navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto me = weak.lock())
            me->btnCancel_Pressed();
    }));
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Save, [weak](BarButtonItem&) {
        if (auto me = weak.lock())
            me->btnSave_Pressed();
    }));

    // Working copies of the stored settings; nothing is written back until Save.
    m_isProtected = TouchSequenceHelper::isProtected();
    m_isEncrypted = TouchSequenceHelper::isEncrypted();
    m_timeoutInterval = TouchSequenceHelper::getTimeSpanForEntering();
    m_strResetPassword = TouchSequenceHelper::getResetPassword();

    m_txtResetPassword = std::make_shared<TextField>(kResetCodeFieldFrame);
    m_txtResetPassword->setAutoresizingMask(AutoresizingFlexibleRightMargin);
    m_txtResetPassword->setClearsOnBeginEditing(false);
    m_txtResetPassword->setAutocapitalizationEnabled(false);
    m_txtResetPassword->setAutocorrectionEnabled(false);
    m_txtResetPassword->setTextAlignment(TextAlignment::Right);
    m_txtResetPassword->setReturnKeyTitle(localizedString("Done"));
    m_txtResetPassword->setPlaceholder(localizedString("ResetCodePassword"));
    // With no stored reset code, the field starts empty and shows its placeholder.
    m_txtResetPassword->setText(m_strResetPassword.value_or(std::string()));
    m_txtResetPassword->setDelegate(std::weak_ptr<TextFieldDelegate>(self));

    m_hideBehindLabel = std::make_shared<Label>(QRectF(QPointF(0, 0), kHideBehindLabelSize));
    m_hideBehindLabel->setTextAlignment(TextAlignment::Right);
    m_hideBehindLabel->setTextColor(Qt::black);
    m_hideBehindLabel->setBackgroundColor(Qt::transparent);

    // On the first visit the tutorial starts at page 0. Its last page clears this flag, so later
    // visits skip it.
    if (TouchSequenceHelper::isFirstStartProtection()) {
        m_tutorialindex = 0;
        playTutorial();
    }

    // The record is another process's input as much as ours: read as a shared file.
    if (auto record = PropertyList::readSharedFile(cstrHideAsPath()); record && record->asDictionary())
        m_currentHideAppData = *record->asDictionary();
}

void ProtectionViewController::viewWillAppear(bool)
{
    // Hides the navigation toolbar while this screen shows.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true);
    // Reloading shows values changed while another screen was on top, such as the stored entry
    // span.
    m_tblContent->reloadData();
}

std::string ProtectionViewController::hideBehindText()
{
    // A record with no "AppDisplayName", or one that is not a string, counts as no choice.
    auto name = m_currentHideAppData.find("AppDisplayName");
    if (name == m_currentHideAppData.end() || !name->second.asString())
        return kNoneText;
    // A name is shown only while the helper returns a non-empty application list; otherwise the
    // row reads "None".
    auto applications = helperClient()->appList();
    if (!applications || applications->empty())
        return kNoneText;
    return *name->second.asString();
}

// The table.

std::shared_ptr<TableViewCell> ProtectionViewController::switchCell(TableView&, Row row)
{
    // A new cell and switch are made on every call. Each switch starts from the working copy for
    // its row: protection or file protection.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto control = std::make_shared<Switch>();
    control->setOn(row == RowProtection ? m_isProtected : m_isEncrypted);
    std::weak_ptr<ProtectionViewController> weak = std::static_pointer_cast<ProtectionViewController>(sharedController());
    // The lambda captures the row, so one handler serves both switches and picks the method to
    // call.
    control->addTarget(ControlEventValueChanged, [weak, row](Control& sender) {
        auto self = weak.lock();
        if (!self)
            return;
        if (row == RowProtection)
            self->protection_Changed(static_cast<Switch&>(sender));
        else
            self->encryption_Changed(static_cast<Switch&>(sender));
    });
    cell->setAccessoryView(control);
    return cell;
}

std::shared_ptr<TableViewCell> ProtectionViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    const Row row = rowForSection(indexPath.section);
    if (row == RowCopyright)
        return CopyrightCell::dequeue(tableView);

    std::shared_ptr<TableViewCell> cell;
    switch (row) {
    case RowProtection:
    case RowEncryption:
        cell = switchCell(tableView, row);
        break;
    case RowTutorial:
    case RowTouchSequence:
    case RowTimeout:
        // Value1 style shows a detail text on the right, which only the timeout row fills.
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, std::string());
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
        if (row == RowTimeout)
            cell->detailTextLabel()->setText(formatString("%d %@", m_timeoutInterval, localizedString("SecText")));
        break;
    case RowResetCode:
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::string());
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // One field object serves this row and is added to each new reset-code cell, so its text
        // survives reloads.
        cell->contentView()->addSubview(m_txtResetPassword);
        break;
    case RowHideBehind:
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, std::string());
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        // The text must be set first, because fitHideBehindLabel measures the label as it stands.
        m_hideBehindLabel->setText(hideBehindText());
        fitHideBehindLabel(tableView, *cell);
        cell->setAccessoryView(m_hideBehindLabel);
        break;
    case RowCopyright:
        break;
    }
    // The title comes from kRowTexts, indexed by the row.
    cell->textLabel()->setText(localizedString(kRowTexts[row].titleKey));
    return cell;
}

// For example, a table 320 wide leaves 320 − 56 = 264 after the margins. A title measuring 100
// then leaves 164 for the name. A name measuring 200 gets min(200, 155, 164) = 155 and is cut,
// while one measuring 80 keeps its 80. When the room is negative, the width is clamped to 0.
void ProtectionViewController::fitHideBehindLabel(TableView& tableView, TableViewCell& cell)
{
    // The row's title keeps its whole width; the application's name takes what is left beside
    // it, at most the label's usual width, and is cut only when longer than that.
    Label title;
    title.setFont(cell.textLabel()->font());
    title.setText(localizedString(kRowTexts[RowHideBehind].titleKey));
    // Both widths are rounded up, so a fractional measure never cuts the last glyph.
    const double room = tableView.bounds().width() - kGroupedRowMargins - std::ceil(title.sizeThatFits(QSizeF()).width());
    const double name = std::ceil(m_hideBehindLabel->sizeThatFits(QSizeF()).width());
    const double width = std::max(0.0, std::min({ name, kHideBehindLabelSize.width(), room }));
    m_hideBehindLabel->setBounds(QRectF(0, 0, width, kHideBehindLabelSize.height()));
}

std::string ProtectionViewController::titleForFooterInSection(TableView&, int section)
{
    // No section has a footer while protection is off.
    if (!m_isProtected)
        return {};
    const char* key = kRowTexts[rowForSection(section)].footerKey;
    return key ? localizedString(key) : std::string();
}

std::optional<double> ProtectionViewController::heightForFooterInSection(TableView& tableView, int section)
{
    // A section without a footer returns no height, so the table uses its own.
    const std::string footer = titleForFooterInSection(tableView, section);
    if (footer.empty())
        return std::nullopt;
    Label measure;
    measure.setFont(Font::systemFont(kFooterFontSize));
    measure.setNumberOfLines(0);
    measure.setText(footer);
    // The wrapped text's height at the footer width, with the height left practically unbounded,
    // plus the margin.
    return measure.sizeThatFits(QSizeF(kFooterWidth, 10000)).height() + kFooterMargin;
}

std::optional<IndexPath> ProtectionViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    switch (rowForSection(indexPath.section)) {
    case RowTutorial:
    case RowTouchSequence:
    case RowTimeout:
    case RowResetCode:
    case RowHideBehind:
        return indexPath;
    default:
        return std::nullopt;
    }
}

void ProtectionViewController::accessoryButtonTappedForRowWithIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // The accessory tap goes straight to the selection handler without passing
    // willSelectRowAtIndexPath.
    didSelectRowAtIndexPath(tableView, indexPath);
}

void ProtectionViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // These pointers keep the controller alive while it pushes another screen and hands out weak
    // references to itself.
    auto protector = sharedController();
    auto navigation = navigationController();
    auto self = std::static_pointer_cast<ProtectionViewController>(sharedController());
    switch (rowForSection(indexPath.section)) {
    case RowTutorial:
        // Picking the tutorial row always starts again from the first page.
        m_tutorialindex = 0;
        playTutorial();
        break;
    case RowTouchSequence: {
        // The recorder starts from the stored default tap code. Its result arrives in
        // passwordWasSettedForTouchSequence.
        auto recorder = std::make_shared<SetTouchSequenceViewController>(TouchSequenceHelper::getDefaultTouchSequence());
        recorder->setDelegate(std::weak_ptr<SetTouchSequenceViewControllerDelegate>(self));
        if (navigation)
            navigation->pushViewController(recorder, true);
        break;
    }
    case RowTimeout:
        presentTimeOutPicker();
        break;
    case RowResetCode:
        // Focusing the field calls textFieldDidBeginEditing, which lifts the table.
        m_txtResetPassword->becomeFirstResponder();
        break;
    case RowHideBehind: {
        auto chooser = std::make_shared<HideAsViewController>();
        chooser->setDelegate(std::weak_ptr<HideAsViewControllerDelegate>(self));
        // The chooser starts from the current selection, which may not be saved yet. Its pick
        // comes back through didSelectHideAppData.
        chooser->setHideAppData(m_currentHideAppData);
        if (navigation)
            navigation->pushViewController(chooser, true);
        break;
    }
    default:
        break;
    }
    // Every selected row is deselected at the end, including rows that do nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// The switches.

void ProtectionViewController::protection_Changed(Switch& sender)
{
    // Ignores a change to the value the copy already has. Inserting or deleting the same sections
    // twice would leave the table at odds with numberOfSectionsInTableView.
    if (sender.isOn() == m_isProtected)
        return;
    m_isProtected = sender.isOn();
    const std::set<int> optional { RowTouchSequence, RowTimeout, RowResetCode, RowHideBehind, RowEncryption };
    m_tblContent->beginUpdates();
    if (m_isProtected)
        m_tblContent->insertSections(optional, TableViewRowAnimation::Top);
    else
        m_tblContent->deleteSections(optional, TableViewRowAnimation::Top);
    m_tblContent->endUpdates();
}

void ProtectionViewController::encryption_Changed(Switch& sender)
{
    // Only the copy changes; Save stores it, and only while protection is on.
    m_isEncrypted = sender.isOn();
}

// The tutorial.

void ProtectionViewController::playTutorial()
{
    // Pages are numbered from 1, so index 0 shows "Tutorial_Page1" and index 7, the last, shows
    // "Tutorial_Page8" with the "OkayAlready" button instead of "Next".
    const bool last = m_tutorialindex >= kTutorialLastPage;
    auto alert = std::make_shared<AlertView>(localizedString("Tutorial"),
        localizedString(formatString("Tutorial_Page%d", m_tutorialindex + 1)),
        std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<ProtectionViewController>(sharedController())), std::nullopt,
        std::vector<std::string> { localizedString(last ? "OkayAlready" : "Next") });
    // The first-start flag is cleared as soon as the last page shows, before the user dismisses
    // it.
    if (last)
        TouchSequenceHelper::setIsFirstStartProtection(false);
    alert->show();
}

void ProtectionViewController::alertViewDidDismissWithButtonIndex(AlertView&, int)
{
    // Each dismissal shows the next page until the last one, which makes eight alerts in a chain.
    if (m_tutorialindex >= kTutorialLastPage)
        return;
    ++m_tutorialindex;
    playTutorial();
}

// The recorder and the chooser.

void ProtectionViewController::passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>&)
{
    // Keeps the controller alive through the alert and the pop.
    auto protector = sharedController();
    // The recorder goes either way, so a disk that refuses the write never traps the user in
    // it; a refused code is put back by the store and the alert says so.
    if (!TouchSequenceHelper::saveTouchSequences())
        showAlertMessage(localizedString("TapCodeNotSavedMsg"), localizedString("TSWarning"));
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void ProtectionViewController::didSelectHideAppData(const Value::Dictionary& hideAppData)
{
    // Held in memory until Save writes it, and the reload shows the new name in the Hide Behind
    // row.
    m_currentHideAppData = hideAppData;
    m_tblContent->reloadData();
}

// The time-out sheet.

std::weak_ptr<TimeoutViewControllerDelegate> ProtectionViewController::weakTimeoutDelegate()
{
    // A weak pointer made from the shared controller.
    return std::static_pointer_cast<ProtectionViewController>(sharedController());
}

const std::shared_ptr<TimeoutViewController>& ProtectionViewController::timeoutViewController()
{
    // The sheet presenter holds the picker; this controller is passed as its delegate.
    return m_timeoutSheet.timeoutViewController(weakTimeoutDelegate());
}

void ProtectionViewController::presentTimeOutPicker()
{
    // The sheet opens at the stored span, not at the working copy.
    m_timeoutSheet.present(*this, weakTimeoutDelegate(), localizedString("Timeout"), TouchSequenceHelper::getTimeSpanForEntering());
}

void ProtectionViewController::timeoutViewController(TimeoutViewController& picker, std::optional<int> didSelectTimeout)
{
    // The presenter handles the answer, given the function that stores a span and the refresh to
    // run after it.
    m_timeoutSheet.answer(*this, picker, didSelectTimeout, TouchSequenceHelper::setTimeSpanForEntering, [this] { updateAfter(); });
}

void ProtectionViewController::presentSemiModalView(const std::shared_ptr<View>& sheet)
{
    m_timeoutSheet.presentSemiModalView(*this, sheet);
}

void ProtectionViewController::dismissSemiModalView(const std::shared_ptr<View>& sheet)
{
    // Closing the sheet also refreshes the table through updateAfter.
    m_timeoutSheet.dismissSemiModalView(*this, sheet, [this] { updateAfter(); });
}

void ProtectionViewController::updateAfter()
{
    // The sheet stores the span itself, so the copy is read back from the store rather than from
    // the picker.
    m_timeoutInterval = TouchSequenceHelper::getTimeSpanForEntering();
    m_tblContent->reloadData();
}

// The reset code field.

void ProtectionViewController::moveTable(double by)
{
    // Slides the whole table vertically by the given amount, animated over kKeyboardSlideDuration.
    KeyboardSpace::moveVertically(m_tblContent, by, kKeyboardSlideDuration);
}

void ProtectionViewController::textFieldDidBeginEditing(TextField&)
{
    // Lifts the table by 172 points and scrolls to row 0 of section 4, the reset code. The lift is
    // undone at the end of editing, so each begin must be followed by an end.
    moveTable(-kKeyboardLift);
    m_tblContent->scrollToRowAtIndexPath(IndexPath::forRow(0, RowResetCode), TableViewScrollPosition::Middle, true);
}

void ProtectionViewController::textFieldDidEndEditing(TextField& textField)
{
    moveTable(kKeyboardLift);
    // The typed text is taken only here, which is why Save ends editing before reading the copy.
    m_strResetPassword = textField.text();
}

bool ProtectionViewController::textFieldShouldReturn(TextField& textField)
{
    textField.resignFirstResponder();
    // Closes the keyboard and returns false, so the field does no more with the return key.
    return false;
}

// Leaving.

void ProtectionViewController::btnSave_Pressed()
{
    // Keeps the controller alive through any alert and the pop.
    auto protector = sharedController();
    // Ends the editing of the reset code, which takes its text.
    view()->endEditing(true);

    // File protection starts from its stored value and takes the switch's copy only when
    // protection is on.
    TouchSequenceHelper::ProtectionSettings settings { m_isProtected, m_timeoutInterval, m_strResetPassword,
        TouchSequenceHelper::isEncrypted() };
    if (m_isProtected) {
        auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
        // Protection needs a non-empty default tap code. Without one, an alert shows and nothing
        // is written.
        if (!defaultSequence || !defaultSequence->password() || defaultSequence->password()->empty()) {
            showAlertMessage(localizedString("SetTSMsg"), localizedString("TSWarning"));
            return;
        }
        // A missing or empty reset code likewise stops Save before any write.
        if (!m_strResetPassword || m_strResetPassword->empty()) {
            showAlertMessage(localizedString("SetResetPassMsg"), localizedString("TSWarning"));
            return;
        }
        settings.isEncrypted = m_isEncrypted;
    } else {
        // Off forgets both codes; the entry time and file protection stay as stored. A refused
        // write puts the tap code back with everything else.
        settings.timeSpanForEntering = TouchSequenceHelper::getTimeSpanForEntering();
        // With protection off, the reset code is dropped from the written settings.
        settings.resetPassword.reset();
        // The default tap code's password is cleared in memory before the settings are written.
        if (auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence())
            defaultSequence->setPassword(std::nullopt);
    }
    // One write: either all of it is on disk or none of it is.
    if (!TouchSequenceHelper::setProtectionSettings(settings)) {
        // Nothing is on disk, so the screen stays for another Save or Cancel.
        showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
        return;
    }

    // With protection off, an empty record is written, which clears the hide-behind choice.
    const Value::Dictionary record = m_isProtected ? m_currentHideAppData : Value::Dictionary {};
    if (!PropertyList::writeFile(cstrHideAsPath(), Value(record))) {
        // The settings are on disk already; Save again writes them unchanged with the record.
        showAlertMessage(localizedString("HideBehindNotSavedMsg"), localizedString("TSWarning"));
        return;
    }
    // The copy takes the written record only after the write succeeds.
    m_currentHideAppData = record;
    // The helper is asked to refresh its icons only after both writes succeed, and then the screen
    // closes.
    helperClient()->messagingCenter()->sendMessageAndReceiveReplyName("refreshIconModel");
    pop();
}

void ProtectionViewController::btnCancel_Pressed()
{
    auto protector = sharedController();
    auto defaultSequence = TouchSequenceHelper::getDefaultTouchSequence();
    // Codes count as present if the default sequence has a password or a reset code is stored.
    const bool hasCodes = (defaultSequence && defaultSequence->password()) || TouchSequenceHelper::getResetPassword();
    // Only while the stored state is unprotected; with protection stored on, Cancel leaves the
    // codes alone. The recorder stores a tap code at once, so without this a code recorded here
    // would stay.
    if (!TouchSequenceHelper::isProtected() && hasCodes) {
        // Nothing recorded while protection is off may stay behind as a code.
        if (defaultSequence)
            defaultSequence->setPassword(std::nullopt);
        // The reset code is cleared in the store; a refusal is reported, but the screen closes
        // anyway.
        if (!TouchSequenceHelper::setResetPassword(std::nullopt))
            showAlertMessage(localizedString("CodesNotClearedMsg"), localizedString("TSWarning"));
    }
    // Cancel always closes the screen, whether or not the codes were cleared.
    pop();
}

void ProtectionViewController::pop()
{
    // Without a navigation controller, nothing happens.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

