/*
 * Tests the loading overlay and the text-style helper in Utils. A fixture resets the shared
 * Application and gives it a delegate that owns the window, and the overlay tests look for
 * overlays among that window's subviews. The tests check the overlay's layout, that showing it
 * twice yields one overlay on top, that progress updates reach it, and that it blocks taps until
 * hidden. A table test then checks the font, size, colour and alignment each style number gives to
 * labels and text fields.
 */
#include "Classes/Common/Utils.h"
#include "Classes/CustomUI/LoadingView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Supplies the one window that the Application hands out to callers.
class WindowDelegate : public ApplicationDelegate {
public:
    std::shared_ptr<Window> window() const override { return m_window; }
    std::shared_ptr<Window> m_window = std::make_shared<Window>();
};

class LoadingOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first keeps state from an earlier test out of this one.
        Application::shared().reset();
        Application::shared().setDelegate(delegate);
        window()->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Hides any overlay a failing test left behind before the Application is reset.
        Utils::hideLoadingView();
        Application::shared().reset();
    }

    std::shared_ptr<Window> window() const { return delegate->m_window; }
    // Every LoadingView among the window's direct subviews. The tests expect at most one.
    std::vector<std::shared_ptr<LoadingView>> overlays() const
    {
        std::vector<std::shared_ptr<LoadingView>> found;
        for (const auto& view : window()->subviews()) {
            if (auto overlay = std::dynamic_pointer_cast<LoadingView>(view))
                found.push_back(overlay);
        }
        return found;
    }

    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    TestDriver driver;
};

TEST_F(LoadingOverlay, layoutFollowsTheWindow)
{
    // In a 320 by 480 frame, the 37-point wheel is centred at ((320 - 37) / 2, (480 - 37) / 2) =
    // (141.5, 221.5). The label sits 50 points below the wheel's top, the progress bar 130 points
    // below it, and the progress label 160 points below it.
    auto view = std::make_shared<LoadingView>(QRectF(0, 0, 320, 480));
    EXPECT_DOUBLE_EQ(view->alpha(), 0.7);
    EXPECT_FALSE(view->isOpaque());
    EXPECT_EQ(view->spinningWheel()->frame(), QRectF(141.5, 221.5, 37, 37));
    EXPECT_EQ(view->lblLoading()->frame(), QRectF(0, 271.5, 320, 20));
    EXPECT_EQ(view->lblLoading()->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(view->progressView()->frame(), QRectF(20, 351.5, 280, 9));
    EXPECT_EQ(view->lblProgress()->frame(), QRectF(0, 381.5, 320, 20));
    // Progress parts start hidden. Only a show call that asks for progress reveals them.
    EXPECT_TRUE(view->progressView()->isHidden());
    EXPECT_TRUE(view->lblProgress()->isHidden());

    // Labels keep the width of an overlay that grows with its window.
    view->setFrame(QRectF(0, 0, 480, 320));
    // Making the overlay wider widens its labels with it, to 480 here.
    EXPECT_EQ(view->lblLoading()->frame().width(), 480);
}

TEST_F(LoadingOverlay, showsOneOverlayOnTopAndDropsItOnHide)
{
    // A full-window button under the overlay counts the taps that reach it.
    auto button = std::make_shared<Button>();
    button->setFrame(QRectF(0, 0, 320, 480));
    int taps = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    window()->addSubview(button);

    // Hiding with nothing shown, or setting progress with no overlay, must not create an overlay.
    Utils::hideLoadingView();
    Utils::setProgress(0.5, "nothing to show it on");
    EXPECT_TRUE(overlays().empty());

    Utils::showLoadingViewWithText("Moving", false);
    // A second show reuses the overlay. It takes the newest text, and its true argument reveals
    // the progress parts.
    Utils::showLoadingViewWithText("Importing", true);
    ASSERT_EQ(overlays().size(), 1u);
    auto overlay = overlays().front();
    // The overlay is the window's last subview, so it sits above the button and covers the
    // window's bounds.
    EXPECT_EQ(window()->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), window()->bounds());
    EXPECT_EQ(overlay->lblLoading()->text(), "Importing");
    EXPECT_TRUE(overlay->spinningWheel()->isAnimating());
    EXPECT_FALSE(overlay->progressView()->isHidden());
    EXPECT_FALSE(overlay->lblProgress()->isHidden());

    Utils::setProgress(0.3f, "3 of 10");
    EXPECT_EQ(overlay->lblProgress()->text(), "3 of 10");
    EXPECT_NEAR(overlay->progressView()->progress(), 0.3, 1e-6);
    // An empty progress text clears the label instead of keeping "3 of 10".
    Utils::setProgress(0.4f, "");
    EXPECT_EQ(overlay->lblProgress()->text(), "");

    // While it shows, the screen under it takes no taps.
    driver.tapAt(QPointF(160, 100));
    EXPECT_EQ(taps, 0);

    // Hiding removes the overlay and stops its wheel. The tap after that reaches the button.
    Utils::hideLoadingView();
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(overlay->spinningWheel()->isAnimating());
    driver.tapAt(QPointF(160, 100));
    EXPECT_EQ(taps, 1);

    // Showing again after a hide makes a new overlay, and its false argument keeps the progress
    // parts hidden.
    Utils::showLoadingViewWithText("Exporting", false);
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_NE(overlays().front(), overlay);
    EXPECT_TRUE(overlays().front()->progressView()->isHidden());
}

// One row per style number. Style 42 is outside 0 to 7 and gets HelveticaNeue 13, black and
// left-aligned.
TEST(TextStyles, styleTable)
{
    const struct {
        int style;
        const char* font;
        double size;
        QColor color;
        TextAlignment alignment;
    } cases[] = {
        { 0, "HelveticaNeue-Bold", 18, Qt::black, TextAlignment::Left },
        { 1, "HelveticaNeue", 16, Qt::black, TextAlignment::Left },
        { 2, "HelveticaNeue-Bold", 16, Qt::black, TextAlignment::Center },
        { 3, "HelveticaNeue-Bold", 20, Qt::white, TextAlignment::Center },
        { 4, "HelveticaNeue-Bold", 18, QColor::fromRgbF(0.5, 0.5, 0.5), TextAlignment::Left },
        { 5, "HelveticaNeue", 14, QColor::fromRgbF(0.5, 0.5, 0.5), TextAlignment::Left },
        { 6, "HelveticaNeue-Bold", 18, Qt::black, TextAlignment::Center },
        { 7, "HelveticaNeue-Bold", 18, Qt::blue, TextAlignment::Right },
        { 42, "HelveticaNeue", 13, Qt::black, TextAlignment::Left },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto label = std::make_shared<Label>();
        // Starts with a red background so the test can see that setTextStyle makes it fully
        // transparent.
        label->setBackgroundColor(Qt::red);
        Utils::setTextStyle(c.style, label);
        EXPECT_EQ(label->font().name(), c.font);
        EXPECT_EQ(label->font().pointSize(), c.size);
        EXPECT_EQ(label->textColor(), c.color);
        EXPECT_EQ(label->textAlignment(), c.alignment);
        EXPECT_EQ(label->backgroundColor().alpha(), 0);
        EXPECT_EQ(label->shadowOffset(), QPointF(0, 0));

        auto field = std::make_shared<TextField>();
        // Text fields get the same font, colour and alignment as labels. Size, background and
        // shadow are checked on labels only.
        Utils::setTextStyle(c.style, field);
        EXPECT_EQ(field->font().name(), c.font);
        EXPECT_EQ(field->textColor(), c.color);
        EXPECT_EQ(field->textAlignment(), c.alignment);
    }
}

}
