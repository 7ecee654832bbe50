#pragma once

// The black bar on top of the sliding sheets (sort order, view mode, folder tree, time-out):
// the sheet's title in the middle, Cancel on the left and Done on the right, or, for a sheet
// without Done, Cancel alone on the right.

#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <string>

class Toolbar;

class SheetToolbar {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 44;
    static constexpr double kTitleFontSize = 20;

    // `doneAction` empty: the bar has no Done button and Cancel sits on the right.
    static std::shared_ptr<Toolbar> make(const std::string& titleKey, BarButtonItem::Action cancelAction,
        BarButtonItem::Action doneAction = {});
    // The same with a title that is shown as it stands.
    static std::shared_ptr<Toolbar> makeWithTitle(const std::string& title, BarButtonItem::Action cancelAction,
        BarButtonItem::Action doneAction = {});
};
