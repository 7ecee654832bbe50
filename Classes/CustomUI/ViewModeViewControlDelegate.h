#pragma once

class ViewModeViewControl;

// The view-mode sheet's answer, for Done (the folder's mode is already set) and Cancel alike.
// The sheet never closes itself; the delegate takes it away.
class ViewModeViewControlDelegate {
public:
    virtual ~ViewModeViewControlDelegate() = default;
    virtual void viewModeFinish(ViewModeViewControl& sheet) = 0;
};
