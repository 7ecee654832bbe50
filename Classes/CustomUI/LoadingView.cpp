/*
 * Builds the overlay's four subviews in one constructor pass, stacked down from the centre. Each
 * frame's top is taken from the frame of the view above it, so they must be created in this order.
 * The progress bar and its text start hidden, and showProgress shows or hides them together. The
 * spinner turns only between startAnimation and stopAnimation.
 */
#include "Classes/CustomUI/LoadingView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

namespace {

constexpr double spinnerSide = 37;
constexpr double labelHeight = 20;
constexpr double labelFontSize = 14;
constexpr double progressWidth = 280;
constexpr double progressHeight = 9;

// These labels stretch with the overlay's width and draw white bold centred text on a clear
// background.
std::shared_ptr<Label> overlayLabel(const QRectF& frame)
{
    auto label = std::make_shared<Label>(frame);
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Qt::white);
    label->setFont(Font::boldSystemFont(labelFontSize));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

}

LoadingView::LoadingView(const QRectF& frame)
    : View(frame)
{
    const double width = frame.width();
    const double height = frame.height();
    setOpaque(false);
    setBackgroundColor(QColor::fromRgbF(0.5, 0.5, 0.5));
    setAlpha(0.7);

    m_spinningWheel = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // The spinner is centred: in a 320 × 480 frame its top-left corner is (141.5, 221.5).
    m_spinningWheel->setFrame(QRectF((width - spinnerSide) / 2, (height - spinnerSide) / 2, spinnerSide, spinnerSide));
    addSubview(m_spinningWheel);

    // The text's top is 50 below the spinner's top, which is 271.5 in the frame above.
    m_lblLoading = overlayLabel(QRectF(0, m_spinningWheel->frame().top() + 50, width, labelHeight));
    addSubview(m_lblLoading);

    m_progressView = std::make_shared<ProgressView>(ProgressViewStyle::Default);
    m_progressView->setFrame(
        QRectF((width - progressWidth) / 2, m_lblLoading->frame().top() + 80, progressWidth, progressHeight));
    m_progressView->setProgress(0);
    m_progressView->setHidden(true);
    addSubview(m_progressView);

    // The progress text sits 30 below the bar's top.
    m_lblProgress = overlayLabel(QRectF(0, m_progressView->frame().top() + 30, width, labelHeight));
    m_lblProgress->setHidden(true);
    addSubview(m_lblProgress);
}

void LoadingView::startAnimation()
{
    m_spinningWheel->startAnimating();
}

void LoadingView::stopAnimation()
{
    m_spinningWheel->stopAnimating();
}

void LoadingView::showProgress(bool show)
{
    m_progressView->setHidden(!show);
    m_lblProgress->setHidden(!show);
}

void LoadingView::setProgress(float progress)
{
    // Only the bar moves; the progress text stays as it is until lblProgress is set.
    m_progressView->setProgress(progress);
}
