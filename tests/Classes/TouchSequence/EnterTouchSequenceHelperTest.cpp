/*
 * Drives the touch-sequence lock through the LockTest fixture, using its window, manual clock and
 * recording delegate. Taps on eight lettered zones around a central box build a code. In lock
 * mode, an entry span and a pause after input decide whether the lock enters, fails or clears the
 * code. Each case resets the helper's stored sequence and installs a fresh delegate. It then
 * configures the store, shows the lock and taps. Afterwards it reads the current code and the
 * delegate's count of decisions and words. Other tests cover zone geometry, exact matching, edit
 * mode, showing twice, the hide-behind look and a controller that is gone before its timers fire.
 */
#include "LockTestFixture.h"

#include "Classes/TouchSequence/RQProgressHUD.h"

#include "platform/core/FileSystem.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/ImageView.h"

namespace {

// Pending means the delegate has recorded no decision yet; the other two follow from whether the
// one decision entered.
enum class Outcome { Pending, Entered, Failed };

// Gives gtest readable names for Outcome in EXPECT_EQ failures.
std::ostream& operator<<(std::ostream& out, Outcome outcome)
{
    return out << (outcome == Outcome::Pending ? "pending" : outcome == Outcome::Entered ? "entered" : "failed");
}

// Taps the letters at once, then lets `advance` seconds pass; then the code ("" for none) and
// the outcome must be as given.
struct Step {
    std::string taps;
    // Seconds moved on the fixture's manual clock after the taps; 0 checks the state right after
    // the taps.
    double advance;
    std::string code;
    Outcome outcome;
};

// password is the stored tap code, with nullopt meaning none. entrySpan is the seconds a protected
// lock waits before failing: with 5, the state is still pending at 4.99 s and failed at 5.01 s.
struct TimingCase {
    const char* name;
    std::optional<std::string> password;
    bool isProtected;
    int entrySpan;
    std::vector<Step> steps;
};

// The pause is 1.0 s since the last tap, and it clears only a code that is not a prefix of the
// password. In the wrong-letter case, H, A and B come 0.5 s apart and C follows 0.5 s after B. The
// code is still HABC 0.99 s after C and empty 1.01 s after it, and then ABC enters at once. In
// "taps do not extend the entry time", 0.9 + 0.9 + 0.3 = 2.1 s passes the 2 s span despite the
// taps, and a later C is ignored.
TEST_F(LockTest, lockTimingFollowsTheEntryAndInputTimers)
{
    using enum Outcome;
    const std::vector<TimingCase> cases {
        { "protection off: the vault opens 1.0 s after showing", std::nullopt, false, 5,
            { { "", 0.99, "", Pending }, { "", 0.02, "", Entered } } },
        { "protection off: a wrong code changes nothing", "ABC", false, 5,
            { { "H", 0.5, "H", Pending }, { "", 0.6, "", Entered } } },
        { "protected without taps: entry fails after the span", "ABC", true, 5,
            { { "", 4.99, "", Pending }, { "", 0.02, "", Failed } } },
        { "the tap code decides at once", "ABC", true, 5, { { "ABC", 0, "ABC", Entered } } },
        { "a correct prefix survives a pause", "ABC", true, 10,
            { { "AB", 2.0, "AB", Pending }, { "C", 0, "ABC", Entered } } },
        { "a wrong letter inside 1.0 s blocks the code until the pause clears it", "ABC", true, 10,
            { { "H", 0.5, "H", Pending }, { "A", 0.5, "HA", Pending }, { "B", 0.5, "HAB", Pending },
                { "C", 0.99, "HABC", Pending }, { "", 0.02, "", Pending }, { "ABC", 0, "ABC", Entered } } },
        { "a prefix that goes wrong is cleared by the pause", "ABC", true, 10,
            { { "AB", 0.5, "AB", Pending }, { "H", 1.0, "", Pending } } },
        { "taps do not extend the entry time", "ABC", true, 2,
            { { "", 0.9, "", Pending }, { "A", 0.9, "A", Pending }, { "B", 0.3, "AB", Failed }, { "C", 0, "AB", Failed } } },
        { "no tap code: protected entry always fails", std::nullopt, true, 1,
            { { "ABC", 1.01, "", Failed } } },
    };
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the helper's stored sequence so a password or state left by the previous case
        // cannot carry over.
        TouchSequenceHelper::remove();
        // A new delegate so decisions and entered count only this case's showing.
        delegate = std::make_shared<RecordingLockDelegate>();
        configureStore(row.password, row.isProtected, row.entrySpan);
        showLock(EnterTouchSequenceModeLock);
        for (size_t index = 0; index < row.steps.size(); ++index) {
            auto& step = row.steps[index];
            SCOPED_TRACE("step " + std::to_string(index + 1));
            for (char letter : step.taps)
                tapZone(letter);
            driver().advance(step.advance);
            // A lock with no code reads as "", so steps can state "no code" as an empty string.
            EXPECT_EQ(lock->currentCode().value_or(""), step.code);
            auto outcome = delegate->decisions == 0 ? Pending : delegate->entered ? Entered : Failed;
            EXPECT_EQ(outcome, step.outcome);
            EXPECT_LE(delegate->decisions, 1) << "the lock is decided once per showing";
        }
        // An entry must leave the default touch sequence selected as current.
        if (delegate->entered) {
            EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), TouchSequenceHelper::getDefaultTouchSequence());
        }
        lock->hide();
        lock.reset();
        // Moves the clock far past every span used here, so any timer this case started has had
        // its turn before the next case shows a lock.
        driver().advance(60);
    }
}

