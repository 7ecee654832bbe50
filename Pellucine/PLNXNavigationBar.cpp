/*
 * Draws the navigation bar from a tiled picture and hangs a shadow image below it; without that
 * picture it falls back to the standard bar drawing.
 */
#include "Pellucine/PLNXNavigationBar.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QPainter>

PLNXNavigationBar::PLNXNavigationBar()
{
    setTintColor(QColor::fromRgbF(236 / 255.0, 106 / 255.0, 28 / 255.0, 0.2));
    // The shadow starts at barHeight, just under the bar, and shows outside the bar only because
    // clipping is turned off below.
    m_shadowImageView = std::make_shared<ImageView>(QRectF(0, barHeight, bounds().width(), shadowHeight));
    m_shadowImageView->setImage(Image::named("PLNXNavigationBarShadow.png"));
    m_shadowImageView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    addSubview(m_shadowImageView);
    setClipsToBounds(false);
}

void PLNXNavigationBar::drawRect(QPainter& painter, const QRectF& rect)
{
    const Image background = Image::named("PLNXNavigationBarBackground.png");
    if (background.isNull())
        return NavigationBar::drawRect(painter, rect);
    // Tiled from the origin of a vertically flipped space, as the bar's layer drew it.
    painter.save();
    painter.scale(1, -1);
    // With y flipped, the area from top to bottom maps to -bottom up to -top, so the tiling starts
    // from the flipped origin.
    painter.fillRect(QRectF(rect.left(), -rect.bottom(), rect.width(), rect.height()), QBrush(background.qimage()));
    painter.restore();
}
