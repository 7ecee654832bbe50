#include "tests/Classes/Settings/SettingsTestFixture.h"

#include "Classes/DocumentViewer/DocumentViewerViewController.h"
#include "Classes/Settings/InstructionsViewController.h"
#include "platform/web/HtmlContent.h"
#include "platform/web/WebView.h"

#include <cstdlib>

namespace {

using SettingsViewControllerTest = SettingsTest;

// Opening Settings hides the browser's toolbar, and going back shows it again. Each section row
// carries its own title, detail and disclosure accessory.
TEST_F(SettingsViewControllerTest, theRootsSettingsButtonOpensTheSettingsWithoutTheToolbar)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), localizedString("Settings"));
    EXPECT_TRUE(navigation->isToolbarHidden()) << "the browser's toolbar hides under the settings";
    auto& table = *settings->tblContent();
    // If this check fails, the section indexes used below no longer match the table.
    ASSERT_EQ(table.numberOfSections(), SettingsViewController::SectionCount);

    struct Row {
        int section;
        const char* titleKey;
        std::string detail;
    };
    // Each entry pairs a section with its expected title key and detail text. The protection row
    // reads "Off" and the timer row reads "5" plus the seconds word, which are the starting stored
    // values.
    for (const Row& row : {
             Row { SettingsViewController::SectionInstructions, "Instructions", "" },
             Row { SettingsViewController::SectionVideoDemo, "VideoDemo", "" },
             Row { SettingsViewController::SectionProtection, "ProtectionSettings", localizedString("Off") },
             Row { SettingsViewController::SectionSlideshowTimer, "SlideshowTimer", "5 " + localizedString("SecText") },
             Row { SettingsViewController::SectionContactSupport, "ContactSupport", "" },
         }) {
        // Labels any failure in this loop with the row's key, so a bad row can be told apart from
        // the others.
        SCOPED_TRACE(row.titleKey);
        auto cell = cellOf(table, row.section);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), localizedString(row.titleKey));
        EXPECT_EQ(cell->detailTextLabel()->text(), row.detail);
        EXPECT_EQ(cell->accessoryType(), TableViewCellAccessoryType::DetailDisclosureButton);
    }
    auto copyright = cellOf(table, SettingsViewController::SectionCopyright);
    ASSERT_TRUE(copyright);
    EXPECT_EQ(copyright->textLabel()->text(), localizedString("CopyRight"));
    saveSnapshotForViewing(driver(), "settings");

    tapSection(table, SettingsViewController::SectionCopyright);
    driver().advance(1.0);
    EXPECT_EQ(top<SettingsViewController>(), settings) << "the copyright row does nothing";
    EXPECT_TRUE(driver().openedURLs().empty());

    tapBarButton(false); // Back
    EXPECT_TRUE(topBrowser());
    EXPECT_FALSE(navigation->isToolbarHidden()) << "the toolbar comes back with the browser";
}

// Contact Support opens one `mailto:` URL with a fixed, percent-encoded subject. The demo row
// opens a URL only when the environment variable names one.
TEST_F(SettingsViewControllerTest, supportMailsTheSupportAddressAndTheDemoRowNeedsAnAddress)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    tapSection(*settings->tblContent(), SettingsViewController::SectionContactSupport);
    EXPECT_EQ(driver().openedURLs(),
        std::vector<std::string> { "mailto:" + localizedString("SupportEmail") + "?subject=Quelvarin%20JB%20Support%20Request" });

    // Clearing the variable first makes the "no address" case independent of the process
    // environment.
    unsetenv(SettingsViewController::kDemoVideoAddressVariable);
    tapSection(*settings->tblContent(), SettingsViewController::SectionVideoDemo);
    // The count stays at 1 because the support `mailto:` is still the only URL opened.
    EXPECT_EQ(driver().openedURLs().size(), 1u) << "no address of our own: the row does nothing";
    setenv(SettingsViewController::kDemoVideoAddressVariable, "https://demo.example/quelvarin", 1);
    tapSection(*settings->tblContent(), SettingsViewController::SectionVideoDemo);
    // The variable is cleared straight after the tap so it cannot reach later tests in this
    // process.
    unsetenv(SettingsViewController::kDemoVideoAddressVariable);
    ASSERT_EQ(driver().openedURLs().size(), 2u);
    EXPECT_EQ(driver().openedURLs().back(), "https://demo.example/quelvarin");
    EXPECT_EQ(top<SettingsViewController>(), settings);
}

