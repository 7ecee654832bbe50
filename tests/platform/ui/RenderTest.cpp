/*
 * Tests the drawing layer. Most tests build views or images with no window and snapshot them
 * through Renderer, then check single pixels for order, clipping, alpha, hidden views, custom
 * drawing and corner rounding. Other tests cover image placement and stretching, named image
 * lookup, label layout through TextLayout and font fallback. Tests that use the whole screen go
 * through the fixture's window and driver: window levels, the status bar, the activity indicator's
 * effect on continuous redraw, and the clock's redraw as each minute turns.
 */
#include "UiTestFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/core/Clock.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBarClock.h"
#include "platform/ui/WindowHost.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>

namespace {

// A 4 x 4 picture: red left half, blue right half.
QImage halves()
{
    // ARGB32 keeps an alpha channel, so later checks can read transparency.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Returns true if any pixel in the area is within 39 of the colour in each of red, green and blue
// and has alpha above 200. Antialiased text is rarely exactly the text colour. QRect's right() and
// bottom() are inclusive, so QRect(30, 0, 30, 30) checks x from 30 to 59.
bool hasColorNear(const QImage& image, const QRect& area, const QColor& color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 && std::abs(c.blue() - color.blue()) < 40
                && c.alpha() > 200)
                return true;
        }
    return false;
}

// Counts its draws and fills 50 points beyond its rect on every side, so green seen outside its
// frame means the renderer did not clip the view's drawing.
class CrossView : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        ++draws;
        painter.fillRect(rect.adjusted(-50, -50, 50, 50), Qt::green); // drawing is clipped to the bounds
    }
    int draws { 0 };
};

}

TEST_F(UiTest, renderingHonoursOrderClippingAlphaHiddenAndCustomDrawing)
{
    // Layout: custom fills 10 to 20 with green. The clipper spans 20 to 30 and holds a black child
    // that would reach 50 if unclipped. A hidden red strip lies across the top 5 rows, and a
    // half-transparent black strip across the bottom 5.
    auto root = std::make_shared<View>(QRectF(0, 0, 40, 40));
    root->setBackgroundColor(Qt::white);
    auto custom = std::make_shared<CrossView>(QRectF(10, 10, 10, 10));
    root->addSubview(custom);
    auto clipper = std::make_shared<View>(QRectF(20, 20, 10, 10));
    clipper->setClipsToBounds(true);
    auto overflowing = std::make_shared<View>(QRectF(0, 0, 30, 30));
    overflowing->setBackgroundColor(Qt::black);
    clipper->addSubview(overflowing);
    root->addSubview(clipper);
    auto hidden = std::make_shared<View>(QRectF(0, 0, 40, 5));
    hidden->setBackgroundColor(Qt::red);
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto faded = std::make_shared<View>(QRectF(0, 35, 40, 5));
    faded->setBackgroundColor(Qt::black);
    faded->setAlpha(0.5);
    root->addSubview(faded);

    // With no scale given, the 40 by 40 view gives a 40 by 40 image, checked next.
    QImage image = Renderer::snapshot(*root);
    ASSERT_EQ(image.size(), QSize(40, 40));
    // One snapshot calls drawRect exactly once.
    EXPECT_EQ(custom->draws, 1);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "custom drawing stays inside its bounds, hidden views are not drawn";
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::black));
    // At x 35 the black child would cover the pixel, but x 35 is outside the clipper's 20 to 30,
    // so white shows through.
    EXPECT_EQ(image.pixelColor(35, 25), QColor(Qt::white)) << "clipped to the clipping view";
    QColor grey = image.pixelColor(20, 37);
    // Black at alpha 0.5 over white gives about 128 in each channel.
    EXPECT_NEAR(grey.red(), 128, 2) << "half-transparent black over white";
}

TEST_F(UiTest, roundedCornersAreLeftTransparent)
{
    auto box = std::make_shared<View>(QRectF(0, 0, 40, 40));
    box->setBackgroundColor(Qt::black);
    box->setCornerRadius(10);
    QImage image = Renderer::snapshot(*box);
    // The corner pixel lies outside the 10-point arc and is fully transparent; the centre stays
    // solid black.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
}

