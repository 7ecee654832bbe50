/*
 * Tests the tap-code recorder on its own: it is pushed onto the root's navigation controller with
 * a delegate that keeps every sequence reported on Done. The title shows the code so far, taps on
 * the letter zones extend it, Done writes it into the given sequence and reports that same object,
 * and Clear empties the code so that Done warns instead of storing. The last test checks that the
 * first-visit instruction is stored as seen across a reread of the settings.
 */
#include "tests/Classes/Settings/SettingsTestFixture.h"

#include "Classes/TouchSequence/EnterTouchSequenceHelper.h"
#include "Classes/TouchSequence/EnterTouchSequenceView.h"
#include "Classes/TouchSequence/SetTouchSequenceViewController.h"
#include "Classes/TouchSequence/SetTouchSequenceViewControllerDelegate.h"

namespace {

// Keeps each reported sequence in call order, so tests can count reports and compare the pointer
// with the one handed in.
class RecordingRecorderDelegate : public SetTouchSequenceViewControllerDelegate {
public:
    void passwordWasSettedForTouchSequence(const std::shared_ptr<TouchSequence>& touchSequence) override
    {
        reported.push_back(touchSequence);
    }
    std::vector<std::shared_ptr<TouchSequence>> reported;
};

class SetTouchSequenceViewControllerTest : public SettingsTest {
protected:
    std::shared_ptr<SetTouchSequenceViewController> showRecorder(const std::shared_ptr<TouchSequence>& sequence)
    {
        // The root has to be shown first so the navigation controller exists to push onto.
        showRoot();
        auto recorder = std::make_shared<SetTouchSequenceViewController>(sequence);
        recorder->setDelegate(delegate);
        navigation->pushViewController(recorder, false);
        driver().advance(1.0);
        return recorder;
    }

    void tapZones(SetTouchSequenceViewController& recorder, const std::string& letters)
    {
        for (char letter : letters)
            driver().tap(*recorder.helper()->touchView()->zones().at(size_t(letter - 'A')));
    }

    // Created with the fixture, so one delegate serves every recorder a test shows.
    std::shared_ptr<RecordingRecorderDelegate> delegate { std::make_shared<RecordingRecorderDelegate>() };
};

TEST_F(SetTouchSequenceViewControllerTest, tapsExtendTheStoredCodeAndDoneHandsItOver)
{
    auto sequence = TouchSequenceHelper::getDefaultTouchSequence();
    sequence->setPassword("AB");
    auto recorder = showRecorder(sequence);
    // The title starts from the code the sequence already holds.
    EXPECT_EQ(recorder->title(), "AB");
    auto zones = recorder->helper()->touchView();
    EXPECT_EQ(recorder->helper()->currentMode(), EnterTouchSequenceModeEdit);
    EXPECT_TRUE(zones->needShowTitles()) << "the zones show their letters";
    EXPECT_EQ(zones->frame(), recorder->view()->bounds());
    tapZones(*recorder, "HC");
    EXPECT_EQ(recorder->title(), "ABHC");
    saveSnapshotForViewing(driver(), "tap-code-recorder");
    driver().advance(30);
    EXPECT_EQ(recorder->title(), "ABHC") << "no timer clears or decides anything";
    EXPECT_EQ(sequence->password(), "AB") << "nothing changes before Done";

    tapBarButton(true); // Done
    // Done writes AB plus the tapped HC into the same sequence object and reports it exactly once.
    EXPECT_EQ(sequence->password(), "ABHC");
    ASSERT_EQ(delegate->reported.size(), 1u);
    EXPECT_EQ(delegate->reported.front(), sequence);
    EXPECT_EQ(TouchSequenceHelper::getCurrentTouchSequence(), nullptr) << "the recorder unlocks nothing";
}

TEST_F(SetTouchSequenceViewControllerTest, clearThenDoneWarnsAndKeepsTheOldCode)
{
    auto sequence = TouchSequenceHelper::getDefaultTouchSequence();
    sequence->setPassword("GG");
    auto recorder = showRecorder(sequence);
    tapZones(*recorder, "E");
    // Clear drops both the stored GG and the tapped E from the code shown.
    tapBarButton(false); // Clear
    EXPECT_EQ(recorder->title(), "");
    tapBarButton(true);
    EXPECT_EQ(alertMessage(), localizedString("InvalidPasswordMsg"));
    EXPECT_EQ(AlertView::visibleAlert()->title(), localizedString("TSWarning"));
    // The empty code is refused: GG stays and no report is made.
    EXPECT_EQ(sequence->password(), "GG");
    EXPECT_TRUE(delegate->reported.empty());
    EXPECT_EQ(navigation->topViewController(), recorder) << "the recorder stays";
    ASSERT_TRUE(driver().pressAlertButton(0));

    tapZones(*recorder, "F");
    tapBarButton(true);
    // The new code is F alone, not GGF or EF.
    EXPECT_EQ(sequence->password(), "F") << "after Clear the taps start a new code";
}

TEST_F(SetTouchSequenceViewControllerTest, theInstructionShowsOnTheFirstVisitOnlyAcrossLaunches)
{
    TouchSequenceHelper::setIsFirstStartTouchSequence(true);
    auto recorder = showRecorder(TouchSequenceHelper::getDefaultTouchSequence());
    EXPECT_EQ(alertMessage(), localizedString("TouchSequenceInst"));
    ASSERT_TRUE(driver().pressAlertButton(0));
    // Pops the recorder and rereads the settings, as a new launch would, before a second recorder
    // is shown.
    navigation->popViewControllerAnimated(false);
    rereadSettings();
    recorder = std::make_shared<SetTouchSequenceViewController>(TouchSequenceHelper::getDefaultTouchSequence());
    navigation->pushViewController(recorder, false);
    driver().advance(1.0);
    // The flag cleared by the first visit survived the reread.
    EXPECT_FALSE(AlertView::visibleAlert());
}

}
