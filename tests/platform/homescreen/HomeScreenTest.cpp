/*
 * Tests HomeScreen against application bundles written into a temporary folder, mostly by sending
 * runtime messages to the shared application controller and icon model. In each test the bundles
 * are written first, and only then does start() build and start a HomeScreen over the folder for a
 * given system version. The tests cover bundle reading, icon images and scaling, and icon
 * visibility per system version. They also cover launching, uninstalling, and the one-line control
 * commands.
 */
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/homescreen/HomeScreen.h"
#include "platform/homescreen/HomeScreenControl.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"
#include "platform/homescreen/UIImageFunctions.h"
#include "tests/support/TestBundles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class HomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    std::string applications() const { return m_folder.path().toStdString(); }

    // Replaces any earlier screen. A test that calls it repeatedly therefore gets a fresh
    // HomeScreen with fresh counters each time.
    HomeScreen& start(const std::string& systemVersion = "5.1")
    {
        m_screen = std::make_unique<HomeScreen>(HomeScreen::Configuration { applications(), systemVersion });
        m_screen->start();
        return *m_screen;
    }

    RuntimeValue application(const std::string& identifier)
    {
        // Yields nil for an identifier with no application.
        return sendMessage(sendClassMessage("SBApplicationController", "sharedInstance"), "applicationWithDisplayIdentifier:", { identifier });
    }

    QTemporaryDir m_folder;
    std::unique_ptr<HomeScreen> m_screen;
};

// Returns an empty list when the value is not an object list. A member without an identifier
// contributes an empty string.
std::vector<std::string> identifiersOf(const RuntimeValue& applications)
{
    std::vector<std::string> identifiers;
    if (auto list = applications.asObjectList()) {
        for (auto& application : *list)
            identifiers.push_back(sendMessage(application.get(), "displayIdentifier").stringOrEmpty());
    }
    return identifiers;
}

}

TEST_F(HomeScreenTest, applicationControllerMakesOneApplicationPerReadableBundle)
{
    writeTestBundle(applications(), { .identifier = "com.example.beta", .displayName = "beta" });
    writeTestBundle(applications(), { .identifier = "com.example.tool", .executable = "Tool" });
    writeTestBundle(applications(), { .identifier = "com.example.daemon", .executable = "", .system = true });
    // This bundle has an empty identifier. It is left out of the list below together with the
    // unparsable Info.plist and the folder without .app, so only three applications remain.
    writeTestBundle(applications(), { .identifier = "", .folder = "Nameless" });
    FileSystem::createDirectory(FileSystem::join(applications(), "Broken.app"));
    FileSystem::writeAtomically(FileSystem::join(applications(), "Broken.app/Info.plist"), std::string("not a plist"));
    FileSystem::createDirectory(FileSystem::join(applications(), "NotABundle"));
    start();

    EXPECT_EQ(identifiersOf(sendMessage(sendClassMessage("SBApplicationController", "sharedInstance"), "allApplications")),
        (std::vector<std::string> { "com.example.beta", "com.example.tool", "com.example.daemon" }))
        << "user applications in folder order, then system ones; unreadable bundles are skipped";

    auto beta = application("com.example.beta");
    EXPECT_EQ(sendMessage(beta, "displayName").stringOrEmpty(), "beta");
    // The bundle folder is the identifier plus .app, since no folder was given.
    EXPECT_EQ(sendMessage(beta, "path").stringOrEmpty(), FileSystem::join(applications(), "com.example.beta.app"));
    EXPECT_EQ(sendMessage(beta, "isSystemApplication").asBool(), false);
    EXPECT_EQ(sendMessage(application("com.example.tool"), "displayName").stringOrEmpty(), "Tool") << "the executable names an application without a display name";
    EXPECT_EQ(sendMessage(sendMessage(beta, "bundle"), "executablePath").stringOrEmpty(), FileSystem::join(applications(), "com.example.beta.app/App"));
    auto daemon = application("com.example.daemon");
    EXPECT_EQ(sendMessage(daemon, "isSystemApplication").asBool(), true);
    // The daemon was written with an empty executable, so it has no executable path.
    EXPECT_TRUE(sendMessage(sendMessage(daemon, "bundle"), "executablePath").isNil());
    EXPECT_TRUE(application("com.example.missing").isNil());
}

