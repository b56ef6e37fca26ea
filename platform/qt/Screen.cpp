/*
 * Shows the program's window at a fixed size in points, scaled to whatever pixel size the desktop
 * gives it. Screen owns a ScreenWidget, whose content widget holds the attached Window and the
 * overlays on top of it. Zoom keys and the wheel go through stepZoom() to setZoom(), which resizes
 * the window; fitToWindow() then places the content, and applyZoom() tells the views of a changed
 * scale. Helpers such as zoomOf() read the scale from the ScreenWidget, so it is stored there
 * before the views are told. At launch, showLaunchPicture() comes first and launchFinished() last,
 * and input for the window is dropped between them.
 */
#include "platform/qt/Screen_p.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/Strings.h"
#include "platform/Window.h"
#include "platform/core/Zoom.h"
#include "platform/qt/Controls_p.h"
#include "platform/qt/ErrorBanner_p.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/WidgetBacking_p.h"
#include "platform/qt/WindowInput_p.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>

namespace platform {

// Builds a complete light palette from fixed colours, so that the look does not depend on the
// desktop's theme. The constructor fills all colour groups alike; the Disabled entries have to
// come after it to differ.
QPalette lightPalette()
{
    const QColor window(239, 239, 239);
    const QColor text = Qt::black;
    const QColor dark = window.darker(150);
    const QColor mid = window.darker(130);
    QPalette p(text, window, window.lighter(150), dark, mid, text, Qt::white);
    p.setColor(QPalette::Midlight, mid.lighter(110));
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Shadow, dark.darker(135));
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    const QColor disabledText(190, 190, 190);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, dark.darker(135).lighter(150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    // Setting each brush to the value it already has looks idle, but it marks the role as set
    // explicitly. Qt fills roles without that mark from the parent's or the application's palette,
    // which would let a dark theme show through.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole has a number within the range of roles but stands for no colour.
            if (role == QPalette::NoRole)
                continue;
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            p.setBrush(g, r, p.brush(g, r));
        }
    return p;
}

// The content widget fills itself with its palette's Window colour, so paintEvent() has only the
// margins round it left to draw.
ScreenWidget::ScreenWidget()
    : m_content(new QWidget(this))
{
    m_content->setAutoFillBackground(true);
}

void ScreenWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Full screen by the desktop's own way. On its way to full screen from F11, a window manager
    // may pass through the normal state (openbox does), which is not the state to come back to.
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Only the step into full screen is recorded, and of the old state only the maximized bit: a
    // window that was maximized and minimized at once is kept as maximized. Changes within full
    // screen, or out of it, leave the stored state alone.
    if (!m_fullScreenByKey && (windowState() & Qt::WindowFullScreen) && !(before & Qt::WindowFullScreen))
        m_stateBeforeFullScreen = before & Qt::WindowMaximized;
}

// Call this before changing the window's state: it reads the state to come back to from
// windowState(), and the flag it sets makes changeEvent() ignore the states passed through on the
// way.
void ScreenWidget::setFullScreenByKey(bool fullScreen)
{
    if (fullScreen && !m_fullScreenByKey)
        m_stateBeforeFullScreen = windowState() & Qt::WindowMaximized;
    m_fullScreenByKey = fullScreen;
}

// The handler is empty until Screen's constructor installs it, hence the test; the same goes for
// moveEvent().
void ScreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_resized)
        m_resized();
}

void ScreenWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_moved)
        m_moved();
}

