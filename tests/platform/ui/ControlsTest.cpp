/*
 * Drives buttons, switches, sliders and page controls with the fixture's touch helpers and checks
 * what each reports through value-changed targets and what it shows per state. It also renders a
 * progress bar and Bezier paths into images and samples pixels to check drawing. Coordinates are
 * in points within the UiTest window, and each expected value follows from the frames set in the
 * test.
 */
#include "UiTestFixture.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

#include <QPainter>


TEST_F(UiTest, buttonShowsThePerStateTitleAndColourWhilePressed)
{
    auto button = std::make_shared<Button>(QRectF(0, 0, 100, 100));
    button->setTitle("A", ControlStateNormal);
    button->setTitle("A", ControlStateHighlighted);
    button->setTitleColor(Qt::gray, ControlStateNormal);
    // The highlighted colour applies only while the touch is held, between touchDown and touchUp.
    button->setTitleColor(Qt::transparent, ControlStateHighlighted);
    window->addSubview(button);
    EXPECT_EQ(button->titleLabel()->textColor(), QColor(Qt::gray));
    driver().touchDown(QPointF(50, 50));
    EXPECT_EQ(button->titleLabel()->textColor(), QColor(Qt::transparent));
    driver().touchUp(QPointF(50, 50));
    EXPECT_EQ(button->titleLabel()->textColor(), QColor(Qt::gray));

    // An empty string set for a state is kept as that state's title, while a state with nothing
    // set falls back to the normal title.
    button->setTitle("", ControlStateHighlighted);
    EXPECT_EQ(button->titleForState(ControlStateHighlighted), "");
    EXPECT_EQ(button->titleForState(ControlStateSelected), "A") << "a state without a title shows the normal one";
    button->setEnabled(false);
    driver().tapAt(QPointF(50, 50));
    EXPECT_FALSE(button->isHighlighted()) << "a disabled button takes no touch";
}

TEST_F(UiTest, buttonLaysOutImageThenTitleCentred)
{
    // On a 200 by 60 button the 20 by 20 image sits right against the title, the pair is centred
    // on x 100, and the image's centre is at the height's middle, y 30.
    auto button = std::make_shared<Button>(QRectF(0, 0, 200, 60));
    QImage pixels(20, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    button->setImage(Image(pixels), ControlStateNormal);
    button->setTitle("Title", ControlStateNormal);
    button->layoutIfNeeded();
    QRectF image = button->imageView()->frame();
    QRectF title = button->titleLabel()->frame();
    EXPECT_EQ(image.size(), QSizeF(20, 20));
    EXPECT_DOUBLE_EQ(image.right(), title.left());
    EXPECT_NEAR((image.left() + title.right()) / 2, 100, 0.5) << "the pair is centred";
    EXPECT_NEAR(image.center().y(), 30, 1e-9);
}

TEST_F(UiTest, switchFlipsOnTapAndFollowsADrag)
{
    // A zero-size frame is replaced by the switch's fixed width and height.
    auto toggle = std::make_shared<Switch>(QRectF(10, 100, 0, 0));
    window->addSubview(toggle);
    EXPECT_EQ(toggle->frame().size(), QSizeF(Switch::width, Switch::height));
    std::vector<bool> changes;
    toggle->addTarget(ControlEventValueChanged, [&](Control& c) { changes.push_back(static_cast<Switch&>(c).isOn()); });
    driver().tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    // Dragging from the right side to the left turns it off; the same drag again lands where it
    // already is and adds no event.
    driver().drag(TestDriver::screenPoint(*toggle, QPointF(80, 13)), TestDriver::screenPoint(*toggle, QPointF(10, 13)));
    EXPECT_FALSE(toggle->isOn());
    driver().drag(TestDriver::screenPoint(*toggle, QPointF(80, 13)), TestDriver::screenPoint(*toggle, QPointF(10, 13)));
    EXPECT_EQ(changes, (std::vector<bool> { true, false })) << "dragging to where it already is changes nothing";
    // Setting the value from code changes it without sending a value-changed event.
    toggle->setOn(true);
    EXPECT_EQ(changes.size(), 2u) << "changes from code send no event";
}

TEST_F(UiTest, sliderMovesOnlyFromItsThumbAndReportsByContinuity)
{
    auto slider = std::make_shared<Slider>(QRectF(10, 100, 223, 23));
    slider->setMinimumValue(0);
    slider->setMaximumValue(200);
    window->addSubview(slider);
    int changes = 0;
    slider->addTarget(ControlEventValueChanged, [&](Control&) { ++changes; });

    // Starts at x 200, far from the thumb at its minimum, so the drag is ignored.
    driver().drag(QPointF(200, 111), QPointF(50, 111));
    EXPECT_EQ(slider->value(), 0) << "a touch on the track away from the thumb does nothing";
    EXPECT_EQ(changes, 0);

    // The thumb (23 wide) sits at x 10..33; dragging its centre to x 121.5 puts it half way.
    driver().drag(QPointF(21.5, 111), QPointF(121.5, 111), 4);
    EXPECT_NEAR(slider->value(), 100, 1e-9);
    EXPECT_GE(changes, 2) << "continuous: reported while moving";

    changes = 0;
    slider->setContinuous(false);
    // Dragging to x 500, past the track's end at 233, clamps at 200 and, once not continuous,
    // reports a single change.
    driver().drag(QPointF(121.5, 111), QPointF(500, 111), 4);
    EXPECT_EQ(slider->value(), 200) << "clamped to the maximum";
    EXPECT_EQ(changes, 1) << "not continuous: once at the end";
}

TEST_F(UiTest, pageControlStepsOnePageTowardsTheTap)
{
    auto pages = std::make_shared<PageControl>(QRectF(0, 400, 320, 36));
    pages->setNumberOfPages(3);
    window->addSubview(pages);
    int changes = 0;
    pages->addTarget(ControlEventValueChanged, [&](Control&) { ++changes; });
    // y 418 is the middle of the control at 400 with height 36; a tap right of centre steps
    // forward one page, left of centre back one.
    driver().tapAt(QPointF(300, 418));
    EXPECT_EQ(pages->currentPage(), 1);
    driver().tapAt(QPointF(300, 418));
    driver().tapAt(QPointF(300, 418));
    EXPECT_EQ(pages->currentPage(), 2) << "no page after the last";
    driver().tapAt(QPointF(10, 418));
    EXPECT_EQ(pages->currentPage(), 1);
    // Three changes: 0 to 1, 1 to 2, and 2 back to 1; the tap at the last page changes nothing and
    // sends nothing.
    EXPECT_EQ(changes, 3);
    // With deferral the page changes at once but the dots keep showing the old one until
    // updateCurrentPageDisplay.
    pages->setDefersCurrentPageDisplay(true);
    driver().tapAt(QPointF(10, 418));
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(pages->displayedPage(), 1);
    pages->updateCurrentPageDisplay();
    EXPECT_EQ(pages->displayedPage(), 0);
    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3).width(), 38);
}

