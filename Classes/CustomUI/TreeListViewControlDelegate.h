#pragma once

#include <memory>

class Directory;
class TreeListViewControl;

// How the folder-tree sheet answers: the chosen folder, or nullptr for Cancel. The sheet never
// closes itself; the delegate takes it away.
class TreeListViewControlDelegate {
public:
    virtual ~TreeListViewControlDelegate() = default;
    virtual void treeList(TreeListViewControl& sheet, const std::shared_ptr<Directory>& didSelectDirectory) = 0;
};
