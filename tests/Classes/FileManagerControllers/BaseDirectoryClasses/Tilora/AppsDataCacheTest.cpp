/*
 * Tests AppsDataCache, the client of the App Vault helper protocol, against a real home-screen
 * process with the helper loaded and fake application bundles in a temporary folder. The shared
 * caches and runtime directories point into that folder. The test writes the hidden-vault list and
 * hide-behind record there directly, and the home screen reads them when it starts or on
 * refreshIconModel. result() sends raw messages through the cache's messaging center as another
 * sender would. The cache's own methods exercise its caching of the application list and icons.
 * Home-screen commands such as "visible", "front", "launch" and "uninstall" drive and observe the
 * home screen's side.
 */
#include "Classes/FileManagerControllers/BaseDirectoryClasses/Tilora/AppsDataCache.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/ipc/DistributedMessagingCenter.h"
#include "platform/ui/Application.h"
#include "tests/support/HomeScreenProcess.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TestBundles.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

// Readable values in failure messages.
void PrintTo(const Value& value, std::ostream* out)
{
    *out << value.description();
}

namespace {

// The vault's own bundle identifier. Its home-screen icon is the one that a hide-behind record
// hides, and redirected launches bring it to the front.
const char* const quelvarin = "com.tarnwick77.QuelvarinJB";

using Identifiers = std::vector<std::string>;

// One appList entry as the helper sends it, with capitalised keys AppId, AppPath and
// AppDisplayName.
Value entry(const std::string& identifier, const std::string& path, const std::string& name)
{
    return Value(Value::Dictionary { { "AppId", identifier }, { "AppPath", path }, { "AppDisplayName", name } });
}

// One hidden-vault page as the launcher writes it: dictionaries keyed by lowercase "appId", unlike
// the capitalised key in entry().
Value page(const Identifiers& identifiers)
{
    Value::Array items;
    for (auto& identifier : identifiers)
        items.push_back(Value(Value::Dictionary { { "appId", identifier } }));
    return items;
}

// One-argument messages read their argument from the userInfo key "withObject".
Value withObject(Value object)
{
    return Value(Value::Dictionary { { "withObject", std::move(object) } });
}

// Splits on single spaces and drops empty pieces. For "a  b ", start 0 yields "a" (end 1), start 2
// finds a space at 2 and skips it, start 3 yields "b" (end 4), and start 5 ends the loop, giving
// {"a", "b"}.
Identifiers words(const std::string& line)
{
    Identifiers result;
    size_t start = 0;
    while (start < line.size()) {
        auto end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            result.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A missing list yields no identifiers, so a failed appList compares as an empty identifier list.
Identifiers identifiersOf(const std::optional<Value::Array>& list)
{
    Identifiers identifiers;
    if (list) {
        for (auto& item : *list)
            identifiers.push_back(item.stringFor("AppId"));
    }
    return identifiers;
}

class AppsDataCacheTest : public ::testing::Test {
protected:
    // The paths are set before any cache or home screen is made, since both work from the shared
    // caches and runtime folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_applications = m_folder.filePath("Applications").toStdString();
        m_caches = m_folder.filePath("Caches").toStdString();
        m_runtime = m_folder.filePath("run").toStdString();
        FileSystem::createDirectory(m_applications);
        Paths::setSharedCachesDirectory(m_caches);
        Paths::setRuntimeDirectory(m_runtime);
        ASSERT_EQ(Paths::sharedCachesDirectory(), m_caches) << "made, private, for the lists";
    }

    // finish() returns the home screen's exit status. The paths go back to empty so later tests do
    // not inherit this folder.
    void TearDown() override
    {
        if (m_homeScreen) {
            EXPECT_EQ(m_homeScreen->finish(), 0) << "the home screen ends cleanly";
        }
        Paths::setSharedCachesDirectory({});
        Paths::setRuntimeDirectory({});
    }

    // Test bundles without a folder of their own are named after their identifier, as the expected
    // AppPath values show.
    std::string bundlePath(const std::string& folder) const { return FileSystem::join(m_applications, folder + ".app"); }

    // These bundles cover the list rules. Beta is installed twice, the second time in
    // zz-beta-copy, and must appear once. Alpha has three icon files, Notes only a non-square
    // small icon, and Zeta no executable. There are also three system bundles: one excluded,
    // Settings with an executable, and Ghost without one.
    void installApplications()
    {
        writeTestBundle(m_applications, { .identifier = "com.example.beta", .displayName = "beta", .icons = { { "Icon.png", { 60, 60 } } } });
        writeTestBundle(m_applications, { .identifier = "com.example.beta", .displayName = "beta", .folder = "zz-beta-copy" });
        writeTestBundle(m_applications, { .identifier = "com.example.alpha", .displayName = "Alpha",
            .icons = { { "Icon.png", { 57, 57 } }, { "Icon@2x.png", { 114, 114 } }, { "Icon-Small.png", { 29, 29 } } } });
        writeTestBundle(m_applications, { .identifier = "com.example.notes", .displayName = "Notes", .icons = { { "Icon-Small@2x.png", { 116, 58 } } } });
        writeTestBundle(m_applications, { .identifier = quelvarin, .displayName = "Quelvarin", .icons = { { "Icon.png", { 57, 57 } } } });
        writeTestBundle(m_applications, { .identifier = "com.example.zeta", .displayName = "Zeta", .executableExists = false });
        writeTestBundle(m_applications, { .identifier = "com.apple.springboard", .displayName = "SpringBoard", .system = true });
        writeTestBundle(m_applications, { .identifier = "com.example.settings", .displayName = "Settings", .system = true });
        writeTestBundle(m_applications, { .identifier = "com.example.ghost", .displayName = "Ghost", .executableExists = false, .system = true });
    }

    // Any running home screen is finished first, so restarting with another system version never
    // leaves two processes.
    HomeScreenProcess& startHomeScreen(const std::string& systemVersion = "5.1")
    {
        if (m_homeScreen) {
            EXPECT_EQ(m_homeScreen->finish(), 0);
        }
        m_homeScreen = std::make_unique<HomeScreenProcess>(HomeScreenProcess::Options {
            QV_HOMESCREEN_PROGRAM, QV_HELPER_FOLDER, m_applications, m_caches, m_runtime, systemVersion });
        EXPECT_TRUE(m_homeScreen->start()) << "the home screen came up";
        return *m_homeScreen;
    }

    // The file names the home screen reads in the shared caches folder. Tests write these files
    // directly to set up each state.
    std::string hiddenVaultListPath() const { return FileSystem::join(m_caches, "_hidden_vault_quelvarin.plist"); }
    std::string hideBehindRecordPath() const { return FileSystem::join(m_caches, "_hideas.plist"); }

    // What a sender other than the cache gets: the reply's "result".
    static std::optional<Value> result(AppsDataCache& cache, const std::string& message, const std::optional<Value>& userInfo = std::nullopt)
    {
        // This gives nullopt both when no reply comes and when the reply has no "result", so a nil
        // answer and a missing reply look the same here.
        auto reply = cache.messagingCenter()->sendMessageAndReceiveReplyName(message, userInfo);
        auto answer = reply ? reply->find("result") : nullptr;
        return answer ? std::optional<Value>(*answer) : std::nullopt;
    }

    // The reply is ignored, but the send waits for it, so the home screen has handled the refresh
    // before the next command.
    static void refreshIconModel(AppsDataCache& cache) { cache.messagingCenter()->sendMessageAndReceiveReplyName("refreshIconModel"); }

    QTemporaryDir m_folder;
    std::string m_applications;
    std::string m_caches;
    std::string m_runtime;
    std::unique_ptr<HomeScreenProcess> m_homeScreen;
};

}

TEST_F(AppsDataCacheTest, appListIsSortedByNameAndKeptOnceAnswered)
{
    installApplications();
    startHomeScreen();
    AppsDataCache cache;
    auto list = cache.appList();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (Value::Array { entry("com.example.alpha", bundlePath("com.example.alpha"), "Alpha"),
                         entry("com.example.beta", bundlePath("com.example.beta"), "beta"),
                         entry("com.example.notes", bundlePath("com.example.notes"), "Notes"),
                         entry(quelvarin, bundlePath(quelvarin), "Quelvarin"),
                         entry("com.example.settings", FileSystem::join(m_applications, "System/com.example.settings.app"), "Settings"),
                         entry("com.example.zeta", bundlePath("com.example.zeta"), "Zeta") }))
        << "sorted without regard to case; excluded and executable-less system applications left out, a twice-made one listed once";

