#pragma once

// A transparent view that draws a dark rounded box holding a spinner with an optional label
// under it, and fades in and out. The box is sized by layout around the indicator and the
// label (20 points of margin, 4 between parts) and drawn centred in the bounds; it may be
// larger than the bounds.
//
// Label text: the empty text (the initial value) lays out the spinner alone; nil lays out a
// label of zero size, which makes the box 4 points taller and lifts the spinner by 2.

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class Label;
class RQProgressHUDDelegate;

enum RQProgressHUDMode {
    RQProgressHUDModeLargeSpinner = 0,
    RQProgressHUDModeSmallSpinner = 2,
};

class RQProgressHUD : public View {
public:
    // The fades of show(true) and hide(true).
    static constexpr double FadeDuration = 0.4;
    static constexpr double Margin = 20;
    static constexpr double Padding = 4;
    static constexpr double CornerRadius = 10;

    explicit RQProgressHUD(const QRectF& frame);

    // Small spinner for RQProgressHUDModeSmallSpinner, large for every other value. Setting
    // the current mode again rebuilds the indicator only in the large-spinner mode.
    int mode() const { return m_mode; }
    void setMode(int mode);

    std::shared_ptr<RQProgressHUDDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQProgressHUDDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::optional<std::string>& labelText() const { return m_labelText; }
    void setLabelText(std::optional<std::string> text);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    const Font& labelFont() const { return m_labelFont; }
    void setLabelFont(const Font& font);

    std::shared_ptr<View> indicator() const { return m_indicator; }
    std::shared_ptr<Label> label() const { return m_label; }
    // The drawn box, as the last layout computed it.
    double width() const { return m_width; }
    double height() const { return m_height; }

    void show(bool animated);
    // Fades out, then tells the delegate (which removes the overlay).
    void hide(bool animated);

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void rebuildIndicator();
    void done();

    int m_mode { RQProgressHUDModeLargeSpinner };
    double m_width { 0 };
    double m_height { 0 };
    std::shared_ptr<View> m_indicator;
    std::shared_ptr<Label> m_label;
    std::weak_ptr<RQProgressHUDDelegate> m_delegate;
    std::optional<std::string> m_labelText { std::string() };
    double m_opacity { 0.9 };
    Font m_labelFont { Font::boldSystemFont(22) };
};
