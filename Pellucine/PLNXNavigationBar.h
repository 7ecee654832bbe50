#pragma once

// The movie list's navigation bar: an orange bar drawn from a tiled picture, buttons in a
// translucent orange tint, and a soft shadow hanging below its bottom edge over the content.

#include "platform/ui/NavigationBar.h"

#include <memory>

class ImageView;

class PLNXNavigationBar : public NavigationBar {
public:
    static constexpr double shadowHeight = 10;

    PLNXNavigationBar();

    const std::shared_ptr<ImageView>& shadowImageView() const { return m_shadowImageView; }

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    std::shared_ptr<ImageView> m_shadowImageView;
};