    // Alpha is uninstalled after the list was answered, yet the cache returns the same list. Only
    // a fresh cache sees the change.
    EXPECT_EQ(m_homeScreen->command("uninstall com.example.alpha"), "ok");
    EXPECT_EQ(cache.appList(), list) << "once answered, the list is not asked again";
    AppsDataCache later;
    EXPECT_EQ(identifiersOf(later.appList()), (Identifiers { "com.example.beta", "com.example.notes", quelvarin, "com.example.settings", "com.example.zeta" }))
        << "an uninstalled application no longer resolves";
}

TEST_F(AppsDataCacheTest, appListIsAskedAgainUntilAHelperAnswers)
{
    writeTestBundle(m_applications, { .identifier = "com.example.alpha", .displayName = "Alpha" });
    AppsDataCache cache;
    // Without a home screen, the answer is nullopt and nothing is kept, so a second call asks
    // again, and a call after startHomeScreen succeeds.
    EXPECT_EQ(cache.appList(), std::nullopt);
    EXPECT_EQ(cache.appList(), std::nullopt);
    startHomeScreen();
    EXPECT_EQ(identifiersOf(cache.appList()), Identifiers { "com.example.alpha" });
}

TEST_F(AppsDataCacheTest, emptyHomeScreenAnswersAnEmptyListNotNil)
{
    // The only bundle is excluded, so the helper answers an empty array rather than nil, both
    // through appList() and in the raw reply.
    writeTestBundle(m_applications, { .identifier = "com.apple.springboard", .system = true });
    startHomeScreen();
    AppsDataCache cache;
    EXPECT_EQ(cache.appList(), Value::Array {});
    EXPECT_EQ(result(cache, "appList"), Value(Value::Array {}));
}

