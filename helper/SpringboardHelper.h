#pragma once

// SpringboardHelper computes the helper's answers from the home screen's own objects: the
// application controller, the applications, the icon model and the display stacks.

#include "platform/core/Value.h"
#include "platform/homescreen/RuntimeValue.h"

#include <optional>
#include <string>

class SpringboardHelper {
public:
    static SpringboardHelper& sharedInstance();

    // App-list entries of the applications gathered at start that still exist, sorted by
    // display name without regard to case.
    Value::Array appList();
    std::optional<std::string> displayNameForAppId(const std::string& identifier);
    // PNG data of the large icon (or the normal one when there is no large one).
    std::optional<Value::Data> iconForAppId(const std::string& identifier);
    // PNG data of the small icon, scaled down to fit 29 by 29 points when it is larger.
    std::optional<Value::Data> smallIconForAppId(const std::string& identifier);
    // Brings the application to the front and sends the front one to the background.
    void openApp(const std::string& identifier);
    RuntimeValue topApplication();
    // Re-reads both shared lists and makes the home screen ask again which icons to show.
    void refreshIconModel();
    // The two halves of it.
    void reloadSharedLists();
    void reevaluateIconVisibility();
    // Shows an alert listing the instance variables of the search-result deserializer.
    void debug();

    // The largest side of a small icon, in points.
    static constexpr double smallIconSide = 29.0;
};