// The page colour is asked for at each paint, so a change of the page in front shows here only
// once the margins are updated.
void ScreenWidget::paintEvent(QPaintEvent*)
{
    // Only round the content, which covers the rest.
    const QRegion around = QRegion(rect()).subtracted(m_content->geometry());
    if (around.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRegion(around);
    painter.fillRect(rect(), m_pageColor ? m_pageColor() : palette().color(QPalette::Window));
}

void ScreenWidget::updateAroundContent() { update(QRegion(rect()).subtracted(m_content->geometry())); }

// The zoom belongs to the top-level widget. A null widget, one not yet placed in the screen, or
// one in another window, such as a dialog, counts as unzoomed.
double zoomOf(const QWidget* widget)
{
    const auto* screen = widget ? dynamic_cast<const ScreenWidget*>(widget->window()) : nullptr;
    return screen ? screen->zoom() : 1.0;
}

QRectF zoomed(const QRectF& points, double zoom)
{
    return {points.x() * zoom, points.y() * zoom, points.width() * zoom, points.height() * zoom};
}

// Turns the pixel size back into whole points; 480 pixels at zoom 1.5 are 320 points. When zoomed,
// a side is at least 1, because pointsToPixels() divides by it. The widget must not be null here,
// although zoomOf() would take that.
QSize sizeInPoints(const QWidget* widget)
{
    const double zoom = zoomOf(widget);
    if (zoom == 1.0)
        return widget->size();
    return {std::max(1, static_cast<int>(std::lround(widget->width() / zoom))),
        std::max(1, static_cast<int>(std::lround(widget->height() / zoom)))};
}

// Scales the painter so that drawing in whole points fills the widget to its last pixel. The
// factor comes from the two sizes, not from the zoom: 101 pixels at zoom 1.5 make 67 points, and
// 101 / 67 is about 1.507, where a plain 1.5 would stop at 100.5 and leave a thin edge.
QRect pointsToPixels(QPainter& painter, const QWidget* widget)
{
    const QSize points = sizeInPoints(widget);
    if (points != widget->size())
        painter.scale(widget->width() / static_cast<double>(points.width()),
            widget->height() / static_cast<double>(points.height()));
    return {QPoint(0, 0), points};
}

// A font has its size either in pixels or in points, and pixelSize() is -1 in the second case.
// Pixel sizes are whole numbers, so they are rounded and kept at 1 or more, while point sizes may
// stay fractional.
QFont zoomedFont(QFont font, double zoom)
{
    if (zoom == 1.0)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom))));
    else
        font.setPointSizeF(font.pointSizeF() * zoom);
    return font;
}

// Several members are built inside m_widget or its content, so m_widget must be declared ahead of
// them: C++ initialises members in the order of declaration, whatever the order written here.
Screen::Screen(Application& application)
    : m_application(application)
    , m_widget(new ScreenWidget)
    , m_statusStrip(new StatusStrip(m_widget->content()))
    , m_launchPicture(new QLabel(m_widget->content()))
    , m_errorMessage(new ErrorBanner(m_widget->content()))
    , m_focusRing(new FocusRing(m_widget))
    , m_announcer(application.runLoop(), m_widget->content())
    , m_focusKeeper(application.runLoop(), m_widget)
    , m_transitions(application.runLoop())
{
    m_widget->setWindowTitle(QStringLiteral("Sweepgraph"));
    // Any size: maximized, tiled or full screen, the screen is shown as large as fits.
    m_widget->setMinimumSize(minimumWindowSize());
    m_widget->resize(static_cast<int>(width), static_cast<int>(height));
    // A hidden widget gets no resize event until it is shown, so the content is sized by hand.
    m_widget->content()->setGeometry(m_widget->rect());
    m_widget->setResizeHandler([this] { fitToWindow(); });
    m_widget->setMoveHandler([this] { checkFirstSizeWithFrame(); });
    const QPalette light = lightPalette();
    m_widget->setPalette(light);
    // The content starts from the same light palette but with a black ground, which shows wherever
    // no view covers it.
    QPalette palette = light;
    palette.setColor(QPalette::Window, Qt::black);
    m_widget->content()->setPalette(palette);
    // Round the screen, the page in front goes on.
    m_widget->setPageColor([this, page = light.color(QPalette::Window)] {
        // With no screen view in front, or only the window itself, the light page colour is used.
        // So it is for a colour that is not fully opaque, since nothing lies behind the margins to
        // shine through.
        const View* front = m_focusKeeper.frontmostScreenView();
        const Color color = front && front != m_window ? front->backgroundColor() : Color::clearColor();
        return color.alpha >= 1.0f ? toQColor(color) : page;
    });

    m_statusStrip->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(statusStripHeight));
    m_statusStrip->hide();
    m_launchPicture->setGeometry(m_widget->content()->rect());
    m_launchPicture->setScaledContents(true);
    m_launchPicture->setAccessibleName(QStringLiteral("Sweepgraph is starting"));
    m_launchPicture->hide();

    // Ctrl+Q quits, as desktop users expect, wherever the focus is, and so does the desktop's own
    // quit key where it has another one. Some platform themes (qt6ct) have none, so Ctrl+Q is
    // bound whatever the theme says.
    QList<QKeySequence> quitKeys {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    // The theme's list may hold empty sequences or Ctrl+Q itself; both are skipped, so that each
    // key is bound once.
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Quit))
        if (!keys.isEmpty() && !quitKeys.contains(keys))
            quitKeys.append(keys);
    auto* quit = new QShortcut(m_widget);
    quit->setKeys(quitKeys);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, m_widget, &QCoreApplication::quit);

    // The zoom keys, bound whatever the platform theme's own zoom keys are (most have none). On
    // most keyboards plus is a shifted key, so Ctrl+= zooms in as well; the keypad's keys too.
    const auto bind = [this](std::initializer_list<QKeySequence> keys, void (Screen::*change)()) {
        auto* shortcut = new QShortcut(m_widget);
        shortcut->setKeys(QList<QKeySequence>(keys));
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, m_widget, [this, change] { (this->*change)(); });
    };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(QKeyCombination(Qt::ControlModifier, key)); };
    const auto keypad = [](Qt::Key key) {
        return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key));
    };
    bind({ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal), keypad(Qt::Key_Plus)}, &Screen::zoomIn);
    bind({ctrl(Qt::Key_Minus), keypad(Qt::Key_Minus)}, &Screen::zoomOut);
    bind({ctrl(Qt::Key_0), keypad(Qt::Key_0)}, &Screen::resetZoom);
    bind({QKeySequence(Qt::Key_F11)}, &Screen::toggleFullScreen);
    new WindowInput(m_widget, *m_focusRing, [this](QWheelEvent* event) { return zoomByWheel(event); });

    // Escape puts an error message away, or else closes the screen in front, as its own closing
    // control would.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_widget);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, m_widget, [this] {
        if (m_errorMessage->isVisible())
            m_errorMessage->hide();
        else
            m_focusKeeper.closeFrontmostScreen();
    });
}

