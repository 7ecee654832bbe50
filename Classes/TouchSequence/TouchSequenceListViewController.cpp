/*
 * Runs the list screen of stored tap codes. Every table callback reads the store's live list, so a
 * row index is a list position, and in the managing style while editing one extra "CreateNew" row
 * sits after the last sequence. Ticks in the choosing style are weak references matched by
 * identity. Deleting and renaming go through TouchSequenceHelper, and a false answer brings an
 * alert plus a table or field that again shows the stored state. A new sequence gets a generated
 * name and the store's entry span, then goes to a recorder that reloads the table when it calls
 * back.
 */
#include "Classes/TouchSequence/TouchSequenceListViewController.h"

#include "Classes/Common/DataModel/TouchSequence.h"
#include "Classes/Common/Utils.h"
#include "Classes/TextEditor/KeyboardSpace.h"
#include "Classes/TouchSequence/TouchSequenceCell.h"
#include "Classes/TouchSequence/TouchSequenceEditorViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "Classes/TouchSequence/TouchSequenceRecording.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

// Picks the keyboard height for the given orientation, for example 162 in landscape and 172 in
// portrait.
double TouchSequenceListViewController::nameEditingShrink(InterfaceOrientation orientation)
{
    const bool landscape = isLandscape(orientation);
    return landscape ? kNameEditingShrinkLandscape : kNameEditingShrinkPortrait;
}

TouchSequenceListViewController::TouchSequenceListViewController(TouchSequenceListStyle style)
    : m_style(style)
{
}

TouchSequenceListViewController::~TouchSequenceListViewController() = default;

void TouchSequenceListViewController::viewDidLoad()
{
    setTitle(localizedString("TouchSequences"));
    m_tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The table holds the screen only weakly as data source and delegate, so it does not keep the
    // screen alive.
    auto self = std::static_pointer_cast<TouchSequenceListViewController>(sharedController());
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    // The "CreateNew" row is a tap target while editing.
    m_tableView->setAllowsSelectionDuringEditing(true);
    view()->addSubview(m_tableView);

    if (m_style == TouchSequenceListStyle::Choose) {
        // The button's closure holds the screen weakly, so a tap after the screen is gone does
        // nothing.
        std::weak_ptr<TouchSequenceListViewController> weak = self;
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
            if (auto screen = weak.lock())
                screen->btnDone_Pressed();
        }));
    } else {
        navigationItem()->setRightBarButtonItem(editButtonItem());
    }
}

void TouchSequenceListViewController::viewWillAppear(bool)
{
    // The editor and the recorder change sequences while the list is covered.
    if (m_tableView)
        m_tableView->reloadData();
}

// The base class is updated before the reload because the row count, the insert row and whether a
// name field takes touches all read isEditing().
void TouchSequenceListViewController::setEditing(bool editing, bool animated)
{
    if (!editing && m_tableView)
        m_tableView->endEditing(true); // a name being typed is committed first
    ViewController::setEditing(editing, animated);
    if (!m_tableView)
        return;
    m_tableView->setEditing(editing, animated);
    m_tableView->reloadData();
}

// Out-of-range rows give null. For example, row 3 of a three-item list is the "CreateNew" row and
// has no sequence.
std::shared_ptr<TouchSequence> TouchSequenceListViewController::sequenceAt(int row) const
{
    auto& sequences = TouchSequenceHelper::getTouchSequences();
    return row >= 0 && row < int(sequences.size()) ? sequences[size_t(row)] : nullptr;
}

// With three sequences, row 3 is the "CreateNew" row, but only in the managing style while
// editing.
bool TouchSequenceListViewController::isCreateNewRow(const IndexPath& indexPath) const
{
    return m_style == TouchSequenceListStyle::Manage && isEditing()
        && indexPath.row == int(TouchSequenceHelper::getTouchSequences().size());
}

std::vector<std::shared_ptr<TouchSequence>> TouchSequenceListViewController::selectedTouchSequences() const
{
    std::vector<std::shared_ptr<TouchSequence>> selected;
    // Walks the store's list rather than m_selected, so only sequences still listed come back, in
    // list order, whatever order they were ticked in.
    for (auto& sequence : TouchSequenceHelper::getTouchSequences()) {
        bool ticked = std::any_of(m_selected.begin(), m_selected.end(), [&](auto& weak) { return weak.lock() == sequence; });
        if (ticked)
            selected.push_back(sequence);
    }
    return selected;
}

