/*
 * Tests how the interface follows the device's orientation. TurningScreen records each rotation
 * callback as a short string (kind, orientation number, duration), so whole call sequences can be
 * compared at once. RotationTest puts a navigation controller's view straight into the fixture
 * window, with a screen that allows all four orientations. Each test turns the device through the
 * driver, then checks the status bar orientation, screen and window bounds, frames and recorded
 * calls. Other tests cover refused turns, screens that force portrait when they come to the front,
 * the turn helpers, parsing the start orientation, the host's Ctrl+arrow chords, and a start
 * orientation set before any screen exists.
 */
#include "UiTestFixture.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowHost.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <set>

namespace {
// A screen that allows the orientations it is given and writes down every rotation call.
class TurningScreen : public ViewController {
public:
    explicit TurningScreen(std::set<int> allowed)
        : m_allowed(std::move(allowed))
    {
    }
    // Answers by membership in the allowed set, using the plain orientation numbers.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override { return m_allowed.count(orientation) > 0; }
    void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) override
    {
        calls.push_back(QString("will %1 %2").arg(int(to)).arg(duration).toStdString());
    }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration) override
    {
        // Appends " outside" when the call comes outside an animation block, so an expected string
        // without it shows the call ran inside the animation.
        calls.push_back(QString("animate %1 %2%3").arg(int(to)).arg(duration).arg(ViewAnimation::isInsideAnimationBlock() ? "" : " outside").toStdString());
        // The frame at this moment is compared later with the final frame, to show layout was done
        // before this call.
        frameWhileAnimating = view()->frame();
    }
    // Records the orientation the screen turned away from, for example "did 1" after leaving
    // portrait.
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override { calls.push_back(QString("did %1").arg(int(from)).toStdString()); }

    std::vector<std::string> calls;
    QRectF frameWhileAnimating;

private:
    std::set<int> m_allowed;
};

// The first test's expectations show the numbering: 1 portrait, 2 upside down, 3 and 4 landscape.
const std::set<int> everyOrientation { 1, 2, 3, 4 };
const std::set<int> portraitOnly { 1 };

class RotationTest : public UiTest {
protected:
    // Calls the base SetUp first so the window exists; runPending lays out the new view before any
    // test turns the device.
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<TurningScreen>(everyOrientation);
        navigation = std::make_shared<NavigationController>(screen);
        // As the applications do: the navigation controller's view straight into the window.
        window->addSubview(navigation->view());
        driver().runPending();
    }

    std::shared_ptr<TurningScreen> screen;
    std::shared_ptr<NavigationController> navigation;
};
}

// The status bar is 20 high and the navigation bar 44, so the screen's view sits at y 44 inside
// the navigation view, with height screen - 20 - 44. In landscape 480 by 320 that gives (0, 44,
// 480, 256). A quarter turn takes 0.3 seconds and a half turn 0.6.
TEST_F(RotationTest, theInterfaceFollowsEachDeviceOrientationTheScreenAllows)
{
    struct Case {
        const char* name;
        DeviceOrientation device;
        QSizeF screenSize;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "landscape 3", DeviceOrientation::LandscapeLeft, { 480, 320 }, { "will 3 0.3", "animate 3 0.3", "did 1" } },
        { "landscape 4", DeviceOrientation::LandscapeRight, { 480, 320 }, { "will 4 0.3", "animate 4 0.3", "did 1" } },
        { "upside down, a half turn", DeviceOrientation::PortraitUpsideDown, { 320, 480 }, { "will 2 0.6", "animate 2 0.6", "did 1" } },
        { "portrait, no turn", DeviceOrientation::Portrait, { 320, 480 }, {} },
    };
    auto flexible = std::make_shared<View>(QRectF(0, 0, 320, 10));
    flexible->setAutoresizingMask(AutoresizingFlexibleWidth);
    screen->view()->addSubview(flexible);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from portrait, and the calls are cleared after that reset so the
        // reset's own callbacks are not counted.
        driver().turnDevice(DeviceOrientation::Portrait);
        screen->calls.clear();
        int posted = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Device::orientationDidChangeNotification, [&](const Notification&) { ++posted; });

        driver().turnDevice(c.device);

        // Turning to portrait when the device is already there posts nothing.
        EXPECT_EQ(posted, c.device == DeviceOrientation::Portrait ? 0 : 1);
        EXPECT_EQ(int(Application::shared().statusBarOrientation()), int(c.device));
        EXPECT_EQ(screen->calls, c.calls);
        EXPECT_EQ(Screen::bounds().size(), c.screenSize);
        EXPECT_EQ(window->frame(), QRectF(QPointF(), c.screenSize));
        EXPECT_EQ(Application::shared().statusBarFrame(), QRectF(0, 0, c.screenSize.width(), 20));
        EXPECT_EQ(navigation->view()->frame(), QRectF(0, 20, c.screenSize.width(), c.screenSize.height() - 20));
        EXPECT_EQ(navigation->navigationBar()->frame().width(), c.screenSize.width());
        EXPECT_EQ(screen->view()->frame(), QRectF(0, 44, c.screenSize.width(), c.screenSize.height() - 64));
        if (!c.calls.empty()) {
            EXPECT_EQ(screen->frameWhileAnimating, screen->view()->frame()) << "laid out before the animated call";
        }
        EXPECT_EQ(flexible->frame().width(), c.screenSize.width());
        EXPECT_EQ(driver().snapshot().size(), c.screenSize.toSize());
    }
}