// Matching is exact and case-sensitive: a longer code that begins with the tap code, a prefix, or
// a missing code on either side all fail.
TEST_F(LockTest, onlyTheExactTapCodeMatches)
{
    struct Case {
        const char* name;
        std::optional<std::string> code;
        std::optional<std::string> password;
        bool matches;
    };
    const Case cases[] {
        { "exact", "ABC", "ABC", true },
        { "longer, beginning with the tap code", "ABCA", "ABC", false },
        { "a prefix", "AB", "ABC", false },
        { "other case", "abc", "ABC", false },
        { "no code yet", std::nullopt, "ABC", false },
        { "no tap code", "A", std::nullopt, false },
    };
    // Shown once in edit mode; each row then swaps the stored password and the current code in
    // place, so no timer interferes.
    showLock(EnterTouchSequenceModeEdit);
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        TouchSequenceHelper::getDefaultTouchSequence()->setPassword(row.password);
        lock->setCurrentCode(row.code);
        EXPECT_EQ(lock->checkTouchSequence(), row.matches);
    }
}

// The pause of 1.5 s clears "AD", a wrong start of "HGF", so H begins a new code. The delegate
// gets the code so far after each tap.
TEST_F(LockTest, everyTapIsReportedWithTheCodeSoFar)
{
    configureStore("HGF", true);
    showLock(EnterTouchSequenceModeLock);
    tapZone('A');
    tapZone('D');
    driver().advance(1.5);
    tapZone('H');
    EXPECT_EQ(delegate->words, (std::vector<std::string> { "A", "AD", "H" }));
}

// Zones are hit by the window's own touch delivery; the view is 301 by 451 points, so the box
// starts at the fractional x0 = 85.5, y0 = 170.5 and ends at 215.5, 280.5.
TEST_F(LockTest, tapsHitTheZoneUnderTheFinger)
{
    // Each row clears the code, taps one screen point, and reads back the single letter, or none.
    struct Case {
        const char* name;
        QPointF point;
        const char* letter; // "" when the tap belongs to no zone
    };
    const Case cases[] {
        { "top left corner", { 1, 1 }, "A" },
        { "just left of the fractional x0", { 85.3, 100 }, "A" },
        { "just right of the fractional x0", { 85.7, 100 }, "B" },
        { "just above the fractional y0, over the box", { 150, 170.3 }, "B" },
        { "top right corner", { 300, 1 }, "C" },
        { "left of the box", { 40, 225 }, "D" },
        { "right of the box", { 260, 225 }, "E" },
        { "bottom left corner", { 1, 450 }, "F" },
        { "just below the box", { 150, 280.7 }, "G" },
        { "bottom right corner", { 300, 450 }, "H" },
        { "the box's centre", { 150, 225 }, "" },
        { "inside the box's top left corner", { 85.7, 170.7 }, "" },
        { "inside the box's bottom right corner", { 215.3, 280.3 }, "" },
    };
    // The container sits 20 points down in the window, so screenPoint must convert view points to
    // screen points for the taps to land where intended.
    auto container = std::make_shared<View>(QRectF(0, 20, 301, 451));
    window->addSubview(container);
    showLock(EnterTouchSequenceModeEdit, container);
    ASSERT_TRUE(lock->touchView()->guideLines()) << "edit mode lays the guide lines over the zones";
    // The box is 130 by 110 and centred: (301 - 130) / 2 = 85.5 and (451 - 110) / 2 = 170.5.
    EXPECT_EQ(lock->touchView()->HUD()->frame(), QRectF(85.5, 170.5, 130, 110));
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        lock->setCurrentCode(std::nullopt);
        driver().tapAt(TestDriver::screenPoint(*lock->touchView(), row.point));
        EXPECT_EQ(lock->currentCode().value_or(""), row.letter);
    }
}

