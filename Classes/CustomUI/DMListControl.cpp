/*
 * Puts the browser's list data source into a plain table: the list is the table's data source and
 * delegate, reads each row's item from its own weakly held data source and passes taps, deletions
 * and moves on to the BaseDMControl delegate. Rows use folder or file cells, reused by identifier.
 * Row height, editing style and reorder handles all follow from the item at the row. A deletion
 * waits for the delegate and then either animates the row away or reloads the table, depending on
 * whether the item count dropped by one.
 */
#include "Classes/CustomUI/DMListControl.h"

#include "Classes/Common/Constants.h"
#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/DataModel/File.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/DMListControlDataSource.h"
#include "Classes/CustomUI/DirectoryCell.h"
#include "Classes/CustomUI/FileCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace {
// Each kind dequeues by its own identifier, so a folder cell is never handed back for a file row.
const std::string kDirectoryCellIdentifier = "DirectoryCell";
const std::string kFileCellIdentifier = "FileCell";
}

std::shared_ptr<DMListControl> DMListControl::create(const QRectF& frame)
{
    auto control = std::make_shared<DMListControl>(CreationToken {}, frame);
    // Set here and not in the constructor, because the table keeps weak references that need the
    // list's shared pointer.
    control->m_tblContent->setDataSource(control);
    control->m_tblContent->setDelegate(control);
    return control;
}

DMListControl::DMListControl(CreationToken, const QRectF& frame)
    : BaseDMControl(frame)
{
    // The table fills the control and follows its size.
    m_tblContent = std::make_shared<TableView>(QRectF(QPointF(0, 0), frame.size()), TableViewStyle::Plain);
    m_tblContent->setBackgroundColor(Qt::white);
    m_tblContent->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_tblContent->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_tblContent);
}

void DMListControl::setMode(int mode)
{
    BaseDMControl::setMode(mode);
    // Shows or hides the table's delete controls and reorder handles without animation.
    m_tblContent->setEditing(mode == DMControlModeEdit, false);
}

void DMListControl::reloadData()
{
    BaseDMControl::reloadData();
    m_tblContent->reloadData();
}

void DMListControl::reloadItem(const std::shared_ptr<BaseEntity>& item)
{
    // A null item matches no row, so there is nothing to redraw.
    if (!item)
        return;
    // Rows out of view are made afresh when they scroll in; only those on screen are stale.
    std::vector<IndexPath> showing;
    for (const auto& indexPath : m_tblContent->indexPathsForVisibleRows()) {
        // Compares pointers, so only the same entity object matches.
        if (itemAt(indexPath) == item)
            showing.push_back(indexPath);
    }
    if (!showing.empty())
        m_tblContent->reloadRowsAtIndexPaths(showing, TableViewRowAnimation::None);
}

std::shared_ptr<BaseEntity> DMListControl::itemAt(const IndexPath& indexPath) const
{
    auto dataSource = m_dataSource.lock();
    // A missing data source or an out-of-range row gives null, so every row method below has to
    // cope with a null item.
    if (!dataSource || indexPath.row < 0 || indexPath.row >= dataSource->numberOfItems())
        return nullptr;
    return dataSource->itemForIndex(indexPath.row);
}

int DMListControl::numberOfRowsInSection(TableView&, int)
{
    auto dataSource = m_dataSource.lock();
    return dataSource ? dataSource->numberOfItems() : 0;
}

