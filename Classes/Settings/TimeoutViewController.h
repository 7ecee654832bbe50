#pragma once

// The sheet with a picker of 1 to 60 seconds: the slideshow interval on the settings screen,
// the entry time span on the protection screen. A black bar (Cancel, the title, Done) over one
// wheel. Set the title, timeSpan and delegate before the view is first used: the view, with
// the title and the first selected row, is built once, so a later showing by the same screen
// shows the row last left selected.

#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

#include <memory>

class TimeoutViewControllerDelegate;

class TimeoutViewController : public ViewController, public PickerViewDataSource, public PickerViewDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 230;
    static constexpr double kPickerHeight = 180;
    static constexpr int kMinimumSeconds = 1;
    static constexpr int kMaximumSeconds = 60;
    // The bar and the wheel without the view's spare bottom strip.
    static constexpr QSizeF kPopoverContentSize { kWidth, 224 };

    TimeoutViewController() { setContentSizeForViewInPopover(kPopoverContentSize); }

    int timeSpan() const { return m_timeSpan; }
    void setTimeSpan(int seconds) { m_timeSpan = seconds; }
    std::shared_ptr<TimeoutViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TimeoutViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<PickerView>& timeoutPicker() const { return m_timeoutPicker; }

    void loadView() override;
    void viewDidLoad() override;

    // Done: timeSpan becomes the selected row's seconds and the delegate hears them.
    void doneAction();
    // Cancel: the delegate hears nothing chosen.
    void cancelAction();

    // PickerViewDataSource and PickerViewDelegate: one wheel of "%d %@" rows.
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int numberOfRowsInComponent(PickerView&, int) override { return kMaximumSeconds; }
    std::string titleForRow(PickerView&, int row, int component) override;

private:
    std::shared_ptr<PickerView> m_timeoutPicker;
    std::weak_ptr<TimeoutViewControllerDelegate> m_delegate;
    int m_timeSpan { kMinimumSeconds };
};