TEST_F(LockTest, zoneFramesFollowTheBoxEvenWhenItsOriginIsFractional)
{
    // Computed from the view size alone. The zones are in letter order: three above the box, one
    // to its left and one to its right, and three below. The box itself belongs to no zone.
    auto frames = EnterTouchSequenceView::zoneFrames({ 301, 451 });
    const QRectF expected[] {
        { 0, 0, 85.5, 170.5 }, { 85.5, 0, 130, 170.5 }, { 215.5, 0, 85.5, 170.5 },
        { 0, 170.5, 85.5, 110 }, { 215.5, 170.5, 85.5, 110 },
        { 0, 280.5, 85.5, 170.5 }, { 85.5, 280.5, 130, 170.5 }, { 215.5, 280.5, 85.5, 170.5 },
    };
    // fuzzyEqual tolerates rounding in the half-point edges.
    for (int index = 0; index < EnterTouchSequenceView::ZoneCount; ++index)
        EXPECT_TRUE(fuzzyEqual(frames[index], expected[index])) << EnterTouchSequenceView::letterForZone(index);
}

TEST_F(LockTest, editModeShowsLettersRecordsEveryTapAndDecidesNothing)
{
    // The 1-second span is far shorter than the waits below, yet edit mode must never decide.
    configureStore("ABC", true, 1);
    showLock(EnterTouchSequenceModeEdit);
    auto view = lock->touchView();
    // Edit mode shows each zone's letter as its title, both normally and while highlighted.
    EXPECT_TRUE(view->needShowTitles());
    EXPECT_FALSE(view->isHideAsMode());
    for (int index = 0; index < EnterTouchSequenceView::ZoneCount; ++index) {
        EXPECT_EQ(view->zones()[index]->titleForState(ControlStateNormal), EnterTouchSequenceView::letterForZone(index));
        EXPECT_EQ(view->zones()[index]->titleForState(ControlStateHighlighted), EnterTouchSequenceView::letterForZone(index));
    }
    saveSnapshotForViewing("lock-edit-mode");

    lock->setCurrentCode("AB"); // the recorder seeds an existing code
    tapZone('C');
    driver().advance(5);
    tapZone('H');
    driver().advance(100);
    // Waits of 5 s and 100 s between and after taps leave the code whole, unlike the pause in lock
    // mode.
    EXPECT_EQ(lock->currentCode(), "ABCH") << "no pause clears a code in edit mode";
    EXPECT_EQ(delegate->words, (std::vector<std::string> { "ABC", "ABCH" }));
    EXPECT_EQ(delegate->decisions, 0);
}

TEST_F(LockTest, showingAgainWhileShownChangesNothing)
{
    // The span is 5 s: 3 s pass before the second show and 2.01 s after it. A decision at 5.01 s
    // shows the timer kept its first start.
    configureStore("ABC", true, 5);
    showLock(EnterTouchSequenceModeLock);
    auto view = lock->touchView();
    tapZone('A');
    driver().advance(3);
    lock->showInView(window);
    EXPECT_EQ(lock->touchView(), view);
    EXPECT_EQ(lock->currentCode(), "A");
    // The second show adds no second view to the window.
    EXPECT_EQ(window->subviews().size(), 1u);
    driver().advance(2.01);
    EXPECT_EQ(delegate->decisions, 1) << "the entry timer was not restarted";

    lock->hide();
    EXPECT_EQ(view->superview(), nullptr);
    // After hide, a show builds a new view with an empty code.
    lock->showInView(window);
    EXPECT_EQ(lock->currentCode(), std::nullopt) << "a new showing starts with no code";
    EXPECT_NE(lock->touchView(), view);
}

