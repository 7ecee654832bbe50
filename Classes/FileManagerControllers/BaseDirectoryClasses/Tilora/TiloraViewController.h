#pragma once

// The general launcher screen: a background picture and, from the first appearance on, the
// icon grid filled with the pages saved in the hidden-vault list (identifiers the helper no
// longer lists are dropped). A tap on an icon opens that application through the helper,
// once per screen. While the grid is in editing mode a Done button stands in for the right
// bar button.
//
// The general launcher turns to every orientation: while it turns the bar of
// launcherNavigationController is hidden, and afterwards the bar comes back, overlayView takes
// the grid's frame and the grid lays itself out for its new size. Nothing in this program
// sets launcherNavigationController, overlayView or launcherItems, and the App Vault narrows
// the turning to portrait, so no turn of the running program reaches these handlers.

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraView.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class BarButtonItem;
class NavigationController;

class TiloraViewController : public ViewController, public TiloraViewDelegate {
public:
    static constexpr double fadeInDuration = 0.4;

    TiloraViewController();
    ~TiloraViewController() override;

    const std::shared_ptr<TiloraView>& launcherView() const { return m_launcherView; }
    bool isItemSelected() const { return m_isItemSelected; }

    void loadView() override;
    void viewDidAppear(bool animated) override;

    const std::shared_ptr<NavigationController>& launcherNavigationController() const { return m_launcherNavigationController; }
    void setLauncherNavigationController(std::shared_ptr<NavigationController> controller) { m_launcherNavigationController = std::move(controller); }
    const std::shared_ptr<View>& overlayView() const { return m_overlayView; }
    void setOverlayView(std::shared_ptr<View> view) { m_overlayView = std::move(view); }
    std::vector<std::shared_ptr<TiloraItem>>& launcherItems() { return m_launcherItems; }

    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation orientation) override;

    // The saved pages of launcher items: one empty page when nothing is saved.
    TiloraView::Pages savedLauncherItems();

    // TiloraViewDelegate.
    void launcherViewItemSelected(TiloraItem& item) override;
    void launcherViewDidBeginEditing(TiloraView& view) override;
    void launcherViewDidEndEditing(TiloraView& view) override;

private:
    std::shared_ptr<NavigationController> m_launcherNavigationController;
    std::shared_ptr<TiloraView> m_launcherView;
    std::shared_ptr<View> m_overlayView;
    std::vector<std::shared_ptr<TiloraItem>> m_launcherItems;
    std::shared_ptr<BarButtonItem> m_prevButtonItem;
    bool m_isItemSelected { false };
};
