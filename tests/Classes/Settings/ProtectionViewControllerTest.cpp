/*
 * Drives the protection screen the way a user does, through the shared fixture's taps on rows,
 * switches and bar buttons, and checks both what the screen shows and what reaches the settings
 * store. The helpers here read back which rows are visible, record a tap code in the recorder
 * screen and type a reset code into the screen's field. Stored state lives in TouchSequenceHelper;
 * rereadSettings drops it so the next read comes from disk, and FileSystem::failNext makes chosen
 * writes fail so the error paths can be reached.
 */
#include "tests/Classes/Settings/SettingsTestFixture.h"

#include "Classes/HideAsViewController.h"
#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "platform/ui/TextField.h"

#include <functional>

namespace {

class ProtectionViewControllerTest : public SettingsTest {
protected:
    // Maps each visible section to its row kind with rowForSection, so the result lists the rows
    // in on-screen order and its length is the section count.
    std::vector<int> rowsShown(ProtectionViewController& screen)
    {
        std::vector<int> rows;
        for (int section = 0; section < screen.tblContent()->numberOfSections(); ++section)
            rows.push_back(screen.rowForSection(section));
        return rows;
    }

    // The tap-code row, the zones tapped in the recorder, Done.
    void recordTapCode(ProtectionViewController& screen, const std::string& code)
    {
        tapSection(*screen.tblContent(), ProtectionViewController::RowTouchSequence);
        driver().advance(1.0);
        auto recorder = top<SetTouchSequenceViewController>();
        ASSERT_TRUE(recorder) << "the tap-code row opens the recorder";
        for (char letter : code)
            driver().tap(*recorder->helper()->touchView()->zones().at(size_t(letter - 'A')));
        // Callers expect Done to store the code and return to the protection screen, so the
        // recorder is gone once this returns.
        tapBarButton(true); // Done
    }

    void typeResetCode(ProtectionViewController& screen, const std::string& text)
    {
        tapSection(*screen.tblContent(), ProtectionViewController::RowResetCode);
        driver().advance(1.0);
        // Editing is not ended here, so a Save that follows sees the field still being edited, the
        // case the save test checks.
        ASSERT_TRUE(screen.txtResetPassword()->isFirstResponder()) << "the row starts the field's editing";
        driver().typeText(text);
    }

    // Parses the hide-behind record from disk; tests compare it with the empty dictionary that
    // Save writes when no app is chosen.
    static std::optional<Value> hideBehindRecord() { return PropertyList::readFile(cstrHideAsPath()); }
};

using Row = ProtectionViewController::Row;

TEST_F(ProtectionViewControllerTest, theSwitchShowsOrHidesEverythingTheLockNeeds)
{
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), localizedString("Protection"));
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(rowsShown(*screen), (std::vector<int> { Row::RowProtection, Row::RowTutorial, Row::RowCopyright }));
    EXPECT_EQ(cellOf(*screen->tblContent(), 2)->textLabel()->text(), localizedString("CopyRight"));
    saveSnapshotForViewing(driver(), "protection-off");
    tapSection(*screen->tblContent(), 2);
    driver().advance(1.0);
    EXPECT_EQ(top<ProtectionViewController>(), screen) << "the copyright row does nothing";
    EXPECT_FALSE(AlertView::visibleAlert());

    flipSwitch(*screen->tblContent(), Row::RowProtection);
    EXPECT_EQ(rowsShown(*screen), (std::vector<int> { Row::RowProtection, Row::RowTutorial, Row::RowTouchSequence, Row::RowTimeout,
                                      Row::RowResetCode, Row::RowHideBehind, Row::RowEncryption, Row::RowCopyright }));
    auto& table = *screen->tblContent();
    // A fresh store shows the default entry time of 5 seconds.
    EXPECT_EQ(cellOf(table, Row::RowTimeout)->detailTextLabel()->text(), "5 " + localizedString("SecText"));
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(cellOf(table, Row::RowHideBehind)->accessoryView())->text(), "None")
        << "no record and no helper";
    EXPECT_EQ(table.dataSource()->titleForFooterInSection(table, Row::RowResetCode), localizedString("ResetCodeDescription"));
    EXPECT_EQ(screen->txtResetPassword()->placeholder(), localizedString("ResetCodePassword"));
    for (int section = 0; section < table.numberOfSections(); ++section) {
        auto cell = cellOf(table, section);
        cell->layoutIfNeeded();
        // The 0.5 allows for rounding between the laid-out frame and the measured width.
        EXPECT_GE(cell->textLabel()->frame().width() + 0.5, cell->textLabel()->sizeThatFits(QSizeF()).width())
            << "the title of row " << screen->rowForSection(section) << " shows whole";
    }
    // Scrolls the first row back into view so the snapshot shows the top of the table.
    cellOf(table, 0);
    saveSnapshotForViewing(driver(), "protection-on");

    flipSwitch(table, Row::RowEncryption);
    EXPECT_TRUE(screen->isEncrypted());
    // The stored flags change only on Save, so flipping protection off next leaves isProtected
    // false as well.
    EXPECT_FALSE(TouchSequenceHelper::isEncrypted()) << "the switches change only the screen's copy";
    flipSwitch(table, Row::RowProtection);
    EXPECT_EQ(rowsShown(*screen).size(), size_t(ProtectionViewController::kSectionsOff));
    EXPECT_FALSE(TouchSequenceHelper::isProtected());
}

