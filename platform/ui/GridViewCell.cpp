/*
 * Gives a grid tile a content view that follows the tile's size and, beneath it, a halo view
 * reaching the glow radius beyond each edge. Every setter and layoutSubviews funnel into
 * updateGlow, which resizes the halo, passes it the colour and radius, and shows it only when the
 * tile is selected with the glow style. The halo paints rings clipped to the band outside the
 * tile's own rectangle.
 */
#include "platform/ui/GridViewCell.h"

#include <QPainter>
#include <algorithm>
#include <QPainterPath>

namespace {

// The halo: rings of the glow colour growing fainter outward from the tile's edge.
class GlowView : public View {
public:
    GlowView(QColor color, double radius)
        : m_color(color)
        , m_radius(radius)
    {
        setUserInteractionEnabled(false);
    }

    void setLook(QColor color, double radius)
    {
        m_color = color;
        m_radius = radius;
        setNeedsDisplay();
    }

    void drawRect(QPainter& painter, const QRectF&) override
    {
        // A zero radius leaves nothing to draw.
        if (m_radius <= 0)
            return;
        constexpr int rings = 12;
        painter.setRenderHint(QPainter::Antialiasing);
        // The glow view extends radius past the tile on every side, so shrinking its bounds by
        // radius gives the tile's rectangle in its own coordinates.
        const QRectF tile = bounds().adjusted(m_radius, m_radius, -m_radius, -m_radius);
        // Only beyond the edges: a tile whose content is clear shows its own background as it is.
        QPainterPath beyond;
        beyond.addRect(bounds());
        beyond.addRect(tile);
        // A QPainterPath fills odd-even by default, so the inner rectangle becomes a hole and only
        // the band outside the tile is painted.
        painter.setClipPath(beyond, Qt::IntersectClip);
        for (int ring = rings; ring >= 1; --ring) {
            const double spread = m_radius * ring / rings;
            QColor color = m_color;
            // Outer rings are fainter and overlapping rings add up toward the edge: with the
            // default alpha of about 0.5, ring 1 gets 0.5 × 1 / 12 × 2 ≈ 0.08 and ring 12 only 0.5
            // × (1/12) / 12 × 2 ≈ 0.007.
            color.setAlphaF(m_color.alphaF() * (1.0 - double(ring - 1) / rings) / rings * 2);
            QPainterPath path;
            // The corner radius grows with the spread, so inner rings are nearly square and outer
            // ones rounder.
            path.addRoundedRect(tile.adjusted(-spread, -spread, spread, spread), spread, spread);
            painter.fillPath(path, color);
        }
    }

private:
    QColor m_color;
    double m_radius;
};

}

GridViewCell::GridViewCell(const QRectF& frame, const std::string& reuseIdentifier)
    : View(frame)
    , m_reuseIdentifier(reuseIdentifier)
{
    m_glowView = std::make_shared<GlowView>(m_selectionGlowColor, m_selectionGlowShadowRadius);
    m_glowView->setHidden(true);
    // Added before the content view so the halo sits beneath it.
    addSubview(m_glowView);
    m_contentView = std::make_shared<View>(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView);
    updateGlow();
}

void GridViewCell::setSelectionStyle(GridViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    updateGlow();
}

void GridViewCell::setSelectionGlowColor(const QColor& color)
{
    m_selectionGlowColor = color;
    updateGlow();
}

void GridViewCell::setSelectionGlowShadowRadius(double radius)
{
    // A negative radius clamps to zero, which hides nothing but draws no rings.
    m_selectionGlowShadowRadius = std::max(0.0, radius);
    updateGlow();
}

void GridViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateGlow();
}

bool GridViewCell::isShowingGlow() const
{
    return !m_glowView->isHidden();
}

void GridViewCell::layoutSubviews()
{
    // Rerun here so the halo frame follows any change of the tile's bounds.
    updateGlow();
}

void GridViewCell::updateGlow()
{
    const double radius = m_selectionGlowShadowRadius;
    m_glowView->setFrame(bounds().adjusted(-radius, -radius, radius, radius));
    // The cast relies on m_glowView being made as a GlowView in the constructor and never
    // replaced.
    static_cast<GlowView&>(*m_glowView).setLook(m_selectionGlowColor, radius);
    m_glowView->setHidden(!m_selected || m_selectionStyle != GridViewCellSelectionStyle::Glow);
}
