#pragma once

// The general launcher screen: a background picture and, from the first appearance on, the
// icon grid filled with the pages saved in the hidden-vault list (identifiers the helper no
// longer lists are dropped). A tap on an icon opens that application through the helper,
// once per screen. While the grid is in editing mode a Done button stands in for the right
// bar button.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class BarButtonItem;

class TiloraViewController : public ViewController, public TiloraViewDelegate {
public:
    static constexpr double fadeInDuration = 0.4;

    TiloraViewController();
    ~TiloraViewController() override;

    const std::shared_ptr<TiloraView>& launcherView() const { return m_launcherView; }
    bool isItemSelected() const { return m_isItemSelected; }

    void loadView() override;
    void viewDidAppear(bool animated) override;

    // The saved pages of launcher items: one empty page when nothing is saved.
    TiloraView::Pages savedLauncherItems();

    // TiloraViewDelegate.
    void launcherViewItemSelected(TiloraItem& item) override;
    void launcherViewDidBeginEditing(TiloraView& view) override;
    void launcherViewDidEndEditing(TiloraView& view) override;

private:
    std::shared_ptr<TiloraView> m_launcherView;
    std::shared_ptr<BarButtonItem> m_prevButtonItem;
    bool m_isItemSelected { false };
};