TEST_F(ProtectionViewControllerTest, saveWarnsUntilTheTapCodeAndTheResetCodeAreSetThenStoresEverything)
{
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    flipSwitch(*screen->tblContent(), Row::RowProtection);
    flipSwitch(*screen->tblContent(), Row::RowEncryption);

    // Save checks the tap code first, so with neither code set the tap-code warning shows and the
    // screen stays.
    tapBarButton(true); // Save
    EXPECT_EQ(alertMessage(), localizedString("SetTSMsg"));
    EXPECT_EQ(top<ProtectionViewController>(), screen);
    ASSERT_TRUE(driver().pressAlertButton(0));

    recordTapCode(*screen, "AHD");
    EXPECT_EQ(top<ProtectionViewController>(), screen) << "Done saved and popped the recorder";
    tapBarButton(true);
    // With the tap code recorded, the next missing piece is the reset code.
    EXPECT_EQ(alertMessage(), localizedString("SetResetPassMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    EXPECT_FALSE(TouchSequenceHelper::isProtected()) << "nothing is stored while a warning shows";

    // Save while the field is still being edited: its text counts.
    typeResetCode(*screen, "Unlock");
    tapBarButton(true);
    EXPECT_FALSE(AlertView::visibleAlert()) << alertMessage();
    EXPECT_TRUE(top<SettingsViewController>()) << "the screen has gone";

    // Drops the in-memory settings so the checks below read what Save wrote to disk.
    rereadSettings();
    EXPECT_TRUE(TouchSequenceHelper::isProtected());
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "AHD");
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "Unlock");
    // The entry time was never changed, so the default 5 is what got stored.
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 5);
    EXPECT_TRUE(TouchSequenceHelper::isEncrypted());
    EXPECT_EQ(hideBehindRecord(), Value(Value::Dictionary {})) << "no choice: the empty record";
}

