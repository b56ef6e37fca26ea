#include "platform/Window.h"

#include "platform/core/ViewBacking.h"
#include "platform/core/ViewServices.h"

namespace platform {

Window::Window()
    : Window(Rect {0.0f, 0.0f, 320.0f, 480.0f})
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