// The interval sheet slides up over a blocker that disables the navigation bar. Cancel leaves the
// stored interval alone, and Done saves the chosen value and updates the row.
TEST_F(SettingsViewControllerTest, theSlideshowIntervalIsStoredOnDoneOnly)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    tapSection(*settings->tblContent(), SettingsViewController::SectionSlideshowTimer);
    // Waits a little past the slide duration so the sheet's frame is read at its final position.
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    auto sheet = settings->timeoutViewController();
    ASSERT_TRUE(sheet->isViewLoaded());
    EXPECT_EQ(sheet->view()->frame(), QRectF(0, SemiModalSheet::kShownY, SemiModalSheet::kWidth, SemiModalSheet::kHeight));
    EXPECT_TRUE(settings->backgroundScreen()) << "the blocker is under the sheet";
    EXPECT_FALSE(navigation->navigationBar()->isUserInteractionEnabled());
    // The assertions place an interval of n seconds at picker row n - 1: the stored 5 s is row 4,
    // and the cancelled 9 s leaves row 8.
    EXPECT_EQ(sheet->timeoutPicker()->selectedRowInComponent(0), 4) << "the stored 5 s";
    saveSnapshotForViewing(driver(), "settings-timeout-sheet");

    chooseInSheet(*sheet, 9, false); // Cancel
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), 5) << "Cancel changes nothing";
    EXPECT_FALSE(settings->backgroundScreen());
    EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());

    // The second opening reuses the `sheet` fetched earlier, which is why its picker still shows
    // the cancelled row.
    tapSection(*settings->tblContent(), SettingsViewController::SectionSlideshowTimer);
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    EXPECT_EQ(sheet->timeoutPicker()->selectedRowInComponent(0), 8) << "the same sheet keeps the row last left";
    chooseInSheet(*sheet, 12);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    EXPECT_TRUE(navigation->isToolbarHidden()) << "the toolbar stays hidden on the settings";
    EXPECT_EQ(cellOf(*settings->tblContent(), SettingsViewController::SectionSlideshowTimer)->detailTextLabel()->text(),
        "12 " + localizedString("SecText"));
    // Rereading the stored settings shows that Done wrote the value, not just changed memory.
    rereadSettings();
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), 12) << "saved at once";
}

// When the next write fails with `ENOSPC`, choosing 7 s brings up the not-saved alert. The live
// value, the row detail and the stored value all stay at 5 s.
TEST_F(SettingsViewControllerTest, aSlideshowIntervalThatCannotBeWrittenIsSaid)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    tapSection(*settings->tblContent(), SettingsViewController::SectionSlideshowTimer);
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC);
    chooseInSheet(*settings->timeoutViewController(), 7);
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), 5) << "the refused interval is not live";
    EXPECT_EQ(cellOf(*settings->tblContent(), SettingsViewController::SectionSlideshowTimer)->detailTextLabel()->text(),
        "5 " + localizedString("SecText"));
    rereadSettings();
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForSlideShow(), 5) << "the archive on disk is whole";
}

// The first-start help appears on the first visit and, after the alert is answered and the
// settings are reread, not on the next visit.
TEST_F(SettingsViewControllerTest, theFirstVisitExplainsTheSettingsOnceAcrossLaunches)
{
    TouchSequenceHelper::setIsFirstStartSettings(true);
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(alertMessage(), localizedString("FirstStartAlertMsg"));
    EXPECT_TRUE(driver().pressAlertButton(0));
    tapBarButton(false);
    rereadSettings();
    // `tapBarButton(false)` on the browser is what reopens Settings here.
    tapBarButton(false); // Settings again, after a new launch's read of the archive
    EXPECT_TRUE(top<SettingsViewController>());
    EXPECT_FALSE(AlertView::visibleAlert());
}