TEST_F(ProtectionViewControllerTest, saveWithProtectionOffClearsTheCodesAndTheRecord)
{
    // Stored codes and a three-key hide-behind record come first; opening the screen loads the
    // reset code into the field and the record into currentHideAppData.
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("BEG");
    TouchSequenceHelper::setResetPassword("open");
    TouchSequenceHelper::setIsProtected(true);
    ASSERT_TRUE(PropertyList::writeFile(cstrHideAsPath(),
        Value(Value::Dictionary { { "AppId", "com.example.notes" }, { "AppPath", "/Applications/Notes.app" }, { "AppDisplayName", "Notes" } })));
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->txtResetPassword()->text(), "open");
    EXPECT_EQ(screen->currentHideAppData().size(), 3u);

    flipSwitch(*screen->tblContent(), Row::RowProtection);
    // Saving with protection off removes both codes and writes the empty record in place of the
    // old app.
    tapBarButton(true);
    EXPECT_TRUE(top<SettingsViewController>());
    rereadSettings();
    EXPECT_FALSE(TouchSequenceHelper::isProtected());
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), std::nullopt);
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), std::nullopt);
    EXPECT_EQ(hideBehindRecord(), Value(Value::Dictionary {}));
}

TEST_F(ProtectionViewControllerTest, aSaveThatCannotBeWrittenSaysWhatReachedTheDiskAndTheScreenStays)
{
    // Each case makes one write fail around a single Save: refuse runs before the tap and allow
    // right after it; the named message must then show, and settingsSaved tells whether the
    // settings archive still reached the disk.
    struct Case {
        const char* name;
        std::function<void()> refuse;
        std::function<void()> allow;
        const char* message;
        bool settingsSaved;
    };
    const Case cases[] = {
        { "the settings archive", [] { FileSystem::failNext(FileSystem::Operation::Write, EIO, 10); },
            [] { FileSystem::failNext(FileSystem::Operation::Write, 0, 0); }, "SettingsNotSavedMsg", false },
        { "the hide-behind record", [] { ASSERT_TRUE(FileSystem::createDirectory(cstrHideAsPath() + "/in-the-way")); },
            [] { ASSERT_TRUE(FileSystem::removeItem(cstrHideAsPath())); }, "HideBehindNotSavedMsg", true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openProtection();
        ASSERT_TRUE(screen);
        flipSwitch(*screen->tblContent(), Row::RowProtection);
        recordTapCode(*screen, "AB");
        typeResetCode(*screen, "reset");
        c.refuse();
        tapBarButton(true);
        c.allow();
        EXPECT_EQ(alertMessage(), localizedString(c.message));
        // A refused write keeps the screen open so Save can be tried again.
        EXPECT_EQ(top<ProtectionViewController>(), screen) << "nothing is reported saved";
        ASSERT_TRUE(driver().pressAlertButton(0));
        // In the record case the archive was written, so protection reads true both in memory and
        // after a reread; in the archive case both read false.
        EXPECT_EQ(TouchSequenceHelper::isProtected(), c.settingsSaved) << "memory holds what the disk holds";
        rereadSettings();
        EXPECT_EQ(TouchSequenceHelper::isProtected(), c.settingsSaved);
        // Neither case leaves a record file: the archive case writes none, and in the record case
        // allow removed the blocking directory.
        EXPECT_FALSE(FileSystem::exists(cstrHideAsPath()));

        // With nothing refused, the same screen saves and closes.
        tapBarButton(true); // the disk takes it now
        EXPECT_TRUE(top<SettingsViewController>());
        rereadSettings();
        EXPECT_TRUE(TouchSequenceHelper::isProtected());
        EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "reset");
        EXPECT_EQ(hideBehindRecord(), Value(Value::Dictionary {}));

        // Clears the stored protection and the record so the next case starts from the same empty
        // store.
        ASSERT_TRUE(TouchSequenceHelper::setProtectionSettings({}));
        FileSystem::removeItem(cstrHideAsPath());
    }
}

