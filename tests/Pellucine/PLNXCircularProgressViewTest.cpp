/*
 * Renders the circular progress view at three progress values and samples pixels. The samples
 * check that the white wedge grows from the top towards the left, that the ring is always white
 * and that the corners stay dark.
 */
#include "Pellucine/PLNXCircularProgressView.h"

#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

// The view drawn on black at 4 pixels a point; a point of the unit circle (x right, y down)
// read back.
class CircularProgressDrawing {
public:
    explicit CircularProgressDrawing(double progress)
    {
        // 40 points at scale 4 make a 160 x 160 image.
        auto view = std::make_shared<PLNXCircularProgressView>(QRectF(0, 0, 40, 40));
        view->setBackgroundColor(Qt::black);
        view->setProgress(progress);
        image = Renderer::snapshot(*view, scale);
    }

    QColor at(double x, double y) const
    {
        // The radius is 80 pixels, so (-0.4, -0.4) reads pixel (48, 48) and (0.975, 0) reads (158,
        // 80).
        const double radius = 20 * scale;
        return image.pixelColor(int(radius + x * radius), int(radius + y * radius));
    }

    static constexpr double scale = 4;
    QImage image;
};

bool isWhite(const QColor& colour) { return colour.red() > 230 && colour.green() > 230 && colour.blue() > 230; }
bool isDark(const QColor& colour) { return colour.red() < 40 && colour.green() < 40 && colour.blue() < 40; }

TEST(PLNXCircularProgressViewTest, wedgeCoversTheProgressFromTheTopTowardsTheLeft)
{
    struct Case {
        const char* name;
        double progress;
        bool upperLeftWhite, upperRightWhite, lowerLeftWhite, lowerRightWhite;
    };
    const Case cases[] = {
        { "nothing watched: ring and disc only", 0, false, false, false, false },
        { "a quarter: the upper left quadrant", 0.25, true, false, false, false },
        { "all of it: the whole inner circle", 1, true, true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CircularProgressDrawing drawing(c.progress);
        // A point 0.4 out on both axes lies about 0.57 of the radius from the centre, inside the
        // inner circle, with one sample per quadrant.
        const double d = 0.4;
        EXPECT_EQ(isWhite(drawing.at(-d, -d)), c.upperLeftWhite);
        EXPECT_EQ(isWhite(drawing.at(d, -d)), c.upperRightWhite);
        EXPECT_EQ(isWhite(drawing.at(-d, d)), c.lowerLeftWhite);
        EXPECT_EQ(isWhite(drawing.at(d, d)), c.lowerRightWhite);
        // The one-point ring is white in every case; outside it the background shows.
        EXPECT_TRUE(isWhite(drawing.at(0.975, 0))) << drawing.at(0.975, 0).name().toStdString();
        // (0.99, 0.99) is pixel (159, 159), in the corner outside the circle.
        EXPECT_TRUE(isDark(drawing.at(0.99, 0.99)));
        if (c.progress == 0) {
            // With nothing watched, the disc is dark halfway down.
            EXPECT_TRUE(isDark(drawing.at(0, 0.5)));
        }
    }
}

}
