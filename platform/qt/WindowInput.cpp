#include "platform/qt/WindowInput_p.h"

#include "platform/qt/FocusRing_p.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

WindowInput::WindowInput(QWidget* window, FocusRing& ring, std::function<bool(QWheelEvent*)> zoomByWheel)
    : QObject(window)
    , m_window(window)
    , m_ring(ring)
    , m_zoomByWheel(std::move(zoomByWheel))
{
    // A move given to the window's own widget, not through its QWindow (as synthetic input is),
    // reaches a filter on the widget only if the widget tracks the pointer. The window's widget
    // does nothing with the moves it gets.
    m_window->setMouseTracking(true);
    watch(m_window);
    watchWindowHandle();
}

void WindowInput::watch(QWidget* widget)
{
    // Widgets come and go all the time (a list's rows as it scrolls): those gone are let go of
    // here, so that the list stays as long as the window's widgets, not as long as all it ever had.
    std::erase_if(m_followers, [](const QPointer<QWidget>& w) { return w.isNull(); });
    const auto adopt = [this](QWidget* w) {
        // Put first again if it was on already: filters run from the last one put on.
        w->installEventFilter(this);
        if (dynamic_cast<FollowsPointer*>(w)
            && std::find(m_followers.begin(), m_followers.end(), w) == m_followers.end())
            m_followers.emplace_back(w);
    };
    adopt(widget);
    for (QWidget* child : widget->findChildren<QWidget*>())
        adopt(child);
}

void WindowInput::watchWindowHandle()
{
    QWindow* handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_handle->installEventFilter(this);
}

bool WindowInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle) {
        // While a pop-up is open, Qt gives it everything the pointer does.
        if (event->type() == QEvent::MouseMove && !QApplication::activePopupWidget()) {
            const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
            eachFollower([at](FollowsPointer& f) { f.pointerMovedInWindow(at); });
        }
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    return widgetEvent(static_cast<QWidget*>(watched), event);
}

bool WindowInput::widgetEvent(QWidget* widget, QEvent* event)
{
    const bool inWindow = widget->window() == m_window;
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watch(static_cast<QWidget*>(child));
        break;
    case QEvent::Show:
        if (widget == m_window)
            watchWindowHandle();
        break;
    case QEvent::KeyPress:
        if (inWindow)
            m_ring.keyPressed(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
        if (inWindow) {
            const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
            eachFollower([at](FollowsPointer& f) { f.pointerPressedInWindow(at); });
        }
        [[fallthrough]];
    case QEvent::MouseButtonDblClick:
        if (inWindow)
            m_ring.pointerPressed();
        break;
    case QEvent::MouseMove:
        if (inWindow) {
            const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
            eachFollower([at](FollowsPointer& f) { f.pointerMovedInWindow(at); });
        }
        break;
    case QEvent::Leave:
        if (widget == m_window)
            eachFollower([](FollowsPointer& f) { f.pointerMovedInWindow(std::nullopt); });
        break;
    case QEvent::Wheel:
        // Over a pop-up too: Ctrl with the wheel zooms wherever the pointer is over the screen.
        return m_zoomByWheel && m_zoomByWheel(static_cast<QWheelEvent*>(event));
    default:
        break;
    }
    return false;
}

void WindowInput::eachFollower(const std::function<void(FollowsPointer&)>& tell)
{
    std::erase_if(m_followers, [](const QPointer<QWidget>& w) { return w.isNull(); });
    // A copy: a follower may change the window as it is told.
    for (const QPointer<QWidget>& w : std::vector(m_followers)) {
        auto* follower = dynamic_cast<FollowsPointer*>(w.data());
        if (follower && follower->followsPointer() && w->window() == m_window)
            tell(*follower);
    }
}

} // namespace platform
