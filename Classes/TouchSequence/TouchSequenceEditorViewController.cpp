/*
 * Feeds the folder table from the settings store's live sequence list. A section index is the list
 * index, and a row index is the folder's index within that sequence. Each header holds a name
 * label and a code button whose tap opens a recording, and that recording's callback reloads the
 * table. Deletes and moves go through changeAndSave, which snapshots every sequence's folders,
 * applies the edit, saves, restores the snapshot on failure and reloads. The initial sequence is
 * scrolled to on the first appearance after it is set.
 */
#include "Classes/TouchSequence/TouchSequenceEditorViewController.h"

#include "Classes/Common/DataModel/TouchSequence.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "Classes/TouchSequence/TouchSequenceRecording.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

constexpr double kHeaderMargin = 10;
constexpr double kHeaderLineHeight = 25;

}

TouchSequenceEditorViewController::TouchSequenceEditorViewController() = default;
TouchSequenceEditorViewController::~TouchSequenceEditorViewController() = default;

std::string TouchSequenceEditorViewController::displayPath(const std::string& path)
{
    // A plain prefix test: with root "/r", the path "/r/Photos" shows as "/Photos", and a path not
    // starting with the root is shown whole.
    const std::string root = FileManager::rootDirectoryPath();
    return path.starts_with(root) ? path.substr(root.size()) : path;
}

std::string TouchSequenceEditorViewController::nameLine(const TouchSequence& sequence)
{
    return formatString("%@: %@", localizedString("Name"), sequence.name());
}

std::string TouchSequenceEditorViewController::passwordLine(const TouchSequence& sequence)
{
    // A missing code and an empty one both read as none.
    const bool set = sequence.password() && !sequence.password()->empty();
    return formatString("%@: %@", localizedString("Password"), set ? std::string(kCodeSetMark) : localizedString("None"));
}

void TouchSequenceEditorViewController::viewDidLoad()
{
    setTitle(localizedString("TouchSequences"));
    m_tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<TouchSequenceEditorViewController>(sharedController());
    m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    view()->addSubview(m_tableView);
    navigationItem()->setRightBarButtonItem(editButtonItem());
}

void TouchSequenceEditorViewController::viewWillAppear(bool)
{
    m_tableView->reloadData();
}

void TouchSequenceEditorViewController::viewDidAppear(bool)
{
    scrollToInitialTouchSequence();
}

void TouchSequenceEditorViewController::scrollToInitialTouchSequence()
{
    auto initial = m_initialTouchSequence.lock();
    // Cleared before use, so only the first appearance after setInitialTouchSequence scrolls;
    // later appearances keep the user's scroll position.
    m_initialTouchSequence.reset();
    if (!initial)
        return;
    auto& sequences = TouchSequenceHelper::getTouchSequences();
    auto found = std::find(sequences.begin(), sequences.end(), initial);
    if (found == sequences.end())
        return;
    // Laid out first so the section rect and the content size reflect the data reloaded in
    // viewWillAppear.
    m_tableView->layoutIfNeeded();
    const QRectF section = m_tableView->rectForSection(int(found - sequences.begin()));
    // The offset stops where the last screenful begins. Content 900 high in bounds 480 gives at
    // most 420, so a section at 600 scrolls to 420; content shorter than the bounds gives 0.
    const double farthest = std::max(0.0, m_tableView->contentSize().height() - m_tableView->bounds().height());
    m_tableView->setContentOffset(QPointF(0, std::min(section.top(), farthest)), false);
}

void TouchSequenceEditorViewController::setEditing(bool editing, bool animated)
{
    ViewController::setEditing(editing, animated);
    // The table exists only after viewDidLoad; an earlier call changes only the controller's own
    // editing flag.
    if (m_tableView)
        m_tableView->setEditing(editing, animated);
}

std::shared_ptr<TouchSequence> TouchSequenceEditorViewController::sequenceAt(int section) const
{
    auto& sequences = TouchSequenceHelper::getTouchSequences();
    // Null for a section outside the list, which the callers take as no rows, no header or nothing
    // to do.
    return section >= 0 && section < int(sequences.size()) ? sequences[size_t(section)] : nullptr;
}

// The table.

int TouchSequenceEditorViewController::numberOfSectionsInTableView(TableView&)
{
    return int(TouchSequenceHelper::getTouchSequences().size());
}

int TouchSequenceEditorViewController::numberOfRowsInSection(TableView&, int section)
{
    auto sequence = sequenceAt(section);
    return sequence ? int(sequence->assotiatedEntitiesPath().size()) : 0;
}