TEST_F(ProtectionViewControllerTest, aRefusedProtectionOffLeavesTheStoredProtectionLiveAfterCancel)
{
    // Protection starts stored on with code BEG and reset code open; the refused save tries to
    // turn it off.
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("BEG");
    ASSERT_TRUE(TouchSequenceHelper::setProtectionSettings({ true, 5, std::string("open"), false }));
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    flipSwitch(*screen->tblContent(), Row::RowProtection);
    FileSystem::failNext(FileSystem::Operation::Write, ENOSPC, 10);
    tapBarButton(true);
    FileSystem::failNext(FileSystem::Operation::Write, 0, 0);
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    // Cancel after the refused save must not leave the off state in memory.
    tapBarButton(false); // Cancel

    auto settings = top<SettingsViewController>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(cellOf(*settings->tblContent(), SettingsViewController::SectionProtection)->detailTextLabel()->text(),
        localizedString("On"));
    // An unrelated save afterwards writes the protection the archive held.
    ASSERT_TRUE(TouchSequenceHelper::setTimeSpanForSlideShow(8));
    rereadSettings();
    EXPECT_TRUE(TouchSequenceHelper::isProtected());
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "BEG");
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), "open");
}

TEST_F(ProtectionViewControllerTest, aTapCodeTheDiskRefusesIsSaidAndTheRecorderStillCloses)
{
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("A");
    ASSERT_TRUE(TouchSequenceHelper::setProtectionSettings({ true, 5, std::string("r"), false }));
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    // The recorder's Done writes the code at once, so this failure hits that write.
    FileSystem::failNext(FileSystem::Operation::Write, EIO, 10);
    recordTapCode(*screen, "CD");
    FileSystem::failNext(FileSystem::Operation::Write, 0, 0);
    EXPECT_EQ(alertMessage(), localizedString("TapCodeNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    driver().advance(1.0);
    EXPECT_EQ(top<ProtectionViewController>(), screen) << "the recorder can be left";
    // Without the failure Done would have stored ACD, since the recorder extends the code it is
    // given.
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "A") << "the stored code stays live";

    // The entry time sheet: a refused choice is said and the row keeps the stored time.
    tapSection(*screen->tblContent(), Row::RowTimeout);
    // Waits for the sheet to finish sliding in before its wheel is used.
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    FileSystem::failNext(FileSystem::Operation::Write, EIO, 10);
    chooseInSheet(*screen->timeoutViewController(), 12);
    FileSystem::failNext(FileSystem::Operation::Write, 0, 0);
    EXPECT_EQ(alertMessage(), localizedString("SettingsNotSavedMsg"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    // The sheet also writes its choice at once; refused, the stored time and the row both stay at
    // 5 instead of 12.
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 5);
    EXPECT_EQ(cellOf(*screen->tblContent(), Row::RowTimeout)->detailTextLabel()->text(), "5 " + localizedString("SecText"));
}

TEST_F(ProtectionViewControllerTest, cancelKeepsWhatTheRecorderAndTheSheetStoredOnlyWhileProtected)
{
    // Protection on in the store: a tap code and an entry time chosen here stay.
    TouchSequenceHelper::getDefaultTouchSequence()->setPassword("A");
    TouchSequenceHelper::setResetPassword("r");
    TouchSequenceHelper::setIsProtected(true);
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    // The recorder starts from the stored A, so these taps make ACD.
    recordTapCode(*screen, "CD");
    tapSection(*screen->tblContent(), Row::RowTimeout);
    driver().advance(SemiModalSheet::kSlideDuration + 0.1);
    saveSnapshotForViewing(driver(), "protection-timeout-sheet");
    chooseInSheet(*screen->timeoutViewController(), 12);
    EXPECT_EQ(cellOf(*screen->tblContent(), Row::RowTimeout)->detailTextLabel()->text(), "12 " + localizedString("SecText"));
    // Cancel keeps what the recorder and the sheet already wrote, because protection is stored as
    // on.
    tapBarButton(false); // Cancel
    rereadSettings();
    EXPECT_EQ(TouchSequenceHelper::getTimeSpanForEntering(), 12);
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), "ACD") << "the recorder extends the code it was given";

    // Protection off in the store: a code recorded and then cancelled does not stay behind.
    TouchSequenceHelper::setIsProtected(false);
    // Cancel popped the first screen, so a new one is opened from the settings row and reads
    // protection as off.
    tapSection(*top<SettingsViewController>()->tblContent(), SettingsViewController::SectionProtection);
    driver().advance(1.0);
    screen = top<ProtectionViewController>();
    ASSERT_TRUE(screen);
    flipSwitch(*screen->tblContent(), Row::RowProtection);
    recordTapCode(*screen, "H");
    tapBarButton(false);
    rereadSettings();
    // Both codes are gone, the ACD and r stored earlier included, not only the H recorded here.
    EXPECT_EQ(TouchSequenceHelper::getDefaultTouchSequence()->password(), std::nullopt);
    EXPECT_EQ(TouchSequenceHelper::getResetPassword(), std::nullopt);
}

