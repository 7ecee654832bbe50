#pragma once

// The button a bar makes for a bar button item: it draws the item (title, image or system
// glyph, in the item's style) and presses the item on touch-up-inside. The back button of a
// navigation bar is one too, with an arrow-shaped left edge.

#include "platform/ui/Control.h"

class BarButtonItem;

class BarButton : public Control {
public:
    enum class Shape { Item, Back };

    BarButton(std::shared_ptr<BarButtonItem> item, Shape shape = Shape::Item);
    ~BarButton() override;

    const std::shared_ptr<BarButtonItem>& item() const { return m_item; }
    Shape shape() const { return m_shape; }
    // A back button's title.
    void setBackTitle(const std::string& title);
    const std::string& backTitle() const { return m_backTitle; }
    void setButtonColor(const QColor& color);
    // A navigation bar draws plain items bordered too, as the phone does.
    void setBordersPlainItems(bool borders);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    bool isBordered() const;
    std::string displayedTitle() const;
    void drawGlyph(QPainter& painter, const QRectF& rect, const QColor& color) const;

    std::shared_ptr<BarButtonItem> m_item;
    Shape m_shape;
    std::string m_backTitle;
    QColor m_buttonColor { 88, 113, 150 };
    bool m_bordersPlainItems { false };
};
