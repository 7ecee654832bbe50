/*
 * Tests the touch handling of the scroll view's content view with two tiles, a picture and a
 * video, and a delegate that records each report. In browse mode, a release before one second is a
 * tap and a one-second hold is reported once. Every touch ends with a finish report. In edit mode,
 * the touched tile follows the finger, and any move past the delegate's 73-point distance is
 * offered to the delegate as an exchange. When the exchange is refused, or nothing was exchanged,
 * the tile returns to its slot and the release counts as a tap.
 */
#include "BrowserTestEntities.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "Classes/CustomUI/ScrollViewContent.h"
#include "Classes/CustomUI/ScrollViewContentDelegate.h"
#include "Classes/CustomUI/SelectableThumbView.h"

#include <vector>

namespace {

// Records what the content view reports, in order.
class RecordingContentDelegate : public ScrollViewContentDelegate {
public:
    // Reports in the order they arrive, such as "tap 0", "hold 0", "move 0 2" and "finish".
    std::vector<std::string> reports;
    bool editing { false };
    bool acceptExchanges { true };

    void viewWasSelected(const std::shared_ptr<SelectableThumbView>& view) override { reports.push_back("tap " + std::to_string(view->tag())); }
    void viewWasLongPressed(const std::shared_ptr<SelectableThumbView>& view) override { reports.push_back("hold " + std::to_string(view->tag())); }
    // Edit mode is simply whether moving is allowed. While it is, holds never start and tiles can
    // be dragged.
    bool canMove() override { return editing; }
    bool moveView(const std::shared_ptr<SelectableThumbView>& view, int direction, const QPointF&) override
    {
        reports.push_back("move " + std::to_string(view->tag()) + " " + std::to_string(direction));
        // Lets a test refuse every exchange, to check that a refused drag ends but the release
        // still taps.
        return acceptExchanges;
    }
    // A fixed 73, the same as the tile side, so a drag must pass 73 points from the slot centre.
    int distanceToExchange() override { return 73; }
    void contentTouchDidFinish() override { reports.push_back("finish"); }
};

class ScrollViewContentTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        content = std::make_shared<ScrollViewContent>(window->bounds());
        content->setDelegate(delegate);
        window->addSubview(content);
        picture = std::make_shared<SelectableThumbView>(QRectF(5, 5, 73, 73), makeFile("a.jpg", FileTypePicture));
        video = std::make_shared<SelectableThumbView>(QRectF(83, 5, 73, 73), makeFile("b.mov", FileTypeVideo, 61));
        // The video gets tag 1 so its reports can be told apart from the picture's, which keeps
        // tag 0.
        video->setTag(1);
        content->addSubview(picture);
        content->addSubview(video);
    }

    QPointF centreOf(const View& view) const { return TestDriver::screenPoint(view); }

    std::shared_ptr<RecordingContentDelegate> delegate = std::make_shared<RecordingContentDelegate>();
    std::shared_ptr<ScrollViewContent> content;
    std::shared_ptr<SelectableThumbView> picture;
    std::shared_ptr<SelectableThumbView> video;
};

using Reports = std::vector<std::string>;

TEST_F(ScrollViewContentTest, releaseBeforeOneSecondIsATap)
{
    driver().tapAt(centreOf(*picture), 0.99);
    driver().advance(2.0);
    // A release at 0.99 s is a tap. Waiting afterwards adds no hold.
    EXPECT_EQ(delegate->reports, (Reports { "tap 0", "finish" }));
}

TEST_F(ScrollViewContentTest, holdIsReportedOnceAtOneSecondAndTheReleaseReportsNothing)
{
    // The hold fires at exactly one second: still pending at 0.999 s, reported at 1.0 s.
    driver().touchDown(centreOf(*picture));
    driver().advance(0.999);
    EXPECT_TRUE(delegate->reports.empty());
    EXPECT_TRUE(content->isHoldPending());
    driver().advance(0.001);
    EXPECT_EQ(delegate->reports, (Reports { "hold 0" }));
    driver().advance(5.0);
    driver().touchUp(centreOf(*picture));
    // After a hold, the release only adds the finish report.
    EXPECT_EQ(delegate->reports, (Reports { "hold 0", "finish" }));
}

