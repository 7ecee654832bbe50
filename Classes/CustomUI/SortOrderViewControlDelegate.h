#pragma once

#include <optional>

class SortOrderViewControl;

// How the sort-order sheet answers: the chosen sort-order code on Done, nullopt on Cancel.
// The sheet never closes itself; the delegate takes it away.
class SortOrderViewControlDelegate {
public:
    virtual ~SortOrderViewControlDelegate() = default;
    virtual void sortOrderFinish(SortOrderViewControl& sheet, std::optional<int> didSelectSortOrder) = 0;
};
