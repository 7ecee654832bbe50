#pragma once

// A push button. Title, title colour, title shadow colour, image and background image are set
// per control state; a state without its own value shows the normal state's. The title and the
// image are laid out side by side (image first) by the content alignment and edge insets.
// Custom buttons draw nothing but what they are given; rounded-rect buttons draw the phone's
// white rounded box; the detail-disclosure and info types draw their small round badges.

#include "platform/ui/Control.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <map>
#include <optional>

class Label;
class ImageView;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    explicit Button(const QRectF& frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return m_type; }

    void setTitle(const std::string& title, unsigned state);
    std::string titleForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(state()); }
    void setTitleColor(const QColor& color, unsigned state);
    QColor titleColorForState(unsigned state) const;
    QColor currentTitleColor() const { return titleColorForState(state()); }
    void setTitleShadowColor(const QColor& color, unsigned state);
    QColor titleShadowColorForState(unsigned state) const;
    void setImage(const Image& image, unsigned state);
    Image imageForState(unsigned state) const;
    Image currentImage() const { return imageForState(state()); }
    void setBackgroundImage(const Image& image, unsigned state);
    Image backgroundImageForState(unsigned state) const;
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }

    const EdgeInsets& contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouchWhenHighlighted = shows; }

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

protected:
    void stateDidChange() override;

private:
    template<typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
    void refreshContent();

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, QColor> m_titleColors;
    std::map<unsigned, QColor> m_titleShadowColors;
    std::map<unsigned, Image> m_images;
    std::map<unsigned, Image> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted { true };
    bool m_showsTouchWhenHighlighted { false };
};
