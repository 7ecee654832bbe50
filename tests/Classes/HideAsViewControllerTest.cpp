/*
 * Drives the Hide Behind chooser along the user's path and checks which applications it offers. It
 * also covers how a choice is confirmed, saved and erased, and the one-time tutorial. The fixture
 * keeps navigation and protection between openChooser calls, and resetting navigation makes the
 * next call rebuild the path. The hide-as record is written only on Save, and the vault's icon
 * leaves the home screen only after that.
 */
#include "tests/Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppVaultTestFixture.h"

#include "Classes/Common/FileManager.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/DirectoryManagerController.h"
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppCell.h"
#include "Classes/HideAsViewController.h"
#include "Classes/Settings/SettingsViewController.h"
#include "Classes/TouchSequence/ProtectionViewController.h"
#include "platform/core/DeviceIdentifier.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/SnapshotForViewing.h"

namespace {

// The chooser as the user reaches it: the root browser's Settings, the protection screen's
// Hide Behind row, over a real home screen running the helper in another process.
class HideAsViewControllerTest : public AppVaultTest {
protected:
    void SetUp() override
    {
        AppVaultTest::SetUp();
        DeviceIdentifier::setOverride("0123456789abcdef0123456789abcdef01234567");
        // The vault is removed before and after each test so no record or folder carries over.
        FileManager::remove();
        // Cleared first-start flags keep tutorials off the screens; the tutorial test sets its own
        // flag again.
        TouchSequenceHelper::setIsFirstStartMainMenu(false);
        TouchSequenceHelper::setIsFirstStartSettings(false);
        TouchSequenceHelper::setIsFirstStartProtection(false);
        TouchSequenceHelper::setIsFirstStartHideBehind(false);
        // Four applications installed out of alphabetical order, plus a bundle under
        // cstrQuelvarinIdentifier with two icon sizes, whose icon the tests watch on the home
        // screen.
        install({ "Weather", "Notes", "Zebra", "Atlas" });
        writeTestBundle(applications(), { .identifier = cstrQuelvarinIdentifier, .displayName = "Quelvarin",
                                            .icons = { { "Icon.png", { 57, 57 } }, { "Icon-Small.png", { 29, 29 } } } });
    }

    void TearDown() override
    {
        // The navigation stack goes before the window, and both before the vault is removed.
        navigation.reset();
        window.reset();
        FileManager::remove();
        AppVaultTest::TearDown();
    }

    // Scrolls the row to the middle and runs pending work so its cell exists, then taps it and
    // advances one second of driver time for the transition.
    void tapRow(TableView& table, int section, int row = 0)
    {
        const auto path = IndexPath::forRow(row, section);
        table.scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
        driver().runPending();
        auto cell = table.cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell) << "section " << section << " row " << row;
        driver().tap(*cell);
        driver().advance(1.0);
    }

    // false taps the bar's left view (Settings, or back), true its right (Save).
    void tapBarButton(bool right)
    {
        auto button = right ? navigation->navigationBar()->rightView() : navigation->navigationBar()->leftView();
        ASSERT_TRUE(button);
        driver().tap(*button);
        driver().advance(1.0);
    }

    // Returns the top screen when it is a Screen, else null.
    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    // Browser, Settings, Protection (switched on if it is not), Hide Behind.
    std::shared_ptr<HideAsViewController> openChooser()
    {
        // The path is built once per stack; later calls start from the kept protection screen.
        if (!navigation) {
            auto browser = std::make_shared<DirectoryManagerController>(FileManager::getRootDirectory());
            navigation = std::make_shared<NavigationController>(browser);
            navigation->setToolbarHidden(false);
            window->setRootViewController(navigation);
            driver().advance(1.0);
            tapBarButton(false); // Settings
            tapRow(*top<SettingsViewController>()->tblContent(), SettingsViewController::SectionProtection);
            protection = top<ProtectionViewController>();
            EXPECT_TRUE(protection);
            if (!protection)
                return nullptr;
            // When protection is off, the switch in row 0 of section 0 is tapped to turn it on.
            if (!protection->isProtected()) {
                auto cell = protection->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
                driver().tap(*cell->accessoryView());
                driver().advance(1.0);
            }
        }
        tapRow(*protection->tblContent(), ProtectionViewController::RowHideBehind);
        auto chooser = top<HideAsViewController>();
        EXPECT_TRUE(chooser) << "the Hide Behind row opens the chooser";
        return chooser;
    }

