#pragma once

// What a view's widget reaches beyond the services every backend offers. Only the Qt backend
// includes this.

#include "platform/core/ViewServices.h"

#include <functional>

class QObject;
class QWidget;

namespace platform {

class ViewBacking;

// The services of the screen that shows the window, as the widgets of its views see them.
class WidgetServices : public ViewServices {
public:
    // `widget`, which holds the keyboard focus, is about to hide; a control shown in its place
    // may take the focus over.
    virtual void focusedWidgetHiding(QWidget* widget) = 0;
    virtual void widgetShown(QWidget* widget) = 0;
    // The keyboard focus moved within a view, among its elements.
    virtual void focusedElementChanged() = 0;

    // A change the program (not the user) made to `source`: a screen reader hears of it later,
    // and at most once a second, through `announce`.
    virtual void announceProgramChange(const QObject* source, std::function<void()> announce) = 0;

protected:
    ~WidgetServices() = default;
};

// The services a backing holds, as the widgets see them: every services object of this backend
// is the screen's, which are widget services.
WidgetServices* widgetServices(const ViewBacking& backing);

} // namespace platform