// Each instruction topic opens the document viewer with the topic's title and the page file named
// by the topic's localized page key. The loaded page text must contain the title.
TEST_F(SettingsViewControllerTest, eachHelpTopicOpensItsPageInTheDocumentViewer)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    tapSection(*settings->tblContent(), SettingsViewController::SectionInstructions);
    driver().advance(1.0);
    auto instructions = top<InstructionsViewController>();
    ASSERT_TRUE(instructions);
    EXPECT_EQ(instructions->title(), localizedString("Instructions"));
    auto& table = *instructions->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), InstructionsViewController::kTopicCount);
    saveSnapshotForViewing(driver(), "instructions");

    // `kTopics` holds (title key, page key) pairs, and its first `kTopicCount` entries must match
    // the table's rows one for one.
    for (int topic = 0; topic < InstructionsViewController::kTopicCount; ++topic) {
        const auto& [titleKey, pageKey] = InstructionsViewController::kTopics[topic];
        SCOPED_TRACE(titleKey);
        EXPECT_EQ(cellOf(table, 0, topic)->textLabel()->text(), localizedString(titleKey));
        tapSection(table, 0, topic);
        driver().advance(1.0);
        auto viewer = top<DocumentViewerViewController>();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->title(), localizedString(titleKey));
        EXPECT_EQ(FileSystem::lastPathComponent(viewer->docPath()), localizedString(pageKey));
        // The web view loads asynchronously, so the run loop is spun until HTML content exists,
        // with a bound of 10 on the wait.
        ASSERT_TRUE(RunLoop::runUntil([&] { return viewer->webView()->htmlContent() != nullptr; }, 10));
        EXPECT_NE(viewer->webView()->htmlContent()->plainText().find(localizedString(titleKey)), std::string::npos)
            << "the page is headed by its topic";
        // Only one page, topic 4, is saved as a snapshot, to keep the snapshot set small.
        if (topic == 4)
            saveSnapshotForViewing(driver(), "instructions-page");
        // Going back after each topic returns to the instructions list, so the next iteration taps
        // from the same screen.
        tapBarButton(false);
    }
    EXPECT_EQ(top<InstructionsViewController>(), instructions);
}

// The protection row's detail follows the stored flag, not the protection screen's unsaved switch.
// The row is refreshed whenever Settings shows again.
TEST_F(SettingsViewControllerTest, theProtectionRowShowsTheStoredSwitch)
{
    auto settings = openSettings();
    ASSERT_TRUE(settings);
    auto detail = [&] { return cellOf(*settings->tblContent(), SettingsViewController::SectionProtection)->detailTextLabel()->text(); };
    EXPECT_EQ(detail(), localizedString("Off"));
    tapSection(*settings->tblContent(), SettingsViewController::SectionProtection);
    driver().advance(1.0);
    auto protection = top<ProtectionViewController>();
    ASSERT_TRUE(protection);
    flipSwitch(*protection->tblContent(), ProtectionViewController::RowProtection);
    EXPECT_TRUE(protection->isProtected());
    // Leaving by the left bar button discards the flipped switch, so the detail still reads "Off".
    tapBarButton(false); // Cancel: the screen's switch was never saved
    EXPECT_EQ(top<SettingsViewController>(), settings);
    EXPECT_EQ(detail(), localizedString("Off"));

    // The flag is set straight in the helper. The row only shows "On" after Settings reappears,
    // which is why a round trip through the protection screen follows.
    TouchSequenceHelper::setIsProtected(true);
    tapSection(*settings->tblContent(), SettingsViewController::SectionProtection);
    driver().advance(1.0);
    tapBarButton(false);
    EXPECT_EQ(detail(), localizedString("On")) << "the table reloads when the settings show again";
}

}