TEST_F(AppsDataCacheTest, everyMessageOfTheProtocolAnswersAsAgreed)
{
    installApplications();
    startHomeScreen();
    AppsDataCache cache;
    // The answer counts as an icon only if it is data that decodes as a PNG into a non-null image.
    auto isPng = [](const std::optional<Value>& answer) {
        return answer && answer->asData() && !QImage::fromData(answer->asData()->data(), int(answer->asData()->size()), "PNG").isNull();
    };
    struct Case {
        const char* name;
        const char* message;
        std::optional<Value> userInfo;
        std::function<bool(const std::optional<Value>&)> expected;
    };
    // Builds a predicate for exact equality, where nullopt stands for no "result" in the reply.
    auto is = [](std::optional<Value> wanted) { return [wanted](const std::optional<Value>& answer) { return answer == wanted; }; };
    // The list size of 6 matches the list test. Unknown identifiers, arguments of the wrong type,
    // a missing argument dictionary, names outside the protocol and a method name without its
    // colon all answer nothing.
    const Case cases[] = {
        { "the application list", "appList", std::nullopt, [](const std::optional<Value>& answer) { return answer && answer->asArray() && answer->asArray()->size() == 6; } },
        { "a display name", "displayNameForAppId:", withObject("com.example.alpha"), is(Value("Alpha")) },
        { "the display name of an unknown application", "displayNameForAppId:", withObject("com.example.none"), is(std::nullopt) },
        { "an identifier of another type", "displayNameForAppId:", withObject(7), is(std::nullopt) },
        { "no argument dictionary", "displayNameForAppId:", std::nullopt, is(std::nullopt) },
        { "a large icon", "iconForAppId:", withObject("com.example.alpha"), isPng },
        { "a small icon", "smallIconForAppId:", withObject("com.example.alpha"), isPng },
        { "the icon of an unknown application", "iconForAppId:", withObject("com.example.none"), is(std::nullopt) },
        { "open an application", "openApp:", withObject("com.example.beta"), is(std::nullopt) },
        { "refresh the icons", "refreshIconModel", std::nullopt, is(std::nullopt) },
        { "debug", "debug", std::nullopt, is(std::nullopt) },
        { "a name outside the protocol", "sharedInstance", std::nullopt, is(std::nullopt) },
        { "a method name without its colon", "openApp", withObject("com.example.alpha"), is(std::nullopt) },
    };
    for (auto& c : cases)
        EXPECT_TRUE(c.expected(result(cache, c.message, c.userInfo))) << c.name;

    // The cases run in order, and openApp with Beta is the last one that changes the foreground,
    // so Beta is still in front.
    EXPECT_EQ(m_homeScreen->command("front"), "com.example.beta");
    auto alert = m_homeScreen->command("lastalert");
    // The alert text is compared verbatim as the home screen reports it.
    EXPECT_EQ(alert, "debug\tivars: name:_data typeEncoding:@\"NSData\"\\nname:_resultCount typeEncoding:I\\nname:_domain typeEncoding:i\\n\tOK")
        << "debug lists the search-result deserializer's variables in an alert";
}

