#pragma once

// The one line the program prints when it finds no display to open: what was tried and what is
// missing.

#include <string>

namespace platform {

// What the environment offered when opening the display failed.
struct DisplayAttempt {
    std::string platform; // QT_QPA_PLATFORM ("" when not set: X, or Wayland)
    std::string x11Display; // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
    bool waylandSupport = true; // Qt's Wayland platform plugin is installed
};

// "sweepgraph: no X display (DISPLAY is not set) and no Wayland support (install qt6-wayland)",
// without the line's end.
std::string displayFailureMessage(const DisplayAttempt& attempt);

} // namespace platform
