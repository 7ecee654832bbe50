/*
 * Runs the view-mode sheet as a fixed table built from kRows. cellForRowAtIndexPath fills each row
 * from that table, willDisplayCell paints the m_selected row yellow and every other row white, and
 * a tap moves m_selected and reloads. setCurrentDir seeds m_selected from the folder. doneAction
 * writes m_selected back to the folder before telling the delegate, while cancelAction only tells
 * the delegate.
 */
#include "Classes/CustomUI/ViewModeViewControl.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/CustomUI/ViewModeCell.h"
#include "Classes/CustomUI/ViewModeViewControlDelegate.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <array>

namespace {

const std::string kCellIdentifier = "ViewModeCell";
const QColor kSelectedRowColor = QColor(246, 230, 79);

// key is looked up through localizedString for the row's label, and image through Image::named for
// its picture.
struct ModeRow {
    const char* key;
    const char* image;
};
// One row per view-mode code, in code order.
constexpr std::array<ModeRow, ViewModeViewControl::kRowCount> kRows { {
    { "ListView", "ListMode.png" },
    { "SmallThumbsView", "SmallMode.png" },
    { "LargeThumbsView", "LargeMode.png" },
} };

// Guards every use of a mode code as a row index. Codes 0 to 2 pass; anything else, for example -1
// or 3, is ignored by the callers.
bool isViewMode(int mode)
{
    return mode >= 0 && mode < ViewModeViewControl::kRowCount;
}

} // namespace

void ViewModeViewControl::viewDidLoad()
{
    SheetViewController::viewDidLoad();
    buildSheet("ViewModeTitle", sheetAction(&ViewModeViewControl::cancelAction), sheetAction(&ViewModeViewControl::doneAction),
        kRowHeight, false, AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

void ViewModeViewControl::setCurrentDir(const std::shared_ptr<Directory>& directory)
{
    m_currentDir = directory;
    // When the mode is unknown, m_selected stays where it was, which is row 0 the first time.
    if (directory && isViewMode(directory->currentViewMode()))
        m_selected = directory->currentViewMode();
    // Reloading makes willDisplayCell repaint the rows, so the highlight follows the new folder.
    reloadTable();
}

void ViewModeViewControl::doneAction()
{
    if (m_currentDir && isViewMode(m_selected))
        m_currentDir->setCurrentViewMode(m_selected);
    // Holds a shared reference to the sheet for the rest of the call, so the delegate taking the
    // sheet away inside viewModeFinish does not destroy it mid-call.
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->viewModeFinish(*this);
}

void ViewModeViewControl::cancelAction()
{
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->viewModeFinish(*this);
}

std::shared_ptr<TableViewCell> ViewModeViewControl::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // A dequeued cell that is not a ViewModeCell counts as none, and a new cell is made.
    auto cell = std::dynamic_pointer_cast<ViewModeCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<ViewModeCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setAccessoryType(TableViewCellAccessoryType::None);
    }
    // at() throws for a row outside 0 to 2. numberOfRowsInSection returns kRowCount, which keeps
    // the table's rows inside kRows.
    const ModeRow& row = kRows.at(size_t(indexPath.row));
    cell->lblName()->setText(localizedString(row.key));
    cell->imView()->setImage(Image::named(row.image));
    return cell;
}

void ViewModeViewControl::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath)
{
    // Both colours are set on every display, so a reused cell never carries a stale highlight.
    cell.contentView()->setBackgroundColor(indexPath.row == m_selected ? kSelectedRowColor : QColor(Qt::white));
}

void ViewModeViewControl::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (!isViewMode(indexPath.row))
        return;
    m_selected = indexPath.row;
    // Only the highlight moves here; the folder's mode is changed by doneAction alone.
    reloadTable();
}
