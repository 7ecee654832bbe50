/*
 * Builds the vault launcher's Close and Add buttons, hands the chooser the ids already in the
 * grid, and applies its hide and unhide callbacks straight to the grid's page lists, which
 * finishChanges then saves and lays out. The tutorial follows m_tutorialindex: playTutorial shows
 * the page for the current index, the first dismissal of a tagged alert advances it once and plays
 * again, and showing the last page clears the first-start flag.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/VaultViewController.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/TiloraItem.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectViewController.h"
#include "Classes/TouchSequence/TouchSequenceHelper.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Index of the final tutorial page; indices 0 and 1 give the two pages.
constexpr int kTutorialLastPage = 1;

}

VaultViewController::VaultViewController() = default;
VaultViewController::~VaultViewController() = default;

bool VaultViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == int(InterfaceOrientation::Portrait);
}

void VaultViewController::viewDidLoad()
{
    TiloraViewController::viewDidLoad();
    // The button closures hold only a weak reference, so buttons owned by this controller's
    // navigation item do not keep it alive; a press after it is gone does nothing.
    std::weak_ptr<VaultViewController> weak = std::static_pointer_cast<VaultViewController>(sharedController());
    auto action = [weak](void (VaultViewController::*handler)()) {
        return [weak, handler](BarButtonItem&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        };
    };
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<BarButtonItem>("Close", BarButtonItemStyle::Bordered, action(&VaultViewController::closeButtonPressed)));
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Add, action(&VaultViewController::btnAdd_Pressed)));
    // Plays on every load until the flag is cleared, which happens when the last page is shown.
    if (TouchSequenceHelper::isFirstStartAppVault())
        playTutorial();
}

void VaultViewController::closeButtonPressed()
{
    // Keeps this controller alive until the method returns, even if dismissal releases its other
    // owners.
    auto protector = sharedController();
    // Moves and removals made while editing are kept only when editing ends.
    if (launcherView() && launcherView()->isEditing())
        launcherView()->endEditing();
    if (auto navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

void VaultViewController::btnAdd_Pressed()
{
    auto chooser = std::make_shared<VaultSelectViewController>();
    std::vector<std::string> vaultList;
    // Collects the id of every item on every page, in page order, as the list given to the
    // chooser.
    if (launcherView()) {
        for (auto& page : launcherView()->pages()) {
            for (auto& item : page)
                vaultList.push_back(item->appId());
        }
    }
    chooser->setVaultList(std::move(vaultList));
    chooser->setDelegate(std::static_pointer_cast<VaultViewController>(sharedController()));
    if (auto navigation = navigationController())
        navigation->pushViewController(chooser, true);
}

void VaultViewController::hideAppWithAppId(const std::string& appId)
{
    if (!launcherView())
        return;
    auto& pages = launcherView()->pages();
    if (pages.empty())
        pages.emplace_back();
    auto item = std::make_shared<TiloraItem>(appId);
    // Appends to the last page, or starts a new one-item page when the last already holds
    // itemsPerPage items; there is no duplicate check, so an id already present gets a second
    // item.
    if (pages.back().size() >= size_t(TiloraView::itemsPerPage))
        pages.push_back({ item });
    else
        pages.back().push_back(item);
}

void VaultViewController::unhideAppWithAppId(const std::string& appId)
{
    if (!launcherView())
        return;
    auto& pages = launcherView()->pages();
    // p advances only when the page stays, because erase moves the next page into slot p. With
    // pages [A] and [B], unhiding A erases page 0, p stays 0 and then reaches [B].
    for (size_t p = 0; p < pages.size();) {
        auto& page = pages[p];
        std::erase_if(page, [&appId](const std::shared_ptr<TiloraItem>& item) {
            if (item->appId() != appId)
                return false;
            item->removeFromSuperview();
            return true;
        });
        // The only remaining page is kept even when emptied.
        if (page.empty() && pages.size() > 1)
            pages.erase(pages.begin() + long(p));
        else
            ++p;
    }
}

void VaultViewController::finishChanges()
{
    auto grid = launcherView();
    if (!grid)
        return;
    // Saves before the animated layout, so the stored pages match what is drawn.
    grid->savePages();
    View::animateWithDuration(changesLayoutDuration, [grid] { grid->layoutItems(); });
}

void VaultViewController::playTutorial()
{
    const bool last = m_tutorialindex >= kTutorialLastPage;
    auto alert = std::make_shared<AlertView>(localizedString("Welcome Vault"), std::string(),
        std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<VaultViewController>(sharedController())), std::nullopt,
        std::vector<std::string> { localizedString(last ? "Cool, show me my App Vault!" : "Next") });
    alert->setMessage(localizedString(last ? "Vault_Tutorial_Page2" : "Vault_Tutorial_Page1"));
    alert->setTag(tutorialTag);
    if (last)
        TouchSequenceHelper::setIsFirstStartAppVault(false);
    alert->show();
}

void VaultViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int)
{
    // Only the first-page alert advances: after page two m_tutorialindex is 1, so its dismissal
    // ends the tutorial.
    if (alert.tag() != tutorialTag || m_tutorialindex > 0)
        return;
    ++m_tutorialindex;
    playTutorial();
}
