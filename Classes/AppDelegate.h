#pragma once

#include "platform/Application.h"
#include "platform/Object.h"

namespace platform {
class Window;
}
class ViewController;

// The application's delegate: puts the main screen into the window when launching finishes.
class AppDelegate : public platform::Object, public platform::ApplicationDelegate {
    PLATFORM_BINDINGS(AppDelegate, platform::Object)

public:
    void setWindow(platform::Window* newWindow) { window = newWindow; }
    void setViewController(ViewController* newViewController) { viewController = newViewController; }

    void applicationDidFinishLaunching(platform::Application& application) override;

    // Both come from the main interface file.
    platform::Window* window = nullptr;
    ViewController* viewController = nullptr;
};