// The table.

int TouchSequenceListViewController::numberOfRowsInSection(TableView&, int)
{
    // For example, three sequences give 4 rows while the managing style is editing and 3
    // otherwise.
    const int sequences = int(TouchSequenceHelper::getTouchSequences().size());
    return m_style == TouchSequenceListStyle::Manage && isEditing() ? sequences + 1 : sequences;
}

std::shared_ptr<TableViewCell> TouchSequenceListViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    if (isCreateNewRow(indexPath)) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(createNewCellIdentifier);
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, createNewCellIdentifier);
        cell->textLabel()->setText(localizedString("CreateNew"));
        return cell;
    }
    // A reused cell that is not a TouchSequenceCell casts to null and is replaced by a new one.
    auto cell = std::dynamic_pointer_cast<TouchSequenceCell>(tableView.dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell)
        cell = std::make_shared<TouchSequenceCell>(cellIdentifier);
    auto sequence = sequenceAt(indexPath.row);
    auto& field = cell->txtName();
    field->setText(sequence ? sequence->name() : std::string());
    // The row index travels in the tag so textFieldDidEndEditing can find the sequence again.
    field->setTag(indexPath.row);
    field->setDelegate(std::weak_ptr<TextFieldDelegate>(std::static_pointer_cast<TouchSequenceListViewController>(sharedController())));
    // Outside editing a tap on the name is a tap on the row.
    field->setUserInteractionEnabled(m_style == TouchSequenceListStyle::Manage && isEditing());
    field->setReturnKeyTitle("Done");
    if (m_style == TouchSequenceListStyle::Choose) {
        bool ticked = std::any_of(m_selected.begin(), m_selected.end(), [&](auto& weak) { return weak.lock() == sequence; });
        cell->setAccessoryType(ticked ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    }
    return cell;
}

bool TouchSequenceListViewController::canEditRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    // The choosing style never offers editing controls.
    return m_style == TouchSequenceListStyle::Manage && (isCreateNewRow(indexPath) || sequenceAt(indexPath.row));
}

TableViewCellEditingStyle TouchSequenceListViewController::editingStyleForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (m_style != TouchSequenceListStyle::Manage)
        return TableViewCellEditingStyle::None;
    if (isCreateNewRow(indexPath))
        return TableViewCellEditingStyle::Insert;
    auto sequence = sequenceAt(indexPath.row);
    // The default sequence gets no editing control, so it cannot be swiped away.
    return sequence && !sequence->isDefault() ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

void TouchSequenceListViewController::commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath)
{
    if (style == TableViewCellEditingStyle::Insert)
        createNewTouchSequence();
    else if (style == TableViewCellEditingStyle::Delete)
        deleteTouchSequence(tableView, indexPath);
}

void TouchSequenceListViewController::deleteTouchSequence(TableView& tableView, const IndexPath& indexPath)
{
    auto sequence = sequenceAt(indexPath.row);
    // The same guard as the editing style, for a commit that reaches here anyway.
    if (!sequence || sequence->isDefault())
        return;
    if (!TouchSequenceHelper::canDeleteTouchSequence(sequence)) {
        showAlertMessage(localizedString("CannotDeleteTouchSequence"), localizedString("Validation"));
        return;
    }
    // A refused write leaves the sequence listed, so the table reloads to bring its row back.
    if (!TouchSequenceHelper::removeTouchSequence(sequence)) {
        showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
        tableView.reloadData();
        return;
    }
    // The row is deleted only after the store has dropped the sequence, so the row count the table
    // asks for is already one less. The tick is dropped as well.
    std::erase_if(m_selected, [&](auto& weak) { return weak.lock() == sequence; });
    tableView.deleteRowsAtIndexPaths({ indexPath }, TableViewRowAnimation::Fade);
}