TEST_F(RotationTest, aRefusedTurnChangesNothing)
{
    auto portrait = std::make_shared<TurningScreen>(portraitOnly);
    navigation->pushViewController(portrait, false);
    driver().runPending();
    const QRectF frameBefore = portrait->view()->frame();

    // For each of these turns, including face up, the device orientation changes but the interface
    // stays portrait.
    for (auto device : { DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeRight, DeviceOrientation::PortraitUpsideDown,
             DeviceOrientation::FaceUp }) {
        SCOPED_TRACE(int(device));
        driver().turnDevice(device);
        EXPECT_EQ(Device::orientation(), device);
        EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
        EXPECT_TRUE(portrait->calls.empty());
        EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 320, 480));
        EXPECT_EQ(portrait->view()->frame(), frameBefore);
    }
}

TEST_F(RotationTest, aNewFrontScreenTurnsTheInterfaceToAnOrientationItAllows)
{
    // Device LandscapeRight gives interface LandscapeLeft. The names are crossed between the two
    // enums while the numbers match, which the first test's int comparison relies on.
    driver().turnDevice(DeviceOrientation::LandscapeRight);
    ASSERT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);

    struct Step {
        const char* name;
        std::function<void()> action;
        InterfaceOrientation expected;
    };
    auto pushed = std::make_shared<TurningScreen>(portraitOnly);
    auto presented = std::make_shared<TurningScreen>(portraitOnly);
    const Step steps[] = {
        { "a portrait-only screen pushed", [&] { navigation->pushViewController(pushed, true); }, InterfaceOrientation::Portrait },
        { "popped: back to the device's", [&] { navigation->popViewControllerAnimated(true); }, InterfaceOrientation::LandscapeLeft },
        { "a portrait-only screen presented", [&] { screen->presentViewController(presented, true); }, InterfaceOrientation::Portrait },
        { "dismissed: back to the device's", [&] { screen->dismissViewControllerAnimated(true); }, InterfaceOrientation::LandscapeLeft },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        // A second is enough time for the pushed or presented screen's animated turn to finish
        // before the check.
        driver().advance(1.0);
        EXPECT_EQ(Application::shared().statusBarOrientation(), step.expected);
        EXPECT_FALSE(InterfaceRotation::isRotating());
        if (presented->presentingViewController()) {
                }
    }
    // The pushed screen sees a single turn, to 1 from 4, where 4 is the number of interface
    // LandscapeLeft.
    EXPECT_EQ(pushed->calls, (std::vector<std::string> { "will 1 0.3", "animate 1 0.3", "did 4" }));
}

TEST(DeviceTest, quarterTurnsGoRoundBothWays)
{
    using D = DeviceOrientation;
    // Portrait appears again at the end so that i + 1 wraps round. Left steps forward through the
    // array and Right steps back.
    const D anticlockwise[] = { D::Portrait, D::LandscapeLeft, D::PortraitUpsideDown, D::LandscapeRight, D::Portrait };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Device::turned(anticlockwise[i], Device::Turn::Left), anticlockwise[i + 1]) << i;
        EXPECT_EQ(Device::turned(anticlockwise[i + 1], Device::Turn::Right), anticlockwise[i]) << i;
    }
    // Face up turned left gives the same result as portrait turned left.
    EXPECT_EQ(Device::turned(D::FaceUp, Device::Turn::Left), D::LandscapeLeft);
}

TEST(DeviceTest, theStartOrientationTakesOnlyThePhonesNumbers)
{
    // Only the exact strings "1", "3" and "4" are listed with a value; zero, out-of-range numbers,
    // two digits, words and empty text all give no orientation.
    const std::pair<const char*, std::optional<DeviceOrientation>> cases[] = {
        { "1", DeviceOrientation::Portrait },
        { "3", DeviceOrientation::LandscapeLeft },
        { "4", DeviceOrientation::LandscapeRight },
        { "0", std::nullopt },
        { "5", std::nullopt },
        { "33", std::nullopt },
        { "landscape", std::nullopt },
        { "", std::nullopt },
    };
    for (auto& [text, expected] : cases)
        EXPECT_EQ(startOrientationFromText(text), expected) << text;
}

