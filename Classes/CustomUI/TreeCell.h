#pragma once

// A row of the folder-tree sheet: a folder row indented by its level, with the plus/minus
// button in front and, for a folder that is being moved, an overlay over its thumbnail.

#include "Classes/CustomUI/DirectoryCell.h"

class ImageView;
class TreeButton;

class TreeCell : public DirectoryCell {
public:
    // Points of indentation per level.
    static constexpr double kIndentation = 20;

    TreeCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    int level() const { return m_level; }
    void setLevel(int level);
    const std::shared_ptr<TreeButton>& treeButton() const { return m_treeButton; }
    const std::shared_ptr<ImageView>& overlayView() const { return m_overlayView; }

    void layoutSubviews() override;

private:
    int m_level { 0 };
    std::shared_ptr<TreeButton> m_treeButton;
    std::shared_ptr<ImageView> m_overlayView;
};
