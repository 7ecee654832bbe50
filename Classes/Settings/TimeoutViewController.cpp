/*
 * Builds a fixed-size white sheet with a toolbar holding Cancel and Done over a one-wheel picker,
 * where row n stands for n+1 seconds. It reports the choice to a weakly held delegate: the seconds
 * on Done, nothing on Cancel. loadView makes the root view. viewDidLoad adds the toolbar and the
 * picker, makes the controller the picker's data source and delegate, and selects the row for the
 * current timeSpan.
 */
#include "Classes/Settings/TimeoutViewController.h"

#include "Classes/CustomUI/SheetToolbar.h"
#include "Classes/Settings/TimeoutViewControllerDelegate.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>

void TimeoutViewController::loadView()
{
    auto root = std::make_shared<View>(QRectF(0, 0, kWidth, kHeight));
    root->setBackgroundColor(Qt::white);
    setView(root);
}

void TimeoutViewController::viewDidLoad()
{
    // The button callbacks hold only a weak pointer, so the toolbar inside the view does not keep
    // the controller alive, and a press after it is gone does nothing.
    std::weak_ptr<TimeoutViewController> weak = std::static_pointer_cast<TimeoutViewController>(sharedController());
    auto act = [weak](void (TimeoutViewController::*action)()) {
        return [weak, action](BarButtonItem&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };
    view()->addSubview(SheetToolbar::makeWithTitle(title(), act(&TimeoutViewController::cancelAction), act(&TimeoutViewController::doneAction)));

    m_timeoutPicker = std::make_shared<PickerView>(QRectF(0, SheetToolbar::kHeight, kWidth, kPickerHeight));
    m_timeoutPicker->setShowsSelectionIndicator(true);
    m_timeoutPicker->setDataSource(std::weak_ptr<PickerViewDataSource>(std::static_pointer_cast<TimeoutViewController>(sharedController())));
    m_timeoutPicker->setDelegate(std::weak_ptr<PickerViewDelegate>(std::static_pointer_cast<TimeoutViewController>(sharedController())));
    view()->addSubview(m_timeoutPicker);
    // timeSpan is clamped to 1..60 and moved to a zero-based row: 90 selects row 59 (60 seconds),
    // 0 selects row 0.
    m_timeoutPicker->selectRow(std::clamp(m_timeSpan, kMinimumSeconds, kMaximumSeconds) - 1, 0, true);
}

std::string TimeoutViewController::titleForRow(PickerView&, int row, int)
{
    // Rows are zero-based, so row 4 reads 5 followed by the localized seconds text.
    return formatString("%d %@", row + 1, localizedString("SecText"));
}

void TimeoutViewController::doneAction()
{
    auto delegate = m_delegate.lock();
    if (!delegate || !m_timeoutPicker)
        return;
    // Keeps the controller alive while the delegate runs, since the delegate may dismiss the sheet
    // and drop its last other owner.
    auto protector = sharedController();
    m_timeSpan = m_timeoutPicker->selectedRowInComponent(0) + 1;
    delegate->timeoutViewController(*this, m_timeSpan);
}

void TimeoutViewController::cancelAction()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto protector = sharedController();
    delegate->timeoutViewController(*this, std::nullopt);
}