QLabel* Screen::errorMessage() const { return m_errorMessage; }

// The message is laid out at the present zoom. If it is still visible when the zoom changes,
// applyZoom() places it again.
void Screen::showErrorMessage(const std::string& message)
{
    m_errorMessage->showMessage(message, zoom());
    raiseOverlays();
}

void Screen::zoomIn() { stepZoom(Zoom::larger(zoom())); }

void Screen::zoomOut() { stepZoom(Zoom::smaller(zoom())); }

void Screen::resetZoom() { stepZoom(1.0); }

QSize Screen::minimumWindowSize() { return windowSizeAt(Zoom::smallest); }

// Both sides are rounded to whole pixels. fitToWindow() compares the window with this very result
// to recognise a size that a zoom step chose, so the two must go on sharing this rounding.
QSize Screen::windowSizeAt(double zoom)
{
    return {static_cast<int>(std::lround(width * zoom)), static_cast<int>(std::lround(height * zoom))};
}

// The flag is set before showFullScreen(), while windowState() still tells the state to return to.
// The way back also serves a full screen the desktop began, for which changeEvent() stored that
// state.
void Screen::toggleFullScreen()
{
    if (!m_widget->isFullScreen()) {
        m_widget->setFullScreenByKey(true);
        m_widget->showFullScreen();
        return;
    }
    m_widget->setFullScreenByKey(false);
    if (m_widget->stateBeforeFullScreen() & Qt::WindowMaximized)
        m_widget->showMaximized();
    else
        m_widget->showNormal();
}

// Tells how much of the display a window may take and how much of that its frame uses. m_room,
// when set, replaces the measurement altogether. Without a screen the Room is returned unfilled,
// and callers go on only if its available size is valid.
Screen::Room Screen::room() const
{
    if (m_room)
        return m_room();
    Room room;
    const QScreen* screen = m_widget->screen();
    if (!screen)
        return room;
    room.available = screen->availableGeometry().size();
    const QSize frame = m_widget->frameGeometry().size() - m_widget->size();
    if (m_widget->isVisible() && !frame.isEmpty()) {
        room.frame = frame;
    } else {
        // Before the window shows its frame is not known. On Wayland the program draws the frame
        // itself and is not told of panels.
        const bool framed = room.available != screen->geometry().size()
            || QGuiApplication::platformName() == QLatin1String("wayland");
        // An available area smaller than the whole display means that panels take some of it, and
        // so a desktop that is taken to frame its windows. A display with nothing taken off is
        // treated as frameless, except on Wayland.
        room.frame = framed ? usualFrame : QSize(0, 0);
    }
    return room;
}