struct PlacementCase {
    const char* name;
    ContentMode mode;
    QRectF expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> { };

// A 200 by 100 image placed in a 100 by 100 square. Aspect fit scales by 0.5 to 100 by 50, centred
// at y 25. Aspect fill scales to height 100, so it is 200 wide and centred at x -50. Center keeps
// the natural size, also at x -50. Bottom right puts the right edge at 100, so x is -100.
TEST_P(PlacementTest, aTwoByOneImageInASquare)
{
    QRectF placed = ImageView::placeImage(QSizeF(200, 100), QRectF(0, 0, 100, 100), GetParam().mode);
    // fuzzyEqual allows for floating-point rounding in the scaled rects.
    EXPECT_TRUE(fuzzyEqual(placed, GetParam().expected)) << GetParam().name;
}

// The last argument names each instance after its case, so failures read as, for example,
// ContentModes/PlacementTest.aTwoByOneImageInASquare/aspectFit.
INSTANTIATE_TEST_SUITE_P(ContentModes, PlacementTest,
    ::testing::Values(PlacementCase { "scaleToFill", ContentMode::ScaleToFill, { 0, 0, 100, 100 } },
        PlacementCase { "aspectFit", ContentMode::ScaleAspectFit, { 0, 25, 100, 50 } },
        PlacementCase { "aspectFill", ContentMode::ScaleAspectFill, { -50, 0, 200, 100 } },
        PlacementCase { "center", ContentMode::Center, { -50, 0, 200, 100 } },
        PlacementCase { "topLeft", ContentMode::TopLeft, { 0, 0, 200, 100 } },
        PlacementCase { "bottomRight", ContentMode::BottomRight, { -100, 0, 200, 100 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, imageViewDrawsItsImageByContentModeAndOrientation)
{
    auto view = std::make_shared<ImageView>(QRectF(0, 0, 40, 40));
    view->setImage(Image(halves()));
    // The 4 by 4 picture covers the whole 40 by 40 view here, so each half spans 20 points.
    QImage filled = Renderer::snapshot(*view);
    EXPECT_EQ(filled.pixelColor(5, 20), QColor(Qt::red));
    EXPECT_EQ(filled.pixelColor(35, 20), QColor(Qt::blue));

    // Rotated a quarter turn clockwise for display: red on top, blue below.
    view->setImage(Image(halves(), 1.0, ImageOrientation::Right));
    QImage rotated = Renderer::snapshot(*view);
    EXPECT_EQ(rotated.pixelColor(20, 5), QColor(Qt::red));
    EXPECT_EQ(rotated.pixelColor(20, 35), QColor(Qt::blue));
    // In the upright copy, pixel (1, 3) is in the bottom-left corner; it is blue, matching the
    // rotated drawing above.
    EXPECT_EQ(Image(halves(), 1.0, ImageOrientation::Right).uprightImage().qimage().pixelColor(1, 3), QColor(Qt::blue));
}

TEST_F(UiTest, stretchableImageKeepsItsCapsAndStretchesTheMiddle)
{
    // 10 pixels wide: 3 red on each side, 4 blue in the middle.
    QImage source(10, 4, QImage::Format_ARGB32);
    source.fill(Qt::red);
    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 7; ++x)
            source.setPixelColor(x, y, Qt::blue);
    // Left and right caps of 3 points each; only the 4-point middle may stretch.
    Image stretchable = Image(source).resizableImage(EdgeInsets { 0, 3, 0, 3 });
    QImage out(40, 4, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    // Drawn 40 wide, the caps stay at 0 to 3 and 37 to 40, and the middle stretches over the 34
    // points between them.
    stretchable.drawInRect(painter, QRectF(0, 0, 40, 4));
    painter.end();
    EXPECT_EQ(out.pixelColor(1, 2), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(20, 2), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(38, 2), QColor(Qt::red));
    // If the whole image were scaled instead, the left red part would be 12 points wide and x 4
    // would be red.
    EXPECT_EQ(out.pixelColor(4, 2), QColor(Qt::blue)) << "the left cap is 3 points, not stretched";

    Image phoneStyle = Image(source).stretchableImage(3, 0);
    // A left cap of 3 on a 10-wide image with a one-point middle leaves a right cap of 10 - 3 - 1
    // = 6.
    EXPECT_EQ(phoneStyle.capInsets(), (EdgeInsets { 0, 3, 0, 6 })) << "a one-point middle";
}

TEST_F(UiTest, namedImagesComeFromTheResourcesFolder)
{
    // folder() is the fixture's working folder; the picture is saved under res/images there.
    QDir(QString::fromStdString(folder())).mkpath("res/images");
    halves().save(QString::fromStdString(folder() + "/res/images/camera.png"));
    Paths::setResourcesDirectory(folder() + "/res");
    // Cleared before the lookups so a cached result cannot answer them, and cleared again
    // afterwards, with the directory reset, so later tests do not see this picture.
    Image::clearNamedCache();
    EXPECT_EQ(Image::named("camera.png").size(), QSizeF(4, 4));
    // A name without an extension finds the same file.
    EXPECT_EQ(Image::named("camera").size(), QSizeF(4, 4));
    EXPECT_TRUE(Image::named("missing.png").isNull());
    Image::clearNamedCache();
    Paths::setResourcesDirectory("");
}

TEST_F(UiTest, labelTruncatesWrapsAndSizesToFit)
{
    auto label = std::make_shared<Label>(QRectF(0, 0, 60, 20));
    label->setFont(Font::named("HelveticaNeue-Bold", 16));
    EXPECT_TRUE(label->font().isBold());
    label->setText("A rather long text that does not fit");
    // Width 60, at most 1 line, cut at the tail: the single line must end in an ellipsis and fit
    // within 60.
    auto lines = TextLayout::lines(label->text(), label->font(), 60, 1, LineBreakMode::TailTruncation);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.endsWith(QChar(0x2026))) << lines[0].text.toStdString();
    EXPECT_LE(lines[0].width, 60);

    // With a line limit of 0, the text still breaks into several lines at width 80.
    auto wrapped = TextLayout::lines("one two three four five six", label->font(), 80, 0, LineBreakMode::WordWrap);
    EXPECT_GT(wrapped.size(), 1u);
    auto twoLines = TextLayout::lines("one two three four five six seven eight nine", label->font(), 80, 2, LineBreakMode::TailTruncation);
    ASSERT_EQ(twoLines.size(), 2u);
    EXPECT_TRUE(twoLines[1].text.endsWith(QChar(0x2026)));
    // With width 0, only the newline can split the text.
    EXPECT_EQ(TextLayout::lines("a\nb", label->font(), 0, 0, LineBreakMode::WordWrap).size(), 2u) << "explicit line breaks";

    label->setText("Hi");
    // sizeToFit sets the frame to the text's size: a narrow width and exactly one line's height.
    label->sizeToFit();
    EXPECT_GT(label->frame().width(), 5);
    EXPECT_LT(label->frame().width(), 40);
    EXPECT_EQ(label->frame().height(), TextLayout::lineHeight(label->font()));

    label->setFrame(QRectF(0, 0, 60, 30));
    label->setTextColor(Qt::black);
    label->setBackgroundColor(Qt::white);
    // Right-aligned "Hi" in a 60-wide label: dark pixels must appear in columns 30 to 59 and none
    // in 0 to 24.
    label->setTextAlignment(TextAlignment::Right);
    QImage image = Renderer::snapshot(*label);
    EXPECT_TRUE(hasColorNear(image, QRect(30, 0, 30, 30), Qt::black)) << "right-aligned text";
    EXPECT_FALSE(hasColorNear(image, QRect(0, 0, 25, 30), Qt::black));
}

TEST_F(UiTest, unknownFontFamiliesFallBackToAnInstalledSans)
{
    // The unknown family still keeps the requested size and weight.
    Font font = Font::named("NoSuchFamily-Bold", 20);
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_TRUE(font.isBold());
    // A measured width above 20 shows a real installed font is doing the measuring.
    EXPECT_GT(font.sizeOfString("Hello").width(), 20);
    // The point size becomes the same number of pixels in the QFont.
    EXPECT_EQ(font.qfont().pixelSize(), 20);
}

TEST_F(UiTest, activityIndicatorStylesSizesAndVisibility)
{
    ActivityIndicatorView large(ActivityIndicatorViewStyle::WhiteLarge);
    ActivityIndicatorView small(ActivityIndicatorViewStyle::White);
    EXPECT_EQ(large.bounds().size(), QSizeF(37, 37));
    EXPECT_EQ(small.bounds().size(), QSizeF(20, 20));
    EXPECT_TRUE(large.isHidden()) << "hidden while stopped";
    // Screen::needsContinuousRedraw is shared state. It is true only while an indicator spins, so
    // the host can stop redrawing once it stops.
    EXPECT_FALSE(Screen::needsContinuousRedraw());
    large.startAnimating();
    EXPECT_TRUE(large.isAnimating());
    EXPECT_FALSE(large.isHidden());
    EXPECT_TRUE(Screen::needsContinuousRedraw()) << "the host keeps drawing while it spins";
    large.stopAnimating();
    EXPECT_TRUE(large.isHidden());
    EXPECT_FALSE(Screen::needsContinuousRedraw());
}

TEST_F(UiTest, screenSnapshotDrawsWindowsByLevelAndTheStatusBar)
{
    auto content = std::make_shared<View>(QRectF(0, 0, 320, 480));
    content->setBackgroundColor(QColor(0, 0, 255));
    window->addSubview(content);
    // The alert-level window is drawn above the main window wherever they overlap, here at 100 to
    // 150 across and 200 to 250 down.
    auto alertWindow = std::make_shared<Window>(QRectF(100, 200, 50, 50));
    alertWindow->setBackgroundColor(QColor(255, 0, 0));
    alertWindow->setWindowLevel(Window::levelAlert);
    alertWindow->makeKeyAndVisible();
    QImage screen = driver().snapshot();
    ASSERT_EQ(screen.size(), QSize(320, 480));
    EXPECT_EQ(screen.pixelColor(10, 100), QColor(0, 0, 255));
    EXPECT_EQ(screen.pixelColor(120, 220), QColor(255, 0, 0));
    EXPECT_NE(screen.pixelColor(2, 2), QColor(0, 0, 255)) << "the status bar covers the top";
    // With the status bar hidden, the top pixel shows the blue content underneath.
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(driver().snapshot().pixelColor(2, 2), QColor(0, 0, 255));
    // Also checks that the same screen image can be written to a file.
    EXPECT_TRUE(driver().saveSnapshot(folder() + "/screen.png"));
}

// Nothing else on the screen changes, yet the clock in the status bar must turn with the minute.
TEST_F(UiTest, theWindowHostRedrawsTheStatusBarClockWhenTheMinuteTurns)
{
    // The wall time is set half a minute before a minute turns, so the turn falls within the
    // advances below.
    Clock::setWallTime(double(QDateTime(QDate(2025, 1, 14), QTime(20, 44, 30)).toSecsSinceEpoch()));
    int redraws = 0;
    WindowHost host(1.0);
    // The host repaints through the screen's display callback: count its requests instead.
    Screen::setDisplayCallback([&] { ++redraws; });
    const QRect bar(0, 0, 320, int(Screen::statusBarHeight));
    // The status bar strip is kept so the image can be compared after the minute changes.
    const QImage at2044 = driver().snapshot().copy(bar);
    EXPECT_EQ(StatusBarClock::text(), "20:44");

    // 29.5 seconds leaves the clock half a second short of the next minute.
    driver().advance(29.5);
    EXPECT_EQ(redraws, 0) << "nothing to draw within the minute";
    // The last 0.5 seconds lands exactly on the turn of the minute, which asks for one redraw.
    driver().advance(0.5);
    EXPECT_EQ(StatusBarClock::text(), "20:45");
    EXPECT_EQ(redraws, 1) << "a redraw as the minute turns";
    EXPECT_NE(driver().snapshot().copy(bar), at2044) << "the bar shows the new minute";

    // One more full minute asks for one more redraw, two in all.
    driver().advance(60);
    EXPECT_EQ(StatusBarClock::text(), "20:46");
    EXPECT_EQ(redraws, 2) << "and at every minute after";
}

TEST_F(UiTest, renderedImagesHaveTheirPointSizeAndScale)
{
    // 10 by 5 points at scale 2 gives a 20 by 10 pixel image. The red 5-point square covers pixels
    // 0 to 9, so pixel 9 is red and pixel 11 is still transparent.
    Image drawn = Image::render(QSizeF(10, 5), [](QPainter& painter) { painter.fillRect(QRectF(0, 0, 5, 5), Qt::red); }, 2.0);
    EXPECT_EQ(drawn.size(), QSizeF(10, 5));
    EXPECT_EQ(drawn.qimage().size(), QSize(20, 10));
    EXPECT_EQ(drawn.qimage().pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(drawn.qimage().pixelColor(11, 9).alpha(), 0);
    // The PNG round trip keeps the 20 by 10 pixel size.
    Image decoded = Image::fromData(drawn.pngData());
    EXPECT_EQ(decoded.qimage().size(), QSize(20, 10));
}
