/*
 * Checks how the progress overlay picks its spinner, how it sizes its box around an optional
 * label, and how it fades in and out before reporting the hide. Each test builds an overlay
 * through makeHUD in a 130 by 110 frame, adds it to the fixture's window and lays it out at once,
 * so sizes can be read straight after. Timings run on the fixture driver's manual clock, so the
 * tests advance it by hand.
 */
#include "Classes/TouchSequence/RQProgressHUD.h"
#include "Classes/TouchSequence/RQProgressHUDDelegate.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UiTestFixture.h"

namespace {

// Counts hide reports so a test can tell when, and how many times, the overlay announced that it
// finished hiding.
class CountingHUDDelegate : public RQProgressHUDDelegate {
public:
    void hudWasHidden() override { ++hidden; }
    int hidden { 0 };
};

class RQProgressHUDTest : public UiTest {
protected:
    // The frame's 130 width is the limit used for clipping the label, and the frame centre is
    // where the indicator goes, as boxGrowsAroundTheLabel works out. layoutIfNeeded runs before
    // returning so every frame is final when the test reads it.
    std::shared_ptr<RQProgressHUD> makeHUD(std::optional<std::string> labelText, int mode = RQProgressHUDModeLargeSpinner)
    {
        auto hud = std::make_shared<RQProgressHUD>(QRectF(95, 185, 130, 110));
        hud->setMode(mode);
        hud->setLabelText(std::move(labelText));
        window->addSubview(hud);
        hud->layoutIfNeeded();
        return hud;
    }
};

TEST_F(RQProgressHUDTest, modeChoosesTheSpinner)
{
    struct Case {
        const char* name;
        int mode;
        double size;
    };
    // Spinner side length for each mode. An unrecognised mode such as 7 falls back to the large
    // 37-point spinner.
    const Case cases[] {
        { "large spinner", RQProgressHUDModeLargeSpinner, 37 },
        { "small spinner", RQProgressHUDModeSmallSpinner, 20 },
        { "unknown mode", 7, 37 },
    };
    for (auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto hud = makeHUD(std::string(), row.mode);
        auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(hud->indicator());
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->bounds().size(), QSizeF(row.size, row.size));
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_EQ(spinner->color(), QColor(Qt::white));
        EXPECT_EQ(spinner->superview(), hud);
        EXPECT_EQ(hud->subviews().size(), 1u) << "the old indicator left";
        // Detached so that the next row's overlay starts alone in the window.
        hud->removeFromSuperview();
    }

    // Setting the same mode again: the small spinner is reused, while the large one is rebuilt
    // every time. Only the identity of the indicator tells the two apart.
    auto hud = makeHUD(std::string(), RQProgressHUDModeSmallSpinner);
    auto small = hud->indicator();
    hud->setMode(RQProgressHUDModeSmallSpinner);
    EXPECT_EQ(hud->indicator(), small) << "the same mode keeps its indicator";
    hud->setMode(RQProgressHUDModeLargeSpinner);
    auto large = hud->indicator();
    hud->setMode(RQProgressHUDModeLargeSpinner);
    EXPECT_NE(hud->indicator(), large) << "the large-spinner mode rebuilds even when unchanged";
}

TEST_F(RQProgressHUDTest, boxGrowsAroundTheLabel)
{
    auto empty = makeHUD(std::string());
    // With an empty label the box is the 37-point spinner plus 20 points on each side, so 77 by
    // 77.
    EXPECT_EQ(empty->width(), 37 + 40);
    EXPECT_EQ(empty->height(), 37 + 40);
    // The spinner is centred in the 130 by 110 frame and floored: (130 - 37) / 2 = 46.5 gives 46,
    // and (110 - 37) / 2 = 36.5 gives 36.
    EXPECT_EQ(empty->indicator()->frame().topLeft(), QPointF(46, 36));
    EXPECT_EQ(empty->label()->superview(), nullptr);

    // A null label, unlike an empty one, still takes a zero-sized label plus a 4-point gap. The
    // box becomes 81 high and the spinner moves up by 2.
    auto nil = makeHUD(std::nullopt);
    EXPECT_EQ(nil->height(), empty->height() + 4);
    EXPECT_EQ(nil->indicator()->frame().y(), empty->indicator()->frame().y() - 2);
    EXPECT_EQ(nil->label()->frame().size(), QSizeF(0, 0));

    auto word = makeHUD(std::string("Wait..."));
    auto label = word->label();
    QSizeF natural = label->font().sizeOfString("Wait...");
    ASSERT_LE(label->frame().width(), 90) << "a short text keeps its width";
    // The box is at least 77 wide, otherwise the label width plus 40. The label's top is floored
    // to 4 points below the spinner.
    EXPECT_EQ(word->width(), std::max(77.0, label->frame().width() + 40));
    EXPECT_NEAR(label->frame().height(), natural.height(), 1);
    EXPECT_EQ(word->height(), 77 + label->frame().height() + 4);
    EXPECT_EQ(label->frame().y(), std::floor(word->indicator()->frame().bottom() + 4));
    EXPECT_EQ(label->text(), "Wait...");
    EXPECT_EQ(label->textColor(), QColor(Qt::white));
    EXPECT_EQ(label->textAlignment(), TextAlignment::Center);

    // Once the natural width exceeds W - 40 the label is clipped to W - 80.
    auto wide = makeHUD(std::string("A rather long loading text"));
    // Here the label gets 130 - 80 = 50 and the box is 50 + 40 = 90 wide.
    EXPECT_EQ(wide->label()->frame().width(), 130 - 80);
    EXPECT_EQ(wide->width(), 130 - 80 + 40);
}

TEST_F(RQProgressHUDTest, fadesInAndOutAndReportsTheHide)
{
    auto delegate = std::make_shared<CountingHUDDelegate>();
    auto hud = makeHUD(std::string("Wait..."));
    // alpha reports the target value and presentationAlpha the value partway through an animation.
    // show(true) therefore sets alpha to 1 at once while the fade is still running.
    EXPECT_EQ(hud->alpha(), 0) << "invisible until shown";
    hud->setDelegate(delegate);

    hud->show(true);
    EXPECT_EQ(hud->alpha(), 1.0);
    driver().advance(0.2);
    EXPECT_GT(hud->presentationAlpha(), 0.0);
    EXPECT_LT(hud->presentationAlpha(), 1.0);
    driver().advance(0.3);

    hud->hide(true);
    // The hide report arrives at the end of the fade-out, between 0.39 and 0.41 seconds on the
    // manual clock, and alpha is 0 by then.
    driver().advance(0.39);
    EXPECT_EQ(delegate->hidden, 0);
    driver().advance(0.02);
    EXPECT_EQ(delegate->hidden, 1);
    EXPECT_EQ(hud->alpha(), 0);

    // Shown and hidden without animation, the change takes effect at once, and the hide is
    // reported without advancing the clock.
    hud->show(false);
    EXPECT_EQ(hud->alpha(), 1.0);
    hud->hide(false);
    EXPECT_EQ(delegate->hidden, 2);

    // Without a delegate the hide is a programming error: logged, never a crash.
    hud->setDelegate({});
    // Stderr is captured to find the logged message. The hide call itself has to return normally.
    testing::internal::CaptureStderr();
    hud->hide(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Delegate doesn't respond to hudWasHidden"), std::string::npos);
}

}