// Caps a zoom asked for by the user at what fits the display with the window's frame, and
// announces when it does so. If 1.5 is asked for and only 1.37 fits, the window goes to 1.37 and
// 137 % is announced. The caps in show() and checkFirstSizeWithFrame() are silent.
void Screen::stepZoom(double zoom)
{
    const auto percent = [](double z) { return static_cast<long>(std::lround(z * 100.0)); };
    if (m_widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The window's size is the desktop's to choose: the screen fills it already.
        m_announcer.announce(format("Zoom %ld %%, as large as the window.", percent(this->zoom())));
        return;
    }
    const Room room = this->room();
    if (room.available.isValid()) {
        const double limit = Zoom::fitting(width, height, room.frame.width(), room.frame.height(),
            room.available.width(), room.available.height(), Zoom::largest);
        // The small margin keeps a zoom that equals the limit but for floating-point error from
        // being announced as cut down.
        if (zoom > limit + 1.0e-6) {
            zoom = limit;
            m_announcer.announce(format("Zoom %ld %% is the largest that fits the screen.", percent(limit)));
        }
    }
    setZoom(zoom);
}

// Returns true when the event has been used for zooming and must go no further. Without Ctrl, or
// over another window of the program, the event is left to its usual receiver.
bool Screen::zoomByWheel(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    const auto* target = qobject_cast<QWidget*>(QApplication::widgetAt(event->globalPosition().toPoint()));
    if (target && target->window() != m_widget)
        return false;
    // A wheel that turns in small steps (a touchpad) zooms once a notch's worth has added up.
    m_wheelAngle += event->angleDelta().y();
    constexpr int notch = 120;
    // The rest is carried to the next event: three steps of 50 add up to 150, which zooms in once
    // and leaves 30. One event of 240 zooms twice, and turning back first uses up what is left
    // over.
    while (m_wheelAngle >= notch) {
        m_wheelAngle -= notch;
        zoomIn();
    }
    while (m_wheelAngle <= -notch) {
        m_wheelAngle += notch;
        zoomOut();
    }
    event->accept();
    return true;
}

// Records the zoom asked for, held within the allowed range, even when the desktop sizes the
// window and nothing is resized now.
void Screen::setZoom(double zoom)
{
    m_requestedZoom = std::clamp(zoom, Zoom::smallest, Zoom::largest);
    const QSize size = windowSizeAt(m_requestedZoom);
    if (m_widget->isMaximized() || m_widget->isFullScreen())
        return; // the desktop sizes the window
    if (m_widget->size() != size)
        m_widget->resize(size);
    // While the window is hidden its resize event is put off, so the content is fitted here
    // directly. For a visible window this may repeat what the resize handler did, with the same
    // result.
    fitToWindow();
}

// show() picks the first size before the real frame can be measured. The move handler calls this
// until a frame is known, and then once more compares the size with the room. It can only make the
// window smaller.
void Screen::checkFirstSizeWithFrame()
{
    if (!m_shownBefore || m_firstSizeChecked || m_widget->isMaximized() || m_widget->isFullScreen())
        return;
    const Room room = this->room();
    if (!room.available.isValid() || room.frame.isEmpty())
        return; // no frame yet, or none to come
    // Set before setZoom(), whose resize may move the window and so bring control back here.
    m_firstSizeChecked = true;
    const double fits = Zoom::fitting(width, height, room.frame.width(), room.frame.height(),
        room.available.width(), room.available.height());
    if (fits < m_requestedZoom)
        setZoom(fits);
}