// The dark hide-behind look appears only when a readable record file holding at least an AppId
// exists and the app-list source returns a non-empty array. A missing, empty or unparsable record,
// no answer, an empty list, or an answer that is not a list each give the normal white look with
// the large spinner and the loading label.
TEST_F(LockTest, hideBehindLookNeedsARecordAndApplications)
{
    enum Record { Missing, Empty, OneKey, Whole, Garbage };
    struct Case {
        const char* name;
        Record record;
        std::optional<Value> appList;
        bool hideAs;
    };
    Value entry = Value::Dictionary { { "AppId", "com.example.mail" }, { "AppPath", "/apps/Mail.app" }, { "AppDisplayName", "Mail" } };
    const std::vector<Case> cases {
        { "no record, no helper", Missing, std::nullopt, false },
        { "no record, applications listed", Missing, Value::Array { entry }, false },
        { "empty record, applications listed", Empty, Value::Array { entry }, false },
        { "unreadable record, applications listed", Garbage, Value::Array { entry }, false },
        { "record, no helper", OneKey, std::nullopt, false },
        { "record, empty list", OneKey, Value::Array {}, false },
        { "record, an answer that is no list", OneKey, Value::Dictionary {}, false },
        { "record, applications listed", OneKey, Value::Array { entry }, true },
        { "the whole entry the protection screen writes, applications listed", Whole, Value::Array { entry }, true },
    };
    // The record lives in the shared caches directory and is deleted before each row, so a row
    // without a record really has none.
    auto recordPath = FileSystem::join(Paths::sharedCachesDirectory(), "_hideas.plist");
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (FileSystem::exists(recordPath))
            FileSystem::removeItem(recordPath);
        if (row.record == Empty) {
            ASSERT_TRUE(PropertyList::writeFile(recordPath, Value::Dictionary {}));
        } else if (row.record == OneKey) {
            ASSERT_TRUE(PropertyList::writeFile(recordPath, Value::Dictionary { { "AppId", "com.example.mail" } }));
        } else if (row.record == Whole) {
            ASSERT_TRUE(PropertyList::writeFile(recordPath, entry));
        } else if (row.record == Garbage) {
            ASSERT_TRUE(FileSystem::writeAtomically(recordPath, std::string("<plist><dict><key>")));
        }
        auto appList = row.appList;
        // The lambda holds its own copy of this row's answer, so the source gives the same value
        // whenever it is called.
        EnterTouchSequenceHelper::setAppListSource([appList] { return appList; });

        showLock(EnterTouchSequenceModeLock);
        auto view = lock->touchView();
        auto hud = view->HUD();
        EXPECT_EQ(view->isHideAsMode(), row.hideAs);
        EXPECT_EQ(view->backgroundColor(), row.hideAs ? QColor(Qt::black) : QColor(Qt::white));
        EXPECT_EQ(hud->mode(), row.hideAs ? RQProgressHUDModeSmallSpinner : RQProgressHUDModeLargeSpinner);
        EXPECT_EQ(hud->labelText(), row.hideAs ? std::nullopt : std::optional(localizedString("TSLoading")));
        EXPECT_EQ(hud->alpha(), 1.0) << "the box is shown at once";
        EXPECT_FALSE(view->needShowTitles());
        EXPECT_EQ(view->guideLines(), nullptr);
        if (row.hideAs)
            saveSnapshotForViewing("lock-hide-behind");
        // Saved only for the plain case, as the reference picture of the normal look.
        if (row.record == Missing && !row.appList)
            saveSnapshotForViewing("lock-normal");
        lock->hide();
    }
}

// The lock is hidden and released 0 s into a 2-second span. Advancing 5 s must then record no
// decision from the timers it left behind.
TEST_F(LockTest, controllerGoneBeforeItsTimersFireIsHarmless)
{
    configureStore("ABC", true, 2);
    showLock(EnterTouchSequenceModeLock);
    tapZone('A');
    lock->hide();
    lock.reset();
    driver().advance(5);
    EXPECT_EQ(delegate->decisions, 0);
}

}
