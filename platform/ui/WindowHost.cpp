#include "platform/ui/WindowHost.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBarClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

namespace {
// Repaints while something moves by itself run at about the phone's frame rate.
constexpr double frameInterval = 1.0 / 60.0;
constexpr double defaultSnapshotDelay = 2.0;
// Qt's own unbounded window extent (what a window without a maximum size has).
constexpr int maximumWindowExtent = (1 << 24) - 1;

// What a key press or a paste types: its text less control characters (Tab, Escape, Delete)
// and broken surrogate halves. Line breaks stay, so text of several lines keeps them; the view
// that takes the text decides how they are written. Everything else is typed, whatever its first
// unit: a character past U+FFFF is a surrogate pair, and an emoji sequence carries joiners and
// variation selectors, which are format and mark characters rather than printable ones.
QString typedText(const QString& text)
{
    QString typed;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            typed += unit;
            typed += text[++index];
        } else if (unit == u'\r' || unit == u'\n' || (!unit.isSurrogate() && unit.category() != QChar::Other_Control)) {
            typed += unit;
        }
    }
    return typed;
}
}

WindowHost::WindowHost(double scale)
    : m_scale(scale > 0 ? scale : defaultScale())
{
    setTitle(QGuiApplication::applicationName());
    fitScreen();
    Screen::setScale(m_scale);
    Screen::setDisplayCallback([this] { requestRepaint(); });
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(Application::didChangeStatusBarOrientationNotification,
        [this](const Notification&) { fitScreen(); });
    scheduleClockRedraw();
}

void WindowHost::scheduleClockRedraw()
{
    // One timer a minute, set anew each time from the wall clock, so it stays on the minute
    // whatever the run loop's clock drifts from it.
    m_clockTimer = Timer::singleShot(StatusBarClock::secondsToNextMinute(), [this] {
        Screen::setNeedsDisplay();
        scheduleClockRedraw();
    });
}

void WindowHost::fitScreen()
{
    const QSizeF screen = Screen::bounds().size();
    QSize size(int(screen.width() * m_scale), int(screen.height() * m_scale));
    // The old fixed size must not hold the new one back: free it, resize, then fix it again.
    setMinimumSize(QSize(0, 0));
    setMaximumSize(QSize(maximumWindowExtent, maximumWindowExtent));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    update();
}

WindowHost::~WindowHost()
{
    m_orientationObserver.reset();
    Screen::setDisplayCallback(nullptr);
    if (m_frameTimer)
        m_frameTimer->invalidate();
    if (m_snapshotTimer)
        m_snapshotTimer->invalidate();
    if (m_clockTimer)
        m_clockTimer->invalidate();
}

double WindowHost::defaultScale()
{
    if (const char* value = std::getenv("QUELVARIN_SCALE")) {
        double scale = std::atof(value);
        if (scale >= 0.5 && scale <= 4)
            return scale;
    }
    return 1.0;
}

void WindowHost::requestRepaint() { update(); }

void WindowHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.scale(m_scale, m_scale);
    Renderer::renderScreen(painter);
    painter.end();
    if (Screen::needsContinuousRedraw() && !(m_frameTimer && m_frameTimer->isValid()))
        m_frameTimer = Timer::singleShot(frameInterval, [this] { update(); });
}

void WindowHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pointerDown = true;
    Application::shared().sendPointer(TouchPhase::Began, event->position() / m_scale);
}

void WindowHost::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pointerDown)
        return;
    // A touch screen has no hover: a pointer that moves with the button up is no finger, even
    // when its release never reached this window. The touch ends there without acting, so no
    // button stays pressed under a resting pointer.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pointerDown = false;
        Application::shared().sendPointer(TouchPhase::Cancelled, event->position() / m_scale);
        return;
    }
    Application::shared().sendPointer(TouchPhase::Moved, event->position() / m_scale);
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pointerDown)
        return;
    m_pointerDown = false;
    Application::shared().sendPointer(TouchPhase::Ended, event->position() / m_scale);
}

void WindowHost::keyPressEvent(QKeyEvent* event)
{
    auto& application = Application::shared();
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            Device::setOrientation(Device::turned(Device::orientation(), Device::Turn::Left));
            return;
        case Qt::Key_Right:
            Device::setOrientation(Device::turned(Device::orientation(), Device::Turn::Right));
            return;
        case Qt::Key_Up:
            Device::setOrientation(DeviceOrientation::Portrait);
            return;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::Paste)) {
        if (const QString text = typedText(QGuiApplication::clipboard()->text()); !text.isEmpty())
            application.sendText(text.toStdString());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        application.sendDeleteBackward();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        application.sendText("\n");
        return;
    default:
        break;
    }
    if (const QString text = typedText(event->text()); !text.isEmpty())
        application.sendText(text.toStdString());
}

void WindowHost::scheduleSnapshotFromEnvironment()
{
    const std::string target = Paths::environmentPath("QUELVARIN_SNAPSHOT");
    if (target.empty())
        return;
    double delay = defaultSnapshotDelay;
    if (const char* value = std::getenv("QUELVARIN_SNAPSHOT_DELAY"))
        delay = std::max(0.0, std::atof(value));
    bool quit = std::getenv("QUELVARIN_SNAPSHOT_QUIT") && std::string(std::getenv("QUELVARIN_SNAPSHOT_QUIT")) == "1";
    m_snapshotTimer = Timer::singleShot(delay, [target, quit] {
        if (Renderer::writePNG(Renderer::snapshotScreen(2.0), target))
            logFormat("Snapshot written to %@", target);
        else
            logFormat("Could not write the snapshot to %@", target);
        if (quit)
            QGuiApplication::quit();
    });
}
