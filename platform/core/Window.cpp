/*
 * A view that takes the whole screen unless given a frame, and that asks its backing's services to
 * show it, doing nothing without them.
 */
#include "platform/Window.h"

#include "platform/core/ScreenSize.h"
#include "platform/core/ViewBacking.h"
#include "platform/core/ViewServices.h"

namespace platform {

Window::Window()
    : Window(Rect {0.0f, 0.0f, screenSize.width, screenSize.height})
{
}

Window::Window(const Rect& frame)
    : View(frame)
{
}

void Window::makeKeyAndVisible()
{
    if (ViewServices* services = backing().services())
        services->makeKeyAndVisible(*this);
}

} // namespace platform
