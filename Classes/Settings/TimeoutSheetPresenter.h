#pragma once

// The time-out sheet as the settings and protection screens use it: made on first use and
// kept for the screen's visit, slid in over the screen, and answered by storing a chosen
// number of seconds at once (a failed write is said in an alert) before it slides away. The
// screen's after-action runs once the sheet has gone, only when something was chosen.
//
// A member of its host screen: it reaches the host only while the host exists.

#include "Classes/CustomUI/SemiModalSheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TimeoutViewController;
class TimeoutViewControllerDelegate;
class View;
class ViewController;

class TimeoutSheetPresenter {
public:
    // The sheet; made on first use with `delegate`.
    const std::shared_ptr<TimeoutViewController>& timeoutViewController(const std::weak_ptr<TimeoutViewControllerDelegate>& delegate);
    const std::shared_ptr<View>& backgroundScreen() const { return m_semiModalSheet.backgroundScreen(); }

    // Titles the sheet, selects `seconds` (on its first showing) and slides it in.
    void present(ViewController& host, const std::weak_ptr<TimeoutViewControllerDelegate>& delegate, const std::string& title, int seconds);
    // The sheet's answer: a non-zero choice goes to `store` at once; then the sheet slides away
    // and `afterwards` runs if a choice was made.
    void answer(ViewController& host, TimeoutViewController& picker, std::optional<int> seconds, const std::function<bool(int)>& store,
        std::function<void()> afterwards);

    // The two halves of the slide, for screens that show the sheet's view themselves.
    void presentSemiModalView(ViewController& host, const std::shared_ptr<View>& sheet) { m_semiModalSheet.present(host, sheet); }
    void dismissSemiModalView(ViewController& host, const std::shared_ptr<View>& sheet, std::function<void()> afterwards);

private:
    std::shared_ptr<TimeoutViewController> m_timeoutViewController;
    SemiModalSheet m_semiModalSheet { SemiModalSheet::ToolbarAfterwards::Hidden };
    bool m_hasAfterAction { false };
};
