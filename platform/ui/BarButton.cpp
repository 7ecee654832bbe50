/*
 * Draws a bar button for a BarButtonItem, or a back button when built with Shape::Back. The item
 * supplies the enabled state, style, title, image, fixed width and system glyph. A press is
 * forwarded to the item on touch-up-inside through a weak reference. sizeThatFits and drawRect
 * choose content in the same order: title, else image, else system glyph. That keeps the measured
 * width in line with what is drawn. Bordered buttons get a gradient plate, either rounded or
 * arrow-shaped; plain ones show only a glow while pressed.
 */
#include "platform/ui/BarButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Font.h"
#include "platform/ui/PrecomposedText.h"

#include <QPainter>

namespace {
constexpr double buttonHeight = 30;
constexpr double horizontalPadding = 10;
constexpr double glyphSide = 20;
constexpr double backArrowWidth = 10;
const QColor doneBlue(36, 102, 216);

Font titleFont() { return Font::boldSystemFont(12); }
}

BarButton::BarButton(std::shared_ptr<BarButtonItem> item, Shape shape)
    : Control(QRectF(0, 0, 50, buttonHeight))
    , m_item(std::move(item))
    , m_shape(shape)
{
    // The view is not opaque, because the rounded or arrow plate leaves its corners unpainted.
    setOpaque(false);
    if (m_item) {
        // The item's enabled state is copied once, here; later changes to the item do not reach
        // this button through this line.
        setEnabled(m_item->isEnabled());
        // The target holds the item weakly, so the button does not keep it alive. Once the item is
        // gone, a press does nothing.
        std::weak_ptr<BarButtonItem> weakItem = m_item;
        addTarget(ControlEventTouchUpInside, [weakItem](Control&) {
            if (auto item = weakItem.lock())
                item->press();
        });
    }
}

BarButton::~BarButton() = default;

void BarButton::setBackTitle(const std::string& title)
{
    m_backTitle = title;
    setNeedsDisplay();
}

void BarButton::setButtonColor(const QColor& color)
{
    m_buttonColor = color;
    setNeedsDisplay();
}

void BarButton::setBordersPlainItems(bool borders)
{
    m_bordersPlainItems = borders;
    setNeedsDisplay();
}

bool BarButton::isBordered() const
{
    // A back button is always bordered. An item button is bordered when plain items are forced to
    // be, or when its style is not Plain. With no item it is never bordered.
    if (m_shape == Shape::Back)
        return true;
    return m_item && (m_bordersPlainItems || m_item->style() != BarButtonItemStyle::Plain);
}

std::string BarButton::displayedTitle() const
{
    // A back button shows only m_backTitle, whatever the item's title is.
    if (m_shape == Shape::Back)
        return m_backTitle;
    return m_item ? m_item->title() : std::string();
}

QSizeF BarButton::sizeThatFits(const QSizeF&) const
{
    // A positive fixed width on the item overrides all measuring.
    if (m_item && m_item->width() > 0)
        return { m_item->width(), buttonHeight };
    double width = 0;
    std::string title = displayedTitle();
    // Example: a title 40 points wide gives 40 + 20 = 60, and a back button adds 5 for 65. With no
    // title, image or width, the result is 20 + 20 = 40.
    if (!title.empty())
        width = titleFont().sizeOfString(title).width() + 2 * horizontalPadding;
    else if (m_item && !m_item->image().isNull())
        width = m_item->image().size().width() + 2 * horizontalPadding;
    else
        width = glyphSide + 2 * horizontalPadding;
    if (m_shape == Shape::Back)
        width += backArrowWidth / 2;
    // The width never goes below 32 points, and the height is always 30.
    return { std::max(width, 32.0), buttonHeight };
}

