#pragma once

// The list row of a folder: its thumbnail, its display name and a badge with the number of
// items in it (hidden for an empty folder). The folder-tree sheet builds its rows on it too.

#include "platform/ui/TableViewCell.h"

class ImageView;
class NumberWithBadge;
class TextField;

class DirectoryCell : public TableViewCell {
public:
    DirectoryCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    int subitemsCount() const { return m_subitemsCount; }
    void setSubitemsCount(int count);

    const std::shared_ptr<ImageView>& imView() const { return m_imView; }
    const std::shared_ptr<TextField>& txtName() const { return m_txtName; }
    const std::shared_ptr<NumberWithBadge>& numberView() const { return m_numberView; }

    // The name field in one of the shared text styles.
    void setNameStyle(int style);

    void layoutSubviews() override;

private:
    std::shared_ptr<ImageView> m_imView;
    std::shared_ptr<TextField> m_txtName;
    std::shared_ptr<NumberWithBadge> m_numberView;
    int m_subitemsCount { 0 };
};