std::shared_ptr<TableViewCell> TouchSequenceEditorViewController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, cellIdentifier);
    auto sequence = sequenceAt(indexPath.section);
    const auto& paths = sequence->assotiatedEntitiesPath();
    // A row beyond the sequence's folders gets empty text rather than an out-of-range read.
    cell->textLabel()->setText(indexPath.row < int(paths.size()) ? displayPath(paths[size_t(indexPath.row)]) : std::string());
    // Rows are never selected, because willSelectRowAtIndexPath refuses every row, and no
    // highlight shows.
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<View> TouchSequenceEditorViewController::viewForHeaderInSection(TableView& tableView, int section)
{
    auto sequence = sequenceAt(section);
    if (!sequence)
        return nullptr;
    const double width = tableView.bounds().width();
    auto header = std::make_shared<View>(QRectF(0, 0, width, kHeaderHeight));
    header->setAutoresizingMask(AutoresizingFlexibleWidth);

    // The two 25-point lines start at y 5 and 30 and end at 55, inside the 60-point header.
    auto name = std::make_shared<Label>(QRectF(kHeaderMargin, 5, width - 2 * kHeaderMargin, kHeaderLineHeight));
    name->setText(nameLine(*sequence));
    name->setFont(Font::boldSystemFont(17));
    name->setBackgroundColor(Qt::transparent);
    header->addSubview(name);

    auto password = std::make_shared<Button>(QRectF(kHeaderMargin, 5 + kHeaderLineHeight, width - 2 * kHeaderMargin, kHeaderLineHeight));
    password->setTitle(passwordLine(*sequence), ControlStateNormal);
    password->setTitleColor(QColor(0x4c, 0x56, 0x6c), ControlStateNormal);
    // The section travels in the tag, which the tap handler reads back from the sender.
    password->setTag(section);
    std::weak_ptr<TouchSequenceEditorViewController> weak = std::static_pointer_cast<TouchSequenceEditorViewController>(sharedController());
    password->addTarget(ControlEventTouchUpInside, [weak](Control& sender) {
        if (auto screen = weak.lock())
            screen->recordTouchSequenceInSection(sender.tag());
    });
    header->addSubview(password);
    return header;
}

void TouchSequenceEditorViewController::recordTouchSequenceInSection(int section)
{
    auto sequence = sequenceAt(section);
    if (!sequence)
        return;
    std::weak_ptr<TouchSequenceEditorViewController> weak = std::static_pointer_cast<TouchSequenceEditorViewController>(sharedController());
    // Held in m_recording so the recording lives while it runs; a later tap replaces it. Its
    // callback reloads the table so the header's code line reflects the new code, and it does
    // nothing once the editor is gone.
    m_recording = std::make_shared<TouchSequenceRecording>([weak] {
        if (auto screen = weak.lock(); screen && screen->m_tableView)
            screen->m_tableView->reloadData();
    });
    m_recording->start(navigationController(), sequence);
}

// Changes.

void TouchSequenceEditorViewController::changeAndSave(const std::function<void()>& change)
{
    auto& sequences = TouchSequenceHelper::getTouchSequences();
    // Snapshot of each sequence's folder list, keyed by the sequence object. Only folder lists are
    // brought back on failure, so a change given here touches folder lists alone.
    std::vector<std::pair<std::shared_ptr<TouchSequence>, std::vector<std::string>>> before;
    for (auto& sequence : sequences)
        before.emplace_back(sequence, sequence->assotiatedEntitiesPath());
    change();
    if (!TouchSequenceHelper::saveTouchSequences()) {
        for (auto& [sequence, paths] : before)
            sequence->assotiatedEntitiesPath() = paths;
        showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
    }
    // Reloads after both success and failure, so the rows match memory either way.
    m_tableView->reloadData();
}

void TouchSequenceEditorViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& indexPath)
{
    auto sequence = sequenceAt(indexPath.section);
    // Ignores other editing styles, an unknown section and a row the sequence no longer has.
    if (style != TableViewCellEditingStyle::Delete || !sequence || indexPath.row >= int(sequence->assotiatedEntitiesPath().size()))
        return;
    const std::string path = sequence->assotiatedEntitiesPath()[size_t(indexPath.row)];
    auto& sequences = TouchSequenceHelper::getTouchSequences();
    // Each folder must stay reachable from some sequence. If "/a" is only in this sequence, the
    // delete is refused; if "/a" is also in another sequence, it is removed from this one only.
    const bool listedElsewhere = std::any_of(sequences.begin(), sequences.end(), [&](auto& other) {
        auto& paths = other->assotiatedEntitiesPath();
        return other != sequence && std::find(paths.begin(), paths.end(), path) != paths.end();
    });
    if (!listedElsewhere) {
        showAlertMessage(localizedString("CannotDeleteDirectory"), localizedString("Validation"));
        return;
    }
    changeAndSave([&] {
        auto& paths = sequence->assotiatedEntitiesPath();
        paths.erase(paths.begin() + indexPath.row);
    });
}

void TouchSequenceEditorViewController::moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to)
{
    auto source = sequenceAt(from.section);
    auto target = sequenceAt(to.section);
    if (!source || !target || from.row >= int(source->assotiatedEntitiesPath().size()))
        return;
    changeAndSave([&] {
        auto& sourcePaths = source->assotiatedEntitiesPath();
        auto& targetPaths = target->assotiatedEntitiesPath();
        // Within one sequence the two rows swap rather than shift: [a, b, c] moved from 0 to 2
        // becomes [c, b, a]. An out-of-range target row changes nothing, but the archive is still
        // saved.
        if (source == target) {
            if (to.row < int(sourcePaths.size()))
                std::swap(sourcePaths[size_t(from.row)], sourcePaths[size_t(to.row)]);
            return;
        }
        const std::string path = sourcePaths[size_t(from.row)];
        // The drop row is clamped to the target's size, so a drop past the end appends: row 5
        // dropped into a two-folder list inserts at 2.
        const auto at = targetPaths.empty() ? 0 : std::clamp(to.row, 0, int(targetPaths.size()));
        targetPaths.insert(targetPaths.begin() + at, path);
        // The two lists are different vectors here, so inserting into the target leaves from.row
        // valid in the source.
        sourcePaths.erase(sourcePaths.begin() + from.row);
    });
}
