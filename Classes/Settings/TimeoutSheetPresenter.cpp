/*
 * Keeps one time-out picker and one semi-modal sheet per host. The m_hasAfterAction flag carries
 * whether the last answer made a choice into the dismissal callback, where the host's after-action
 * runs.
 */
#include "Classes/Settings/TimeoutSheetPresenter.h"

#include "Classes/Common/Utils.h"
#include "Classes/Settings/TimeoutViewController.h"
#include "platform/core/LocalizedStrings.h"

const std::shared_ptr<TimeoutViewController>& TimeoutSheetPresenter::timeoutViewController(
    const std::weak_ptr<TimeoutViewControllerDelegate>& delegate)
{
    // The delegate is set once, at creation, and later calls ignore their argument.
    if (!m_timeoutViewController) {
        m_timeoutViewController = std::make_shared<TimeoutViewController>();
        m_timeoutViewController->setDelegate(delegate);
    }
    return m_timeoutViewController;
}

void TimeoutSheetPresenter::present(ViewController& host, const std::weak_ptr<TimeoutViewControllerDelegate>& delegate,
    const std::string& title, int seconds)
{
    auto picker = timeoutViewController(delegate);
    picker->setTitle(title);
    picker->setTimeSpan(seconds);
    presentSemiModalView(host, picker->view());
}

void TimeoutSheetPresenter::answer(ViewController& host, TimeoutViewController& picker, std::optional<int> seconds,
    const std::function<bool(int)>& store, std::function<void()> afterwards)
{
    // Reset first, so a cancel or a zero answer after an earlier choice does not run the
    // after-action again.
    m_hasAfterAction = false;
    // No value or 0 counts as no choice. A choice of 30 is stored, and even when storing fails the
    // alert shows and the after-action still runs.
    if (seconds && *seconds != 0) {
        if (!store(*seconds))
            showAlertMessage(localizedString("SettingsNotSavedMsg"), localizedString("TSWarning"));
        m_hasAfterAction = true;
    }
    dismissSemiModalView(host, picker.view(), std::move(afterwards));
}

void TimeoutSheetPresenter::dismissSemiModalView(ViewController& host, const std::shared_ptr<View>& sheet, std::function<void()> afterwards)
{
    m_semiModalSheet.dismiss(host, sheet, [this, afterwards = std::move(afterwards)] {
        if (m_hasAfterAction && afterwards)
            afterwards();
    });
}
