#include "AppDelegate.h"

#include "ViewController.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

const platform::Bindings<AppDelegate>& AppDelegate::bindings()
{
    static const platform::Bindings<AppDelegate> table {
        {platform::outlet("window", &AppDelegate::window),
            platform::outlet("viewController", &AppDelegate::viewController)},
        {}};
    return table;
}

void AppDelegate::applicationDidFinishLaunching(platform::Application&)
{
    platform::Application& app = *application();
    app.setStatusBarHiddenWithAnimation(false, platform::StatusBarAnimation::None);
    // Asking for the view loads it, and so runs the controller's viewDidLoad, before the window
    // is first shown. Unconnected outlets are null, and a message to one does nothing.
    platform::View* view = viewController ? viewController->view() : nullptr;
    if (window) {
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
    // The launch picture stays up a little longer.
    app.runLoop().pause(3.0);
}