TEST_F(AppsDataCacheTest, iconsAreFetchedInBothSizesAndServedFromTheCaches)
{
    installApplications();
    startHomeScreen();
    AppsDataCache cache;
    struct Case {
        const char* name;
        const char* identifier;
        // A null image has the size 0 by 0.
        QSize large;
        QSize small;
    };
    // A zero size means no image, because a null image measures 0 by 0.
    const Case cases[] = {
        { "high-resolution icon, small icon of 29 points", "com.example.alpha", { 114, 114 }, { 29, 29 } },
        { "60-point icon only: the small one scaled to 29 by 29", "com.example.beta", { 60, 60 }, { 29, 29 } },
        { "58 by 29 point small icon at scale 2: scaled to 29 by 14.5 points", "com.example.notes", { 0, 0 }, { 58, 29 } },
        { "no icon files", "com.example.zeta", { 0, 0 }, { 0, 0 } },
        { "an unknown application", "com.example.none", { 0, 0 }, { 0, 0 } },
    };
    // For each case, the cached lookup is empty before a request, the request returns the icon and
    // stores it, and the later cached lookups give the same sizes.
    for (auto& c : cases) {
        EXPECT_TRUE(cache.iconForAppId(c.identifier).isNull()) << c.name << ": nothing is cached before a request";
        EXPECT_EQ(cache.requestIconForAppId(c.identifier).size(), c.large) << c.name;
        EXPECT_EQ(cache.requestSmallIconForAppId(c.identifier).size(), c.small) << c.name;
        EXPECT_EQ(cache.iconForAppId(c.identifier).size(), c.large) << c.name;
        EXPECT_EQ(cache.smallIconForAppId(c.identifier).size(), c.small) << c.name;
    }
    // Only Alpha's and Beta's large icons exist: Notes, Zeta and the unknown one return null, and
    // null icons are not stored.
    EXPECT_EQ(cache.icons()->count(), 2u) << "a missing icon leaves nothing in the cache";
    EXPECT_EQ(cache.icons()->name(), "icons");
    EXPECT_EQ(cache.smallIcons()->name(), "smallIcons");

    // The memory warning empties both caches; the next display asks again.
    Application::shared().simulateMemoryWarning();
    EXPECT_EQ(cache.icons()->count(), 0u);
    EXPECT_EQ(cache.smallIcons()->count(), 0u);
    EXPECT_TRUE(cache.iconForAppId("com.example.alpha").isNull());
    EXPECT_EQ(cache.requestIconForAppId("com.example.alpha").size(), QSize(114, 114));

    EXPECT_EQ(cache.requestSmallIconForAppId("com.example.beta").size(), QSize(29, 29));
    EXPECT_EQ(m_homeScreen->finish(), 0);
    m_homeScreen.reset();
    // With the helper finished, the small-icon cache still answers. A failing request returns null
    // and leaves the stored icon in place.
    EXPECT_EQ(cache.smallIconForAppId("com.example.beta").size(), QSize(29, 29)) << "a cached icon needs no helper";
    EXPECT_TRUE(cache.requestSmallIconForAppId("com.example.beta").isNull()) << "with the helper gone a request brings nothing";
    EXPECT_EQ(cache.smallIconForAppId("com.example.beta").size(), QSize(29, 29)) << "and a failed request keeps the cached icon";
}

