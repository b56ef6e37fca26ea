#pragma once

#include "platform/Object.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <map>

namespace platform {

class RunLoop;
class View;
class Window;

// Keeps the keyboard focus, and with it a screen reader, on the screen in front: a view its
// interface file marks as a screen, or one presented modally, that covers the middle of the
// window. What lies behind it is covered: out of the keyboard's reach and out of a reader's view.
class FocusKeeper {
public:
    FocusKeeper(RunLoop& runLoop, QWidget* screenWidget);
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    void setWindow(Window* window) { m_window = window; }

    // After the screen changed: the keyboard focus, and with it a screen reader, moves into
    // the frontmost screen (a view its interface file marks as one, or one presented modally), back
    // to where it was when that screen was last left.
    void moveFocusToFrontmostScreen();
    // The frontmost screen in the window.
    View* frontmostScreenView() const;
    // Gives the keyboard focus to the frontmost screen's first control, as at launch.
    void focusFirstControl();

    // Platform use, by view backings: `widget`, which holds the keyboard focus, is about to hide.
    // A control shown at its place before the current event is handled takes the focus over;
    // else the focus moves on to the next control.
    void focusedWidgetHiding(QWidget* widget);
    void widgetShown(QWidget* widget);

    // Escape works the frontmost screen's control that is marked to close it ("closesScreen").
    void closeFrontmostScreen();

private:
    // Whatever lies behind the frontmost screen is covered: out of the keyboard's reach and out of
    // a screen reader's view until it shows again.
    void updateCoveredViews();

    RunLoop& m_runLoop;
    QWidget* m_screenWidget;
    Window* m_window = nullptr;
    std::map<const View*, QPointer<QWidget>> m_focusWhenLeft;
    QPointer<QWidget> m_focusHiding;
    QRect m_focusHidingPlace;
    Context m_context; // what the keeper schedules is bound to it
};

} // namespace platform
