#pragma once

#include <optional>

class TimeoutViewController;

// What the time-out sheet reports: the chosen whole seconds on Done, nullopt on Cancel.
class TimeoutViewControllerDelegate {
public:
    virtual ~TimeoutViewControllerDelegate() = default;
    virtual void timeoutViewController(TimeoutViewController& picker, std::optional<int> didSelectTimeout) = 0;
};