// Fits the content into the window as it is now, whoever sized it, and leaves margins where the
// proportions differ.
void Screen::fitToWindow()
{
    const QSize size = m_widget->size();
    // Working the scale out from pixels loses a little: 333 points at 1.1 are 366.3 and get 366
    // pixels, and 366 / 333 gives about 1.0991. Left so, the zoom would drift off its step and the
    // views would be laid out for the odd value.
    Zoom::Fit fit = Zoom::fit(width, height, size.width(), size.height());
    // The window a zoom step sized shows that step exactly, though its whole pixels may make
    // the fitting scale differ from it by a hair.
    if (size == windowSizeAt(m_requestedZoom))
        fit = {m_requestedZoom, 0, 0, size.width(), size.height()};
    // This comes before applyZoom(), which copies the content's rectangle to the launch picture.
    m_widget->content()->setGeometry(fit.x, fit.y, fit.width, fit.height);
    applyZoom(fit.scale);
    // Needed apart from applyZoom(), which returns early when the scale is the same; widening a
    // window whose height sets the scale moves the margins and nothing else.
    m_widget->updateAroundContent();
}

// Does nothing when the scale is unchanged, which spares the walk over all views during resizes
// that only alter the margins.
void Screen::applyZoom(double zoom)
{
    if (zoom == this->zoom())
        return;
    // Stored first, because zoomOf() reads it from this widget while the views below are being
    // placed.
    m_widget->setZoom(zoom);
    const auto pixels = [zoom](float points) { return static_cast<int>(std::lround(points * zoom)); };
    m_statusStrip->setGeometry(0, 0, pixels(width), pixels(statusStripHeight));
    m_launchPicture->setGeometry(m_widget->content()->rect());
    if (m_errorMessage->isVisible())
        m_errorMessage->place(zoom);
    // Every view anew, outermost first. Placing a list may make or drop its rows' views.
    QList<QPointer<QWidget>> widgets;
    // The pointers are copied into QPointers because zoomChanged() may delete widgets later in the
    // list. Those turn null and are skipped, where plain pointers would dangle.
    for (QWidget* w : m_widget->findChildren<QWidget*>())
        widgets.append(w);
    for (const QPointer<QWidget>& w : widgets)
        if (WidgetBacking* backing = w ? WidgetBacking::fromWidget(w) : nullptr)
            backing->zoomChanged();
    // The children are looked up afresh, since the first list may name widgets that are gone by
    // now. Flips are placed after the views, and the focus ring after both, so that they find the
    // new geometry.
    for (QWidget* w : m_widget->findChildren<QWidget*>())
        if (auto* flip = dynamic_cast<FlipTransition*>(w))
            flip->place();
    m_focusRing->refresh();
    m_widget->update();
}

Screen::~Screen()
{
    // The window's widget belongs to its view; take it out before the screen widget goes.
    releaseWindow();
    // Takes its child widgets and shortcuts with it, as Qt parents do, so they are not deleted one
    // by one.
    delete m_widget;
}

// Only the first call chooses a zoom, the largest that Zoom::fitting() allows for the room. Later
// calls leave the size as the user or the desktop has set it.
void Screen::show()
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        const Room room = this->room();
        if (room.available.isValid())
            setZoom(Zoom::fitting(width, height, room.frame.width(), room.frame.height(),
                room.available.width(), room.available.height()));
    }
    m_widget->show();
}

namespace {

// Eats every input event (keys and the shortcuts they would set off, the pointer, the wheel,
// touches) that comes for a window.
class InputDrop final : public QObject {
public:
    explicit InputDrop(QWidget* window)
        : m_window(window)
    {
        // A filter on the application object sees events before their receivers do, whichever
        // widget they are meant for. Qt takes it off when this object is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paint, resize and expose events are not input events and pass through, so the launch
        // picture can still appear.
        if (!dynamic_cast<QInputEvent*>(event) || !forWindow(watched))
            return false;
        // An accepted shortcut override keeps the key from setting off a shortcut.
        event->accept();
        return true;
    }

private:
    // Qt delivers input first to the native QWindow and then to a widget, so both kinds of
    // receiver are checked.
    bool forWindow(QObject* object) const
    {
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window() == m_window;
        return m_window && object == m_window->windowHandle();
    }