TEST_F(ProtectionViewControllerTest, theTutorialPlaysAllEightPagesOnTheFirstVisitOnly)
{
    TouchSequenceHelper::setIsFirstStartProtection(true);
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    // Presses through alerts until none shows and returns their messages in order, so too many or
    // too few pages show up as a mismatch.
    auto pages = [&] {
        std::vector<std::string> seen;
        while (auto alert = AlertView::visibleAlert()) {
            EXPECT_EQ(alert->title(), localizedString("Tutorial"));
            seen.push_back(alert->message());
            if (seen.size() == 8)
                saveSnapshotForViewing(driver(), "protection-tutorial-last-page");
            driver().pressAlertButton(0);
            driver().advance(1.0);
        }
        return seen;
    };
    std::vector<std::string> expected;
    // Pages are keyed Tutorial_Page1 to Tutorial_Page8.
    for (int page = 1; page <= 8; ++page)
        expected.push_back(localizedString(formatString("Tutorial_Page%d", page)));
    EXPECT_EQ(pages(), expected);
    // The last page tells what the screen does with the codes on Cancel, as
    // cancelKeepsWhatTheRecorderAndTheSheetStoredOnlyWhileProtected shows it doing.
    for (const char* claim : { "The tap code and the entry time are stored as soon as you set them",
             "While protection is not saved as on, Cancel removes the tap code", "only when you press Save" })
        EXPECT_NE(expected.back().find(claim), std::string::npos) << claim << " in: " << expected.back();
    // The first-visit flag is cleared on disk once the tutorial has played.
    rereadSettings();
    EXPECT_FALSE(TouchSequenceHelper::isFirstStartProtection());

    // Cancel returns to the settings so the screen can be opened again as a later visit.
    tapBarButton(false);
    tapSection(*top<SettingsViewController>()->tblContent(), SettingsViewController::SectionProtection);
    driver().advance(1.0);
    screen = top<ProtectionViewController>();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(AlertView::visibleAlert()) << "a later visit plays nothing by itself";
    tapSection(*screen->tblContent(), Row::RowTutorial);
    driver().advance(1.0);
    EXPECT_EQ(pages(), expected) << "the tutorial row plays it again";
}

TEST_F(ProtectionViewControllerTest, theHideBehindRowSaysTheHelperIsMissing)
{
    auto screen = openProtection();
    ASSERT_TRUE(screen);
    flipSwitch(*screen->tblContent(), Row::RowProtection);
    // Protection must be on for the hide-behind row to exist.
    tapSection(*screen->tblContent(), Row::RowHideBehind);
    driver().advance(1.0);
    ASSERT_TRUE(top<HideAsViewController>());
    // The fixture installs no helper that answers, so the chooser reports an error as soon as it
    // opens.
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Mobile Substrate Error");
    ASSERT_TRUE(driver().pressAlertButton(0));
    driver().advance(1.0);
    EXPECT_EQ(top<ProtectionViewController>(), screen) << "the chooser closes";
    // Closing the chooser after the error leaves no app chosen.
    EXPECT_TRUE(screen->currentHideAppData().empty());
}

}
