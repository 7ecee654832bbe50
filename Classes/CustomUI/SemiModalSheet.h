#pragma once

// How a screen slides one of its sheets in and out: a clear blocker covers the screen so only
// the sheet takes touches, the navigation bar stops taking them and the toolbar hides; the
// 320 x 460 sheet slides from y 372 up to y 186 in 0.3 s, and back down on dismissal. Once it
// is down the bar takes touches again, sheet and blocker go, and the caller's after-action
// runs. The browser shows its toolbar again at that point; the settings and protection screens
// keep theirs hidden.

#include <functional>
#include <memory>

class View;
class ViewController;

class SemiModalSheet {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 460;
    static constexpr double kShownY = 186;
    static constexpr double kHiddenY = 372;
    static constexpr double kSlideDuration = 0.3;

    enum class ToolbarAfterwards { Shown, Hidden };

    explicit SemiModalSheet(ToolbarAfterwards toolbarAfterwards)
        : m_toolbarAfterwards(toolbarAfterwards)
    {
    }

    // Adds the blocker and the sheet over the host's view and slides the sheet in.
    void present(ViewController& host, const std::shared_ptr<View>& sheet);
    // Slides the sheet out; `afterwards` runs once it has gone, while the host still exists.
    void dismiss(ViewController& host, const std::shared_ptr<View>& sheet, std::function<void()> afterwards);

    // The clear view under an open sheet; null while none is open.
    const std::shared_ptr<View>& backgroundScreen() const { return m_backgroundScreen; }

private:
    void finishDismissal(ViewController& host, const std::shared_ptr<View>& sheet);

    ToolbarAfterwards m_toolbarAfterwards;
    std::shared_ptr<View> m_backgroundScreen;
};
