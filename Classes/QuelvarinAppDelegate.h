#pragma once

// The vault application's delegate. At launch it shows the lock screen over the window and
// nothing else; the lock screen's one result comes back through touchSequenceWasSetted, which
// routes it once per process. Nothing locks the application again while the process lives.
//
// The lock-screen controller is created on first use and kept until the process ends.

#include "Classes/TouchSequence/EnterTouchSequenceHelperDelegate.h"

#include "platform/ui/Application.h"

#include <memory>

class EnterTouchSequenceHelper;
class NavigationController;
class Window;

class QuelvarinAppDelegate : public ApplicationDelegate,
                             public EnterTouchSequenceHelperDelegate,
                             public std::enable_shared_from_this<QuelvarinAppDelegate> {
public:
    // The delegate with what the main interface supplies: a window and its first root
    // controller, whose view fills the window.
    static std::shared_ptr<QuelvarinAppDelegate> createWithMainInterface();

    std::shared_ptr<Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<Window> window) { m_window = std::move(window); }
    std::shared_ptr<EnterTouchSequenceHelper> enterTouchSequenceHelper();
    std::shared_ptr<NavigationController> rootNavigationController() const { return m_rootNavigationController; }
    void setRootNavigationController(std::shared_ptr<NavigationController> controller) { m_rootNavigationController = std::move(controller); }

    // Launch: the interface's first screen leaves the window, the window shows, and the lock
    // screen goes over it in lock mode. The settings archive is read by the lock screen's first
    // question to the settings store; the vault is not touched.
    bool applicationDidFinishLaunching(Application& application) override;
    void applicationDidBecomeActive(Application&) override { }
    void applicationDidReceiveMemoryWarning(Application&) override { }

    // The lock screen's result: the settings store's current touch sequence.
    void touchSequenceWasSetted() override;
    void touchSequenceWordDidChangedToWord(const std::string&) override { }

private:
    std::shared_ptr<Window> m_window;
    std::shared_ptr<EnterTouchSequenceHelper> m_enterTouchSequenceHelper;
    std::shared_ptr<NavigationController> m_rootNavigationController;
};
