#pragma once

#include "platform/View.h"

namespace platform {

// The application's window: the root of the views on the screen, below the status strip.
class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);

    // Puts the window on the screen as the key window and shows it.
    virtual void makeKeyAndVisible();
};

} // namespace platform