TEST_F(RotationTest, theWindowHostsKeyChordTurnsTheDeviceAndTheWindowFollows)
{
    WindowHost host(1.0);
    struct Chord {
        Qt::Key key;
        DeviceOrientation device;
        QSize windowSize;
    };
    // The chords are applied in order, each starting from the previous one's result. Ctrl+Left
    // turns anticlockwise, Ctrl+Right turns back, and Ctrl+Up returns to portrait. The window
    // swaps between 320 by 480 and 480 by 320.
    const Chord chords[] = {
        { Qt::Key_Left, DeviceOrientation::LandscapeLeft, { 480, 320 } },
        { Qt::Key_Left, DeviceOrientation::PortraitUpsideDown, { 320, 480 } },
        { Qt::Key_Right, DeviceOrientation::LandscapeLeft, { 480, 320 } },
        { Qt::Key_Up, DeviceOrientation::Portrait, { 320, 480 } },
        { Qt::Key_Right, DeviceOrientation::LandscapeRight, { 480, 320 } },
    };
    for (const auto& chord : chords) {
        SCOPED_TRACE(int(chord.device));
        QKeyEvent press(QEvent::KeyPress, chord.key, Qt::ControlModifier);
        QCoreApplication::sendEvent(&host, &press);
        driver().turnDevice(Device::orientation()); // lets the turn the chord began finish
        EXPECT_EQ(Device::orientation(), chord.device);
        EXPECT_EQ(int(Application::shared().statusBarOrientation()), int(chord.device));
        // The host's own size follows the interface, not just the window inside it.
        EXPECT_EQ(host.size(), chord.windowSize);
    }
}

namespace {
// Windows with no screen yet, as an application's are while it launches.
class StartOrientationTest : public UiTest {
protected:
    void TearDown() override
    {
        // Unset so later tests do not start turned.
        unsetenv("QUELVARIN_ORIENTATION");
        UiTest::TearDown();
    }
};
}

TEST_F(StartOrientationTest, aDeviceTurnedBeforeAnyScreenLeavesTheInterfaceToTheFirstScreensAnswer)
{
    struct Case {
        const char* name;
        std::set<int> allowed;
        // When false, the navigation controller's view is added to the window directly, as
        // RotationTest does, instead of setting it as the root.
        bool asRoot; // else its view goes straight into the window
        InterfaceOrientation expected;
    };
    const Case cases[] = {
        { "a portrait screen's view", portraitOnly, false, InterfaceOrientation::Portrait },
        { "a turning screen's view", everyOrientation, false, InterfaceOrientation::LandscapeRight },
        { "a portrait root screen", portraitOnly, true, InterfaceOrientation::Portrait },
        { "a turning root screen", everyOrientation, true, InterfaceOrientation::LandscapeRight },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto appWindow = std::make_shared<Window>();
        appWindow->makeKeyAndVisible();
        appWindow->addSubview(std::make_shared<View>(appWindow->bounds())); // a bare view, no screen

        // "3" turns the device to LandscapeLeft, but with only a bare view in the window nothing
        // can agree to turn the interface yet.
        setenv("QUELVARIN_ORIENTATION", "3", 1);
        applyStartOrientation();
        driver().runPending();
        EXPECT_EQ(Device::orientation(), DeviceOrientation::LandscapeLeft);
        EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait) << "nobody allowed a turn yet";
        EXPECT_EQ(Screen::bounds(), QRectF(0, 0, 320, 480));

        auto first = std::make_shared<TurningScreen>(c.allowed);
        auto navigation = std::make_shared<NavigationController>(first);
        if (c.asRoot)
            appWindow->setRootViewController(navigation);
        else
            appWindow->addSubview(navigation->view());
        // A second lets the first screen's answer be applied. A turning screen gives
        // LandscapeRight, whose number is 3 like the device's; a portrait-only screen keeps
        // portrait.
        driver().advance(1.0);
        EXPECT_EQ(Application::shared().statusBarOrientation(), c.expected);
        const QSizeF screen = isLandscape(c.expected) ? QSizeF(480, 320) : QSizeF(320, 480);
        EXPECT_EQ(Screen::bounds().size(), screen);
        EXPECT_EQ(navigation->view()->frame(), QRectF(0, 20, screen.width(), screen.height() - 20));
        // The device goes back to portrait before the next case builds its window.
        driver().turnDevice(DeviceOrientation::Portrait);
    }
}