void BarButton::drawRect(QPainter& painter, const QRectF& rect)
{
    bool pressed = isHighlighted();
    // Insetting by half a point puts the one-point outline on pixel centres.
    QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (isBordered()) {
        BezierPath shape;
        // The back plate's point sits at the left middle. It slants out to the top and bottom
        // edges over backArrowWidth and ends in two right corners of radius 5.
        if (m_shape == Shape::Back) {
            double r = 5;
            shape.moveTo(QPointF(box.left(), box.center().y()));
            shape.addLineTo(QPointF(box.left() + backArrowWidth, box.top()));
            shape.addLineTo(QPointF(box.right() - r, box.top()));
            shape.addArc(QPointF(box.right() - r, box.top() + r), r, -M_PI / 2, 0, ArcDirection::Clockwise);
            shape.addLineTo(QPointF(box.right(), box.bottom() - r));
            shape.addArc(QPointF(box.right() - r, box.bottom() - r), r, 0, M_PI / 2, ArcDirection::Clockwise);
            shape.addLineTo(QPointF(box.left() + backArrowWidth, box.bottom()));
            shape.closePath();
        } else {
            shape = BezierPath::roundedRect(box, 5);
        }
        // The done blue applies only to a Done-style item button. Back buttons and other styles
        // use m_buttonColor.
        QColor fill = (m_item && m_item->style() == BarButtonItemStyle::Done && m_shape == Shape::Item) ? doneBlue : m_buttonColor;
        // Pressing darkens the base colour before the gradient is built, so the whole plate
        // darkens.
        if (pressed)
            fill = fill.darker(140);
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, fill.lighter(125));
        gradient.setColorAt(0.5, fill.lighter(105));
        // Stops at 0.5 and 0.5001 give a hard edge in the middle: a lighter top half over a flat
        // lower half.
        gradient.setColorAt(0.5001, fill);
        gradient.setColorAt(1, fill.darker(105));
        painter.fillPath(shape.painterPath(), gradient);
        shape.stroke(painter, QColor(0, 0, 0, 140));
    }
    // A disabled button draws its text and glyph in translucent white.
    QColor ink = isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110);
    // The glow is the only pressed feedback a plain button gets, because it has no plate to
    // darken.
    if (!isBordered() && pressed) {
        QRadialGradient glow(rect.center(), rect.height() / 2 + 6);
        glow.setColorAt(0, QColor(255, 255, 255, 170));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect, glow);
    }
    QRectF content = rect;
    // Content moves right by half the arrow width, matching the 5 points that sizeThatFits added
    // for back buttons.
    if (m_shape == Shape::Back)
        content.adjust(backArrowWidth / 2, 0, 0, 0);
    std::string title = displayedTitle();
    if (!title.empty()) {
        const QFont font = titleFont().qfont();
        const QString drawn = PrecomposedText::drawnForm(QString::fromStdString(title), font);
        painter.setFont(font);
        // The text is drawn first in dark ink one point higher, as a shadow, then again in ink at
        // its place.
        painter.setPen(QColor(0, 0, 0, 120));
        painter.drawText(content.translated(0, -1), Qt::AlignCenter, drawn);
        painter.setPen(ink);
        painter.drawText(content, Qt::AlignCenter, drawn);
        // A title takes precedence, so neither the image nor a glyph is drawn with it.
        return;
    }
    if (m_item && !m_item->image().isNull()) {
        QSizeF size = m_item->image().size();
        QRectF target(content.center().x() - size.width() / 2, content.center().y() - size.height() / 2, size.width(), size.height());
        painter.save();
        // A disabled image is drawn at 0.45 of the current opacity. save and restore keep that
        // opacity from affecting later drawing.
        if (!isEnabled())
            painter.setOpacity(painter.opacity() * 0.45);
        m_item->image().drawInRect(painter, target);
        painter.restore();
        return;
    }
    // The glyph box is 20 by 20, centred in the content area.
    drawGlyph(painter, QRectF(content.center().x() - glyphSide / 2, content.center().y() - glyphSide / 2, glyphSide, glyphSide), ink);
}