TEST_F(HomeScreenTest, iconImagesComeInThreeKindsWithSizesInPoints)
{
    writeTestBundle(applications(), { .identifier = "com.example.full", .icons = { { "Icon.png", { 57, 57 } }, { "Icon@2x.png", { 114, 114 } }, { "Icon-Small.png", { 29, 29 } } } });
    writeTestBundle(applications(), { .identifier = "com.example.plain", .icons = { { "Icon.png", { 60, 60 } } } });
    start();
    auto model = sendClassMessage("SBIconModel", "sharedInstance");
    auto image = [&](const char* identifier, int kind) {
        // kind selects the image: 0 small, 1 home-screen and 2 high-resolution, as the cases below
        // trace.
        return sendMessage(sendMessage(model, "leafIconForIdentifier:", { identifier }), "getIconImage:", { kind });
    };
    struct Case {
        const char* name;
        const char* identifier;
        int kind;
        std::optional<Size> points;
    };
    const Case cases[] = {
        { "small icon file", "com.example.full", 0, Size { 29, 29 } },
        { "home-screen icon", "com.example.full", 1, Size { 57, 57 } },
        { "high-resolution icon at scale 2", "com.example.full", 2, Size { 57, 57 } },
        { "small icon falls back to the home-screen icon", "com.example.plain", 0, Size { 60, 60 } },
        { "no high-resolution icon", "com.example.plain", 2, std::nullopt },
        { "an unknown kind", "com.example.plain", 3, std::nullopt },
        { "an unknown application", "com.example.none", 1, std::nullopt },
    };
    for (auto& c : cases) {
        auto picture = image(c.identifier, c.kind);
        // A missing image has no size. The nullopt cases rely on that.
        auto size = sendMessage(picture, "size").asSize();
        EXPECT_EQ(size, c.points) << c.name;
    }
    auto scaled = sendMessage(image("com.example.full", 2), "_imageScaledToProportion:interpolationQuality:", { 0.5, 0 });
    // Proportion 0.5 of 114 pixels is 57 pixels. At the kept scale of 2, that is 28.5 points.
    EXPECT_EQ(sendMessage(scaled, "size").asSize(), (Size { 28.5, 28.5 })) << "scaling keeps the scale: 57 pixels at scale 2";
    auto png = UIImagePNGRepresentation(scaled);
    ASSERT_TRUE(png);
    // The PNG holds pixels, not points, hence 57 by 57.
    EXPECT_EQ(QImage::fromData(png->data(), int(png->size())).size(), QSize(57, 57));
    EXPECT_FALSE(UIImagePNGRepresentation(RuntimeValue("not an image")));
}

TEST_F(HomeScreenTest, iconVisibilityFollowsHiddenTagsAndShowsAtRelayoutOnSystemFive)
{
    writeTestBundle(applications(), { .identifier = "com.example.shown" });
    writeTestBundle(applications(), { .identifier = "com.example.tagged", .tags = { "hidden" } });
    writeTestBundle(applications(), { .identifier = "com.example.beta", .tags = { "beta" } });
    struct Case {
        const char* version;
        bool showsAtRelayoutOnly;
    };
    // Hiding beta and showing tagged takes effect at once on 4.3 and 6.0. On 5.1 it waits for
    // relayout. Each pass starts a new screen, so relayoutCount is 1 every time.
    for (auto c : { Case { "5.1", true }, Case { "4.3", false }, Case { "6.0", false } }) {
        auto& screen = start(c.version);
        // tagged starts hidden by its tag, while beta's tag does not hide it.
        EXPECT_EQ(screen.visibleIconIdentifiers(), (std::vector<std::string> { "com.example.beta", "com.example.shown" })) << c.version;
        auto model = sendClassMessage("SBIconModel", "sharedInstance");
        // The hidden list becomes just beta, so tagged turns visible.
        sendMessage(model, "setVisibilityOfIconsWithVisibleTags:hiddenTags:", { Value(Value::Array {}), Value(Value::Array { "beta" }) });
        auto afterSet = c.showsAtRelayoutOnly ? std::vector<std::string> { "com.example.beta", "com.example.shown" }
                                              : std::vector<std::string> { "com.example.shown", "com.example.tagged" };
        EXPECT_EQ(screen.visibleIconIdentifiers(), afterSet) << c.version;
        sendMessage(model, "relayout");
        EXPECT_EQ(screen.visibleIconIdentifiers(), (std::vector<std::string> { "com.example.shown", "com.example.tagged" })) << c.version;
        EXPECT_EQ(screen.relayoutCount(), 1) << c.version;
    }
}

