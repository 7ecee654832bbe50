#pragma once

// HomeScreen is the stand-in for the phone's home-screen process: it lists the applications
// installed as bundles in a folder, keeps an icon per application with the home screen's own
// idea of which icons are visible, launches applications through display stacks, and offers
// all of it as runtime classes (SBApplicationController, SBApplication, SBIconModel, the
// icons, SBUIController, SBDisplayStack, UIApplication, UIDevice, UIImage, UIAlertView) so a
// library loaded into the process can hook them.
//
// Applications folder: every "*.app" folder directly inside is a user application, every
// "System/*.app" a system application. A bundle holds an "Info.plist" dictionary
// (CFBundleIdentifier, CFBundleDisplayName or CFBundleName, CFBundleExecutable, and optionally
// "SBAppTags", an array of tag strings the icon model's visibility tags act on) and icon files:
// "Icon.png", "Icon@2x.png", "Icon-Small.png", "Icon-Small@2x.png" ("@2x" files are at scale 2).
//
// Display stacks, in creation order: 0 applications about to activate, 1 the active ones (the
// top one is in front), 2 those being suspended, 3 the suspended ones. After any change the
// home screen moves 0 to 1 and 2 to 3 on the next turn of the run loop.
//
// One HomeScreen is current at a time; the runtime classes' shared instances belong to it.

#include "platform/homescreen/RuntimeValue.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class HomeScreen {
public:
    struct Configuration {
        std::string applicationsDirectory;
        // What UIDevice answers; the home screen's behaviour follows it (see HomeScreen.cpp).
        std::string systemVersion { "5.1" };
    };

    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };

    enum class LaunchSource { IconTap, Switcher };

    enum DisplayStackIndex { PreActivateStack = 0, ActiveStack = 1, SuspendingStack = 2, SuspendedStack = 3, DisplayStackCount = 4 };

    explicit HomeScreen(Configuration configuration);
    ~HomeScreen();
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    static HomeScreen* current();
    // Registers the runtime classes; once per process, before any tweak library is loaded.
    static void registerClasses();

    // Creates the home screen's objects in the order the phone's did: the application
    // controller (one application object per bundle), the display stacks, the icon model and
    // the UI controller. Tweak libraries must be loaded before this to see them created.
    void start();

    const Configuration& configuration() const { return m_configuration; }
    // The shared instance of a class (SBApplicationController, SBIconModel, ...), made with
    // alloc and init on first use.
    RuntimeValue sharedInstance(const std::string& className);
    const ObjectList& displayStacks() const { return m_displayStacks; }
    RuntimeObject* displayStack(DisplayStackIndex index) const;

    // What the user does, for the test control channel.
    bool launchApplication(const std::string& identifier, LaunchSource source);
    bool uninstallApplication(const std::string& identifier);
    // The identifiers of the icons shown after the icon model's last evaluation, sorted.
    std::vector<std::string> visibleIconIdentifiers();
    // The application in front, or "" when the home screen itself is.
    std::string frontApplicationIdentifier();
    int relayoutCount() const { return m_relayoutCount; }
    const std::vector<Alert>& alerts() const { return m_alerts; }

    // For the runtime classes.
    void noteRelayout() { ++m_relayoutCount; }
    void recordAlert(Alert alert);
    // SBUIController's activation: the front application moves to the suspending stack and
    // `application` to the pre-activation stack.
    void activateApplication(RuntimeObject* application);
    void displayStacksChanged();
    // Moves pre-activated applications to the active stack and suspending ones to the
    // suspended stack. Runs on its own after every change; callers may run it early.
    void processDisplayStacks();

private:
    Configuration m_configuration;
    std::map<std::string, ObjectRef> m_sharedInstances;
    ObjectList m_displayStacks;
    std::vector<Alert> m_alerts;
    int m_relayoutCount { 0 };
    bool m_processingScheduled { false };
    bool m_processing { false };
    // Lets a scheduled processing step find out that the home screen is gone.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};
