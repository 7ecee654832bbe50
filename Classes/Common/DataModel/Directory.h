#pragma once

// A vault folder: its children in display order and the view settings that its preferences
// file keeps. The browser reorders and sorts subelements() in place; the list object itself
// is never replaced.

#include "Classes/Common/DataModel/BaseEntity.h"

#include <vector>

class File;

// How the browser orders a folder. Values outside 0 to 5 mean "no sorting"; only
// SortOrderManual makes the store save the order.
enum SortOrder {
    SortOrderDateAscending = 0,
    SortOrderDateDescending = 1,
    SortOrderAlphabeticalAscending = 2,
    SortOrderAlphabeticalDescending = 3,
    SortOrderFileTypeAscending = 4,
    SortOrderFileTypeDescending = 5,
    SortOrderManual = 6,
};

enum ViewMode {
    ViewModeList = 0,
    ViewModeSmallThumbs = 1,
    ViewModeLargeThumbs = 2,
};

class Directory : public BaseEntity {
public:
    using EntityList = std::vector<std::shared_ptr<BaseEntity>>;

    std::vector<std::shared_ptr<BaseEntity>>& subelements() { return m_subelements; }
    const std::vector<std::shared_ptr<BaseEntity>>& subelements() const { return m_subelements; }

    // The child folders, in list order.
    std::vector<std::shared_ptr<Directory>> getSubdirectories() const;
    std::shared_ptr<Directory> getSubdirectoryWithName(const std::string& name) const;
    std::shared_ptr<File> getSubfileWithName(const std::string& name) const;

    int currentViewMode() const { return m_currentViewMode; }
    void setCurrentViewMode(int mode) { m_currentViewMode = mode; }
    int sortOrder() const { return m_sortOrder; }
    void setSortOrder(int order) { m_sortOrder = order; }
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }

    // A childless copy with the same name, path, parent, flags (never renamable) and view
    // settings.
    std::shared_ptr<Directory> clone() const;

private:
    EntityList m_subelements;
    int m_currentViewMode { ViewModeList };
    int m_sortOrder { SortOrderDateAscending };
    int m_level { 0 };
    bool m_expanded { false };
};
