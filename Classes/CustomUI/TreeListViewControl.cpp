/*
 * Runs the folder-tree sheet as a flat list of visible folders in display order; each folder
 * carries its own level and expanded flag. updateFolders() fills the list with the root's
 * subfolders. Expanding inserts a folder's children right after it, and collapsing removes them,
 * closing the children's own open subtrees first. The current folder is highlighted, and folders
 * in m_selectedFolders get an overlay and can be neither opened nor chosen. A tap on any other row
 * hands its folder to the delegate, and Cancel hands it null.
 */
#include "Classes/CustomUI/TreeListViewControl.h"

#include "Classes/Common/DataModel/Directory.h"
#include "Classes/Common/FileManager.h"
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/TreeButton.h"
#include "Classes/CustomUI/TreeCell.h"
#include "Classes/CustomUI/TreeListViewControlDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace {
const std::string kCellIdentifier = "TreeCell";
const QColor kCurrentRowColor = QColor(64, 64, 64);
}

void TreeListViewControl::viewDidLoad()
{
    SheetViewController::viewDidLoad();
    // There is no Done action: the bar has Cancel on the right, and tapping a row is the only way
    // to choose.
    buildSheet("SelectFolder", sheetAction(&TreeListViewControl::cancelAction), {}, kRowHeight, true,
        AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
}

void TreeListViewControl::updateFolders()
{
    m_folders.clear();
    if (auto root = FileManager::getRootDirectory()) {
        for (const auto& folder : root->getSubdirectories()) {
            // Flags and levels are stored on the folders and outlast the sheet, so the top-level
            // folders are reset on every fill.
            folder->setExpanded(false);
            // Levels stay on the folders between showings: the top level starts from 0 again.
            folder->setLevel(0);
            m_folders.push_back(folder);
        }
    }
    reloadTable();
}

size_t TreeListViewControl::rowOf(const std::shared_ptr<Directory>& folder) const
{
    auto at = std::find(m_folders.begin(), m_folders.end(), folder);
    // A folder not in the visible list gives kNotShown, which callers treat as nothing to do.
    return at == m_folders.end() ? kNotShown : size_t(at - m_folders.begin());
}

void TreeListViewControl::expandFolder(const std::shared_ptr<Directory>& folder)
{
    size_t row = rowOf(folder);
    if (row == kNotShown || folder->isExpanded())
        return;
    folder->setExpanded(true);
    std::vector<IndexPath> inserted;
    for (const auto& child : folder->getSubdirectories()) {
        child->setExpanded(false);
        // Children sit one level below the parent, except that a parent at a multiple of
        // kMaximumLevel gives its children level 1.
        child->setLevel(folder->level() % kMaximumLevel + 1);
        // The pre-increment places each child after the previous one: a parent at row 2 with two
        // children puts them at rows 3 and 4.
        m_folders.insert(m_folders.begin() + std::ptrdiff_t(++row), child);
        inserted.push_back(IndexPath::forRow(int(row), 0));
    }
    // Without a loaded table only the list changes, and the next reload shows it.
    if (myTableView() && !inserted.empty())
        myTableView()->insertRowsAtIndexPaths(inserted, TableViewRowAnimation::Top);
}

void TreeListViewControl::collapseFolder(const std::shared_ptr<Directory>& folder)
{
    // The row is found before the recursion, which only removes rows below it, so the row stays
    // valid.
    const size_t row = rowOf(folder);
    if (row == kNotShown || !folder->isExpanded())
        return;
    folder->setExpanded(false);
    // Expanded subfolders go first, so the rows after this one are its children only.
    const auto children = folder->getSubdirectories();
    for (const auto& child : children) {
        if (child->isExpanded())
            collapseFolder(child);
    }
    const size_t first = row + 1;
    // The end is clamped to the list's size in case fewer rows follow than the folder has
    // children.
    const size_t last = std::min(m_folders.size(), first + children.size());
    std::vector<IndexPath> removed;
    for (size_t at = first; at < last; ++at)
        removed.push_back(IndexPath::forRow(int(at), 0));
    m_folders.erase(m_folders.begin() + std::ptrdiff_t(first), m_folders.begin() + std::ptrdiff_t(last));
    if (myTableView() && !removed.empty())
        myTableView()->deleteRowsAtIndexPaths(removed, TableViewRowAnimation::Top);
}

void TreeListViewControl::buttonAction(TreeButton& button)
{
    auto folder = button.targetDir();
    if (!folder)
        return;
    if (button.isExpanded())
        collapseFolder(folder);
    else
        expandFolder(folder);
    // The button is flipped after the tree changes; cellForRowAtIndexPath later sets it again from
    // the folder's own flag.
    button.setExpanded(!button.isExpanded());
}

void TreeListViewControl::cancelAction()
{
    // A strong reference keeps the sheet alive through the delegate call, which may release it.
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->treeList(*this, nullptr);
}

size_t TreeListViewControl::getIndexForCurrentFolder() const
{
    return m_currentDir ? rowOf(m_currentDir) : kNotShown;
}

bool TreeListViewControl::isDeniedWithIndex(size_t row) const
{
    if (row >= m_folders.size())
        return false;
    // Rows past the end count as not denied; callers that need a range check do it themselves.
    return std::find(m_selectedFolders.begin(), m_selectedFolders.end(), m_folders[row]) != m_selectedFolders.end();
}

int TreeListViewControl::numberOfRowsInSection(TableView&, int)
{
    return int(m_folders.size());
}

std::shared_ptr<TableViewCell> TreeListViewControl::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<TreeCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<TreeCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        cell->setNameStyle(0);
        // The name field is for display only in this sheet.
        cell->txtName()->setEnabled(false);
        std::weak_ptr<TreeListViewControl> weakSheet = std::static_pointer_cast<TreeListViewControl>(sharedController());
        cell->treeButton()->addTarget(ControlEventTouchUpInside, [weakSheet](Control& sender) {
            if (auto sheet = weakSheet.lock())
                sheet->buttonAction(static_cast<TreeButton&>(sender));
        });
    }
    const size_t row = size_t(indexPath.row);
    const auto& folder = m_folders.at(row);
    const bool denied = isDeniedWithIndex(row);
    // There is no expand button for a folder without subfolders or for one that is being moved.
    cell->treeButton()->setHidden(folder->getSubdirectories().empty() || denied);
    cell->overlayView()->setHidden(!denied);
    cell->treeButton()->setTargetDir(folder);
    cell->treeButton()->setExpanded(folder->isExpanded());
    cell->imView()->setImage(folder->getThumbnail());
    cell->txtName()->setText(Utils::localizeName(folder->name()));
    cell->setLevel(folder->level());
    // Tree rows show no subitem count.
    cell->setSubitemsCount(0);
    return cell;
}

void TreeListViewControl::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath)
{
    const bool current = size_t(indexPath.row) == getIndexForCurrentFolder();
    cell.contentView()->setBackgroundColor(current ? kCurrentRowColor : QColor(Qt::white));
    if (auto* treeCell = dynamic_cast<TreeCell*>(&cell))
        treeCell->txtName()->setTextColor(current ? Qt::white : Qt::black);
}

void TreeListViewControl::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    const size_t row = size_t(indexPath.row);
    // A row outside the list, the current folder, or a denied folder is ignored, and the delegate
    // is not called.
    if (row >= m_folders.size() || row == getIndexForCurrentFolder() || isDeniedWithIndex(row))
        return;
    auto folder = m_folders[row];
    auto protector = sharedController();
    if (auto delegate = this->delegate())
        delegate->treeList(*this, folder);
}
