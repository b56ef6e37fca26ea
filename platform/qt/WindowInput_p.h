#pragma once

// What the keyboard and the pointer do in one window, watched in one place: whether the keyboard
// is in use (the focus ring), Ctrl with the wheel (the zoom), and the pointer over views that
// follow it wherever it is in the window (the graph's trace).

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWheelEvent;
class QWidget;
class QWindow;

namespace platform {

class FocusRing;

// A widget that follows the pointer over the whole of its window, not only over its own frame:
// it may draw beyond its frame, or lie under a widget that lets the pointer through.
class FollowsPointer {
public:
    virtual ~FollowsPointer() = default;
    virtual bool followsPointer() const = 0;
    // Where the pointer is now, in global coordinates; none once it has left the window.
    virtual void pointerMovedInWindow(std::optional<QPointF> global) = 0;
    // A button went down at `global` somewhere in the window.
    virtual void pointerPressedInWindow(QPointF global) = 0;
};

// The one filter on a window's input. Qt gives key, button and wheel events to the widget they
// are for, never to the window's own widget, so the filter goes on every widget of the window as
// it joins it (and again once it is polished, so that it runs before any filter the widget's own
// class put on it). Qt gives a widget the pointer's moves only while a button is held or the
// widget tracks the pointer, though; the window's QWindow sees every one of them, so the moves
// are taken from there too. A pop-up (the text field's menu) is a window of its own: a key or a
// press in it, and any move while it is open, is not the window's.
class WindowInput : public QObject {
public:
    // Watches `window`, a top-level widget, and its widgets. `zoomByWheel` is given every wheel
    // event first and says whether it took it.
    WindowInput(QWidget* window, FocusRing& ring, std::function<bool(QWheelEvent*)> zoomByWheel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void watchWindowHandle();
    bool widgetEvent(QWidget* widget, QEvent* event);
    void eachFollower(const std::function<void(FollowsPointer&)>& tell);

    QWidget* m_window;
    FocusRing& m_ring;
    std::function<bool(QWheelEvent*)> m_zoomByWheel;
    QPointer<QWindow> m_handle;
    std::vector<QPointer<QWidget>> m_followers;
};

} // namespace platform