TEST_F(UiTest, progressIsClampedAndDrawnAsAFilledPart)
{
    auto bar = std::make_shared<ProgressView>(QRectF(0, 0, 100, 9));
    // Progress is clamped into 0..1.
    bar->setProgress(1.7);
    EXPECT_EQ(bar->progress(), 1.0);
    bar->setProgress(-1);
    EXPECT_EQ(bar->progress(), 0.0);
    bar->setProgress(0.5);
    bar->setProgressTintColor(QColor(0, 0, 255));
    bar->setTrackTintColor(QColor(255, 255, 255));
    // At 0.5 on a 100-wide bar the filled part covers x 0..50, so x 25 shows the blue tint and x
    // 75 the white track.
    QImage image = Renderer::snapshot(*bar);
    EXPECT_GT(image.pixelColor(25, 4).blue(), 200);
    EXPECT_LT(image.pixelColor(25, 4).red(), 150);
    EXPECT_EQ(image.pixelColor(75, 4), QColor(255, 255, 255));
}

TEST_F(UiTest, arcsRunClockwiseThroughIncreasingAnglesLikeTheBadgePill)
{
    // A pill: the left half circle from pi/2 to 3pi/2 and the right one from 3pi/2 to pi/2.
    BezierPath pill;
    // Two half circles of radius 10 at x 20 and x 60 join into a pill spanning x 10..70 and y
    // 0..20; (11, 1) is about 12.7 from the left centre, outside the curve though inside the
    // bounds.
    pill.addArc(QPointF(20, 10), 10, M_PI / 2, 3 * M_PI / 2, ArcDirection::Clockwise);
    pill.addArc(QPointF(60, 10), 10, 3 * M_PI / 2, M_PI / 2, ArcDirection::Clockwise);
    pill.closePath();
    EXPECT_TRUE(fuzzyEqual(pill.bounds(), QRectF(10, 0, 60, 20), 1e-6));
    EXPECT_TRUE(pill.containsPoint(QPointF(40, 10)));
    EXPECT_TRUE(pill.containsPoint(QPointF(12, 10)));
    EXPECT_FALSE(pill.containsPoint(QPointF(11, 1)));

    // A pie of a quarter from twelve o'clock, clockwise on screen: the upper right quadrant.
    BezierPath pie;
    pie.moveTo(QPointF(50, 50));
    // In y-down coordinates -pi/2 points up and 0 points right, so the clockwise quarter covers
    // the upper right; (70, 30) is about 28 from the centre, within radius 40.
    pie.addArc(QPointF(50, 50), 40, -M_PI / 2, 0, ArcDirection::Clockwise);
    pie.closePath();
    EXPECT_TRUE(pie.containsPoint(QPointF(70, 30)));
    EXPECT_FALSE(pie.containsPoint(QPointF(30, 30)));
    EXPECT_FALSE(pie.containsPoint(QPointF(70, 70)));
}

TEST_F(UiTest, dashPatternIsInPointsWhateverTheLineWidth)
{
    QImage image(60, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BezierPath line;
    line.moveTo(QPointF(0, 5));
    line.addLineTo(QPointF(60, 5));
    line.setLineWidth(5);
    // Qt pens measure dash lengths in multiples of the line width, which would turn each 10 into
    // 50 at width 5; the samples at x 5, 15, 25 and 35 alternate every 10 points.
    line.setLineDash({ 10, 10 }, 0);
    line.stroke(painter, Qt::red);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(25, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 5), QColor(Qt::white));
}