void BarButton::drawGlyph(QPainter& painter, const QRectF& r, const QColor& color) const
{
    // An item without a system item draws no glyph.
    if (!m_item || !m_item->systemItem())
        return;
    // save and restore keep the glyph's pen and brush from leaking into the caller's painter.
    painter.save();
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPointF c = r.center();
    switch (*m_item->systemItem()) {
    case BarButtonSystemItem::Add:
        painter.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 7));
        break;
    case BarButtonSystemItem::Trash:
        painter.drawLine(QPointF(r.left() + 3, r.top() + 4), QPointF(r.right() - 3, r.top() + 4));
        painter.drawLine(QPointF(c.x() - 3, r.top() + 1), QPointF(c.x() + 3, r.top() + 1));
        painter.drawRect(QRectF(r.left() + 5, r.top() + 6, r.width() - 10, r.height() - 7));
        painter.drawLine(QPointF(c.x(), r.top() + 9), QPointF(c.x(), r.bottom() - 4));
        break;
    case BarButtonSystemItem::Action:
        painter.drawRect(QRectF(r.left() + 2, r.top() + 8, r.width() - 4, r.height() - 8));
        painter.drawLine(QPointF(c.x(), r.top() + 14), QPointF(c.x(), r.top()));
        painter.drawPolyline(QPolygonF({ QPointF(c.x() - 4, r.top() + 4), QPointF(c.x(), r.top()), QPointF(c.x() + 4, r.top() + 4) }));
        break;
    case BarButtonSystemItem::Play:
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({ QPointF(r.left() + 4, r.top() + 2), QPointF(r.right() - 2, c.y()), QPointF(r.left() + 4, r.bottom() - 2) }));
        break;
    case BarButtonSystemItem::Pause:
        painter.fillRect(QRectF(r.left() + 4, r.top() + 2, 4, r.height() - 4), color);
        painter.fillRect(QRectF(r.right() - 8, r.top() + 2, 4, r.height() - 4), color);
        break;
    case BarButtonSystemItem::Rewind:
    case BarButtonSystemItem::FastForward: {
        bool forward = *m_item->systemItem() == BarButtonSystemItem::FastForward;
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Two triangles 9 points wide, offset by 0 and 9. For FastForward in a box with left edge
        // 0, they span x 0 to 9 and 9 to 18 and point right. Rewind mirrors this from the right
        // edge.
        for (double offset : { 0.0, 9.0 }) {
            double x0 = forward ? r.left() + offset : r.right() - offset;
            double x1 = forward ? x0 + 9 : x0 - 9;
            painter.drawPolygon(QPolygonF({ QPointF(x0, r.top() + 4), QPointF(x1, c.y()), QPointF(x0, r.bottom() - 4) }));
        }
        break;
    }
    case BarButtonSystemItem::Stop:
        painter.drawLine(r.topLeft() + QPointF(4, 4), r.bottomRight() - QPointF(4, 4));
        painter.drawLine(r.topRight() + QPointF(-4, 4), r.bottomLeft() + QPointF(4, -4));
        break;
    case BarButtonSystemItem::Search:
        painter.drawEllipse(QRectF(r.left() + 2, r.top() + 2, 11, 11));
        painter.drawLine(QPointF(r.left() + 12, r.top() + 12), QPointF(r.right() - 2, r.bottom() - 2));
        break;
    case BarButtonSystemItem::Refresh:
        // Qt takes arc angles in sixteenths of a degree, so this arc starts at 30 degrees and
        // spans 300, leaving a 60-degree opening.
        painter.drawArc(r.adjusted(3, 3, -3, -3), 30 * 16, 300 * 16);
        break;
    case BarButtonSystemItem::Camera:
        painter.drawRoundedRect(QRectF(r.left() + 1, r.top() + 5, r.width() - 2, r.height() - 8), 2, 2);
        painter.drawEllipse(QRectF(c.x() - 4, c.y() - 2, 8, 8));
        break;
    case BarButtonSystemItem::Compose:
        painter.drawRect(QRectF(r.left() + 2, r.top() + 4, r.width() - 8, r.height() - 6));
        painter.drawLine(QPointF(c.x(), c.y() + 2), QPointF(r.right(), r.top()));
        break;
    case BarButtonSystemItem::Reply:
        painter.drawPolyline(QPolygonF({ QPointF(c.x() - 2, r.top() + 3), QPointF(r.left() + 2, c.y()), QPointF(c.x() - 2, r.bottom() - 3) }));
        painter.drawLine(QPointF(r.left() + 2, c.y()), QPointF(r.right() - 2, c.y()));
        break;
    case BarButtonSystemItem::Organize:
    case BarButtonSystemItem::Bookmarks:
        painter.drawRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() - 5));
        painter.drawLine(QPointF(r.left() + 3, r.top() + 8), QPointF(r.right() - 3, r.top() + 8));
        break;
    // Any other system item draws nothing.
    default:
        break;
    }
    painter.restore();
}