TEST_F(AppsDataCacheTest, severalWorkerThreadsRequestIconsAtOnce)
{
    installApplications();
    startHomeScreen();
    AppsDataCache cache;
    const Identifiers identifiers { "com.example.alpha", "com.example.beta", "com.example.notes", quelvarin };
    // Eight threads ask for small icons, two per identifier. Each writes only its own slot, and
    // all are joined before the slots are read.
    std::vector<QSize> sizes(identifiers.size() * 2);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < sizes.size(); ++i)
        workers.emplace_back([&, i] { sizes[i] = cache.requestSmallIconForAppId(identifiers[i % identifiers.size()]).size(); });
    for (auto& worker : workers)
        worker.join();
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], identifiers[i % identifiers.size()] == "com.example.notes" ? QSize(58, 29) : QSize(29, 29)) << identifiers[i % identifiers.size()];
    // The duplicate requests share entries, so the cache holds one small icon per identifier, four
    // in all.
    EXPECT_EQ(cache.smallIcons()->count(), identifiers.size());
}

TEST_F(AppsDataCacheTest, openAppBringsTheApplicationToTheFront)
{
    installApplications();
    auto& homeScreen = startHomeScreen();
    AppsDataCache cache;
    // The vault is launched first so openApp can be seen moving it to the background.
    EXPECT_EQ(homeScreen.command("launch " + std::string(quelvarin)), "ok");
    EXPECT_EQ(homeScreen.command("front"), quelvarin);
    cache.openApp("com.example.notes");
    EXPECT_EQ(homeScreen.command("front"), "com.example.notes") << "the sender goes to the background";
    cache.openApp("com.example.none");
    EXPECT_EQ(homeScreen.command("front"), "com.example.notes") << "an unknown application changes nothing";
}

TEST_F(AppsDataCacheTest, refreshIconModelHidesAndShowsVaultedIcons)
{
    struct Case {
        const char* version;
        const char* relayouts;
    };
    // Only system version 5.1 expects the home screen to lay out again after a refresh. Versions
    // 4.3 and 6.0 expect no relayout.
    for (auto c : { Case { "5.1", "1" }, Case { "4.3", "0" }, Case { "6.0", "0" } }) {
        // The bundles and the list are cleared each round so every version starts from the same
        // state.
        FileSystem::removeItem(m_applications);
        FileSystem::removeItem(hiddenVaultListPath());
        installApplications();
        auto& homeScreen = startHomeScreen(c.version);
        AppsDataCache cache;
        EXPECT_EQ(identifiersOf(cache.appList()).size(), 6u) << c.version << ": both kinds of application initializer are seen";
        auto everything = words(homeScreen.command("visible"));
        // Nine bundles with Beta twice give eight identifiers, and each identifier shows one icon.
        EXPECT_EQ(everything.size(), 8u) << c.version << ": one icon per identifier";

        ASSERT_TRUE(PropertyList::writeFile(hiddenVaultListPath(),
            Value(Value::Array { page({ "com.example.alpha", "com.example.notes" }), Value::Array {}, "not a page", page({ "com.example.alpha" }) })));
        refreshIconModel(cache);
        auto hidden = words(homeScreen.command("visible"));
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "com.example.alpha"), 0) << c.version;
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "com.example.notes"), 0) << c.version;
        EXPECT_EQ(hidden.size(), everything.size() - 2) << c.version;
        EXPECT_EQ(homeScreen.command("relayouts"), c.relayouts) << c.version << ": only system 5 lays out again";

        // An empty list brings every icon back, which shows the hidden set is rebuilt rather than
        // added to.
        ASSERT_TRUE(PropertyList::writeFile(hiddenVaultListPath(), Value(Value::Array {})));
        refreshIconModel(cache);
        EXPECT_EQ(words(homeScreen.command("visible")), everything) << c.version << ": the list is read afresh, not added to";
    }
}

