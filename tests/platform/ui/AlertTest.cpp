/*
 * Exercises alert views and action sheets through the UiTest fixture's driver, which finds the
 * shown alert or sheet and presses its buttons by title or index. RecordingDelegate turns every
 * delegate callback into a string, so each test compares the whole ordered list of events at once.
 * Between them the tests cover how an alert keeps itself alive once shown, and how alerts stack
 * and chain from a did-dismiss callback. They also cover closures run by buttons, how a sheet
 * orders its buttons, and that raw mouse events sent to a WindowHost never press the button of an
 * alert shown under a resting pointer.
 */
#include "UiTestFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/WindowHost.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// Implements both delegate interfaces so one object can watch alerts and sheets; sheet events
// carry a "sheet" prefix to keep them apart in the same list.
class RecordingDelegate : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<std::string> events;
    std::function<void(int)> onDidDismiss;

    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override { events.push_back("clicked " + alert.buttonTitleAtIndex(index)); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int index) override { events.push_back("willDismiss " + std::to_string(index)); }
    // The event is recorded before the hook runs, so an alert shown from the hook always comes
    // after this dismissal in the list.
    void alertViewDidDismissWithButtonIndex(AlertView&, int index) override
    {
        events.push_back("didDismiss " + std::to_string(index));
        if (onDidDismiss)
            onDidDismiss(index);
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override { events.push_back("sheet clicked " + sheet.buttonTitleAtIndex(index)); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, int index) override { events.push_back("sheet didDismiss " + std::to_string(index)); }
};

}

TEST_F(UiTest, alertButtonPressReachesItsDelegateInOrder)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        // This pointer is the only one the test holds to the alert and it goes out of scope here,
        // so the driver still finding it afterwards proves that showing it kept it alive.
        auto alert = std::make_shared<AlertView>("Warning", "Reset everything?", delegate, std::string("Cancel"), std::vector<std::string> { "Reset" });
        alert->setTag(7);
        alert->show();
    }
    auto shown = driver().visibleAlert();
    ASSERT_TRUE(shown) << "a shown alert keeps itself alive";
    EXPECT_EQ(shown->title(), "Warning");
    EXPECT_EQ(shown->message(), "Reset everything?");
    EXPECT_EQ(shown->tag(), 7);
    // The cancel button takes index 0 and the other titles follow from 1, so "Reset" is index 1,
    // the index the will- and did-dismiss events then report.
    EXPECT_EQ(shown->cancelButtonIndex(), 0);
    EXPECT_EQ(shown->firstOtherButtonIndex(), 1);
    EXPECT_EQ(shown->buttonTitleAtIndex(1), "Reset");
    EXPECT_LT(shown->buttonViewAtIndex(0)->frame().x(), shown->buttonViewAtIndex(1)->frame().x()) << "cancel on the left";

    EXPECT_TRUE(driver().pressAlertButton("Reset"));
    // Order matters: the click is reported first, then willDismiss, then didDismiss, all with the
    // pressed index.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "clicked Reset", "willDismiss 1", "didDismiss 1" }));
    EXPECT_FALSE(driver().visibleAlert());
    // With no alert left on screen, pressing by index finds nothing and returns false.
    EXPECT_FALSE(driver().pressAlertButton(0));
}

TEST_F(UiTest, alertTakesTouchesOverTheApplicationWhileShown)
{
    // The button covers the whole 320 by 480 window, so the tap at (10, 10) lands on it unless the
    // alert swallows touches.
    auto behind = std::make_shared<Button>(QRectF(0, 0, 320, 480));
    int taps = 0;
    behind->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    window->addSubview(behind);
    auto alert = std::make_shared<AlertView>("Title", "", std::weak_ptr<AlertViewDelegate>(), std::string("OK"));
    alert->show();
    driver().tapAt(QPointF(10, 10));
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(alert->isVisible());
    driver().pressAlertButton(0);
    // After the alert is dismissed the same tap reaches the button, taking taps from 0 to 1.
    driver().tapAt(QPointF(10, 10));
    EXPECT_EQ(taps, 1);
}

TEST_F(UiTest, alertsStackAndAChainShowsTheNextFromDidDismiss)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    int page = 1;
    // Each press of Next on a page runs this hook: page 1 shows page 2, page 2 shows page 3, and
    // on page 3 page is already 3 so nothing is shown, which is why three presses empty the
    // screen.
    delegate->onDidDismiss = [&](int) {
        if (page < 3) {
            ++page;
            std::make_shared<AlertView>("Page " + std::to_string(page), "", delegate, std::nullopt, std::vector<std::string> { "Next" })->show();
        }
    };
    std::make_shared<AlertView>("Page 1", "", delegate, std::nullopt, std::vector<std::string> { "Next" })->show();
    // Shown after Page 1, so it stacks on top; it has no delegate, so dismissing it does not run
    // the chain.
    auto other = std::make_shared<AlertView>("On top", "", std::weak_ptr<AlertViewDelegate>(), std::string("OK"));
    other->show();
    EXPECT_EQ(driver().visibleAlert()->title(), "On top");
    driver().pressAlertButton("OK");
    EXPECT_EQ(driver().visibleAlert()->title(), "Page 1") << "the alert underneath comes back";
    // A cancel title of nullopt leaves the alert with no cancel button, reported as index -1.
    EXPECT_EQ(driver().visibleAlert()->cancelButtonIndex(), -1);
    driver().pressAlertButton("Next");
    EXPECT_EQ(driver().visibleAlert()->title(), "Page 2");
    driver().pressAlertButton("Next");
    // These two presses dismiss Page 2, which shows Page 3, and then Page 3, which shows nothing
    // more.
    driver().pressAlertButton("Next");
    EXPECT_FALSE(driver().visibleAlert());
    EXPECT_EQ(page, 3);
}

