#pragma once

// The application object: the one process-wide place for what the phone keeps per app — the
// windows on screen, the status bar, the idle-timer flag, opening addresses through the
// system, orientation and interface idiom — and the entry of user input: the window host (and
// the test driver) hand it pointer events in screen points and text, and it routes them to the
// topmost window that takes the touch and to the first responder.
//
// Opening an address goes through Qt's desktop services; tests install a handler that records
// the addresses instead (see setOpenURLHandler).

#include "platform/core/NotificationCenter.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/Touch.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Window;
class Application;

enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };
enum class UserInterfaceIdiom { Phone, Pad };

// What the application was launched with: an address to open (the launch-options URL).
struct LaunchOptions {
    std::string url;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunching(Application&) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application, const LaunchOptions&)
    {
        return applicationDidFinishLaunching(application);
    }
    virtual void applicationWillResignActive(Application&) { }
    virtual void applicationDidEnterBackground(Application&) { }
    virtual void applicationWillEnterForeground(Application&) { }
    virtual void applicationDidBecomeActive(Application&) { }
    virtual void applicationWillTerminate(Application&) { }
    virtual void applicationDidReceiveMemoryWarning(Application&) { }
    // The application's main window, when the delegate has one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application {
public:
    static constexpr const char* didReceiveMemoryWarningNotification = memoryWarningNotificationName;

    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Status bar (20 points at the top of the screen). Showing, hiding or turning it posts
    // didChangeStatusBarFrameNotification.
    static constexpr const char* didChangeStatusBarFrameNotification = "UIApplicationDidChangeStatusBarFrameNotification";
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    QRectF statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivityIndicatorVisible; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivityIndicatorVisible = visible; }

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

    // The interface orientation: the status bar runs along its top edge and the screen's bounds
    // are 480 x 320 points in the landscapes. Setting it only moves the bar and the screen (and
    // posts the notification, which the window host follows); turning the screens goes
    // through InterfaceRotation.
    static constexpr const char* didChangeStatusBarOrientationNotification = "UIApplicationDidChangeStatusBarOrientationNotification";
    InterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation);
    UserInterfaceIdiom userInterfaceIdiom() const { return UserInterfaceIdiom::Phone; }
    // The device's model name, as the phone names its kind of device in texts.
    std::string deviceModel() const { return "Phone"; }

    // Opening addresses ("http://...", "mailto:..."). Answers whether it was handed on.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setOpenURLHandler(std::function<bool(const std::string&)> handler) { m_openURLHandler = std::move(handler); }

    // Windows on screen, lowest level first (hidden ones left out).
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;
    void registerWindow(const std::shared_ptr<Window>& window);

    // Input in screen points. A pointer that goes down is hit-tested against the windows from
    // the top; the window that takes it gets the rest of that touch. Finger 1 is a second
    // finger: it goes to the window of the first finger (see Window).
    void sendPointer(TouchPhase phase, const QPointF& screenPoint, int finger = 0);
    // Text typed on the keyboard ("\n" for return) and the delete key, to the first responder.
    void sendText(const std::string& text);
    void sendDeleteBackward();

    // Tells the delegate and every view controller (through the notification).
    void simulateMemoryWarning();

    // Tests: forgets the windows, delegate, status bar state and URL handler; the device and
    // the interface are in portrait again.
    void reset();

private:
    Application();

    std::shared_ptr<ApplicationDelegate> m_delegate;
    StatusBarStyle m_statusBarStyle { StatusBarStyle::Default };
    bool m_statusBarHidden { false };
    InterfaceOrientation m_statusBarOrientation { InterfaceOrientation::Portrait };
    NotificationObserver m_deviceOrientationObserver;
    bool m_networkActivityIndicatorVisible { false };
    bool m_idleTimerDisabled { false };
    std::function<bool(const std::string&)> m_openURLHandler;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_trackingWindow;
    std::weak_ptr<Window> m_secondFingerWindow;
};
