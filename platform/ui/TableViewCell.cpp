/*
 * Builds, lays out and draws one table row. The constructor creates the content view and the
 * labels for the chosen style. rebuildAccessory and rebuildEditingParts each tear down their views
 * and recreate them from the current flags whenever a setter changes one, and both end in
 * setNeedsLayout. layoutSubviews then takes width from both sides: indentation and the editing
 * control on the left, and the reorder handle followed by the confirmation button or the accessory
 * on the right. The content view gets what is left. Button actions hold the cell weakly and pass
 * taps to the owning table.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPainter>

namespace {

// Gap before the text, between the image and the text, and at the text's right end.
constexpr double textMargin = 10;
// Gap to the right of the accessory or confirmation button; accessoryWidth adds it to the
// accessory's own width.
constexpr double accessoryMargin = 10;
// Fixed size of the delete confirmation button, which is centred vertically in the row.
constexpr double confirmationWidth = 64;
constexpr double confirmationHeight = 30;
// Shared by the check mark, the Value1 detail label and the Value2 text label.
const QColor detailBlue(56, 84, 135);
// Outline colour of a grouped row's shape.
const QColor groupBorder(171, 171, 171);

// The grey chevron of a disclosure indicator.
class DisclosureIndicatorView : public View {
public:
    DisclosureIndicatorView()
        : View(QRectF(0, 0, 12, 20))
    {
        // Interaction is turned off here and in the check mark, but left on in the reorder
        // control.
        setUserInteractionEnabled(false);
    }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        BezierPath chevron;
        QPointF c = rect.center();
        // Points relative to the centre, (-3,-5) to (2,0) to (-3,5): a right-pointing V that is 5
        // wide and 10 tall.
        chevron.moveTo(c + QPointF(-3, -5));
        chevron.addLineTo(c + QPointF(2, 0));
        chevron.addLineTo(c + QPointF(-3, 5));
        chevron.setLineWidth(3);
        chevron.setLineCapStyle(Qt::SquareCap);
        chevron.stroke(painter, QColor(128, 128, 128));
    }
};

class CheckmarkView : public View {
public:
    CheckmarkView()
        : View(QRectF(0, 0, 16, 20))
    {
        setUserInteractionEnabled(false);
    }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        BezierPath check;
        QPointF c = rect.center();
        // A short stroke down to (-2,5), then a long one up to (6,-6); the round join softens the
        // bottom corner.
        check.moveTo(c + QPointF(-6, 0));
        check.addLineTo(c + QPointF(-2, 5));
        check.addLineTo(c + QPointF(6, -6));
        check.setLineWidth(3);
        check.setLineJoinStyle(Qt::RoundJoin);
        check.stroke(painter, detailBlue);
    }
};

// The three grey bars a row is dragged by.
class ReorderControlView : public View {
public:
    // The 44 height is only the starting frame; layoutSubviews gives the control the cell's full
    // height.
    ReorderControlView()
        : View(QRectF(0, 0, TableViewCell::reorderControlWidth, 44))
    {
    }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        QPointF c = rect.center();
        // Three 18×2 bars, 5 apart. With a centre y of 22, the tops are at 16, 21 and 26.
        for (int i = -1; i <= 1; ++i)
            painter.fillRect(QRectF(c.x() - 9, c.y() + i * 5 - 1, 18, 2), QColor(150, 150, 150));
    }
};

// The red minus (or green plus) of a row in editing mode; the minus turns upright while the
// delete confirmation shows.
Image editingControlImage(bool insert, bool turned)
{
    // The image starts fully transparent, so only the drawn circle shows on the row.
    QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    // Green fill for insert, red for delete, with a white 2px rim.
    painter.setBrush(insert ? QColor(40, 170, 60) : QColor(220, 40, 40));
    painter.drawEllipse(QRectF(1, 1, 20, 20));
    painter.setPen(QPen(Qt::white, 3));
    // The upright bar is the turned minus. For insert, the horizontal bar plus the later vertical
    // one make a plus.
    if (turned)
        painter.drawLine(QPointF(11, 5), QPointF(11, 17));
    else
        painter.drawLine(QPointF(5, 11), QPointF(17, 11));
    if (insert)
        painter.drawLine(QPointF(11, 5), QPointF(11, 17));
    // The painter must release the image before it is wrapped and returned.
    painter.end();
    return Image(image);
}

}

// The default 320×44 frame only seeds the content view; layoutSubviews refits everything to the
// real bounds.
TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(QRectF(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    // The content view is added first. Background views inserted at index 0 or 1 then sit below
    // it, and the accessory and editing parts added later sit above it.
    m_contentView = std::make_shared<View>(bounds());
    addSubview(m_contentView);
    m_imageView = std::make_shared<ImageView>();
    m_contentView->addSubview(m_imageView);
    m_textLabel = std::make_shared<Label>();
    m_textLabel->setHighlightedTextColor(Qt::white);
    m_contentView->addSubview(m_textLabel);
    // Only the Default style has no detail label. Value1 puts a right-aligned blue detail after a
    // bold title. Value2 uses a small right-aligned blue title as a caption column.
    switch (style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFont(Font::boldSystemFont(20));
        break;
    case TableViewCellStyle::Subtitle:
        m_textLabel->setFont(Font::boldSystemFont(18));
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setFont(Font::systemFont(14));
        m_detailTextLabel->setTextColor(QColor(128, 128, 128));
        break;
    case TableViewCellStyle::Value1:
        m_textLabel->setFont(Font::boldSystemFont(17));
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setFont(Font::systemFont(17));
        m_detailTextLabel->setTextColor(detailBlue);
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        m_textLabel->setFont(Font::boldSystemFont(12));
        m_textLabel->setTextColor(detailBlue);
        m_textLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setFont(Font::boldSystemFont(15));
        break;
    }
    // A detail label is added to the content view only in the styles that created one.
    if (m_detailTextLabel) {
        m_detailTextLabel->setHighlightedTextColor(Qt::white);
        m_contentView->addSubview(m_detailTextLabel);
    }
}

TableViewCell::~TableViewCell() = default;

// Re-types the View's own weak reference as a cell. If no shared_ptr owns the cell, the result is
// empty and the button actions just do nothing.
std::weak_ptr<TableViewCell> TableViewCell::weakCell()
{
    // The table may let the cell go from inside a button's action: the action holds it weakly
    // and keeps it alive for its own run.
    return std::static_pointer_cast<TableViewCell>(weak_from_this().lock());
}

// Each accessory setter only stores its value; rebuildAccessory decides which of the three values
// is shown.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    rebuildAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    m_accessoryView = std::move(view);
    rebuildAccessory();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType type)
{
    m_editingAccessoryType = type;
    rebuildAccessory();
}

// Discards the accessory on show and builds a new one. A custom accessoryView beats the type only
// outside editing. For example, with a custom view and editingAccessoryType None, editing shows
// nothing.
void TableViewCell::rebuildAccessory()
{
    if (m_shownAccessory) {
        m_shownAccessory->removeFromSuperview();
        m_shownAccessory.reset();
    }
    // Cleared on every rebuild, so accessoryButton() is non-null only while a detail-disclosure
    // button is shown.
    m_accessoryButton.reset();
    TableViewCellAccessoryType type = m_editing ? m_editingAccessoryType : m_accessoryType;
    // While the confirmation shows, no accessory is added; layoutSubviews puts the button in its
    // place.
    if (m_showingDeleteConfirmation) {
        setNeedsLayout();
        return;
    }
    if (m_accessoryView && !m_editing) {
        m_shownAccessory = m_accessoryView;
    } else {
        switch (type) {
        case TableViewCellAccessoryType::None:
            break;
        case TableViewCellAccessoryType::DisclosureIndicator:
            m_shownAccessory = std::make_shared<DisclosureIndicatorView>();
            break;
        case TableViewCellAccessoryType::Checkmark:
            m_shownAccessory = std::make_shared<CheckmarkView>();
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton: {
            m_accessoryButton = Button::buttonWithType(ButtonType::DetailDisclosure);
            // The capture is weak so that the button, a subview the cell owns, doesn't keep the
            // cell alive. m_table stays null until configureForTable runs.
            m_accessoryButton->addTarget(ControlEventTouchUpInside, [weak = weakCell()](Control&) {
                if (auto cell = weak.lock(); cell && cell->m_table)
                    cell->m_table->accessoryButtonTapped(*cell);
            });
            m_shownAccessory = m_accessoryButton;
            break;
        }
        }
    }
    // Added to the cell itself rather than the content view, so it stays outside the content area
    // that layoutSubviews narrows.
    if (m_shownAccessory)
        addSubview(m_shownAccessory);
    setNeedsLayout();
}

// Example: a 12-wide disclosure indicator gives 12 + 10 = 22.
double TableViewCell::accessoryWidth() const
{
    if (!m_shownAccessory)
        return 0;
    return m_shownAccessory->bounds().width() + accessoryMargin;
}

// The animated flag is ignored. Selection and highlight feed one combined lit state.
void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateHighlightedLabels();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateHighlightedLabels();
}

void TableViewCell::updateHighlightedLabels()
{
    // Lit means selected or highlighted, unless the selection style is None. The same flag shows
    // or hides the selected background view.
    bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    m_textLabel->setHighlighted(lit);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(lit);
    m_imageView->setHighlighted(lit);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!lit);
    // A redraw is needed because drawRect paints the selection gradient.
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool)
{
    // An unchanged value is a no-op. Leaving editing also drops the confirmation, so neither
    // rebuild brings it back.
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (!editing)
        m_showingDeleteConfirmation = false;
    rebuildEditingParts();
    rebuildAccessory();
}

// The handle only appears while editing; outside editing this just records the wish.
void TableViewCell::setShowsReorderControl(bool shows)
{
    m_showsReorderControl = shows;
    rebuildEditingParts();
}

// The table pointer is kept raw and not owned. It is set before the rebuild so the confirmation
// title and taps can reach the table. Repeated calls replace all earlier parts.
void TableViewCell::configureForTable(TableView* table, TableViewCellEditingStyle editingStyle, bool reorderable, GroupPosition position,
    bool drawsSeparator, const QColor& separatorColor)
{
    m_table = table;
    m_editingStyle = editingStyle;
    m_reorderable = reorderable;
    m_groupPosition = position;
    m_drawsSeparator = drawsSeparator;
    m_separatorColor = separatorColor;
    rebuildEditingParts();
    setNeedsDisplay();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing)
{
    if (showing == m_showingDeleteConfirmation)
        return;
    // Both rebuilds follow: the editing control turns its minus upright and the accessory gives
    // way to the button.
    m_showingDeleteConfirmation = showing;
    rebuildEditingParts();
    rebuildAccessory();
}

void TableViewCell::rebuildEditingParts()
{
    // The two Button members share one removal loop through pointers to them. The reorder control
    // is a View pointer, so it is handled separately.
    for (auto* part : { &m_editingControl, &m_deleteConfirmationButton })
        if (*part) {
            (*part)->removeFromSuperview();
            part->reset();
        }
    if (m_reorderControl) {
        m_reorderControl->removeFromSuperview();
        m_reorderControl.reset();
    }
    // A control is built only while editing with a style other than None. Its height is taken from
    // the current bounds.
    if (m_editing && m_editingStyle != TableViewCellEditingStyle::None) {
        bool insert = m_editingStyle == TableViewCellEditingStyle::Insert;
        m_editingControl = std::make_shared<Button>(QRectF(0, 0, editingControlWidth, bounds().height()));
        // The image is drawn turned while the confirmation shows.
        m_editingControl->setImage(editingControlImage(insert, m_showingDeleteConfirmation), ControlStateNormal);
        m_editingControl->setAdjustsImageWhenHighlighted(false);
        m_editingControl->addTarget(ControlEventTouchUpInside, [weak = weakCell()](Control&) {
            if (auto cell = weak.lock(); cell && cell->m_table)
                cell->m_table->editingControlTapped(*cell);
        });
        addSubview(m_editingControl);
    }
    // The handle shows if the table marks the row reorderable or the cell asks for it, but only
    // while editing.
    if (m_editing && (m_reorderable || m_showsReorderControl)) {
        m_reorderControl = std::make_shared<ReorderControlView>();
        addSubview(m_reorderControl);
    }
    // This depends only on the confirmation flag. Without a table, the title falls back to
    // "Delete".
    if (m_showingDeleteConfirmation) {
        m_deleteConfirmationButton = std::make_shared<Button>(QRectF(0, 0, confirmationWidth, confirmationHeight));
        std::string title = m_table ? m_table->deleteConfirmationTitle(*this) : std::string("Delete");
        m_deleteConfirmationButton->setTitle(title, ControlStateNormal);
        m_deleteConfirmationButton->titleLabel()->setFont(Font::boldSystemFont(14));
        m_deleteConfirmationButton->setBackgroundColor(QColor(204, 26, 26));
        m_deleteConfirmationButton->setCornerRadius(5);
        m_deleteConfirmationButton->setBorderWidth(1);
        m_deleteConfirmationButton->setBorderColor(QColor(120, 0, 0));
        m_deleteConfirmationButton->addTarget(ControlEventTouchUpInside, [weak = weakCell()](Control&) {
            if (auto cell = weak.lock(); cell && cell->m_table)
                cell->m_table->deleteConfirmationTapped(*cell);
        });
        addSubview(m_deleteConfirmationButton);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts it beneath every other subview, content view included.
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    if (m_selectedBackgroundView) {
        // Placed just above the background view, or at the bottom when there is none. Its
        // visibility starts from the selection state.
        insertSubview(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
    }
    setNeedsLayout();
}

void TableViewCell::setIndentationLevel(int level)
{
    // Negative levels clamp to 0.
    m_indentationLevel = std::max(0, level);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(double width)
{
    m_indentationWidth = width;
    setNeedsLayout();
}

// Example: width 320, level 1, indentation width 10, editing with the delete control, reorder
// handle and disclosure. left = 10, and the control spans 10–42. The reorder handle spans 288–320.
// The accessory sits at 266–278, so right = 266. The content spans 42–266.
void TableViewCell::layoutSubviews()
{
    QRectF area = bounds();
    double left = area.left() + m_indentationLevel * m_indentationWidth;
    double right = area.right();
    if (m_backgroundView)
        m_backgroundView->setFrame(area);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(area);
    if (m_editingControl) {
        m_editingControl->setFrame(QRectF(left, area.top(), editingControlWidth, area.height()));
        left += editingControlWidth;
    }
    if (m_reorderControl) {
        m_reorderControl->setFrame(QRectF(right - reorderControlWidth, area.top(), reorderControlWidth, area.height()));
        right -= reorderControlWidth;
    }
    if (m_deleteConfirmationButton) {
        // With right = 288 the button spans 214–278, and the content stops at 209, half a margin
        // before it.
        QRectF frame(right - accessoryMargin - confirmationWidth, area.center().y() - confirmationHeight / 2, confirmationWidth, confirmationHeight);
        m_deleteConfirmationButton->setFrame(frame);
        right = frame.left() - accessoryMargin / 2;
    } else if (m_shownAccessory) {
        QSizeF size = m_shownAccessory->bounds().size();
        m_shownAccessory->setFrame(QRectF(right - accessoryMargin - size.width(), area.center().y() - size.height() / 2, size.width(), size.height()));
        right -= accessoryWidth();
    }
    // Width clamps to 0 when the two sides overlap.
    QRectF content(left, area.top(), std::max(0.0, right - left), area.height());
    m_contentView->setFrame(content);

    // The standard labels and image, within the content view.
    QRectF inner = m_contentView->bounds();
    double x = inner.left() + textMargin;
    if (!m_imageView->image().isNull()) {
        QSizeF size = m_imageView->image().size();
        // Each side is capped at the row height on its own, so aspect is not kept: a 60×30 image
        // in a 44-high row becomes 44×30.
        size = size.boundedTo(QSizeF(inner.height(), inner.height()));
        m_imageView->setFrame(QRectF(inner.left(), inner.center().y() - size.height() / 2, size.width(), size.height()));
        x = m_imageView->frame().right() + textMargin;
    } else {
        // Without an image its frame collapses, and the text starts one margin in.
        m_imageView->setFrame(QRectF());
    }
    double width = std::max(0.0, inner.right() - textMargin - x);
    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFrame(QRectF(x, inner.top(), width, inner.height()));
        break;
    case TableViewCellStyle::Subtitle: {
        // Stacks the title over the detail, centred as a pair. An empty detail takes no height, so
        // the title centres alone. Line heights 22 and 17 in a 44 row give y = 2.5.
        double top = TextLayout::lineHeight(m_textLabel->font());
        double bottom = m_detailTextLabel->text().empty() ? 0 : TextLayout::lineHeight(m_detailTextLabel->font());
        double y = inner.top() + (inner.height() - top - bottom) / 2;
        m_textLabel->setFrame(QRectF(x, y, width, top));
        m_detailTextLabel->setFrame(QRectF(x, y + top, width, bottom));
        break;
    }
    case TableViewCellStyle::Value1: {
        // The detail takes its fitted width, capped at the space available, against the right
        // edge. The title gets the rest, minus one margin.
        double detailWidth = std::min(width, m_detailTextLabel->sizeThatFits(QSizeF()).width());
        m_detailTextLabel->setFrame(QRectF(x + width - detailWidth, inner.top(), detailWidth, inner.height()));
        m_textLabel->setFrame(QRectF(x, inner.top(), std::max(0.0, width - detailWidth - textMargin), inner.height()));
        break;
    }
    case TableViewCellStyle::Value2: {
        // A caption column of at most 67, then a 6-point gap, then the detail in the remaining
        // width.
        double column = std::min(67.0, width);
        m_textLabel->setFrame(QRectF(x, inner.top(), column, inner.height()));
        m_detailTextLabel->setFrame(QRectF(x + column + 6, inner.top(), std::max(0.0, width - column - 6), inner.height()));
        break;
    }
    }
}

void TableViewCell::drawRect(QPainter& painter, const QRectF& rect)
{
    // No gradient is painted when a selected background view exists; that view shows instead.
    bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None && !m_selectedBackgroundView;
    BezierPath shape = BezierPath::rect(rect);
    if (m_groupPosition != GroupPosition::None) {
        const double r = 10;
        // Inset by half a point so the 1px outline falls on whole pixels. Only Bottom and Single
        // rows also pull in their bottom edge.
        QRectF box = rect.adjusted(0.5, 0.5, -0.5, m_groupPosition == GroupPosition::Bottom || m_groupPosition == GroupPosition::Single ? -0.5 : 0);
        bool roundTop = m_groupPosition == GroupPosition::Top || m_groupPosition == GroupPosition::Single;
        bool roundBottom = m_groupPosition == GroupPosition::Bottom || m_groupPosition == GroupPosition::Single;
        shape = BezierPath();
        // Traces the box clockwise from the top-left. A row-end corner gets a radius-10 arc; other
        // corners stay square.
        shape.moveTo(QPointF(box.left(), box.top() + (roundTop ? r : 0)));
        if (roundTop)
            shape.addArc(QPointF(box.left() + r, box.top() + r), r, M_PI, 3 * M_PI / 2, ArcDirection::Clockwise);
        shape.addLineTo(QPointF(box.right() - (roundTop ? r : 0), box.top()));
        if (roundTop)
            shape.addArc(QPointF(box.right() - r, box.top() + r), r, 3 * M_PI / 2, 2 * M_PI, ArcDirection::Clockwise);
        shape.addLineTo(QPointF(box.right(), box.bottom() - (roundBottom ? r : 0)));
        if (roundBottom)
            shape.addArc(QPointF(box.right() - r, box.bottom() - r), r, 0, M_PI / 2, ArcDirection::Clockwise);
        shape.addLineTo(QPointF(box.left() + (roundBottom ? r : 0), box.bottom()));
        if (roundBottom)
            shape.addArc(QPointF(box.left() + r, box.bottom() - r), r, M_PI / 2, M_PI, ArcDirection::Clockwise);
        shape.closePath();
        // Filled only when there is no background view. A fully transparent background colour
        // falls back to white.
        if (!m_backgroundView)
            shape.fill(painter, backgroundColor().alpha() > 0 ? backgroundColor() : QColor(Qt::white));
    }
    if (lit) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        if (m_selectionStyle == TableViewCellSelectionStyle::Gray) {
            gradient.setColorAt(0, QColor(187, 187, 187));
            gradient.setColorAt(1, QColor(140, 140, 140));
        } else {
            gradient.setColorAt(0, QColor(5, 140, 245));
            gradient.setColorAt(1, QColor(1, 93, 230));
        }
        // Fills the same shape as the outline, so a grouped row's rounded corners survive the
        // selection gradient.
        painter.fillPath(shape.painterPath(), gradient);
    }
    // Grouped rows get the grey outline; plain rows get a 1px separator along the bottom when
    // enabled.
    if (m_groupPosition != GroupPosition::None) {
        shape.setLineWidth(1);
        shape.stroke(painter, groupBorder);
    } else if (m_drawsSeparator) {
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), m_separatorColor);
    }
}
