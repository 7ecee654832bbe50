#pragma once

class TiloraItem;
class TiloraView;

// What the App Vault grid tells its screen.
class TiloraViewDelegate {
public:
    virtual ~TiloraViewDelegate() = default;
    // A tap on an icon outside editing mode.
    virtual void launcherViewItemSelected(TiloraItem& item) = 0;
    virtual void launcherViewDidBeginEditing(TiloraView& view) = 0;
    // Sent after the pages have been saved.
    virtual void launcherViewDidEndEditing(TiloraView& view) = 0;
};
