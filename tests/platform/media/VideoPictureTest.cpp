/*
 * Tests converting planar YUV video pictures into RGB images and drawing them in a
 * VideoOutputView. YUVPicture builds a picture in one padded buffer from per-pixel luma and chroma
 * functions. The tests then convert it with toImage at several sizes, or show it in a view and
 * render the view onto a canvas, and compare pixels within a small tolerance.
 */
#include "platform/media/VideoOutputView.h"
#include "platform/media/VideoPicture.h"
#include "platform/ui/Renderer.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

// A planar 4:2:0 picture: luma from `luma(x, y)`, and U and V from `chroma(x, y)` at half the
// size.
struct YUVPicture {
    // One buffer holds the three planes back to back; the picture is built from pointers into it,
    // and both live in the same struct.
    std::vector<uint8_t> bytes;
    VideoPicture picture;

    YUVPicture(int width, int height, const std::function<int(int, int)>& luma,
        const std::function<std::pair<int, int>(int, int)>& chroma,
        VideoPicture::Layout layout = VideoPicture::Layout::YUV420)
    {
        // Padded lines, as the engine may write them.
        const int pitches[3] = { width + 8, (width + 1) / 2 + 4, (width + 1) / 2 + 4 };
        // Odd sizes round the chroma planes up, so 33 by 17 gives chroma of 17 by 9. With pitches
        // of 41 and 21, the buffer is 41*17 + 2*21*9 = 1075 bytes.
        const int lines[3] = { height, (height + 1) / 2, (height + 1) / 2 };
        // Padding bytes stay zero, since only the first width bytes of each line are written.
        bytes.assign(size_t(pitches[0] * lines[0] + pitches[1] * lines[1] + pitches[2] * lines[2]), 0);
        uint8_t* planes[3] = { bytes.data(), bytes.data() + pitches[0] * lines[0],
            bytes.data() + pitches[0] * lines[0] + pitches[1] * lines[1] };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                planes[0][y * pitches[0] + x] = uint8_t(luma(x, y));
        }
        for (int y = 0; y < lines[1]; ++y) {
            for (int x = 0; x < (width + 1) / 2; ++x) {
                auto [u, v] = chroma(x, y);
                planes[1][y * pitches[1] + x] = uint8_t(u);
                planes[2][y * pitches[2] + x] = uint8_t(v);
            }
        }
        const uint8_t* constPlanes[3] = { planes[0], planes[1], planes[2] };
        picture = VideoPicture(layout, width, height, constPlanes, pitches, nullptr);
    }
};

// Returns a chroma function that gives the same U and V everywhere, for pictures of one flat
// colour.
std::function<std::pair<int, int>(int, int)> even(int u, int v)
{
    return [u, v](int, int) { return std::pair { u, v }; };
}

// Allows up to 3 per channel for rounding in the YUV to RGB conversion.
bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) <= 3 && std::abs(qGreen(a) - b.green()) <= 3 && std::abs(qBlue(a) - b.blue()) <= 3;
}

TEST(VideoPicture, yuvColoursComeOutAsRGBAtAnySize)
{
    struct Case {
        const char* name;
        int y, u, v;
        VideoPicture::Layout layout;
        QColor expected;
    };
    // Video levels use 16 to 235 for luma; full levels 0 to 255.
    const Case cases[] = {
        { "red", 81, 90, 240, VideoPicture::Layout::YUV420, QColor(255, 0, 0) },
        { "green", 145, 54, 34, VideoPicture::Layout::YUV420, QColor(0, 255, 1) },
        { "blue", 41, 240, 110, VideoPicture::Layout::YUV420, QColor(0, 0, 255) },
        { "video white", 235, 128, 128, VideoPicture::Layout::YUV420, QColor(255, 255, 255) },
        { "video black", 16, 128, 128, VideoPicture::Layout::YUV420, QColor(0, 0, 0) },
        { "full grey", 128, 128, 128, VideoPicture::Layout::YUV420FullRange, QColor(128, 128, 128) },
        { "full red", 76, 85, 255, VideoPicture::Layout::YUV420FullRange, QColor(254, 0, 0) },
    };
    for (const auto& c : cases) {
        // 33 by 17 is odd both ways, so the last luma column and row fall on chroma samples of
        // their own.
        YUVPicture source(33, 17, [&](int, int) { return c.y; }, even(c.u, c.v), c.layout);
        // An empty size asks for the picture's own size, 33 by 17; 11 by 6 shrinks it and 33 by 17
        // keeps it.
        for (QSize size : { QSize(), QSize(11, 6), QSize(33, 17) }) {
            QImage image = source.picture.toImage(size);
            ASSERT_EQ(image.size(), size.isEmpty() ? QSize(33, 17) : size) << c.name;
            // The first and last pixels and one in the middle of the second row are checked.
            for (QPoint at : { QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1), QPoint(image.width() / 2, 1) })
                EXPECT_TRUE(near(image.pixel(at), c.expected)) << c.name << " at " << at.x() << "," << at.y() << " of "
                                                               << image.width() << " wide: " << std::hex << image.pixel(at);
        }
    }
}

