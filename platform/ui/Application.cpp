/*
 * Holds the process-wide application state. Status bar changes post notifications and ask the
 * screen to redraw. Opening a URL goes through an installed handler, or else through Qt's desktop
 * services. A weak list of registered windows gives the stacking order used to route input. A
 * touch is hit-tested only when it begins; the chosen window is remembered and gets the later
 * phases, and a second finger is pinned to the first finger's window. reset puts all of this back
 * to launch defaults.
 */
#include "platform/ui/Application.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

Application& Application::shared()
{
    // The instance is a function-local static, made on the first call. Its constructor is what
    // starts the interface following device orientation.
    static Application application;
    return application;
}

Application::Application()
{
    // The interface follows the device while the application lives, as the phone's does.
    m_deviceOrientationObserver = NotificationCenter::defaultCenter().addObserver(Device::orientationDidChangeNotification,
        [](const Notification&) { InterfaceRotation::followDeviceOrientation(); });
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation)
{
    // Setting the orientation it already has posts nothing and does not redraw.
    if (orientation == m_statusBarOrientation)
        return;
    m_statusBarOrientation = orientation;
    NotificationCenter::defaultCenter().post(didChangeStatusBarOrientationNotification);
    NotificationCenter::defaultCenter().post(didChangeStatusBarFrameNotification);
    Screen::setNeedsDisplay();
}

void Application::setStatusBarStyle(StatusBarStyle style, bool)
{
    // The style always triggers a redraw but posts no notification, and the animated flag has no
    // effect.
    m_statusBarStyle = style;
    Screen::setNeedsDisplay();
}

void Application::setStatusBarHidden(bool hidden, bool)
{
    if (hidden == m_statusBarHidden)
        return;
    m_statusBarHidden = hidden;
    NotificationCenter::defaultCenter().post(didChangeStatusBarFrameNotification);
    Screen::setNeedsDisplay();
}

QRectF Application::statusBarFrame() const
{
    // A hidden bar reports an empty rectangle, so code reading its height gets 0.
    if (m_statusBarHidden)
        return {};
    return { 0, 0, Screen::bounds().width(), Screen::statusBarHeight };
}

bool Application::openURL(const std::string& url)
{
    if (url.empty())
        return false;
    // An installed handler takes the whole decision, and the URL is not parsed here first.
    if (m_openURLHandler)
        return m_openURLHandler(url);
    QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    // The URL is parsed strictly, and one without a scheme, such as a bare "example", is refused
    // before Qt is asked.
    if (!qurl.isValid() || qurl.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(qurl);
}

bool Application::canOpenURL(const std::string& url) const
{
    // This check ignores the handler, so it can disagree with openURL while a test handler is
    // installed. An empty string has no scheme and answers false.
    QUrl qurl(QString::fromStdString(url), QUrl::StrictMode);
    return qurl.isValid() && !qurl.scheme().isEmpty();
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    for (auto& weak : m_windows)
        if (auto window = weak.lock(); window && !window->isHidden())
            result.push_back(window);
    // stable_sort keeps registration order within a level. The window registered last stays above
    // the others of its level and is hit-tested first.
    std::stable_sort(result.begin(), result.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return result;
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Expired windows are pruned on every registration, so the list does not grow with dead
    // entries.
    std::erase_if(m_windows, [](auto& weak) { return weak.expired(); });
    for (auto& weak : m_windows)
        if (weak.lock() == window) {
            // Shown again: it goes to the top of its level.
            std::erase_if(m_windows, [&](auto& w) { return w.lock() == window; });
            break;
        }
    m_windows.push_back(window);
    Screen::setNeedsDisplay();
}

void Application::sendPointer(TouchPhase phase, const QPointF& screenPoint, int finger)
{
    double now = Clock::now();
    if (finger != 0) {
        // A second finger takes the first finger's window only when it goes down with no
        // second-finger window held. If no first touch is being tracked, it is dropped.
        if (phase == TouchPhase::Began && !m_secondFingerWindow.lock())
            m_secondFingerWindow = m_trackingWindow;
        auto window = m_secondFingerWindow.lock();
        if (!window)
            return;
        // Positions are made window-local by subtracting the frame origin. The window always gets
        // finger index 1 here.
        window->sendPointer(phase, screenPoint - window->frame().topLeft(), now, 1);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            m_secondFingerWindow.reset();
        return;
    }
    if (phase == TouchPhase::Began) {
        // A new first touch cancels whatever touch the previous window was tracking, so no window
        // is left with a touch that never ends.
        if (auto previous = m_trackingWindow.lock())
            previous->cancelTouch(now);
        m_trackingWindow.reset();
        auto all = windows();
        // Windows are tried from the top, because windows() returns them lowest first.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            auto& window = *it;
            QPointF local = window->convertPointFromView(screenPoint - window->frame().topLeft(), nullptr);
            // Layout runs before the hit test, so the test sees current frames.
            window->layoutIfNeeded();
            if (!window->hitTest(local, nullptr))
                continue;
            m_trackingWindow = window;
            window->sendPointer(phase, local, now);
            return;
        }
        return;
    }
    auto window = m_trackingWindow.lock();
    if (!window)
        return;
    // Later phases are not hit-tested. The window that took Began gets them even when the pointer
    // leaves its frame.
    QPointF local = screenPoint - window->frame().topLeft();
    window->sendPointer(phase, local, now);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        m_trackingWindow.reset();
}

void Application::sendText(const std::string& text)
{
    if (auto responder = Responder::currentFirstResponder())
        responder->insertText(text);
}

void Application::sendDeleteBackward()
{
    if (auto responder = Responder::currentFirstResponder())
        responder->deleteBackward();
}

void Application::simulateMemoryWarning()
{
    // The shared_ptr copy keeps the delegate alive while it is being called.
    if (auto delegate = m_delegate)
        delegate->applicationDidReceiveMemoryWarning(*this);
    NotificationCenter::defaultCenter().post(didReceiveMemoryWarningNotification);
}

void Application::reset()
{
    // The first responder resigns first, while its window is still registered.
    if (auto responder = Responder::currentFirstResponder())
        responder->resignFirstResponder();
    m_delegate.reset();
    m_statusBarStyle = StatusBarStyle::Default;
    m_statusBarHidden = false;
    InterfaceRotation::reset();
    Device::reset();
    // This posts the orientation notifications only when the orientation was not already portrait.
    setStatusBarOrientation(InterfaceOrientation::Portrait);
    m_networkActivityIndicatorVisible = false;
    m_idleTimerDisabled = false;
    m_openURLHandler = nullptr;
    m_windows.clear();
    m_trackingWindow.reset();
    m_secondFingerWindow.reset();
}