    // Section titles, and the identifiers of each section's rows.
    static std::vector<std::pair<std::string, Identifiers>> sections(HideAsViewController& chooser)
    {
        // Titles come from the table's data source and each row's AppId from the chooser's app
        // data.
        std::vector<std::pair<std::string, Identifiers>> result;
        auto& table = *chooser.tableView();
        for (int section = 0; section < table.numberOfSections(); ++section) {
            Identifiers ids;
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
                ids.push_back(chooser.appDataForIndexPath(IndexPath::forRow(row, section)).stringFor("AppId"));
            result.emplace_back(table.dataSource()->titleForHeaderInSection(table, section), ids);
        }
        return result;
    }

    std::shared_ptr<AppCell> cellAt(HideAsViewController& chooser, int section, int row = 0)
    {
        auto& table = *chooser.tableView();
        // The same scroll and pending-work step as tapRow precede the cast; null when the cell is
        // not an AppCell.
        table.scrollToRowAtIndexPath(IndexPath::forRow(row, section), TableViewScrollPosition::Middle, false);
        driver().runPending();
        return std::dynamic_pointer_cast<AppCell>(table.cellForRowAtIndexPath(IndexPath::forRow(row, section)));
    }

    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<ProtectionViewController> protection;
};

const std::string weather = "com.example.weather";
const std::string notes = "com.example.notes";
const std::string zebra = "com.example.zebra";
const std::string atlas = "com.example.atlas";

TEST_F(HideAsViewControllerTest, chosenThenSavedTheVaultsIconHidesBehindIt)
{
    startHomeScreen();
    // Zebra listed as hidden in the vault is left out, as is the vault itself.
    writeHiddenVaultList({ { zebra } });
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("AB");
    TouchSequenceHelper::setResetPassword("reset");
    TouchSequenceHelper::setIsProtected(true);
    ASSERT_TRUE(isVisibleOnHomeScreen(cstrQuelvarinIdentifier));

    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), "Hide Behind");
    EXPECT_EQ(sections(*chooser), (std::vector<std::pair<std::string, Identifiers>> { { "A", { atlas } }, { "N", { notes } }, { "W", { weather } } }))
        << "neither the vault itself nor an App Vault application is offered";
    // Waits for Weather's icon before the snapshot; section 2 is W.
    ASSERT_TRUE(waitFor([&] { return !cellAt(*chooser, 2)->appIcomImageView()->image().isNull(); }));
    saveSnapshotForViewing(driver(), "hide-behind-chooser");

    tapRow(*chooser->tableView(), 2); // Weather
    auto confirmation = AlertView::visibleAlert();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->message(), "Are you sure you want to hide behind Weather?");
    // No closes the alert without choosing: the chooser stays and the choice stays empty.
    ASSERT_TRUE(driver().pressAlertButton(localizedString("No")));
    driver().advance(1.0);
    EXPECT_EQ(top<HideAsViewController>(), chooser) << "No keeps the chooser";
    EXPECT_TRUE(protection->currentHideAppData().empty());

    tapRow(*chooser->tableView(), 2);
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(1.0);
    EXPECT_EQ(top<ProtectionViewController>(), protection);
    EXPECT_EQ(Value(protection->currentHideAppData()).stringFor("AppId"), weather);
    // After Yes, Weather is held and shown in the row's label, yet the record file is absent and
    // the vault's icon still shows.
    EXPECT_FALSE(FileSystem::exists(cstrHideAsPath())) << "nothing is written before Save";
    auto row = protection->tblContent()->cellForRowAtIndexPath(IndexPath::forRow(0, ProtectionViewController::RowHideBehind));
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(row->accessoryView())->text(), "Weather");
    EXPECT_TRUE(isVisibleOnHomeScreen(cstrQuelvarinIdentifier));

    // Save writes the whole three-key app-list entry and returns to Settings, and the vault's icon
    // leaves the home screen.
    tapBarButton(true); // Save
    EXPECT_TRUE(top<SettingsViewController>());
    auto record = PropertyList::readFile(cstrHideAsPath());
    ASSERT_TRUE(record && record->isDictionary());
    EXPECT_EQ(record->asDictionary()->size(), 3u) << "a whole app-list entry";
    EXPECT_EQ(record->stringFor("AppId"), weather);
    EXPECT_FALSE(isVisibleOnHomeScreen(cstrQuelvarinIdentifier)) << "refreshIconModel reached the helper";
}