TEST_F(AppsDataCacheTest, hideBehindRedirectsLaunchesUntilTheApplicationIsUninstalled)
{
    installApplications();
    // The record is written before the home screen starts, so it is read at startup without a
    // refresh.
    ASSERT_TRUE(PropertyList::writeFile(hideBehindRecordPath(), entry("com.example.beta", bundlePath("com.example.beta"), "beta")));
    auto& homeScreen = startHomeScreen();
    auto visible = words(homeScreen.command("visible"));
    EXPECT_EQ(std::count(visible.begin(), visible.end(), quelvarin), 0) << "the vault's own icon hides while the record is set";
    EXPECT_EQ(std::count(visible.begin(), visible.end(), "com.example.beta"), 1) << "the hide-behind application keeps its icon";

    EXPECT_EQ(homeScreen.command("launch com.example.beta"), "ok");
    // Launching the hide-behind application brings the vault to the front instead.
    EXPECT_EQ(homeScreen.command("front"), quelvarin);
    EXPECT_EQ(homeScreen.command("launch com.example.alpha"), "ok");
    EXPECT_EQ(homeScreen.command("front"), "com.example.alpha") << "other applications launch as usual";
    EXPECT_EQ(homeScreen.command("switcher com.example.beta"), "ok");
    EXPECT_EQ(homeScreen.command("front"), quelvarin) << "the switcher is redirected too";

    // Uninstalling Beta empties the record file to a dictionary and shows the vault's icon again.
    EXPECT_EQ(homeScreen.command("uninstall com.example.beta"), "ok");
    EXPECT_EQ(PropertyList::readFile(hideBehindRecordPath()), Value(Value::Dictionary {})) << "the record is emptied";
    visible = words(homeScreen.command("visible"));
    EXPECT_EQ(std::count(visible.begin(), visible.end(), quelvarin), 1) << "and the vault's icon is back without a restart";
}

TEST_F(AppsDataCacheTest, hideBehindRecordsThatCannotWorkRedirectNothing)
{
    installApplications();
    auto& homeScreen = startHomeScreen();
    AppsDataCache cache;
    auto vaultIconShown = [&] {
        auto visible = words(homeScreen.command("visible"));
        return std::count(visible.begin(), visible.end(), quelvarin) == 1;
    };
    struct Case {
        const char* name;
        std::optional<Value> record;
        const char* launched;
        const char* front;
        bool vaultIconShown;
    };
    const Case cases[] = {
        { "a record set while running", entry("com.example.notes", bundlePath("com.example.notes"), "Notes"), "com.example.notes", quelvarin, false },
        { "a record file removed", std::nullopt, "com.example.notes", "com.example.notes", true },
        { "the vault hidden behind itself", entry(quelvarin, bundlePath(quelvarin), "Quelvarin"), quelvarin, quelvarin, true },
        { "an identifier of another type", Value(Value::Dictionary { { "AppId", 3 } }), "com.example.alpha", "com.example.alpha", true },
        { "a record that is no dictionary", Value(Value::Array { "com.example.alpha" }), "com.example.alpha", "com.example.alpha", true },
    };
    // The cases run in order on one home screen. Each writes or removes the record and refreshes,
    // so the record is read afresh every time.
    for (auto& c : cases) {
        if (c.record)
            ASSERT_TRUE(PropertyList::writeFile(hideBehindRecordPath(), *c.record)) << c.name;
        else
            FileSystem::removeItem(hideBehindRecordPath());
        refreshIconModel(cache);
        EXPECT_EQ(homeScreen.command("launch " + std::string(c.launched)), "ok") << c.name;
        EXPECT_EQ(homeScreen.command("front"), c.front) << c.name;
        EXPECT_EQ(vaultIconShown(), c.vaultIconShown) << c.name;
    }
}

