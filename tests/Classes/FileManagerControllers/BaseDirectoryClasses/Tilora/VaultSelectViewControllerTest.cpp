/*
 * Checks how apps are grouped by their first letter, and tests the app chooser pushed from a real
 * App Vault over a home screen. openChooser makes a VaultViewController the root of a
 * NavigationController in the window, waits out its fade-in, taps the bar's right view and waits
 * for the push. row scrolls each row into view before asking the table for its cell, then matches
 * cells by application id. Tests install apps, start the home screen, toggle rows' accessory
 * buttons, and then check the Save button, the back alert, the saved list and what the home screen
 * shows.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppVaultTestFixture.h"

#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppNameIndex.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/VaultSelectViewController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/VaultViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

// This bundle is installed as a test bundle and must not appear in the chooser.
const char* const quelvarin = "com.tarnwick77.QuelvarinJB";

// The chooser pushed from a real App Vault, over a home screen running the helper.
class VaultSelectViewControllerTest : public AppVaultTest {
protected:
    // Controllers are released top-down before the base fixture tears down.
    void TearDown() override
    {
        chooser.reset();
        vault.reset();
        navigation.reset();
        AppVaultTest::TearDown();
    }

    VaultSelectViewController& openChooser()
    {
        vault = std::make_shared<VaultViewController>();
        navigation = std::make_shared<NavigationController>(vault);
        window->setRootViewController(navigation);
        driver().advance(TiloraViewController::fadeInDuration);
        driver().tap(*navigation->navigationBar()->rightView());
        driver().advance(NavigationController::transitionDuration);
        // The cast yields null if the top controller is of another kind, which the EXPECT reports.
        chooser = std::dynamic_pointer_cast<VaultSelectViewController>(navigation->topViewController());
        EXPECT_TRUE(chooser) << "Add opens the chooser";
        return *chooser;
    }

    std::shared_ptr<AppCell> row(const std::string& appId)
    {
        auto& table = *chooser->tableView();
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int index = 0; index < table.numberOfRowsInSection(section); ++index) {
                IndexPath path { section, index };
                // Each row is scrolled into view without animation before its cell is asked for.
                table.scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
                auto cell = std::dynamic_pointer_cast<AppCell>(table.cellForRowAtIndexPath(path));
                if (cell && cell->applicationId() == appId)
                    return cell;
            }
        }
        return nullptr;
    }

    void toggle(const std::string& appId)
    {
        auto cell = row(appId);
        ASSERT_TRUE(cell) << appId;
        driver().tap(*cell->accessoryView());
    }

    bool showsInVault(const std::string& appId)
    {
        // A row counts as in the vault when its accessory button's normal background is the
        // inVault.png image.
        auto button = std::dynamic_pointer_cast<Button>(row(appId)->accessoryView());
        return button && button->backgroundImageForState(ControlStateNormal) == Image::named("inVault.png");
    }

    // Null while there is nothing to save, as the toggle tests check.
    std::shared_ptr<BarButtonItem> saveButton() const { return chooser->navigationItem()->rightBarButtonItem(); }
    NavigationBar& bar() const { return *navigation->navigationBar(); }

    std::shared_ptr<VaultViewController> vault;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<VaultSelectViewController> chooser;
};

}

TEST(AppNameIndexTest, namesFileUnderTheirUpperCasedFirstLetter)
{
    struct Case {
        const char* name;
        const char* displayName;
        const char* title;
    };
    // Titles are the upper-cased first letter, accents and other cased scripts included. Digits,
    // signs, an empty name and scripts without case all go under #.
    const Case cases[] = {
        { "capital", "Notes", "N" },
        { "lower-case letter", "notes", "N" },
        { "digit", "2048", "#" },
        { "sign", "+Plus", "#" },
        { "empty name", "", "#" },
        { "accented capital", "Émile", "É" },
        { "accented lower case", "éclair", "É" },
        { "another script", "ωmega", "Ω" },
        { "a script without case", "東京", "#" },
    };
    for (auto& c : cases)
        EXPECT_EQ(AppNameIndex::sectionTitleFor(c.displayName), c.title) << c.name;

    AppNameIndex index;
    // zeta, Émile, Echo and Fox file under letters, while 2048, the empty name and the entry with
    // no AppDisplayName make the three under #. Letters sort with E before É, and # comes last.
    for (const char* name : { "zeta", "2048", "Émile", "Echo", "Fox", "" })
        index.add(Value(Value::Dictionary { { "AppDisplayName", name } }));
    index.add(Value(Value::Dictionary { { "AppId", "no name" } }));
    EXPECT_EQ(index.titles(), (std::vector<std::string> { "E", "É", "F", "Z", "#" })) << "accented among the letters, # last";
    EXPECT_EQ(index.sections().at("#").size(), 3u);
}

TEST_F(VaultSelectViewControllerTest, listsEveryApplicationButTheVaultAndItsHideBehindApplication)
{
    install({ "alpha", "Beta", "9Lives", "Émile", "Hidden" });
    writeTestBundle(applications(), { .identifier = quelvarin, .displayName = "Quelvarin" });
    // The hide-as file names Hidden, so Hidden is left off the list.
    ASSERT_TRUE(PropertyList::writeFile(cstrHideAsPath(),
        Value(Value::Dictionary { { "AppId", identifier("Hidden") }, { "AppPath", "/x" }, { "AppDisplayName", "Hidden" } })));
    startHomeScreen();
    auto& screen = openChooser();
    EXPECT_EQ(screen.title(), "All Applications");
    // alpha files under A, Beta under B, Émile under É and 9Lives under #.
    EXPECT_EQ(screen.appsNameIndexArray(), (std::vector<std::string> { "A", "B", "É", "#" }));
    EXPECT_EQ(screen.tableView()->sectionIndexView() != nullptr, true);
    EXPECT_TRUE(row(identifier("alpha")));
    EXPECT_FALSE(row(identifier("Hidden")));
    EXPECT_FALSE(row(quelvarin));
    EXPECT_FALSE(saveButton());
    EXPECT_EQ(bar().leftView() != nullptr, true);

    auto beta = row(identifier("Beta"));
    EXPECT_EQ(beta->appNameLabel()->text(), "Beta");
    EXPECT_FALSE(showsInVault(identifier("Beta")));
    EXPECT_TRUE(beta->changedView()->isHidden());
    // The row is fetched again on each poll until its icon has loaded.
    ASSERT_TRUE(waitFor([&] { return !row(identifier("Beta"))->appIcomImageView()->image().isNull(); })) << "the small icon arrives";
    EXPECT_FALSE(row(identifier("Beta"))->scrollingWheel()->isAnimating());
    auto content = row(identifier("Beta"))->contentView()->bounds();
    // The 29-point icon sits 10 points in and is centred vertically in the content view.
    EXPECT_EQ(row(identifier("Beta"))->appIcomImageView()->frame(), QRectF(10, (content.height() - 29) / 2, 29, 29));
}

TEST_F(VaultSelectViewControllerTest, togglingTwiceLeavesNothingToSave)
{
    install({ "Alpha", "Beta" });
    startHomeScreen();
    writeHiddenVaultList({ { identifier("Alpha") } });
    openChooser();
    EXPECT_TRUE(showsInVault(identifier("Alpha")));

    // A changed row shows its changed marker, and a Save button appears.
    toggle(identifier("Alpha"));
    EXPECT_FALSE(showsInVault(identifier("Alpha")));
    EXPECT_FALSE(row(identifier("Alpha"))->changedView()->isHidden());
    ASSERT_TRUE(saveButton());
    EXPECT_EQ(saveButton()->systemItem(), BarButtonSystemItem::Save);

    // Toggling back restores the saved state, so the marker hides and Save goes away.
    toggle(identifier("Alpha"));
    EXPECT_TRUE(showsInVault(identifier("Alpha")));
    EXPECT_TRUE(row(identifier("Alpha"))->changedView()->isHidden());
    EXPECT_FALSE(saveButton());

    driver().tap(*bar().leftView());
    EXPECT_FALSE(driver().visibleAlert()) << "nothing to ask";
    driver().advance(NavigationController::transitionDuration);
    EXPECT_EQ(navigation->topViewController(), vault);
}

TEST_F(VaultSelectViewControllerTest, backAsksWhetherToSave)
{
    struct Case {
        const char* answer;
        Layout saved;
    };
    install({ "Alpha", "Beta" });
    startHomeScreen();
    for (auto& c : { Case { "Don't Save", { { "<unreadable>" } } }, Case { "Save", { { "com.example.beta" } } } }) {
        // The list is removed so each case starts with no saved list.
        FileSystem::removeItem(hiddenVaultListPath());
        openChooser();
        toggle(identifier("Beta"));
        driver().tap(*bar().leftView());
        auto alert = driver().visibleAlert();
        ASSERT_TRUE(alert) << c.answer;
        EXPECT_EQ(alert->title(), "Warning");
        EXPECT_EQ(alert->message(), "You have made changes to your App Vault. Do you want to save these changes?");
        ASSERT_TRUE(driver().pressAlertButton(c.answer));
        // Waits for the pop and then for the vault's layout change.
        driver().advance(NavigationController::transitionDuration + VaultViewController::changesLayoutDuration);
        EXPECT_EQ(navigation->topViewController(), vault) << c.answer;
        EXPECT_EQ(savedLayout(), c.saved) << c.answer;
    }
}

TEST_F(VaultSelectViewControllerTest, savingTwoApplicationsHidesThemOnTheHomeScreen)
{
    install({ "Alpha", "Beta", "Cherry" });
    startHomeScreen();
    openChooser();
    toggle(identifier("Cherry"));
    toggle(identifier("Alpha"));
    // The bar's right view saves; the apps were toggled Cherry first, yet they are stored in list
    // order, Alpha then Cherry.
    driver().tap(*bar().rightView());
    driver().advance(NavigationController::transitionDuration + VaultViewController::changesLayoutDuration);
    EXPECT_EQ(navigation->topViewController(), vault);
    EXPECT_EQ(layoutOf(*vault->launcherView()), (Layout { { identifier("Alpha"), identifier("Cherry") } })) << "in the list's order";
    EXPECT_EQ(savedLayout(), (Layout { { identifier("Alpha"), identifier("Cherry") } }));
    EXPECT_FALSE(isVisibleOnHomeScreen(identifier("Alpha")));
    EXPECT_FALSE(isVisibleOnHomeScreen(identifier("Cherry")));
    EXPECT_TRUE(isVisibleOnHomeScreen(identifier("Beta")));
}
