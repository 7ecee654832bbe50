#pragma once

// The modal loading overlay: a translucent grey sheet over the whole window with a large
// spinner, a text under it and, when asked for, a progress bar with a progress text. It takes
// every touch that lands on it, which is what keeps the user from acting on the vault while a
// move or import changes it. Utils owns the one overlay of the application (see
// Utils::showLoadingViewWithText).

#include "platform/ui/View.h"

class ActivityIndicatorView;
class Label;
class ProgressView;

class LoadingView : public View {
public:
    explicit LoadingView(const QRectF& frame);

    void startAnimation();
    void stopAnimation();
    // Shows or hides the progress bar and the progress text together.
    void showProgress(bool show);
    void setProgress(float progress);

    const std::shared_ptr<Label>& lblLoading() const { return m_lblLoading; }
    const std::shared_ptr<Label>& lblProgress() const { return m_lblProgress; }
    const std::shared_ptr<ActivityIndicatorView>& spinningWheel() const { return m_spinningWheel; }
    const std::shared_ptr<ProgressView>& progressView() const { return m_progressView; }

private:
    std::shared_ptr<ActivityIndicatorView> m_spinningWheel;
    std::shared_ptr<Label> m_lblLoading;
    std::shared_ptr<ProgressView> m_progressView;
    std::shared_ptr<Label> m_lblProgress;
};
