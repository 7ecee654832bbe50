/*
 * Shows a translucent rounded box, centred in its bounds, with a spinner and an optional line of
 * text under it. The view starts fully transparent: show fades alpha up to 1, and hide fades it
 * out and then calls done, which tells the delegate hudWasHidden. The setters store values and ask
 * for layout or a redraw. layoutSubviews places the spinner and label and works out the box size
 * in m_width and m_height, which drawRect fills.
 */
#include "Classes/TouchSequence/RQProgressHUD.h"

#include "Classes/TouchSequence/RQProgressHUDDelegate.h"

#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

RQProgressHUD::RQProgressHUD(const QRectF& frame)
    : View(frame)
{
    setOpaque(false);
    setBackgroundColor(Qt::transparent);
    setAlpha(0);
    m_label = std::make_shared<Label>(bounds());
    rebuildIndicator();
}

void RQProgressHUD::setMode(int mode)
{
    // Setting the same mode again does nothing, except for the large spinner, which is rebuilt
    // every time.
    if (mode == m_mode && m_mode != RQProgressHUDModeLargeSpinner)
        return;
    m_mode = mode;
    rebuildIndicator();
}

void RQProgressHUD::rebuildIndicator()
{
    // The old spinner leaves the view before the new one is added, so only one is ever shown.
    if (m_indicator)
        m_indicator->removeFromSuperview();
    // Only the small-spinner mode gets the White style; every other mode gets WhiteLarge.
    auto style = m_mode == RQProgressHUDModeSmallSpinner ? ActivityIndicatorViewStyle::White : ActivityIndicatorViewStyle::WhiteLarge;
    auto spinner = std::make_shared<ActivityIndicatorView>(style);
    spinner->startAnimating();
    m_indicator = spinner;
    addSubview(m_indicator);
    setNeedsLayout();
    setNeedsDisplay();
}

void RQProgressHUD::setLabelText(std::optional<std::string> text)
{
    m_labelText = std::move(text);
    setNeedsLayout();
    setNeedsDisplay();
}

void RQProgressHUD::setOpacity(double opacity)
{
    m_opacity = opacity;
    setNeedsDisplay();
}

void RQProgressHUD::setLabelFont(const Font& font)
{
    m_labelFont = font;
    setNeedsLayout();
}

void RQProgressHUD::layoutSubviews()
{
    double boundsWidth = bounds().width();
    double boundsHeight = bounds().height();
    QSizeF indicatorSize = m_indicator->bounds().size();
    m_width = indicatorSize.width() + 2 * Margin;
    m_height = indicatorSize.height() + 2 * Margin;
    // Centred and floored. For example, bounds of 320 by 480 and a 37 by 37 spinner put the
    // spinner at (141, 221).
    QPointF indicatorOrigin(std::floor((boundsWidth - indicatorSize.width()) / 2), std::floor((boundsHeight - indicatorSize.height()) / 2));
    m_indicator->setFrame({ indicatorOrigin, indicatorSize });

    // An empty string removes the label and leaves the box fitted to the spinner. No text at all
    // goes on with a 0 by 0 label.
    if (m_labelText && m_labelText->empty()) {
        // An emptied label must not keep showing its earlier text.
        m_label->removeFromSuperview();
        return;
    }
    QSizeF labelSize = m_labelText ? TextLayout::measure(*m_labelText, m_labelFont, 0, 1, LineBreakMode::Clip) : QSizeF(0, 0);
    // A label wider than the bounds less two margins is narrowed to the bounds less four margins,
    // which is tighter than the test.
    if (labelSize.width() > boundsWidth - 2 * Margin)
        labelSize.setWidth(boundsWidth - 4 * Margin);

    m_label->setFont(m_labelFont);
    m_label->setAdjustsFontSizeToFitWidth(false);
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setOpaque(false);
    m_label->setBackgroundColor(Qt::transparent);
    m_label->setTextColor(Qt::white);
    m_label->setText(m_labelText.value_or(std::string()));

    m_width = std::max(m_width, labelSize.width() + 2 * Margin);
    m_height += labelSize.height() + Padding;
    // The spinner moves up by half the label's height plus half the padding, so the spinner and
    // label stay centred together.
    indicatorOrigin.ry() -= std::floor(labelSize.height() / 2 + Padding / 2);
    m_indicator->setFrame({ indicatorOrigin, indicatorSize });

    m_label->setFrame({ std::floor((boundsWidth - labelSize.width()) / 2),
        std::floor(indicatorOrigin.y() + indicatorSize.height() + Padding), labelSize.width(), labelSize.height() });
    // The label is added only if it is not already a subview of this view.
    if (m_label->superviewPointer() != this)
        addSubview(m_label);
}

void RQProgressHUD::drawRect(QPainter& painter, const QRectF&)
{
    // The box is centred in the bounds with the size worked out by the last layout.
    QRectF box((bounds().width() - m_width) / 2, (bounds().height() - m_height) / 2, m_width, m_height);
    QPainterPath path;
    path.addRoundedRect(box, CornerRadius, CornerRadius);
    QColor fill(Qt::black);
    // Only the box's fill takes the opacity setting; the spinner and label are drawn separately.
    fill.setAlphaF(float(m_opacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.restore();
}

void RQProgressHUD::show(bool animated)
{
    setNeedsDisplay();
    if (animated)
        View::animateWithDuration(FadeDuration, [this] { setAlpha(1.0); });
    else
        setAlpha(1.0);
}

void RQProgressHUD::hide(bool animated)
{
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    std::weak_ptr<View> weakSelf = sharedView();
    // The fade stops at 0.02 instead of 0, and done then sets 0. The completion holds only a weak
    // pointer, so a view released during the fade is not called.
    View::animateWithDuration(FadeDuration, [this] { setAlpha(0.02); }, [weakSelf](bool) {
        if (auto self = std::static_pointer_cast<RQProgressHUD>(weakSelf.lock()))
            self->done();
    });
}

void RQProgressHUD::done()
{
    // The delegate removes this overlay; it must outlive the call.
    auto protector = sharedView();
    // Ensures the view ends fully transparent, even after the fade.
    setAlpha(0);
    if (auto delegate = m_delegate.lock())
        delegate->hudWasHidden();
    else
        logLine("Delegate doesn't respond to hudWasHidden");
}
