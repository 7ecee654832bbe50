#pragma once

#include "platform/core/Value.h"

// Told the Hide Behind chooser's confirmed choice: an app-list entry, or an empty dictionary
// for none.
class HideAsViewControllerDelegate {
public:
    virtual ~HideAsViewControllerDelegate() = default;
    virtual void didSelectHideAppData(const Value::Dictionary& hideAppData) = 0;
};
