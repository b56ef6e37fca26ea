// What the launched application does with Qt's widgets: its window, the widget of a view, the
// keyboard focus.

#include "LaunchedApp.h"

#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

QWidget* LaunchedApp::window() const { return app->screen().widget(); }

bool LaunchedApp::errorMessageShown() const
{
    // Asks whether the message would show if the screen did, so the answer holds even before
    // showWindow().
    return app->screen().errorMessage()->isVisibleTo(app->screen().widget());
}

QWidget* LaunchedApp::widgetOf(const platform::View* view) { return platform::widgetOf(*view); }

void LaunchedApp::giveFocus(const platform::View* view)
{
    // Qt gives a widget the keyboard focus only in an active window, so activation is asked for
    // first and the pending events are then processed.
    widgetOf(view)->activateWindow();
    widgetOf(view)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

bool LaunchedApp::focusIn(const platform::View* view)
{
    const QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, hence the separate comparison; with no focus
    // anywhere the result is false.
    return focused && (focused == widgetOf(view) || widgetOf(view)->isAncestorOf(focused));
}

void LaunchedApp::showWindow() const
{
    window()->show();
    window()->activateWindow();
    QApplication::processEvents();
}
