#pragma once

#include "platform/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Animator;
class ClassRegistry;
class InterfaceFile;
class RunLoop;
class Screen;
class ScreenHost;
class Window;

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application& application) = 0;
};

// The status strip comes and goes at once; there is no other way.
enum class StatusBarAnimation { None };

// The running application: its run loop, its screen, the animation blocks and the launch.
//
// The launch reads the settings file in the resource directory, shows the launch picture,
// loads the main interface file (which must connect the application's `delegate`), tells the
// delegate that launching has finished and then takes the launch picture away.
class Application : public Object {
    PLATFORM_BINDINGS(Application, Object)

public:
    // On the screen of the backend the program is built with.
    Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath);
    // On the screen that `makeScreen` builds, once the run loop and the animation blocks are there.
    Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath,
        const std::function<std::unique_ptr<ScreenHost>(Application&)>& makeScreen);
    ~Application() override;

    // Runs the launch; returns an error message that names the file or outlet at fault. A sound
    // file that cannot be played does not stop it: one line on stderr says so, and runs are silent.
    // Nor does a connection that an interface file leaves out (one line on stderr for each), unless
    // it is the application's delegate or one of the delegate's own: without them nothing could be
    // shown.
    std::optional<std::string> launch();

    RunLoop& runLoop() { return m_runLoop; }
    Animator& animator() { return *m_animator; }
    const ClassRegistry& classes() const { return m_classes; }
    const std::string& resourcePath() const { return m_resourcePath; }
    ApplicationDelegate* delegate() const { return m_delegate; }

    void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation animation);

    // Animation blocks.
    void beginAnimations();
    void setAnimationDuration(double seconds);
    void commitAnimations();

    // Tells the screen reader that the screen has changed: the keyboard focus goes into the
    // screen now in front, wherever it was.
    void postScreenChangedNotification();

    // The backend's own screen (platform use); the one the core drives.
    Screen& screen();
    ScreenHost& screenHost() { return *m_screen; }
    void makeKeyAndVisible(Window& window);

private:
    RunLoop& m_runLoop;
    const ClassRegistry& m_classes;
    std::string m_resourcePath;
    std::unique_ptr<Animator> m_animator;
    std::unique_ptr<ScreenHost> m_screen;
    std::unique_ptr<InterfaceFile> m_mainInterface;
    ApplicationDelegate* m_delegate = nullptr;
    Window* m_keyWindow = nullptr;
    bool m_launched = false;
    std::function<void(const std::string&)> m_previousErrorHandler;

    friend class Probe; // the tests read, through it, what the program never asks
};

// The process's application loop: builds the application on real time and runs it until it
// quits. Returns the exit status; a launch that fails prints why and returns 1.
int applicationMain(int argc, char** argv, const ClassRegistry& classes);

} // namespace platform