TEST_F(HomeScreenTest, launchingMovesTheFrontApplicationToTheSuspendedStack)
{
    writeTestBundle(applications(), { .identifier = "com.example.alpha" });
    writeTestBundle(applications(), { .identifier = "com.example.beta" });
    auto& screen = start();
    EXPECT_EQ(screen.frontApplicationIdentifier(), "");
    // An icon-tap launch reaches the active stack only after a turn of the run loop, hence the
    // wait that follows.
    EXPECT_TRUE(screen.launchApplication("com.example.alpha", HomeScreen::LaunchSource::IconTap));
    EXPECT_TRUE(RunLoop::runUntil([&] { return !sendMessage(screen.displayStack(HomeScreen::ActiveStack), "topApplication").isNil(); }))
        << "the home screen activates on its own, on the next turn of the loop";
    EXPECT_EQ(screen.frontApplicationIdentifier(), "com.example.alpha");
    // A switcher launch is checked with no wait. It makes beta front and moves alpha to the
    // suspended stack.
    EXPECT_TRUE(screen.launchApplication("com.example.beta", HomeScreen::LaunchSource::Switcher));
    EXPECT_EQ(screen.frontApplicationIdentifier(), "com.example.beta");
    EXPECT_EQ(identifiersOf(sendMessage(screen.displayStack(HomeScreen::SuspendedStack), "displays")), std::vector<std::string> { "com.example.alpha" });
    EXPECT_EQ(sendMessage(sendMessage(sendClassMessage("UIApplication", "sharedApplication"), "_accessibilityFrontMostApplication"), "displayIdentifier").stringOrEmpty(),
        "com.example.beta");
    // An unknown identifier is refused.
    EXPECT_FALSE(screen.launchApplication("com.example.none", HomeScreen::LaunchSource::IconTap));
}

TEST_F(HomeScreenTest, uninstallingRemovesTheApplicationEverywhere)
{
    writeTestBundle(applications(), { .identifier = "com.example.alpha" });
    // Two bundles share one identifier, one in each folder.
    writeTestBundle(applications(), { .identifier = "com.example.twin", .folder = "Twin1" });
    writeTestBundle(applications(), { .identifier = "com.example.twin", .folder = "Twin2" });
    auto& screen = start();
    screen.launchApplication("com.example.alpha", HomeScreen::LaunchSource::IconTap);
    EXPECT_EQ(screen.frontApplicationIdentifier(), "com.example.alpha");
    auto alpha = application("com.example.alpha");

    EXPECT_TRUE(screen.uninstallApplication("com.example.alpha"));
    EXPECT_EQ(alpha.object()->ivarNamed("_uninstalling").asBool(), true) << "the application was told first";
    EXPECT_TRUE(application("com.example.alpha").isNil());
    EXPECT_EQ(screen.frontApplicationIdentifier(), "");
    // Uninstalling alpha also clears the front application and its icon.
    EXPECT_EQ(screen.visibleIconIdentifiers(), std::vector<std::string> { "com.example.twin" });

    EXPECT_TRUE(screen.uninstallApplication("com.example.twin"));
    EXPECT_EQ(screen.visibleIconIdentifiers(), std::vector<std::string> { "com.example.twin" }) << "the other bundle keeps the icon";
    // A second uninstall finds no application and returns false.
    EXPECT_FALSE(screen.uninstallApplication("com.example.alpha"));
}

TEST_F(HomeScreenTest, controlChannelAnswersOneLinePerCommand)
{
    writeTestBundle(applications(), { .identifier = "com.example.alpha" });
    writeTestBundle(applications(), { .identifier = "com.example.beta" });
    auto& screen = start();
    // handleCommand returns the answer line directly.
    HomeScreenControl control(screen, -1, -1);
    struct Case {
        const char* command;
        const char* answer;
    };
    // Before any launch, front answers empty. An unknown identifier answers "unknown" and an
    // unknown command answers "error". Before any alert is shown, lastalert answers empty.
    const Case cases[] = {
        { "visible", "com.example.alpha com.example.beta" },
        { "front", "" },
        { "launch com.example.beta", "ok" },
        { "front", "com.example.beta" },
        { "switcher com.example.none", "unknown" },
        { "uninstall com.example.alpha", "ok" },
        { "visible", "com.example.beta" },
        { "relayouts", "0" },
        { "lastalert", "" },
        { "reboot", "error" },
    };
    for (auto& c : cases)
        EXPECT_EQ(control.handleCommand(c.command), c.answer) << c.command;

    // The alert has a nil delegate and no other buttons.
    auto alert = sendMessage(sendClassMessage("UIAlertView", "alloc"), "initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:",
        { "Title", "two\nlines", nullptr, "OK", nullptr });
    sendMessage(alert, "show");
    // The answer is title, message and cancel title separated by tabs, with the newline written as
    // backslash-n.
    EXPECT_EQ(control.handleCommand("lastalert"), "Title\ttwo\\nlines\tOK") << "one line, whatever the message holds";
}
