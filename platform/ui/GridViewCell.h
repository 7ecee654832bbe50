#pragma once

// A tile of a GridView. Its content view fills it and holds what the tile shows; the grid
// reuses tiles by their identifier. A selected tile with the glow selection style draws a soft
// halo of the glow colour around its content, reaching `selectionGlowShadowRadius` points
// beyond the tile's edges (the tile does not clip, so the halo shows in the gaps between tiles).

#include "platform/ui/View.h"

#include <QColor>

#include <memory>
#include <string>

enum class GridViewCellSelectionStyle { Glow = 0, None = 1 };

class GridViewCell : public View {
public:
    static constexpr double defaultGlowRadius = 12;

    GridViewCell(const QRectF& frame, const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }

    GridViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(GridViewCellSelectionStyle style);
    const QColor& selectionGlowColor() const { return m_selectionGlowColor; }
    void setSelectionGlowColor(const QColor& color);
    double selectionGlowShadowRadius() const { return m_selectionGlowShadowRadius; }
    void setSelectionGlowShadowRadius(double radius);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Whether the halo is on screen now.
    bool isShowingGlow() const;
    const std::shared_ptr<View>& glowView() const { return m_glowView; }

    virtual void prepareForReuse() { }

    void layoutSubviews() override;

protected:
    // For tiles made before their grid names them.
    void setReuseIdentifier(const std::string& identifier) { m_reuseIdentifier = identifier; }

private:
    void updateGlow();

    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_glowView;
    std::shared_ptr<View> m_contentView;
    GridViewCellSelectionStyle m_selectionStyle { GridViewCellSelectionStyle::Glow };
    QColor m_selectionGlowColor { 255, 255, 255, 128 };
    double m_selectionGlowShadowRadius { defaultGlowRadius };
    bool m_selected { false };
};
