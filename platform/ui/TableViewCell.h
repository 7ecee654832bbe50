#pragma once

// A row of a table. Its content view holds the text label, the detail label (in the styles
// that have one) and the image view, and anything the screen adds; the accessory (disclosure
// indicator, detail-disclosure button, check mark or a custom view) sits on the right. In
// editing mode a delete or insert control appears on the left and a reorder handle on the
// right, and the content view narrows to make room; the same happens for the red delete
// confirmation button. Cells are reused by their identifier: prepareForReuse() runs before a
// cell is handed out again.

#include "platform/ui/View.h"

#include <string>

class Label;
class ImageView;
class Button;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
public:
    // Where a cell sits in a grouped section: it draws the group's rounded corners.
    enum class GroupPosition { None, Single, Top, Middle, Bottom };

    static constexpr double editingControlWidth = 32;
    static constexpr double reorderControlWidth = 32;

    TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    std::shared_ptr<View> contentView() const { return m_contentView; }
    std::shared_ptr<Label> textLabel() const { return m_textLabel; }
    // Null in the default style.
    std::shared_ptr<Label> detailTextLabel() const { return m_detailTextLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return m_editingAccessoryType; }
    void setEditingAccessoryType(TableViewCellAccessoryType type);
    // The detail-disclosure button, while that accessory shows.
    std::shared_ptr<Button> accessoryButton() const { return m_accessoryButton; }

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    bool showsReorderControl() const { return m_showsReorderControl; }
    void setShowsReorderControl(bool shows);
    TableViewCellEditingStyle editingStyle() const { return m_editingStyle; }
    bool isShowingDeleteConfirmation() const { return m_showingDeleteConfirmation; }
    // The editing parts, while they show (null otherwise).
    std::shared_ptr<Button> editingControl() const { return m_editingControl; }
    std::shared_ptr<View> reorderControl() const { return m_reorderControl; }
    std::shared_ptr<Button> deleteConfirmationButton() const { return m_deleteConfirmationButton; }

    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level);
    double indentationWidth() const { return m_indentationWidth; }
    void setIndentationWidth(double width);

    virtual void prepareForReuse() { }

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // Set by the table that shows the cell.
    void configureForTable(TableView* table, TableViewCellEditingStyle editingStyle, bool reorderable, GroupPosition position,
        bool drawsSeparator, const QColor& separatorColor);
    void setShowingDeleteConfirmation(bool showing);
    TableView* table() const { return m_table; }

private:
    std::weak_ptr<TableViewCell> weakCell();
    void updateHighlightedLabels();
    void rebuildAccessory();
    void rebuildEditingParts();
    double accessoryWidth() const;

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    TableViewCellAccessoryType m_editingAccessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_shownAccessory;
    std::shared_ptr<Button> m_accessoryButton;
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Blue };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    bool m_showsReorderControl { false };
    bool m_reorderable { false };
    TableViewCellEditingStyle m_editingStyle { TableViewCellEditingStyle::Delete };
    bool m_showingDeleteConfirmation { false };
    std::shared_ptr<Button> m_editingControl;
    std::shared_ptr<View> m_reorderControl;
    std::shared_ptr<Button> m_deleteConfirmationButton;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    int m_indentationLevel { 0 };
    double m_indentationWidth { 10 };
    TableView* m_table { nullptr };
    GroupPosition m_groupPosition { GroupPosition::None };
    bool m_drawsSeparator { true };
    QColor m_separatorColor { 224, 224, 224 };
};
