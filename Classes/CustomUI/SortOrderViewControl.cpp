/*
 * Runs the sort-order sheet. Its state is a list of SortItem rows, where position is the row
 * number, plus a selected row index. Codes map to (row, direction) pairs and back again.
 * setCurrentDirOrder() loads a code into that state, row taps and toggle taps change it, and Done
 * turns the selected row and its direction back into a code for the delegate. Selection changes
 * reload the table, while a toggle tap updates its own button directly.
 */
#include "Classes/CustomUI/SortOrderViewControl.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/CustomUI/SortButton.h"
#include "Classes/CustomUI/SortCell.h"
#include "Classes/CustomUI/SortOrderViewControlDelegate.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

const std::string kCellIdentifier = "SortCell";
const QColor kSelectedRowColor = QColor::fromRgbF(145 / 255.0, 0.8, 0, 1);

struct RowOfCode {
    int row;
    bool ascending;
};

// Maps a code with a direction to its row and direction; manual and unknown codes give none, and
// setCurrentDirOrder() handles manual itself.
std::optional<RowOfCode> rowOfCode(int code)
{
    switch (code) {
    case SortOrderDateAscending:
        return RowOfCode { SortOrderViewControl::RowDate, true };
    case SortOrderDateDescending:
        return RowOfCode { SortOrderViewControl::RowDate, false };
    case SortOrderAlphabeticalAscending:
        return RowOfCode { SortOrderViewControl::RowAlphabetical, true };
    case SortOrderAlphabeticalDescending:
        return RowOfCode { SortOrderViewControl::RowAlphabetical, false };
    case SortOrderFileTypeAscending:
        return RowOfCode { SortOrderViewControl::RowFileType, true };
    case SortOrderFileTypeDescending:
        return RowOfCode { SortOrderViewControl::RowFileType, false };
    default:
        return std::nullopt;
    }
}

} // namespace

SortOrderViewControl::SortOrderViewControl()
{
    // This order must match Row (0 manual, 1 file type, 2 date, 3 alphabetical), because row
    // numbers index m_types directly.
    for (const char* key : { "Manual", "FileTypeSort", "DateSort", "AlphabeticalSort" })
        m_types.emplace_back(localizedString(key));
}

void SortOrderViewControl::viewDidLoad()
{
    SheetViewController::viewDidLoad();
    // Done and Cancel reach the sheet through weak pointers, so a tap after the sheet is gone does
    // nothing.
    buildSheet("SortTitle", sheetAction(&SortOrderViewControl::cancelAction), sheetAction(&SortOrderViewControl::doneAction),
        kRowHeight, false, AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

void SortOrderViewControl::setCurrentDirOrder(int code)
{
    if (code == SortOrderManual) {
        m_selected = RowManual;
    } else if (auto row = rowOfCode(code)) {
        m_selected = row->row;
        // Only the direction of the code's own row is overwritten; the other rows keep whatever
        // their toggles last set.
        m_types[row->row].setAscending(row->ascending);
    }
    reloadTable();
}

int SortOrderViewControl::codeForRow(int row, bool ascending)
{
    switch (row) {
    case RowManual:
        return SortOrderManual;
    case RowFileType:
        return ascending ? SortOrderFileTypeAscending : SortOrderFileTypeDescending;
    case RowAlphabetical:
        return ascending ? SortOrderAlphabeticalAscending : SortOrderAlphabeticalDescending;
    // RowDate, and any other value, falls through to here and gives a date code.
    default:
        return ascending ? SortOrderDateAscending : SortOrderDateDescending;
    }
}

void SortOrderViewControl::doneAction()
{
    // Rows are told apart by position: two sorts whose names translate alike stay distinct.
    const int code = codeForRow(m_selected, m_types[m_selected].isAscending());
    // A strong reference keeps the sheet alive through the delegate call, even if the delegate
    // drops its own reference.
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->sortOrderFinish(*this, code);
}

void SortOrderViewControl::cancelAction()
{
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->sortOrderFinish(*this, std::nullopt);
}

void SortOrderViewControl::buttonAction(SortButton& button)
{
    // The index is checked before it is used to reach into m_types.
    if (button.index() >= m_types.size())
        return;
    SortItem& item = m_types[button.index()];
    // The item is flipped first and the button copies it, so the two cannot disagree and no reload
    // is needed.
    item.setAscending(!item.isAscending());
    button.setAscending(item.isAscending());
}

int SortOrderViewControl::numberOfRowsInSection(TableView&, int)
{
    return int(m_types.size());
}

std::shared_ptr<TableViewCell> SortOrderViewControl::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SortCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<SortCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        // The tap handler is attached only when a new cell is made. It reads the index from the
        // tapped button, so a reused cell acts on its current row.
        std::weak_ptr<SortOrderViewControl> weakSheet = std::static_pointer_cast<SortOrderViewControl>(sharedController());
        cell->sortButton()->addTarget(ControlEventTouchUpInside, [weakSheet](Control& sender) {
            if (auto sheet = weakSheet.lock())
                sheet->buttonAction(static_cast<SortButton&>(sender));
        });
    }
    const int row = indexPath.row;
    const SortItem& item = m_types.at(row);
    cell->sortButton()->setAscending(item.isAscending());
    // The index is updated on every reuse, because buttonAction() finds the row through it.
    cell->sortButton()->setIndex(unsigned(row));
    cell->lblName()->setText(item.name());
    // The toggle shows only on the selected row, and never on manual, which has no direction.
    cell->sortButton()->setHidden(row == RowManual || row != m_selected);
    return cell;
}

void SortOrderViewControl::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath)
{
    const bool selected = indexPath.row == m_selected;
    // The selected row gets the green colour and white text; the other rows get white with black
    // text.
    cell.contentView()->setBackgroundColor(selected ? kSelectedRowColor : QColor(Qt::white));
    if (auto* sortCell = dynamic_cast<SortCell*>(&cell))
        sortCell->lblName()->setTextColor(selected ? Qt::white : Qt::black);
}

void SortOrderViewControl::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= int(m_types.size()))
        return;
    // Selecting a row only moves the highlight and the toggle; nothing is sent to the delegate
    // until Done.
    m_selected = indexPath.row;
    reloadTable();
}
