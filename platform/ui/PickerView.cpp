/*
 * Draws a slot-machine picker of side-by-side wheels and turns vertical drags or taps on a wheel
 * into a row selection. Wheel counts are fetched lazily from the data source by ensureWheels,
 * which every query and the drawing call first. Each wheel keeps a selected row and a fractional
 * offset, its scroll position in rows. A drag moves only the offset, and settle() snaps the offset
 * back to a whole row and reports a changed row to the delegate. Row heights, wheel widths and
 * titles come from the delegate, with defaults when it gives none.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Font.h"
#include "platform/ui/PrecomposedText.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr double sideMargin = 9;
constexpr double wheelGap = 4;
// A finger that moves less than this taps a row instead of turning the wheel.
constexpr double tapSlop = 6;
}

PickerView::PickerView(const QRectF& frame)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width() > 0 ? frame.width() : 320, height)))
{
    setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Marks the wheels stale so the next query or draw fetches the counts from the new data
    // source.
    m_loaded = false;
    setNeedsDisplay();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    setNeedsDisplay();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    setNeedsDisplay();
}

void PickerView::ensureWheels()
{
    if (m_loaded)
        return;
    m_loaded = true;
    auto dataSource = m_dataSource.lock();
    // With no data source there are no wheels; negative counts from it count as 0.
    int count = dataSource ? std::max(0, dataSource->numberOfComponentsInPickerView(*this)) : 0;
    std::vector<Wheel> wheels(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        Wheel& wheel = wheels[size_t(c)];
        wheel.rows = std::max(0, dataSource->numberOfRowsInComponent(*this, c));
        // A reload keeps each wheel's row where it still exists.
        if (size_t(c) < m_wheels.size())
            wheel.selected = std::min(m_wheels[size_t(c)].selected, std::max(0, wheel.rows - 1));
        wheel.offset = wheel.selected;
    }
    m_wheels = std::move(wheels);
}

void PickerView::reloadAllComponents()
{
    m_loaded = false;
    ensureWheels();
    setNeedsDisplay();
}

// Any single wheel's reload reloads all of them.
void PickerView::reloadComponent(int) { reloadAllComponents(); }

int PickerView::numberOfComponents()
{
    ensureWheels();
    return int(m_wheels.size());
}

int PickerView::numberOfRowsInComponent(int component)
{
    ensureWheels();
    if (component < 0 || component >= int(m_wheels.size()))
        return 0;
    return m_wheels[size_t(component)].rows;
}

int PickerView::selectedRowInComponent(int component)
{
    ensureWheels();
    // Returns -1 both for a wheel that does not exist and for one with no rows.
    if (component < 0 || component >= int(m_wheels.size()) || m_wheels[size_t(component)].rows == 0)
        return -1;
    return m_wheels[size_t(component)].selected;
}

void PickerView::selectRow(int row, int component, bool)
{
    ensureWheels();
    if (component < 0 || component >= int(m_wheels.size()))
        return;
    // Selection from code snaps at once and never calls didSelectRow.
    settle(component, row, false);
}

void PickerView::settle(int component, int row, bool notify)
{
    Wheel& wheel = m_wheels[size_t(component)];
    if (wheel.rows == 0)
        return;
    // A row beyond either end lands on the nearest end: with 5 rows, row 9 becomes row 4 and row
    // -1 becomes row 0.
    row = std::clamp(row, 0, wheel.rows - 1);
    bool changed = row != wheel.selected;
    wheel.selected = row;
    wheel.offset = row;
    setNeedsDisplay();
    if (notify && changed)
        if (auto delegate = m_delegate.lock()) {
            // Holds the picker alive through the delegate call in case the delegate drops its last
            // reference to it.
            auto keepAlive = weak_from_this().lock();
            delegate->didSelectRow(*this, row, component);
        }
}

double PickerView::rowHeightForComponent(int component)
{
    if (auto delegate = m_delegate.lock())
        if (auto height = delegate->rowHeightForComponent(*this, component); height && *height > 0)
            return *height;
    return defaultRowHeight;
}

QRectF PickerView::rectForComponent(int component)
{
    ensureWheels();
    int count = int(m_wheels.size());
    if (component < 0 || component >= count)
        return {};
    QRectF area = bounds().adjusted(sideMargin, 0, -sideMargin, 0);
    double available = area.width() - wheelGap * (count - 1);
    // Without delegate widths, the space is shared evenly: bounds 320 wide with 2 wheels leave 302
    // points, less 4 for the gap, so each wheel is 149 points and the second starts at 9 + 149 + 4
    // = 162. A delegate width replaces one share without resizing the others.
    std::vector<double> widths(size_t(count), available / count);
    if (auto delegate = m_delegate.lock()) {
        for (int c = 0; c < count; ++c)
            if (auto width = delegate->widthForComponent(*this, c))
                widths[size_t(c)] = std::max(0.0, *width);
    }
    double x = area.left();
    for (int c = 0; c < component; ++c)
        x += widths[size_t(c)] + wheelGap;
    return { x, area.top(), widths[size_t(component)], area.height() };
}

int PickerView::componentAt(const QPointF& point)
{
    for (int c = 0; c < numberOfComponents(); ++c)
        if (rectForComponent(c).contains(point))
            return c;
    // Touches in the side margins or the gaps between wheels hit no wheel.
    return -1;
}

void PickerView::touchesBegan(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    m_touchStart = touch->locationInView(this);
    m_trackedComponent = componentAt(m_touchStart);
    m_dragged = false;
    if (m_trackedComponent >= 0)
        m_offsetAtStart = m_wheels[size_t(m_trackedComponent)].offset;
}

void PickerView::touchesMoved(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    if (!touch || m_trackedComponent < 0)
        return;
    double dy = touch->locationInView(this).y() - m_touchStart.y();
    // Once the finger has passed the slop, the touch stays a drag even if it comes back.
    if (std::abs(dy) > tapSlop)
        m_dragged = true;
    if (!m_dragged)
        return;
    Wheel& wheel = m_wheels[size_t(m_trackedComponent)];
    // Dragging down scrolls toward earlier rows. With 40-point rows, an offset of 3 and a drag of
    // 90 points down, the offset becomes 3 - 2.25 = 0.75. The half-row limits keep rounding on the
    // first or last row.
    wheel.offset = std::clamp(m_offsetAtStart - dy / rowHeightForComponent(m_trackedComponent), -0.5, std::max(0.0, wheel.rows - 0.5));
    setNeedsDisplay();
}

void PickerView::touchesEnded(const TouchSet& touches, const Event&)
{
    Touch* touch = touches.anyObject();
    int component = m_trackedComponent;
    m_trackedComponent = -1;
    if (!touch || component < 0 || component >= int(m_wheels.size()))
        return;
    Wheel& wheel = m_wheels[size_t(component)];
    if (m_dragged) {
        // The offset rounds to the nearest row; a -0.5 offset rounds to -1, and settle clamps that
        // to row 0.
        settle(component, int(std::lround(wheel.offset)), true);
        return;
    }
    // A tap: the row under the finger, counted from the middle row.
    double fromMiddle = (touch->locationInView(this).y() - bounds().center().y()) / rowHeightForComponent(component);
    settle(component, wheel.selected + int(std::lround(fromMiddle)), true);
}

void PickerView::touchesCancelled(const TouchSet&, const Event&)
{
    if (m_trackedComponent >= 0 && m_trackedComponent < int(m_wheels.size())) {
        Wheel& wheel = m_wheels[size_t(m_trackedComponent)];
        // A cancelled drag returns the wheel to its selected row without telling the delegate.
        wheel.offset = wheel.selected;
        setNeedsDisplay();
    }
    m_trackedComponent = -1;
}

void PickerView::drawRect(QPainter& painter, const QRectF& rect)
{
    ensureWheels();
    QLinearGradient frame(rect.topLeft(), rect.bottomLeft());
    frame.setColorAt(0, QColor(100, 100, 110));
    frame.setColorAt(0.5, QColor(60, 60, 70));
    frame.setColorAt(1, QColor(100, 100, 110));
    painter.fillRect(rect, frame);
    auto delegate = m_delegate.lock();
    Font font = Font::boldSystemFont(20);
    painter.setFont(font.qfont());
    double middle = rect.center().y();
    for (int c = 0; c < int(m_wheels.size()); ++c) {
        QRectF wheelRect = rectForComponent(c);
        QLinearGradient shade(wheelRect.topLeft(), wheelRect.bottomLeft());
        shade.setColorAt(0, QColor(150, 150, 150));
        shade.setColorAt(0.2, Qt::white);
        shade.setColorAt(0.8, Qt::white);
        shade.setColorAt(1, QColor(150, 150, 150));
        painter.fillRect(wheelRect, shade);
        const Wheel& wheel = m_wheels[size_t(c)];
        double rowHeight = rowHeightForComponent(c);
        painter.save();
        painter.setClipRect(wheelRect);
        painter.setPen(Qt::black);
        // Draws only the rows that reach the wheel's visible height, plus one extra at each end,
        // clamped to the wheel's rows.
        int first = std::max(0, int(std::floor(wheel.offset - middle / rowHeight)) - 1);
        int last = std::min(wheel.rows - 1, int(std::ceil(wheel.offset + middle / rowHeight)) + 1);
        for (int row = first; row <= last; ++row) {
            // A row whose index equals the offset is centered on the view's middle line.
            double y = middle + (row - wheel.offset) * rowHeight - rowHeight / 2;
            std::string title = delegate ? delegate->titleForRow(*this, row, c) : std::string();
            painter.drawText(QRectF(wheelRect.left() + 10, y, wheelRect.width() - 20, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                PrecomposedText::drawnForm(QString::fromStdString(title), painter.font()));
        }
        painter.restore();
    }
    if (m_showsSelectionIndicator && !m_wheels.empty()) {
        // The selection bar spans all wheels and takes the first wheel's row height.
        double rowHeight = rowHeightForComponent(0);
        QRectF bar(rect.left() + sideMargin - 2, middle - rowHeight / 2, rect.width() - 2 * sideMargin + 4, rowHeight);
        painter.fillRect(bar, QColor(140, 150, 220, 90));
        painter.setPen(QPen(QColor(110, 120, 170), 1));
        painter.drawRect(bar);
    }
}
