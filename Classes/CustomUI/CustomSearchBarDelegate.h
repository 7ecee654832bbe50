#pragma once

#include <string>

// What the browser's search bar reports: the search text when the user searches, and
// cancellation (the bar's Cancel button or a touch on the dimmed area).
class CustomSearchBarDelegate {
public:
    virtual ~CustomSearchBarDelegate() = default;
    virtual void cancelButtonClicked() = 0;
    virtual void searchButtonClickedWithText(const std::string& text) = 0;
};
