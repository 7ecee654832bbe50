#pragma once

// The sheet in which the user picks how a folder is shown: list, small thumbnails or large
// thumbnails. The folder's mode is highlighted when the sheet is given the folder; a tap moves
// the highlight; Done stores the highlighted mode in the folder. Done and Cancel both answer.

#include "Classes/CustomUI/SheetViewController.h"

class Directory;
class ViewModeViewControlDelegate;

class ViewModeViewControl : public SheetViewController {
public:
    static constexpr double kRowHeight = 62;
    static constexpr int kRowCount = 3;

    std::shared_ptr<ViewModeViewControlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ViewModeViewControlDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<Directory>& currentDir() const { return m_currentDir; }
    // Highlights the folder's mode (an unknown mode keeps the highlight where it was).
    void setCurrentDir(const std::shared_ptr<Directory>& directory);
    int selected() const { return m_selected; }

    void doneAction();
    void cancelAction();

    void viewDidLoad() override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(TableView&, int) override { return kRowCount; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override;

private:
    std::weak_ptr<ViewModeViewControlDelegate> m_delegate;
    std::shared_ptr<Directory> m_currentDir;
    int m_selected { 0 };
};
