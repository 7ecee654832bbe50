/*
 * Owns the home screen's shared runtime instances and its four display stacks, and drives them by
 * sending messages, so hooked methods take part. The constructor registers the classes once per
 * process and makes this object current. start then creates the shared objects in a fixed order.
 * Stack changes are batched: each push or pop calls displayStacksChanged, which queues one
 * processDisplayStacks on the main run loop to move pre-activating applications to active and
 * suspending ones to suspended. A shared flag lets a queued step find out that the home screen was
 * destroyed.
 */
#include "platform/homescreen/HomeScreen.h"

#include "platform/core/RunLoop.h"
#include "platform/homescreen/HomeScreenClasses.h"
#include "platform/homescreen/MessageSend.h"
#include "platform/homescreen/RuntimeObject.h"

#include <algorithm>
#include <mutex>

namespace {
// Process-wide; set by each constructor and cleared only by the destructor of the object it points
// to.
HomeScreen* currentHomeScreen = nullptr;
}

HomeScreen::HomeScreen(Configuration configuration)
    : m_configuration(std::move(configuration))
{
    registerClasses();
    // The most recently constructed HomeScreen becomes current and replaces any earlier one.
    currentHomeScreen = this;
}

HomeScreen::~HomeScreen()
{
    *m_alive = false;
    // Still current while the objects go, so a dealloc that asks the home screen finds it.
    m_displayStacks.clear();
    m_sharedInstances.clear();
    // An older HomeScreen destroyed after a newer one became current leaves the newer one current.
    if (currentHomeScreen == this)
        currentHomeScreen = nullptr;
}

HomeScreen* HomeScreen::current()
{
    return currentHomeScreen;
}

void HomeScreen::registerClasses()
{
    static std::once_flag once;
    // call_once lets later HomeScreens reuse the classes the first one registered. Foundation goes
    // first because the later registrations name NSObject as their superclass.
    std::call_once(once, [] {
        registerFoundationClasses();
        registerUIKitClasses();
        registerApplicationClasses();
        registerIconClasses();
        registerDisplayClasses();
        registerSearchClasses();
    });
}

void HomeScreen::start()
{
    // Each call creates and caches its instance on first use, so this sequence fixes the order in
    // which their init methods run.
    sharedInstance("SpringBoard");
    sharedInstance("UIDevice");
    sharedInstance("SBApplicationController");
    for (int i = 0; i < DisplayStackCount; ++i) {
        // A stack whose init fails is skipped, leaving fewer than DisplayStackCount;
        // processDisplayStacks then does nothing.
        if (auto stack = allocInit("SBDisplayStack").objectRef())
            m_displayStacks.push_back(std::move(stack));
    }
    sharedInstance("SBIconModel");
    sharedInstance("SBUIController");
}

RuntimeValue HomeScreen::sharedInstance(const std::string& className)
{
    // Only non-nil results are cached, so a failed alloc and init is tried again on the next call.
    auto it = m_sharedInstances.find(className);
    if (it != m_sharedInstances.end())
        return it->second;
    auto instance = allocInit(className).objectRef();
    if (instance)
        m_sharedInstances[className] = instance;
    return instance;
}

RuntimeObject* HomeScreen::displayStack(DisplayStackIndex index) const
{
    // An index past the stacks that exist answers nullptr.
    return size_t(index) < m_displayStacks.size() ? m_displayStacks[size_t(index)].get() : nullptr;
}

bool HomeScreen::launchApplication(const std::string& identifier, LaunchSource source)
{
    auto application = sendMessage(sendClassMessage("SBApplicationController", "sharedInstance"), "applicationWithDisplayIdentifier:", { identifier });
    if (application.isNil())
        return false;
    // IconTap uses the animated selector; only Switcher differs.
    auto selector = source == LaunchSource::Switcher ? "activateApplicationFromSwitcher:" : "activateApplicationAnimated:";
    sendMessage(sendClassMessage("SBUIController", "sharedInstance"), selector, { application });
    return true;
}