TEST_F(UiTest, alertWithActionsRunsThePressedButtonsActionOnce)
{
    std::vector<std::string> ran;
    // Each AlertAction pairs a button title with the closure it runs; "No" takes the cancel place
    // and "Yes" is the one other button.
    auto alert = std::make_shared<AlertView>("Confirmation", "Sure?", AlertAction { "No", [&] { ran.push_back("No"); } },
        std::vector<AlertAction> { { "Yes", [&] { ran.push_back("Yes"); } } });
    alert->show();
    driver().pressAlertButton("Yes");
    EXPECT_EQ(ran, std::vector<std::string> { "Yes" });
    alert->show();
    // Dismissing in code with the cancel index runs the cancel action just as a press would, so
    // each closure has run exactly once.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    EXPECT_EQ(ran, (std::vector<std::string> { "Yes", "No" }));
}

TEST_F(UiTest, actionSheetOrdersDestructiveOthersAndCancelAndReportsByIndex)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // Arguments come as cancel title, destructive title, then others, yet the indices run
    // destructive 0, Sort 1, Import 2 and cancel 3, the reverse of an alert, where cancel is 0.
    auto sheet = std::make_shared<ActionSheet>("Manage", delegate, std::string("Cancel"), std::string("Delete All"),
        std::vector<std::string> { "Sort", "Import" });
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->numberOfButtons(), 4);
    sheet->showInView(window);
    ASSERT_EQ(driver().visibleActionSheet(), sheet);
    EXPECT_GT(sheet->buttonViewAtIndex(3)->frame().y(), sheet->buttonViewAtIndex(2)->frame().y());
    EXPECT_NEAR(sheet->frame().bottom(), 480, 1e-9) << "it rises from the bottom edge";
    EXPECT_TRUE(driver().pressActionSheetButton("Import"));
    // Import is index 2 in that order; sheets report no willDismiss event to this delegate.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "sheet clicked Import", "sheet didDismiss 2" }));
    EXPECT_FALSE(driver().visibleActionSheet());

    auto plain = std::make_shared<ActionSheet>("", delegate, std::nullopt, std::nullopt);
    plain->addButtonWithTitle("One");
    // addButtonWithTitle returns the new index, here 1 after "One" at 0, which becomes the cancel
    // index.
    plain->setCancelButtonIndex(plain->addButtonWithTitle("Cancel"));
    plain->showInView(window);
    EXPECT_EQ(plain->destructiveButtonIndex(), -1);
    EXPECT_TRUE(driver().pressActionSheetButton(1));
    EXPECT_EQ(delegate->events.back(), "sheet didDismiss 1");
}

TEST_F(UiTest, theNextAlertsButtonUnderTheRestingPointerIsNotPressed)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    // Shows Page 2 from inside Page 1's dismissal, so its Done button appears while the pointer
    // still rests where Next was pressed.
    delegate->onDidDismiss = [&](int) {
        std::make_shared<AlertView>("Page 2", "", std::weak_ptr<AlertViewDelegate>(), std::nullopt, std::vector<std::string> { "Done" })->show();
    };
    std::make_shared<AlertView>("Page 1", "", delegate, std::nullopt, std::vector<std::string> { "Next" })->show();
    // Settles the pending layout so the button's screen point is measured from its final frame.
    driver().runPending();
    WindowHost host(1.0);
    const QPointF point = TestDriver::screenPoint(*driver().visibleAlert()->buttonViewAtIndex(0));
    // Each event goes straight to the host as a real Qt mouse event, and pending work is run
    // before the next check so its effects have landed.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, point, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &event);
        driver().runPending();
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // This press and release tap Next, dismissing Page 1 and, through the hook, showing Page 2
    // under the same point.
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(driver().visibleAlert()->title(), "Page 2");
    auto next = driver().visibleAlert()->buttonViewAtIndex(0);
    // The release that ended the tap on Page 1 must not count as a touch on the new button.
    EXPECT_FALSE(next->isHighlighted());
    // The pointer rests where it was: a touch screen has no hover.
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(next->isHighlighted());

    // A press whose release never reaches the window: the pointer moving on with the button
    // up is no finger, so nothing stays pressed and nothing is tapped.
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // A press with the button held highlights Done, showing it does lie under the pointer.
    EXPECT_TRUE(next->isHighlighted()) << "pressed while held";
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    // A move with no button down ends the press without a tap, so the highlight goes and Page 2
    // stays up.
    EXPECT_FALSE(next->isHighlighted());
    EXPECT_EQ(driver().visibleAlert()->title(), "Page 2") << "no tap";
}