std::shared_ptr<TableViewCell> DMListControl::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto item = itemAt(indexPath);
    if (auto directory = std::dynamic_pointer_cast<Directory>(item)) {
        auto cell = std::dynamic_pointer_cast<DirectoryCell>(tableView.dequeueReusableCellWithIdentifier(kDirectoryCellIdentifier));
        // A new cell gets its fixed setup once; a reused cell only has its per-item parts
        // refreshed below.
        if (!cell) {
            cell = std::make_shared<DirectoryCell>(TableViewCellStyle::Default, kDirectoryCellIdentifier);
            cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
            cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
            cell->setNameStyle(0);
            // The name field is disabled, so it shows the name without being edited in the row.
            cell->txtName()->setEnabled(false);
        }
        cell->imView()->setImage(directory->getThumbnail());
        // Fixed folders show their localized display name.
        cell->txtName()->setText(Utils::localizeName(directory->name()));
        // The count shown is the folder's direct subelements.
        cell->setSubitemsCount(int(directory->subelements().size()));
        return cell;
    }
    // Any item that is not a folder, null included, gets a file cell; for a null item,
    // setCurrentFile receives a null pointer.
    auto cell = std::dynamic_pointer_cast<FileCell>(tableView.dequeueReusableCellWithIdentifier(kFileCellIdentifier));
    if (!cell) {
        cell = std::make_shared<FileCell>(TableViewCellStyle::Default, kFileCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        // A tap on this button goes to accessoryButtonTappedForRowWithIndexPath.
        cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    }
    cell->setCurrentFile(std::dynamic_pointer_cast<File>(item));
    return cell;
}

std::optional<double> DMListControl::heightForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    auto file = std::dynamic_pointer_cast<File>(itemAt(indexPath));
    // Only video files get the taller row: 80 points, against 50 for a picture, a folder or a
    // missing item.
    return file && file->type() == FileTypeVideo ? kVideoRowHeight : kRowHeight;
}

void DMListControl::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    // Deselects first, so the highlight clears even in edit mode, where the tap does nothing else.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (mode() != DMControlModeBrowse)
        return;
    auto item = itemAt(indexPath);
    auto delegate = this->delegate();
    if (item && delegate)
        delegate->itemWasSelected(item);
}

void DMListControl::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& indexPath)
{
    // In edit mode the accessory button does nothing.
    if (mode() != DMControlModeBrowse)
        return;
    auto item = itemAt(indexPath);
    auto delegate = this->delegate();
    if (item && delegate)
        delegate->itemWasLongPressed(item);
}

TableViewCellEditingStyle DMListControl::editingStyleForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    auto item = itemAt(indexPath);
    // Items that cannot be deleted get no delete control, though they may still show a reorder
    // handle.
    return item && item->canDelete() ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

bool DMListControl::isMovable(const std::shared_ptr<BaseEntity>& item)
{
    // The fixed folders keep their place at the top of the vault: they are never offered for
    // reordering, whatever their move flag says.
    auto directory = std::dynamic_pointer_cast<Directory>(item);
    // A null item is never movable.
    return item && item->canMove() && !(directory && FileManager::isDirectoryStatic(directory));
}

bool DMListControl::canEditRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    auto item = itemAt(indexPath);
    // A row is editable when it allows either action.
    return item && (item->canDelete() || isMovable(item));
}

bool DMListControl::canMoveRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    return isMovable(itemAt(indexPath));
}

void DMListControl::commitEditingStyle(TableView& tableView, TableViewCellEditingStyle editingStyle, const IndexPath& indexPath)
{
    if (editingStyle != TableViewCellEditingStyle::Delete)
        return;
    auto delegate = this->delegate();
    if (!delegate)
        return;
    // Counted before the delegate runs, because the delegate changes the data source before it
    // returns.
    const int countBefore = numberOfRowsInSection(tableView, indexPath.section);
    // Passes false for needReload, since the table is updated right below.
    delegate->deleteItemAtIndex(indexPath.row, false);
    // Only a row whose item is really gone is animated away; an item the vault kept (a failed
    // delete) stays, and the table is brought back in step with the data source instead.
    if (numberOfRowsInSection(tableView, indexPath.section) == countBefore - 1)
        tableView.deleteRowsAtIndexPaths({ indexPath }, TableViewRowAnimation::Middle);
    else
        tableView.reloadData();
}

void DMListControl::moveRowAtIndexPath(TableView&, const IndexPath& fromIndexPath, const IndexPath& toIndexPath)
{
    // Reported after the table has already moved the row; the rows are positions in the single
    // section.
    if (auto delegate = this->delegate())
        delegate->moveItemAtIndex(fromIndexPath.row, toIndexPath.row);
}
