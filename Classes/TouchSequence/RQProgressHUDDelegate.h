#pragma once

// Told when the progress overlay has finished hiding; the owner then removes it.
class RQProgressHUDDelegate {
public:
    virtual ~RQProgressHUDDelegate() = default;
    virtual void hudWasHidden() = 0;
};