TEST_F(HideAsViewControllerTest, theCurrentChoiceStandsAloneAndErasingItKeepsTheChooserOpen)
{
    startHomeScreen();
    // Notes' entry from the helper's app list is written as the current record, so it matches an
    // installed application.
    auto list = AppsDataCache().appList();
    ASSERT_TRUE(list);
    Value notesEntry;
    for (auto& entry : *list)
        if (entry.stringFor("AppId") == notes)
            notesEntry = entry;
    ASSERT_TRUE(PropertyList::writeFile(cstrHideAsPath(), notesEntry));
    TouchSequenceHelper::setIsProtected(true);

    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    auto shown = sections(*chooser);
    ASSERT_FALSE(shown.empty());
    // The current choice has its own first section, not repeated under N. With Zebra not hidden
    // here, the sections are current, A, W and Z.
    EXPECT_EQ(shown.front(), (std::pair<std::string, Identifiers> { "Currently Hidden behind:", { notes } }));
    EXPECT_EQ(shown.size(), 4u) << "Notes is not filed again under N";
    auto current = cellAt(*chooser, 0);
    ASSERT_TRUE(current);
    auto erase = std::dynamic_pointer_cast<Button>(current->accessoryView());
    ASSERT_TRUE(erase) << "the current choice carries the erase button";
    // Only the current row carries the 38 by 38 erase button.
    EXPECT_EQ(erase->frame().size(), QSizeF(38, 38));
    EXPECT_EQ(cellAt(*chooser, 1)->accessoryView(), nullptr);
    saveSnapshotForViewing(driver(), "hide-behind-current");

    tapRow(*chooser->tableView(), 0);
    EXPECT_FALSE(AlertView::visibleAlert()) << "the current choice asks nothing";

    // Erasing asks once. Yes drops the current section and refiles Notes under N, leaving the
    // chooser open.
    driver().tap(*erase);
    auto question = AlertView::visibleAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), localizedString("Are you sure you want to unhide?"));
    ASSERT_TRUE(driver().pressAlertButton(localizedString("Yes")));
    driver().advance(1.0);
    EXPECT_EQ(top<HideAsViewController>(), chooser) << "erasing stays in the chooser";
    EXPECT_EQ(sections(*chooser), (std::vector<std::pair<std::string, Identifiers>> {
                                      { "A", { atlas } }, { "N", { notes } }, { "W", { weather } }, { "Z", { zebra } } }));
    EXPECT_TRUE(protection->currentHideAppData().empty()) << "the protection screen holds the empty record";
}

TEST_F(HideAsViewControllerTest, aRecordTheHelperDoesNotListShowsNoCurrentSection)
{
    startHomeScreen();
    TouchSequenceHelper::setIsProtected(true);
    // No record, an empty dictionary and an application the helper does not list all show four
    // letter sections from A, none with an accessory.
    for (const auto& [name, record] : std::vector<std::pair<std::string, std::optional<Value>>> {
             { "no record", std::nullopt },
             { "the empty record", Value(Value::Dictionary {}) },
             { "an application no longer installed", Value(Value::Dictionary { { "AppId", "com.example.gone" }, { "AppDisplayName", "Gone" } }) },
         }) {
        SCOPED_TRACE(name);
        FileSystem::removeItem(cstrHideAsPath());
        if (record) {
            ASSERT_TRUE(PropertyList::writeFile(cstrHideAsPath(), *record));
        }
        // Each case opens the chooser through a fresh browser, Settings and protection screen.
        navigation.reset();
        auto chooser = openChooser();
        ASSERT_TRUE(chooser);
        auto shown = sections(*chooser);
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown.front().first, "A");
        for (int section = 0; section < 4; ++section)
            EXPECT_EQ(cellAt(*chooser, section)->accessoryView(), nullptr);
    }
}

TEST_F(HideAsViewControllerTest, theTutorialShowsSixPagesOnceAndStartsOverWhenInterrupted)
{
    startHomeScreen();
    TouchSequenceHelper::setIsProtected(true);
    // Only the Hide Behind tutorial flag is set; button 0 turns each page.
    TouchSequenceHelper::setIsFirstStartHideBehind(true);
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    auto page = [] { return AlertView::visibleAlert() ? AlertView::visibleAlert()->message() : std::string(); };
    EXPECT_EQ(page(), localizedString("Hide_Tutorial_Page1"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    driver().advance(1.0);
    EXPECT_EQ(page(), localizedString("Hide_Tutorial_Page2"));
    // Dismissing every panel interrupts after page 2. Going back and reopening must show all six
    // pages from the first.
    ButtonPanel::dismissAllWithoutReports(); // interrupted
    tapBarButton(false);

    chooser = openChooser();
    std::vector<std::string> seen;
    while (AlertView::visibleAlert()) {
        seen.push_back(page());
        driver().pressAlertButton(0);
        driver().advance(1.0);
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 6; ++n)
        expected.push_back(localizedString(formatString("Hide_Tutorial_Page%d", n)));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(top<HideAsViewController>(), chooser) << "the tutorial leaves the chooser open";
    tapBarButton(false);
    // Once the sixth page is dismissed, reopening shows no tutorial.
    chooser = openChooser();
    EXPECT_FALSE(AlertView::visibleAlert()) << "dismissing the sixth page ended it for good";
}

}