void TouchSequenceListViewController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (isCreateNewRow(indexPath)) {
        createNewTouchSequence();
        return;
    }
    auto sequence = sequenceAt(indexPath.row);
    if (!sequence)
        return;
    if (m_style == TouchSequenceListStyle::Choose) {
        // A tap toggles the tick: an already ticked sequence is unticked, any other is ticked.
        auto ticked = std::find_if(m_selected.begin(), m_selected.end(), [&](auto& weak) { return weak.lock() == sequence; });
        if (ticked != m_selected.end())
            m_selected.erase(ticked);
        else
            m_selected.push_back(sequence);
        // Only the tapped row is redrawn, to update its checkmark.
        tableView.reloadRowsAtIndexPaths({ indexPath }, TableViewRowAnimation::None);
        return;
    }
    // While editing, a tap on a sequence row opens nothing; the name field is the target then.
    if (!isEditing())
        openEditor(sequence);
}

void TouchSequenceListViewController::openEditor(const std::shared_ptr<TouchSequence>& sequence)
{
    auto navigation = navigationController();
    // Without a navigation controller there is nowhere to push the editor, so the tap does
    // nothing.
    if (!navigation)
        return;
    auto editor = std::make_shared<TouchSequenceEditorViewController>();
    editor->setInitialTouchSequence(sequence);
    navigation->pushViewController(editor, true);
}

// Buttons.

void TouchSequenceListViewController::btnDone_Pressed()
{
    auto selected = selectedTouchSequences();
    // Done with nothing ticked only warns; the delegate is not called.
    if (selected.empty()) {
        showAlertMessage(localizedString("SelectAtLeastOneTSMsg"), localizedString("Validation"));
        return;
    }
    auto protector = sharedController();
    if (auto listener = m_delegate.lock())
        listener->touchSequencesWasSelected(selected);
}

void TouchSequenceListViewController::createNewTouchSequence()
{
    // The new sequence is not added to the store here; it only goes to the recorder.
    auto sequence = std::make_shared<TouchSequence>();
    sequence->setName(TouchSequenceHelper::generateNameForTouchSequence());
    sequence->setTimeSpanForEntering(TouchSequenceHelper::getTimeSpanForEntering());
    std::weak_ptr<TouchSequenceListViewController> weak = std::static_pointer_cast<TouchSequenceListViewController>(sharedController());
    // The recorder is kept in m_recording so it lives while recording, and its callback reaches
    // the screen only weakly.
    m_recording = std::make_shared<TouchSequenceRecording>([weak] {
        if (auto screen = weak.lock(); screen && screen->m_tableView)
            screen->m_tableView->reloadData();
    });
    m_recording->start(navigationController(), sequence);
}

// Names.

bool TouchSequenceListViewController::textFieldShouldBeginEditing(TextField&)
{
    return m_style == TouchSequenceListStyle::Manage && isEditing();
}

void TouchSequenceListViewController::textFieldDidBeginEditing(TextField&)
{
    // The table shrinks by the keyboard height here and grows back by the same orientation's
    // amount when editing ends.
    KeyboardSpace::changeHeight(m_tableView, -nameEditingShrink(Application::shared().statusBarOrientation()), kNameEditingSlideDuration);
}

void TouchSequenceListViewController::textFieldDidEndEditing(TextField& textField)
{
    KeyboardSpace::changeHeight(m_tableView, nameEditingShrink(Application::shared().statusBarOrientation()), kNameEditingSlideDuration);
    auto sequence = sequenceAt(textField.tag());
    if (!sequence)
        return;
    const std::string typed = textField.text();
    // An empty or unchanged name writes nothing and puts the stored name back in the field.
    if (typed.empty() || typed == sequence->name()) {
        textField.setText(sequence->name());
        return;
    }
    const std::string before = sequence->name();
    sequence->setName(typed);
    // The name is changed in place and then the whole archive is written. On failure the old name
    // goes back on the sequence and in the field.
    if (!TouchSequenceHelper::saveTouchSequences()) {
        sequence->setName(before);
        textField.setText(before);
        showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
    }
}

bool TouchSequenceListViewController::textFieldShouldReturn(TextField& textField)
{
    // Giving up the keyboard ends editing, which runs textFieldDidEndEditing and so commits the
    // name.
    textField.resignFirstResponder();
    return false;
}