bool HomeScreen::uninstallApplication(const std::string& identifier)
{
    auto controller = sendClassMessage("SBApplicationController", "sharedInstance");
    auto application = sendMessage(controller, "applicationWithDisplayIdentifier:", { identifier });
    if (application.isNil())
        return false;
    // The application is prepared, taken off every stack, and removed from the controller before
    // the icon check below.
    sendMessage(application, "prepareForUninstallation");
    // popDisplay: goes to every stack, including those not holding the application; they store an
    // unchanged list and still notify.
    for (auto& stack : m_displayStacks)
        sendMessage(stack.get(), "popDisplay:", { application });
    sendMessage(controller, "removeApplication:", { application });
    // Another bundle with the same identifier keeps the icon.
    if (sendMessage(controller, "applicationWithDisplayIdentifier:", { identifier }).isNil())
        sendMessage(sendClassMessage("SBIconModel", "sharedInstance"), "removeIconForIdentifier:", { identifier });
    return true;
}

std::vector<std::string> HomeScreen::visibleIconIdentifiers()
{
    std::vector<std::string> identifiers;
    auto visible = sendMessage(sendClassMessage("SBIconModel", "sharedInstance"), "visibleIconIdentifiers");
    // Anything other than an array answers an empty list; entries that are not strings are
    // skipped.
    if (auto list = visible.asValue() ? visible.asValue()->asArray() : nullptr) {
        for (auto& entry : *list) {
            if (entry.asString())
                identifiers.push_back(*entry.asString());
        }
    }
    // Sorting makes the answer independent of the icon model's order.
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

std::string HomeScreen::frontApplicationIdentifier()
{
    // Runs any pending moves now, so an application just pushed to the pre-activation stack counts
    // as in front without waiting for the run loop.
    processDisplayStacks();
    return sendMessage(sendMessage(displayStack(ActiveStack), "topApplication"), "displayIdentifier").stringOrEmpty();
}

void HomeScreen::recordAlert(Alert alert)
{
    m_alerts.push_back(std::move(alert));
}

void HomeScreen::activateApplication(RuntimeObject* application)
{
    if (!application)
        return;
    auto front = sendMessage(displayStack(ActiveStack), "topApplication");
    // An application already in front moves nothing and schedules nothing.
    if (front.object() == application)
        return;
    // Example: A in front, tap B. B goes to stack 0 and A moves from stack 1 to stack 2;
    // processing later leaves active [B] and suspended [A].
    sendMessage(displayStack(PreActivateStack), "pushDisplay:", { application->ref() });
    if (!front.isNil()) {
        sendMessage(displayStack(ActiveStack), "popDisplay:", { front });
        sendMessage(displayStack(SuspendingStack), "pushDisplay:", { front });
    }
}

void HomeScreen::displayStacksChanged()
{
    // While processing, its own pushes and pops notify again and are ignored here; once a step is
    // queued, that one pass covers every later change.
    if (m_processing || m_processingScheduled)
        return;
    m_processingScheduled = true;
    // The callback checks this flag before using `this`, because the HomeScreen may be gone by the
    // time it runs.
    std::weak_ptr<bool> alive = m_alive;
    dispatchAsyncMain([this, alive] {
        if (auto flag = alive.lock(); flag && *flag)
            processDisplayStacks();
    });
}

void HomeScreen::processDisplayStacks()
{
    // Cleared even on an early return, so the next change can schedule again.
    m_processingScheduled = false;
    // Fewer than four stacks (before start, or after a failed init) means there is nothing to
    // move.
    if (m_processing || m_displayStacks.size() < DisplayStackCount)
        return;
    m_processing = true;
    auto move = [this](DisplayStackIndex from, DisplayStackIndex to, DisplayStackIndex leaving) {
        auto displays = sendMessage(displayStack(from), "displays");
        if (auto list = displays.asObjectList()) {
            // Iterates over a copy because popDisplay: replaces the `from` stack's list during the
            // loop.
            for (auto& application : ObjectList(*list)) {
                sendMessage(displayStack(from), "popDisplay:", { application });
                // Also pops from `leaving`: an application pre-activated while still suspended
                // leaves the suspended stack as it becomes active.
                sendMessage(displayStack(leaving), "popDisplay:", { application });
                sendMessage(displayStack(to), "pushDisplay:", { application });
            }
        }
    };
    // Suspending moves first. The second move pops from SuspendedStack, so an application that is
    // both suspending and pre-activated ends up active.
    move(SuspendingStack, SuspendedStack, ActiveStack);
    move(PreActivateStack, ActiveStack, SuspendedStack);
    m_processing = false;
}