// No state of the two lists may leave the vault with neither its icon nor a way in through
// the application it hides behind.
TEST_F(AppsDataCacheTest, everyVaultIconLockOutKeepsTheVaultReachable)
{
    installApplications();
    auto& homeScreen = startHomeScreen();
    AppsDataCache cache;
    struct Case {
        const char* name;
        std::optional<Value> record;
        Identifiers vaulted;
        bool vaultIconShown;
    };
    auto notes = entry("com.example.notes", bundlePath("com.example.notes"), "Notes");
    const Case cases[] = {
        { "a record naming an installed application hides the icon", notes, {}, false },
        { "a record naming an application that is gone", entry("com.example.gone", "/Applications/Gone.app", "Gone"), {}, true },
        { "the App Vault's list naming the vault itself", std::nullopt, { quelvarin }, true },
        { "the App Vault's list naming the vault beside a working record", notes, { quelvarin }, false },
        { "the hide-behind application vaulted as well", notes, { "com.example.notes" }, true },
    };
    for (auto& c : cases) {
        if (c.record)
            ASSERT_TRUE(PropertyList::writeFile(hideBehindRecordPath(), *c.record)) << c.name;
        else
            FileSystem::removeItem(hideBehindRecordPath());
        // The vault list is one page holding the case's identifiers, written together with the
        // record before each refresh.
        ASSERT_TRUE(PropertyList::writeFile(hiddenVaultListPath(), Value(Value::Array { page(c.vaulted) }))) << c.name;
        refreshIconModel(cache);
        auto visible = words(homeScreen.command("visible"));
        EXPECT_EQ(std::count(visible.begin(), visible.end(), quelvarin), c.vaultIconShown ? 1 : 0) << c.name;
        // Whenever the icon is hidden, launching Notes must still lead to the vault.
        if (!c.vaultIconShown) {
            EXPECT_EQ(homeScreen.command("launch com.example.notes"), "ok") << c.name;
            EXPECT_EQ(homeScreen.command("front"), quelvarin) << c.name << ": the hide-behind application leads to the vault";
        }
    }
}

TEST_F(AppsDataCacheTest, uninstallingTheHideBehindApplicationShowsTheVaultEvenWhenTheRecordCannotBeEmptied)
{
    installApplications();
    ASSERT_TRUE(PropertyList::writeFile(hideBehindRecordPath(), entry("com.example.beta", bundlePath("com.example.beta"), "beta")));
    auto& homeScreen = startHomeScreen();
    auto visible = words(homeScreen.command("visible"));
    ASSERT_EQ(std::count(visible.begin(), visible.end(), quelvarin), 0);

    // If the caches folder cannot be made read-only on this system, the test is skipped.
    ReadOnlyFolder readOnly(m_caches);
    if (!readOnly.refusesNewFiles())
        GTEST_SKIP() << "cannot make the shared caches folder refuse new files here";
    EXPECT_EQ(homeScreen.command("uninstall com.example.beta"), "ok");
    visible = words(homeScreen.command("visible"));
    // Even though the record file cannot be rewritten, the home screen shows the vault's icon
    // again.
    EXPECT_EQ(std::count(visible.begin(), visible.end(), quelvarin), 1) << "the record is cleared in memory";
    EXPECT_EQ(PropertyList::readFile(hideBehindRecordPath()), entry("com.example.beta", bundlePath("com.example.beta"), "beta"))
        << "the write failed";
}

TEST_F(AppsDataCacheTest, hideBehindWithoutTheVaultInstalledLaunchesAsUsual)
{
    // The vault itself is not installed, so the record redirects nothing and Beta launches
    // normally.
    writeTestBundle(m_applications, { .identifier = "com.example.beta", .displayName = "beta" });
    ASSERT_TRUE(PropertyList::writeFile(hideBehindRecordPath(), entry("com.example.beta", bundlePath("com.example.beta"), "beta")));
    auto& homeScreen = startHomeScreen();
    EXPECT_EQ(homeScreen.command("launch com.example.beta"), "ok");
    EXPECT_EQ(homeScreen.command("front"), "com.example.beta");
}

TEST_F(AppsDataCacheTest, hungHelperCostsOnlyTheBoundedWait)
{
    installApplications();
    auto& homeScreen = startHomeScreen();
    AppsDataCache cache;
    // With a 0.3 s timeout and the helper paused, appList and requestIconForAppId each wait the
    // full timeout, so together they take at least 0.6 s.
    cache.messagingCenter()->setReplyTimeout(0.3);
    homeScreen.pause();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cache.appList(), std::nullopt);
    EXPECT_TRUE(cache.requestIconForAppId("com.example.alpha").isNull());
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.6);
    homeScreen.resume();
    cache.messagingCenter()->setReplyTimeout(DistributedMessagingCenter::defaultReplyTimeout);
    // The failed appList was not kept, so after resume and the default timeout the next call gets
    // all six entries.
    EXPECT_EQ(identifiersOf(cache.appList()).size(), 6u) << "a helper that answers again is asked again";
}