    // Turns null if the widget goes first; forWindow() then matches nothing.
    QPointer<QWidget> m_window;
};

// Lets the launch picture reach the display before the launch holds the main thread still.
void flushToDisplay(QWidget* widget)
{
    // Waits for the window to be exposed, since painting before that would not reach the display.
    // The wait ends after a second, so a window that stays hidden or covered cannot hold up the
    // launch for good.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (widget->windowHandle() && widget->windowHandle()->isExposed())
            break;
    }
    // repaint() draws at once instead of queueing an update, and the last round of events lets the
    // result go out.
    widget->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// A picture that cannot be loaded leaves the one set before in place.
bool Screen::loadLaunchPicture(const std::string& path)
{
    QPixmap picture;
    if (!picture.load(QString::fromStdString(path)))
        return false;
    m_launchPicture->setPixmap(picture);
    return true;
}

// The drop is installed before the window is shown, because flushToDisplay() handles events and
// could otherwise let early input through. A repeated call keeps the same drop. Input stays
// blocked until hideLaunchPicture() runs.
void Screen::showLaunchPicture()
{
    if (!m_launchInputDrop)
        m_launchInputDrop = std::make_unique<InputDrop>(m_widget);
    m_launchPicture->show();
    raiseOverlays();
    show();
    flushToDisplay(m_widget);
}

void Screen::hideLaunchPicture()
{
    // The drop must outlive both calls that deliver events: released earlier, clicks and keys from
    // the pause would reach the controls. With no drop installed, only the picture is hidden.
    if (m_launchInputDrop) {
        // What came during the pause is delivered now, to the drop. The run loop's own wake-up
        // (a socket notifier) waits until the launch is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeSocketNotifiers);
        m_launchInputDrop.reset();
    }
    m_launchPicture->hide();
}

bool Screen::isShowingLaunchPicture() const { return m_launchPicture->isVisible(); }

void Screen::launchFinished()
{
    hideLaunchPicture();
    // With this policy, a click where no child takes the focus gives it to the screen widget
    // itself.
    m_widget->setFocusPolicy(Qt::ClickFocus);
    // Gives the focus a place in the window before focusFirstControl() looks for a control.
    m_widget->setFocus(Qt::OtherFocusReason);
    m_widget->activateWindow();
    m_focusKeeper.focusFirstControl();
}

void Screen::setStatusStripHidden(bool hidden)
{
    m_statusStripHidden = hidden;
    m_statusStrip->setVisible(!hidden);
    raiseOverlays();
}

Animator& Screen::animator() { return m_application.animator(); }

RunLoop& Screen::runLoop() { return m_application.runLoop(); }

void Screen::makeKeyAndVisible(Window& window) { m_application.makeKeyAndVisible(window); }

void Screen::focusedElementChanged() { m_focusRing->refresh(); }

// Undoes setWindow(): the window's widget leaves the content, and its backing no longer points to
// this Screen for services. Without a window it just clears the focus keeper again.
void Screen::releaseWindow()
{
    if (m_window) {
        widgetBacking(*m_window).attachToParent(nullptr);
        m_window->backing().setInheritedServices(nullptr);
    }
    m_window = nullptr;
    m_focusKeeper.setWindow(nullptr);
}

// Keeps a plain pointer and does not own the window, so releaseWindow() or another setWindow() has
// to come before the window is destroyed. Setting the same window again changes nothing.
void Screen::setWindow(Window& window)
{
    if (m_window == &window)
        return;
    if (m_window) {
        widgetBacking(*m_window).attachToParent(nullptr);
        m_window->backing().setInheritedServices(nullptr);
    }
    m_window = &window;
    m_focusKeeper.setWindow(&window);
    widgetBacking(window).attachToParent(m_widget->content());
    window.backing().setInheritedServices(this);
    // A newly attached child lies above its siblings, so the overlays have to be raised over it
    // again.
    raiseOverlays();
}

void Screen::showWindow(Window& window)
{
    setWindow(window);
    show();
}

// Each raise() puts its widget on top, so the order matters: the launch picture ends up above the
// error message, and that above the status strip.
void Screen::raiseOverlays()
{
    m_statusStrip->raise();
    m_errorMessage->raise();
    m_launchPicture->raise();
}

// Hands the general constructor a function that makes a Screen, which is how the Qt screen comes
// to be the application's screen host.
Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath)
    : Application(runLoop, classes, std::move(resourcePath),
          [](Application& application) { return std::make_unique<Screen>(application); })
{
}

// The cast is unchecked and holds only while the host is a Screen, as the constructor above makes
// it. An application built with another kind of host must not call this.
Screen& Application::screen() { return static_cast<Screen&>(screenHost()); }

} // namespace platform
