#include "platform/Window.h"

#include "platform/Application.h"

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
    if (Application* app = application())
        app->makeKeyAndVisible(*this);
}

} // namespace platform
