/*
 * Builds a push button from an ImageView subview and a Label subview. Per-state maps hold titles,
 * colours, images and background images. lookup() resolves a control state to a value through
 * fallbacks, and refreshContent() copies the resolved values into the two subviews after every
 * setter and every state change. layoutSubviews places the image and then the title inside the
 * content insets, following the content alignment. drawRect paints the background image, the
 * type's own chrome and the highlight glow.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The phone's rounded-rect button: blue title, white box, 9-point corners.
const QColor roundedRectTitleColor(50, 79, 133);
constexpr double roundedRectCornerRadius = 9;
// The default side length for badge-type buttons created with an empty frame.
constexpr double badgeSide = 22;
}

Button::Button(const QRectF& frame, ButtonType type)
    : Control(frame)
    , m_type(type)
{
    // Non-opaque because most types leave parts of their bounds unpainted, for example the rounded
    // box's corners.
    setOpaque(false);
    m_imageView = std::make_shared<ImageView>();
    m_titleLabel = std::make_shared<Label>();
    // Rounded-rect titles use 15-point bold; every other type uses 18-point bold.
    m_titleLabel->setFont(Font::boldSystemFont(type == ButtonType::RoundedRect ? 15 : 18));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // A rounded-rect button gets a blue normal title and a white highlighted one, matching the box
    // that turns blue in drawRect. Other types get only a white normal title.
    if (type == ButtonType::RoundedRect) {
        m_titleColors[ControlStateNormal] = roundedRectTitleColor;
        m_titleColors[ControlStateHighlighted] = Qt::white;
    } else {
        m_titleColors[ControlStateNormal] = Qt::white;
    }
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark
        || type == ButtonType::ContactAdd) {
        // A badge type created with an empty frame takes 22×22 bounds. A non-empty frame is kept
        // as given.
        if (frame.isEmpty())
            setBounds(QRectF(0, 0, badgeSide, badgeSide));
        setShowsTouchWhenHighlighted(true);
    }
    // Pushes the initial state's values into the subviews, so a new button shows its defaults
    // before any setter runs.
    refreshContent();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(QRectF(), type); }

template<typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    // Resolution order: the exact state first, then disabled, highlighted and selected in that
    // order, then normal. For example, Highlighted|Selected with values stored only for Selected
    // and Normal finds no exact or highlighted entry and returns the Selected value.
    if (auto it = values.find(state); it != values.end())
        return it->second;
    // Combined states fall back to their strongest part, then to normal.
    for (unsigned part : { unsigned(ControlStateDisabled), unsigned(ControlStateHighlighted), unsigned(ControlStateSelected) })
        if (state & part)
            if (auto it = values.find(part); it != values.end())
                return it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end())
        return it->second;
    // Nothing was found, not even for normal. Each caller then supplies its own default through
    // value_or.
    return std::nullopt;
}

void Button::setTitle(const std::string& title, unsigned state)
{
    // The value is stored under the exact state given, so a combined state can have its own entry.
    m_titles[state] = title;
    refreshContent();
}

std::string Button::titleForState(unsigned state) const { return lookup(m_titles, state).value_or(std::string()); }

void Button::setTitleColor(const QColor& color, unsigned state)
{
    m_titleColors[state] = color;
    refreshContent();
}

QColor Button::titleColorForState(unsigned state) const { return lookup(m_titleColors, state).value_or(QColor(Qt::white)); }

void Button::setTitleShadowColor(const QColor& color, unsigned state)
{
    m_titleShadowColors[state] = color;
    refreshContent();
}

// Returns an invalid QColor when no shadow colour resolves.
QColor Button::titleShadowColorForState(unsigned state) const { return lookup(m_titleShadowColors, state).value_or(QColor()); }

void Button::setImage(const Image& image, unsigned state)
{
    m_images[state] = image;
    refreshContent();
}

Image Button::imageForState(unsigned state) const { return lookup(m_images, state).value_or(Image()); }

void Button::setBackgroundImage(const Image& image, unsigned state)
{
    m_backgroundImages[state] = image;
    refreshContent();
}

Image Button::backgroundImageForState(unsigned state) const { return lookup(m_backgroundImages, state).value_or(Image()); }

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    // Insets change only placement, so a layout pass is enough and no content refresh is needed.
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    refreshContent();
    Control::stateDidChange();
}

void Button::refreshContent()
{
    // Every per-state value below is resolved for the same current state combination.
    unsigned current = state();
    m_titleLabel->setText(titleForState(current));
    m_titleLabel->setTextColor(titleColorForState(current));
    QColor shadow = titleShadowColorForState(current);
    m_titleLabel->setShadowColor(shadow);
    Image image = imageForState(current);
    m_imageView->setImage(image);
    // The phone darkens an image without a highlighted variant while it is pressed.
    bool darken = (current & ControlStateHighlighted) && m_adjustsImageWhenHighlighted && !m_images.count(ControlStateHighlighted);
    m_imageView->setAlpha(darken ? 0.6 : ((current & ControlStateDisabled) ? 0.5 : 1.0));
    // Both passes are requested: a new title or image can change the layout, and the background
    // image is drawn in drawRect.
    setNeedsLayout();
    setNeedsDisplay();
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    // The size given is ignored. The result is the image and title side by side plus the content
    // insets, but never smaller than the background image. Example: a 20×20 image, a 60×18 title
    // and insets of 5 on every side give 90×30; a 100×44 background raises this to 100×44. The
    // title and image edge insets are not counted.
    QSizeF image = currentImage().size();
    QSizeF title = m_titleLabel->sizeThatFits(QSizeF());
    QSizeF background = currentBackgroundImage().size();
    double width = image.width() + title.width() + m_contentEdgeInsets.left + m_contentEdgeInsets.right;
    double height = std::max(image.height(), title.height()) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom;
    return { std::max(width, background.width()), std::max(height, background.height()) };
}

void Button::layoutSubviews()
{
    QRectF content = m_contentEdgeInsets.insetRect(bounds());
    QSizeF imageSize = currentImage().size();
    // An empty title takes no room, so an image on its own is placed by the alignment alone.
    QSizeF titleSize = m_titleLabel->text().empty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF());
    // The title is clipped to the width left after the image, while the image is never shrunk. For
    // example, 100 points of content with a 30-point image narrows a 90-point title to 70.
    double availableTitleWidth = std::max(0.0, content.width() - imageSize.width());
    titleSize.setWidth(std::min(titleSize.width(), availableTitleWidth));
    double total = imageSize.width() + titleSize.width();
    double x = content.left();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center:
    case ContentHorizontalAlignment::Fill:
        // Fill is treated like Center horizontally. For example, 100 points of content and an
        // 80-point total start the image 10 points in.
        x += (content.width() - total) / 2;
        break;
    case ContentHorizontalAlignment::Right:
        x += content.width() - total;
        break;
    case ContentHorizontalAlignment::Left:
        break;
    }
    // The image and the title are each placed on their own height, so their tops may differ.
    auto verticalPlace = [&](double height) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            return content.top();
        case ContentVerticalAlignment::Bottom:
            return content.bottom() - height;
        case ContentVerticalAlignment::Fill:
        case ContentVerticalAlignment::Center:
            break;
        }
        return content.top() + (content.height() - height) / 2;
    };
    QRectF imageFrame(x, verticalPlace(imageSize.height()), imageSize.width(), imageSize.height());
    QRectF titleFrame(x + imageSize.width(), verticalPlace(titleSize.height()), titleSize.width(), titleSize.height());
    // Vertical Fill stretches only a non-empty image to the content height. The title stays
    // centred.
    if (contentVerticalAlignment() == ContentVerticalAlignment::Fill && !imageSize.isEmpty())
        imageFrame = QRectF(imageFrame.x(), content.top(), imageFrame.width(), content.height());
    // The image and title insets are applied after placement, so each one moves or shrinks only
    // its own frame.
    m_imageView->setFrame(m_imageEdgeInsets.insetRect(imageFrame));
    m_titleLabel->setFrame(m_titleEdgeInsets.insetRect(titleFrame));
}

void Button::drawRect(QPainter& painter, const QRectF& rect)
{
    unsigned current = state();
    Image background = backgroundImageForState(current);
    // The background image is drawn first and fills the whole rect. It is drawn at 60% opacity
    // while highlighted if the button adjusts images and no highlighted background was set.
    // save/restore keeps that opacity from reaching the chrome drawn after it.
    if (!background.isNull()) {
        painter.save();
        bool darken = (current & ControlStateHighlighted) && m_adjustsImageWhenHighlighted && !m_backgroundImages.count(ControlStateHighlighted);
        if (darken)
            painter.setOpacity(painter.opacity() * 0.6);
        background.drawInRect(painter, rect);
        painter.restore();
    }
    bool highlighted = current & ControlStateHighlighted;
    switch (m_type) {
    case ButtonType::RoundedRect: {
        // A background image replaces the rounded box entirely.
        if (!background.isNull())
            break;
        // The half-point inset keeps the one-point border inside the bounds.
        QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, roundedRectCornerRadius, roundedRectCornerRadius);
        if (highlighted) {
            QLinearGradient gradient(box.topLeft(), box.bottomLeft());
            gradient.setColorAt(0, QColor(5, 140, 245));
            gradient.setColorAt(1, QColor(1, 93, 230));
            painter.fillPath(path, gradient);
        } else {
            painter.fillPath(path, Qt::white);
        }
        painter.setPen(QPen(QColor(154, 154, 154), 1));
        painter.drawPath(path);
        break;
    }
    case ButtonType::DetailDisclosure:
    case ButtonType::InfoLight:
    case ButtonType::InfoDark:
    case ButtonType::ContactAdd: {
        // An image for the current state replaces the badge.
        if (!currentImage().isNull())
            break;
        // A 20-point circle centred in the rect with a white 2-point ring, so it fits within the
        // 22-point default bounds.
        QRectF circle(rect.center().x() - 10, rect.center().y() - 10, 20, 20);
        QColor fill = m_type == ButtonType::InfoLight ? QColor(Qt::white) : (m_type == ButtonType::InfoDark ? QColor(60, 60, 60) : QColor(36, 112, 216));
        QColor mark = m_type == ButtonType::InfoLight ? QColor(36, 112, 216) : QColor(Qt::white);
        painter.save();
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(highlighted ? fill.darker(130) : fill);
        painter.drawEllipse(circle);
        painter.setPen(QPen(mark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPointF c = circle.center();
        // Detail disclosure draws a chevron, contact-add draws a plus, and the two info types draw
        // a stem with a dot above it.
        if (m_type == ButtonType::DetailDisclosure) {
            painter.drawPolyline(QPolygonF({ c + QPointF(-2, -4.5), c + QPointF(2.5, 0), c + QPointF(-2, 4.5) }));
        } else if (m_type == ButtonType::ContactAdd) {
            painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
            painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
        } else {
            painter.drawLine(c + QPointF(0, -1), c + QPointF(0, 5));
            painter.drawPoint(c + QPointF(0, -4.5));
        }
        painter.restore();
        break;
    }
    case ButtonType::Custom:
        break;
    }
    // The glow is drawn last, over the chrome. It has a 20-point radius around the centre and is
    // filled into the rect widened by 10 points on each side.
    if (highlighted && m_showsTouchWhenHighlighted) {
        QRadialGradient glow(rect.center(), 20);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect.adjusted(-10, -10, 10, 10), glow);
    }
}