TEST_F(ScrollViewContentTest, cancelledTouchStopsTheHold)
{
    driver().touchDown(centreOf(*picture));
    driver().advance(0.5);
    // A cancelled touch drops the pending hold and reports neither a tap nor a hold, only the
    // finish.
    driver().touchCancel();
    EXPECT_FALSE(content->isHoldPending());
    driver().advance(2.0);
    EXPECT_EQ(delegate->reports, (Reports { "finish" }));
}

TEST_F(ScrollViewContentTest, fingerWanderingOnTheTileKeepsTheHoldButOnTheBandGivesItUp)
{
    // A 10-point wander inside the tile keeps the hold timer running.
    driver().touchDown(centreOf(*picture));
    driver().touchMove(centreOf(*picture) + QPointF(10, 10));
    driver().advance(1.0);
    driver().touchUp(centreOf(*picture));
    EXPECT_EQ(delegate->reports, (Reports { "hold 0", "finish" }));

    // The video's band takes touches of its own: a moving finger there is no hold, but its
    // release still opens the tile.
    delegate->reports.clear();
    // At y 70 the point lies in the video's lower band, which spans y 55 to 73 on a 73-point tile.
    const QPointF onBand = TestDriver::screenPoint(*video, QPointF(50, 70));
    driver().touchDown(onBand);
    driver().touchMove(onBand + QPointF(2, 0));
    driver().advance(2.0);
    driver().touchUp(onBand);
    EXPECT_EQ(delegate->reports, (Reports { "tap 1", "finish" }));
}

TEST_F(ScrollViewContentTest, touchOutsideEveryTileReportsOnlyItsEnd)
{
    // A point that no tile covers produces only the finish report.
    driver().tapAt(QPointF(300, 400), 2.0);
    EXPECT_EQ(delegate->reports, (Reports { "finish" }));
}

TEST_F(ScrollViewContentTest, editModeDragsWithoutHoldAndSnapsBackOnRelease)
{
    // In edit mode no hold is pending, and the tile moves by the same offset as the finger.
    delegate->editing = true;
    const QPointF slot = picture->center();
    driver().touchDown(centreOf(*picture));
    EXPECT_FALSE(content->isHoldPending());
    driver().touchMove(centreOf(*picture) + QPointF(30, 40));
    EXPECT_EQ(picture->center(), slot + QPointF(30, 40)) << "the tile follows the finger";
    EXPECT_TRUE(content->isTrackingTouch());
    driver().advance(2.0);
    driver().touchUp(centreOf(*picture) + QPointF(30, 40));
    // With nothing exchanged, the release puts the tile back in its slot and reports a tap.
    EXPECT_EQ(picture->center(), slot);
    EXPECT_EQ(delegate->reports, (Reports { "tap 0", "finish" })) << "a drag that exchanged nothing is a tap";
}

TEST_F(ScrollViewContentTest, refusedExchangeEndsTheDragButTheReleaseStillTaps)
{
    delegate->editing = true;
    delegate->acceptExchanges = false;
    const QPointF slot = picture->center();
    driver().touchDown(centreOf(*picture));
    // 80 points to the left passes the 73-point distance, so the move is offered as an exchange,
    // which this delegate refuses.
    driver().touchMove(centreOf(*picture) + QPointF(-80, 0));
    EXPECT_EQ(picture->center(), slot);
    // After the refusal, later moves leave the tile in its slot for the rest of the touch.
    driver().touchMove(centreOf(*picture) + QPointF(-20, 0));
    EXPECT_EQ(picture->center(), slot) << "the drag is over for this touch";
    driver().touchUp(centreOf(*picture));
    EXPECT_EQ(delegate->reports, (Reports { "move 0 2", "tap 0", "finish" }));
}

TEST_F(ScrollViewContentTest, takenOffTheScreenMidTouchItForgetsTheTouch)
{
    driver().touchDown(centreOf(*picture));
    // Taken out of the window mid-touch, the view stops tracking and never reports a hold, only
    // the finish.
    content->removeFromSuperview();
    EXPECT_FALSE(content->isTrackingTouch());
    driver().advance(2.0);
    EXPECT_EQ(delegate->reports, (Reports { "finish" }));
}

} // namespace
