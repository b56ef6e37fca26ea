#pragma once

// What the application shows itself on: the backend's screen, which the core's Application
// drives through the launch and the run. It shows the launch picture, the status strip, a message
// about an unexpected error and the window; it keeps the keyboard focus on the screen in front;
// it turns between screens (TransitionHost). Only the platform includes this.

#include <string>

namespace platform {

class TransitionHost;
class ViewServices;
class Window;

class ScreenHost {
public:
    virtual ~ScreenHost() = default;

    // What the views of the window reach through their backings.
    virtual ViewServices& viewServices() = 0;
    virtual TransitionHost& transitions() = 0;

    // Reads the picture shown while the application launches: false when `path` is missing or no
    // picture the backend can show.
    virtual bool loadLaunchPicture(const std::string& path) = 0;
    // Shows the picture read over everything; the screen takes no input while it shows. What is
    // shown reaches the display before the launch goes on, where the backend draws at once.
    virtual void showLaunchPicture() = 0;
    // The launch has succeeded: the picture goes (as soon as the launch's pause lets the screen
    // draw again), and the frontmost screen's first control takes the keyboard focus.
    virtual void launchFinished() = 0;
    // Whether the sound file at `path` is one the backend fetches only when it is first played
    // (and says then if it cannot be), so that the launch does not look for it.
    virtual bool fetchesSoundWhenPlayed(const std::string& /*path*/) const { return false; }

    virtual void setStatusStripHidden(bool hidden) = 0;
    // A message about an unexpected error, across the top of the screen above everything else,
    // until it is clicked or the next one replaces it.
    virtual void showErrorMessage(const std::string& message) = 0;

    // Shows `window` on the screen, below the status strip, as the key window.
    virtual void showWindow(Window& window) = 0;
    // Lets go of the window before it goes.
    virtual void releaseWindow() = 0;

    // After the screen changed: the keyboard focus, and with it a screen reader, moves into the
    // frontmost screen, back to where it was when that screen was last left.
    virtual void moveFocusToFrontmostScreen() = 0;
};

} // namespace platform