TEST(VideoPicture, shrinkingAveragesThinLinesInsteadOfDroppingThem)
{
    // White lines one pixel wide on black, every other column and every other row.
    for (bool columns : { true, false }) {
        // Lines alternate between video white 235 and video black 16 with neutral chroma, either
        // by column or by row.
        YUVPicture stripes(64, 48, [&](int x, int y) { return ((columns ? x : y) % 2) ? 235 : 16; }, even(128, 128));
        // Halving each way puts one white and one black line into each output pixel, so averaging
        // gives grey near 128, where dropping every other line would give all white or all black.
        QImage half = stripes.picture.toImage(QSize(32, 24));
        // Every fifth pixel each way is sampled.
        for (int y = 0; y < half.height(); y += 5) {
            for (int x = 0; x < half.width(); x += 5)
                EXPECT_NEAR(qGray(half.pixel(x, y)), 128, 4) << (columns ? "columns" : "rows") << " at " << x << "," << y;
        }
    }
}

TEST(VideoOutputView, drawsAYUVPictureFittedAtTheDevicesPixels)
{
    // A 2:1 picture, left half red and right half blue, larger than it is drawn, in a square
    // view drawn at twice its points: it fills the width and sits in the middle band, black
    // above and below.
    YUVPicture picture(240, 120, [](int x, int) { return x < 120 ? 81 : 41; },
        [](int x, int) { return x < 60 ? std::pair { 90, 240 } : std::pair { 240, 110 }; });
    // A square view of 50 points, drawn with the painter scaled by 2, covers the 100 by 100
    // canvas.
    VideoOutputView view(QRectF(0, 0, 50, 50));
    QImage canvas(100, 100, QImage::Format_RGB32);
    // The green fill shows any area the view left unpainted, so the bars must come out black, not
    // green.
    canvas.fill(Qt::green);
    // Shows the picture and renders the view at double scale onto the same canvas each time,
    // without clearing it.
    auto draw = [&](const VideoPicture& shown) {
        view.showPicture(shown);
        QPainter painter(&canvas);
        painter.scale(2, 2);
        Renderer::renderView(painter, view);
    };
    draw(picture.picture);
    // The 2:1 picture fits the 100 pixel width at 50 high, centred in rows 25 to 75. Chroma
    // columns are half the luma ones, so the chroma split at 60 matches the luma split at 120: x
    // 25 is red, x 75 is blue, and rows 10 and 90 lie in the black bars.
    EXPECT_TRUE(near(canvas.pixel(25, 50), Qt::red));
    EXPECT_TRUE(near(canvas.pixel(75, 50), Qt::blue));
    EXPECT_TRUE(near(canvas.pixel(50, 10), Qt::black));
    EXPECT_TRUE(near(canvas.pixel(50, 90), Qt::black));
    EXPECT_EQ(view.picture().size(), QSize(240, 120)) << "the picture itself keeps its own size";

    // The next picture of the same size is drawn over the last one's pixels.
    YUVPicture blue(240, 120, [](int, int) { return 41; }, even(240, 110));
    // The canvas still holds the red half from the first draw, so blue on both sides shows that
    // the new picture replaced it.
    draw(blue.picture);
    EXPECT_TRUE(near(canvas.pixel(25, 50), Qt::blue));
    EXPECT_TRUE(near(canvas.pixel(75, 50), Qt::blue));
}

}
