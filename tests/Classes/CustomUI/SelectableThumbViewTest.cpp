/*
 * Checks how a thumbnail tile builds its subviews for videos, pictures and other items, and that
 * the selection cover shows only while the tile is selected. It also renders the count badge and
 * reads its pixels to check that the pill is centred, has the expected fill colour and grows with
 * more digits. subviewFrames and pillEdges turn views and drawings into values the tests can
 * compare.
 */
#include "BrowserTestEntities.h"
#include "tests/platform/ui/UiTestFixture.h"

#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/NumberWithBadge.h"
#include "Classes/CustomUI/SelectableThumbView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace {

// The frames of a view's direct subviews, in their order, from the bottom one to the top one.
std::vector<QRectF> subviewFrames(const View& view)
{
    std::vector<QRectF> frames;
    for (const auto& subview : view.subviews())
        frames.push_back(subview->frame());
    return frames;
}

TEST_F(UiTest, videoTileShowsItsThumbnailBandCameraAndDuration)
{
    // 3725 seconds is 1 h 2 min 5 s, which the duration label shows as "01:02:05".
    SelectableThumbView tile(QRectF(5, 5, 73, 73), makeFile("clip.avi", FileTypeVideo, 3725));
    // Thumbnail, band, camera icon, duration, then the selection cover on top.
    EXPECT_EQ(subviewFrames(tile), (std::vector<QRectF> { QRectF(0, 0, 73, 73), QRectF(0, 55, 73, 18), QRectF(5, 56, 16, 16),
                                       QRectF(22, 58, 46, 12), QRectF(0, 0, 73, 73) }));
    ASSERT_TRUE(tile.lblTime());
    EXPECT_EQ(tile.lblTime()->text(), "01:02:05");
    EXPECT_EQ(tile.lblTime()->textAlignment(), TextAlignment::Right);
    EXPECT_EQ(tile.subviews().back(), tile.coverView());
    EXPECT_TRUE(tile.coverView()->isHidden());
}

TEST_F(UiTest, pictureTileIsItsThumbnailAndOtherItemsShowTheirName)
{
    SelectableThumbView picture(QRectF(0, 0, 100, 100), makeFile("a.jpg", FileTypePicture));
    // A picture tile has only its thumbnail under the cover, with no band, icon or duration label.
    EXPECT_EQ(subviewFrames(picture), (std::vector<QRectF> { QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100) }));
    EXPECT_FALSE(picture.lblTime());

    SelectableThumbView folder(QRectF(0, 0, 100, 100), makeFolder("Pictures"));
    // Other items get an 80-point icon centred across the width at x (100 - 80) / 2 = 10, with the
    // name in the 20 points below it.
    EXPECT_EQ(subviewFrames(folder), (std::vector<QRectF> { QRectF(10, 0, 80, 80), QRectF(0, 80, 100, 20), QRectF(0, 0, 100, 100) }));
    auto name = std::dynamic_pointer_cast<Label>(folder.subviews()[1]);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), Utils::localizeName("Pictures"));
    EXPECT_EQ(name->textAlignment(), TextAlignment::Center);
}

TEST_F(UiTest, selectionShowsTheCover)
{
    SelectableThumbView tile(QRectF(0, 0, 73, 73), makeFile("a.txt", FileTypeText));
    tile.setIsSelected(true);
    EXPECT_TRUE(tile.isSelected());
    EXPECT_FALSE(tile.coverView()->isHidden());
    tile.setIsSelected(false);
    EXPECT_TRUE(tile.coverView()->isHidden());
}

// The leftmost and rightmost columns of the badge's pill in a drawing of it.
std::pair<int, int> pillEdges(const QImage& image)
{
    // Scans one row, a quarter of the way down, taking the first and last pixels whose alpha is
    // above 128.
    const int row = image.height() / 4;
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, row)) > 128) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    return { left, right };
}

TEST_F(UiTest, badgePillIsCentredAndGrowsWithTheDigits)
{
    auto badge = std::make_shared<NumberWithBadge>(QRectF(0, 0, 60, 30));
    // The count is 0 until the first drawWithCount call.
    EXPECT_EQ(badge->count(), 0);
    badge->drawWithCount(7);
    EXPECT_EQ(badge->count(), 7);
    const QImage one = Renderer::snapshot(*badge);
    const auto [narrowLeft, narrowRight] = pillEdges(one);
    ASSERT_GT(narrowLeft, 0) << "a one-digit pill leaves room on both sides";
    // Centred in the 60-point width: the gap on the left, narrowLeft, is within one pixel of the
    // gap on the right, 59 - narrowRight.
    EXPECT_NEAR(narrowLeft, 59 - narrowRight, 1) << "centred";
    // Samples 3 pixels inside the left edge, so the colour comes from the pill's fill and not its
    // anti-aliased border.
    const QColor fill = one.pixelColor(narrowLeft + 3, one.height() / 4);
    EXPECT_NEAR(fill.redF(), 0.55, 0.02);
    EXPECT_NEAR(fill.greenF(), 0.6, 0.02);
    EXPECT_NEAR(fill.blueF(), 0.7, 0.02);

    // Four digits make the pill wider on both sides, since it stays centred.
    badge->drawWithCount(1234);
    const auto [wideLeft, wideRight] = pillEdges(Renderer::snapshot(*badge));
    EXPECT_LT(wideLeft, narrowLeft);
    EXPECT_GT(wideRight, narrowRight);
}

} // namespace
