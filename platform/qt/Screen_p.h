#pragma once

// The screen the application shows its window on: a top-level desktop window the size of a
// phone's screen, with the status strip across its top and the launch picture over everything
// while the application launches.

#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/ScreenSize.h"
#include "platform/qt/Announcer_p.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/FocusKeeper_p.h"
#include "platform/qt/StatusStrip_p.h"
#include "platform/qt/ViewServices_p.h"

#include <QAccessible>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QTimer;
class QWheelEvent;

namespace platform {

class Application;
class ErrorBanner;
class FocusRing;
class View;
class Window;

// The screen's top-level widget, which takes any size. It holds the zoom, the one factor from
// points to pixels that every view, control and picture on the screen is placed, drawn and read
// out at. The screen itself is its content, at the zoom, centred; round it the window shows the
// colour of the page in front.
class ScreenWidget : public QWidget {
public:
    ScreenWidget();
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }

    // What every widget of the screen lies in.
    QWidget* content() const { return m_content; }
    // Called whenever the window's size changed, and whenever it moved (as when a window manager
    // frames it).
    void setResizeHandler(std::function<void()> handler) { m_resized = std::move(handler); }
    void setMoveHandler(std::function<void()> handler) { m_moved = std::move(handler); }
    // The colour round the content.
    void setPageColor(std::function<QColor()> color) { m_pageColor = std::move(color); }
    // Paints the area round the content again (the page in front changed).
    void updateAroundContent();
    // The state the window had before it last went full screen (by F11 or the desktop's own way),
    // which leaving full screen brings back: maximized, or normal.
    Qt::WindowStates stateBeforeFullScreen() const { return m_stateBeforeFullScreen; }
    // F11 makes the window full screen (the state before is the one it has now), or leaves it.
    void setFullScreenByKey(bool fullScreen);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_zoom = 1.0;
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    bool m_fullScreenByKey = false;
    QWidget* m_content;
    std::function<void()> m_resized;
    std::function<void()> m_moved;
    std::function<QColor()> m_pageColor;
};

// The screen's own palette, light whatever the desktop's theme: the interface files fix some
// colours (panel backgrounds, some texts) and leave every other one to the palette, so a dark
// desktop palette would put light text on their light panels. These are the colours of Qt's
// Fusion style in its light form. Every role of every group is set, so that none of them is
// taken from the application's palette, then or later. The screen's widgets inherit it; a window
// of their own (a control's pop-up menu) is given it.
QPalette lightPalette();

// The zoom of the screen that shows `widget`; 1 for a widget on no screen.
double zoomOf(const QWidget* widget);
// Points to pixels at that zoom.
QRectF zoomed(const QRectF& points, double zoom);
// The widget's size in whole points: its pixels at its zoom, rounded. A control that paints in
// points paints this rectangle, with the painter scaled by `pointsToPixels`, so that what it draws
// along its edges falls on the widget's own outermost pixels whatever its size was rounded to.
QSize sizeInPoints(const QWidget* widget);
// Scales `painter`, which paints on `widget`, from the widget's points (`sizeInPoints`) to its
// pixels; the rectangle of its points.
QRect pointsToPixels(QPainter& painter, const QWidget* widget);
// `font` (in points) for a widget that lays its text out in pixels, at `zoom`.
QFont zoomedFont(QFont font, double zoom);

// The application's screen on the desktop: what the core's Application drives (ScreenHost) and
// what the views of its window reach (WidgetServices).
class Screen final : public WidgetServices, public ScreenHost {
public:
    static constexpr float width = screenSize.width;
    static constexpr float height = screenSize.height;
    static constexpr float statusStripHeight = platform::statusStripHeight;

    explicit Screen(Application& application);
    ~Screen();

    QWidget* widget() const { return m_widget; }
    FocusRing& focusRing() const { return *m_focusRing; }

    // The zoom: the scale the screen is shown at. The window takes any size (maximized, tiled,
    // full screen, resized by hand) and shows the screen at the largest scale that fits it.
    // Ctrl+Plus (Ctrl+= and the keypad's plus too), Ctrl+Minus, Ctrl+0 and Ctrl with the wheel
    // step it as a browser does, and the window's size with it, never beyond what the desktop
    // leaves for the window; maximized or full screen they only say the scale shown.
    double zoom() const { return m_widget->zoom(); }
    // Shows the screen at `zoom` in a window of that size.
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // F11: full screen, and back to the state the window had before (maximized or not).
    void toggleFullScreen();
    // The smallest the window may be made: the screen at the smallest zoom step.
    static QSize minimumWindowSize();
    // The window that shows the screen at `zoom` exactly, in whole pixels.
    static QSize windowSizeAt(double zoom);

