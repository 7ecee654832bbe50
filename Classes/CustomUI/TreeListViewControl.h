#pragma once

// The sheet that asks for the target folder of a move: a bar titled "SelectFolder" with
// Cancel over an expandable tree of the vault's folders. It starts with the top-level folders
// collapsed; a row with subfolders has a plus/minus button that shows or hides them,
// indented by level (1 to 10, then 1 again). The browsed folder's row (dark grey) and the
// rows of folders being moved (under an overlay, without a button, so their subfolders cannot
// be reached) cannot be chosen; any other row, or Cancel, is the answer.
//
// The folders themselves carry the tree's state (expanded flag and level).

#include "Classes/CustomUI/SheetViewController.h"

#include <cstddef>
#include <vector>

class Directory;
class TreeButton;
class TreeListViewControlDelegate;

class TreeListViewControl : public SheetViewController {
public:
    static constexpr double kRowHeight = 50;
    // Deeper folders start again at level 1, so the rows never leave the sheet.
    static constexpr int kMaximumLevel = 10;
    static constexpr size_t kNotShown = size_t(-1);

    std::shared_ptr<TreeListViewControlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TreeListViewControlDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::shared_ptr<Directory>>& folders() const { return m_folders; }
    const std::shared_ptr<Directory>& currentDir() const { return m_currentDir; }
    void setCurrentDir(const std::shared_ptr<Directory>& directory) { m_currentDir = directory; }
    void setSelectedFolders(const std::vector<std::shared_ptr<Directory>>& folders) { m_selectedFolders = folders; }

    // The top-level folders again, all collapsed.
    void updateFolders();
    void expandFolder(const std::shared_ptr<Directory>& folder);
    void collapseFolder(const std::shared_ptr<Directory>& folder);
    void buttonAction(TreeButton& button);
    void cancelAction();
    // The row of the browsed folder, or kNotShown.
    size_t getIndexForCurrentFolder() const;
    bool isDeniedWithIndex(size_t row) const;

    void viewDidLoad() override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(TableView&, int) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;

private:
    size_t rowOf(const std::shared_ptr<Directory>& folder) const;

    std::weak_ptr<TreeListViewControlDelegate> m_delegate;
    std::vector<std::shared_ptr<Directory>> m_folders;
    std::shared_ptr<Directory> m_currentDir;
    std::vector<std::shared_ptr<Directory>> m_selectedFolders;
};
