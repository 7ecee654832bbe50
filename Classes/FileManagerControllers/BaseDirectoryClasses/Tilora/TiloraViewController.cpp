/*
 * Drives the App Vault launcher screen: loadView lays a fixed-size background picture under the
 * view's contents, and the first viewDidAppear builds the grid, makes this controller its
 * delegate, fills it from savedLauncherItems and fades it in. savedLauncherItems joins the saved
 * hidden-vault list with the helper's list of installed applications, so an identifier that is no
 * longer installed is dropped. The delegate callbacks open a tapped application through the helper
 * at most once per screen, and while the grid edits they swap the right bar button for Done,
 * putting the earlier button back when editing ends.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraViewController.h"

#include "Classes/Common/Constants.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/HelperClient.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItem.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <set>

namespace {

// The background always covers 320 by 416 points from the top left, whatever size the view has.
const QRectF kBackgroundFrame(0, 0, 320, 416);

}

TiloraViewController::TiloraViewController()
{
    setTitle("App Vault");
}

TiloraViewController::~TiloraViewController() = default;

void TiloraViewController::loadView()
{
    ViewController::loadView();
    auto background = std::make_shared<ImageView>(kBackgroundFrame);
    background->setImage(Image::named("vault_background.png"));
    // Index 0 keeps the picture below whatever the base loadView added, and below the grid added
    // on appearance.
    view()->insertSubview(background, 0);
}

void TiloraViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Only the first appearance builds the grid; later appearances keep it and any pages changed
    // in place.
    if (m_launcherView)
        return;
    auto root = view();
    m_launcherView = TiloraView::create(root->bounds());
    // setDelegate takes a weak pointer, so the grid does not keep this controller alive.
    m_launcherView->setDelegate(std::static_pointer_cast<TiloraViewController>(sharedController()));
    // Starting fully transparent means the grid shows only through the fade below.
    m_launcherView->setAlpha(0.0);
    root->addSubview(m_launcherView);
    m_launcherView->setPages(savedLauncherItems());
    // The animation block holds its own copy of the grid pointer, not this controller.
    auto grid = m_launcherView;
    View::animateWithDuration(fadeInDuration, 0, AnimationOptionCurveEaseIn, [grid] { grid->setAlpha(1.0); });
}

bool TiloraViewController::shouldAutorotateToInterfaceOrientation(int) const { return true; }

void TiloraViewController::willRotateToInterfaceOrientation(InterfaceOrientation, double)
{
    if (m_launcherNavigationController)
        m_launcherNavigationController->setNavigationBarHidden(true, false);
}

void TiloraViewController::didRotateFromInterfaceOrientation(InterfaceOrientation)
{
    if (m_launcherNavigationController)
        m_launcherNavigationController->setNavigationBarHidden(false, false);
    if (m_overlayView && m_launcherView)
        m_overlayView->setFrame(m_launcherView->frame());
    if (m_launcherView)
        m_launcherView->layoutLauncher();
}

TiloraView::Pages TiloraViewController::savedLauncherItems()
{
    std::set<std::string> installed;
    // When the helper returns no list the set stays empty, so every saved item is dropped and only
    // empty pages remain.
    for (auto& entry : helperClient()->appList().value_or(Value::Array {}))
        installed.insert(entry.stringFor("AppId"));

    TiloraView::Pages pages;
    const std::string path = cstrHiddenPath();
    auto list = PropertyList::readSharedFile(path);
    // A missing file, or a top level that is not an array, leaves pages empty.
    if (auto savedPages = list ? list->asArray() : nullptr) {
        for (auto& savedPage : *savedPages) {
            // Another process writes the list: whatever is not a page or an item is skipped.
            auto items = savedPage.asArray();
            if (!items)
                continue;
            TiloraView::Page page;
            for (auto& item : *items) {
                auto appId = item.find("appId");
                // Example: a saved page of three entries, with appId "a", appId "b" and no appId,
                // where only "a" is installed, becomes a page of one item. A page emptied this way
                // is still kept.
                if (appId && appId->asString() && installed.count(*appId->asString()))
                    page.push_back(std::make_shared<TiloraItem>(*appId->asString()));
            }
            pages.push_back(std::move(page));
        }
    }
    // The grid always gets at least one page, even when nothing was read.
    if (pages.empty())
        pages.emplace_back();
    return pages;
}

void TiloraViewController::launcherViewItemSelected(TiloraItem& item)
{
    // After one application has been opened, later taps on this screen are ignored; nothing here
    // resets the flag.
    if (m_isItemSelected)
        return;
    m_isItemSelected = true;
    helperClient()->openApp(item.appId());
}

void TiloraViewController::launcherViewDidBeginEditing(TiloraView& view)
{
    auto navigation = navigationItem();
    m_prevButtonItem = navigation->rightBarButtonItem();
    // Captured weakly so the Done button does not keep the grid alive; endEditing saves the pages
    // and then reports launcherViewDidEndEditing.
    std::weak_ptr<View> weakGrid = view.sharedView();
    navigation->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done,
                                          [weakGrid](BarButtonItem&) {
                                              if (auto grid = std::static_pointer_cast<TiloraView>(weakGrid.lock()))
                                                  grid->endEditing();
                                          }),
        true);
}

void TiloraViewController::launcherViewDidEndEditing(TiloraView&)
{
    // Restores, without animation, the button remembered when editing began.
    navigationItem()->setRightBarButtonItem(m_prevButtonItem, false);
}