    // How much room the desktop leaves for the window, in pixels: the area it may cover and the
    // frame that a window manager puts round it (a title bar).
    struct Room {
        QSize available;
        QSize frame;
    };
    // Where the screen learns it; by default from the screen the window shows on.
    void setRoom(std::function<Room()> room) { m_room = std::move(room); }
    // The frame is not known before the window shows, so a usual one is allowed for: where the
    // desktop keeps part of the screen for itself (panels), a window manager frames windows, and
    // on Wayland the program frames its own; on a bare X display nothing does.
    static constexpr QSize usualFrame {8, 40};

    // Shows the window; the first time at the largest zoom up to 100 % that fits the screen, and
    // smaller again once the window's frame is known, if the first size did not allow for it.
    void show();
    bool loadLaunchPicture(const std::string& path) override;
    // Shows the window with the picture, and waits (up to a second) for it to reach the display.
    // While the picture shows, the screen takes no input: keys and the pointer used meanwhile (the
    // launch's pause holds the main thread, so they wait in the queue) are dropped as the picture
    // goes, not handed to whatever has the focus once it has gone.
    void showLaunchPicture() override;
    bool isShowingLaunchPicture() const;
    // The picture goes, and the window takes the keyboard focus for its first control; no text
    // cursor blinks (and wakes the program) before anyone types.
    void launchFinished() override;

    bool isStatusStripHidden() const { return m_statusStripHidden; }
    void setStatusStripHidden(bool hidden) override;
    QWidget* statusStrip() const { return m_statusStrip; }

    // Shows `window` on the screen, below the status strip.
    void setWindow(Window& window);
    // The same, and the screen's own window with it.
    void showWindow(Window& window) override;
    Window* window() const { return m_window; }
    void releaseWindow() override;

    void showErrorMessage(const std::string& message) override;
    QLabel* errorMessage() const;

    // Keeps the status strip, the error message and the launch picture above whatever is shown.
    void raiseOverlays();

    // Where the keyboard focus goes as screens come and go.
    FocusKeeper& focusKeeper() { return m_focusKeeper; }
    void moveFocusToFrontmostScreen() override { m_focusKeeper.moveFocusToFrontmostScreen(); }

    ViewServices& viewServices() override { return *this; }
    TransitionHost& transitions() override { return m_transitions; }

    // What a screen reader is told besides what it reads off the widgets.
    Announcer& announcer() { return m_announcer; }
    const Announcer& announcer() const { return m_announcer; }

    // What the views of the window reach through their backings.
    Animator& animator() override;
    RunLoop& runLoop() override;
    void focusedWidgetHiding(QWidget* widget) override { m_focusKeeper.focusedWidgetHiding(widget); }
    void widgetShown(QWidget* widget) override { m_focusKeeper.widgetShown(widget); }
    void focusedElementChanged() override;
    bool isScreenReaderListening() const override { return m_announcer.isScreenReaderListening(); }
    void announce(const std::string& text) override { m_announcer.announce(text); }
    void makeKeyAndVisible(Window& window) override;
    void announceProgramChange(const QObject* source, std::function<void()> announce) override
    {
        m_announcer.announceProgramChange(source, std::move(announce));
    }

private:
    void hideLaunchPicture();
    // Ctrl with the wheel anywhere on the screen zooms, before any control sees the wheel.
    bool zoomByWheel(QWheelEvent* event);
    // A zoom key's step to `zoom`, within what the desktop leaves for the window.
    void stepZoom(double zoom);
    Room room() const;
    // Shows the screen at the largest scale that fits the window as it is now.
    void fitToWindow();
    // The first size allowed for the frame a window manager usually puts round a window; once the
    // real one is known the size is checked again.
    void checkFirstSizeWithFrame();
    // Places and draws every view at `zoom`.
    void applyZoom(double zoom);
    friend class ZoomWheelFilter;

    Application& m_application;
    ScreenWidget* m_widget; // owned
    StatusStrip* m_statusStrip;
    QLabel* m_launchPicture;
    // Drops the screen's input while the launch picture shows.
    std::unique_ptr<QObject> m_launchInputDrop;
    ErrorBanner* m_errorMessage;
    FocusRing* m_focusRing;
    Announcer m_announcer;
    FocusKeeper m_focusKeeper;
    FlipTransitionHost m_transitions;
    Window* m_window = nullptr;
    bool m_statusStripHidden = true;

    std::function<Room()> m_room;
    double m_requestedZoom = 1.0; // the step the window was last sized for
    bool m_shownBefore = false;
    bool m_firstSizeChecked = false;
    int m_wheelAngle = 0; // the wheel's turn not yet taken as a zoom step, in eighths of a degree
};

} // namespace platform
