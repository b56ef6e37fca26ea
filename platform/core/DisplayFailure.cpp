/*
 * Builds the one-line message for a display that could not be opened. The platform list decides
 * which of X and Wayland were tried, and each one tried contributes its own reason from the
 * environment values in the attempt.
 */
#include "platform/core/DisplayFailure.h"

#include <algorithm>

namespace platform {
namespace {

std::string x11Part(const DisplayAttempt& a)
{
    if (a.x11Display.empty())
        return "no X display (DISPLAY is not set)";
    return "cannot open X display " + a.x11Display;
}

std::string waylandPart(const DisplayAttempt& a)
{
    if (!a.waylandSupport)
        return "no Wayland support (install qt6-wayland)";
    if (a.waylandDisplay.empty())
        return "no Wayland display (WAYLAND_DISPLAY is not set)";
    return "cannot open Wayland display " + a.waylandDisplay;
}

bool names(const std::string& platforms, const std::string& name)
{
    // QT_QPA_PLATFORM may list several, "wayland;xcb", each with options after a colon.
    std::size_t start = 0;
    // With no further ';' the entry runs to the end of the list, and start then becomes size() +
    // 1, which ends the loop.
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        // Only the part before a colon counts, and it must match whole: "xcb:option" names "xcb",
        // but "wayland-egl" does not name "wayland".
        if (entry.substr(0, entry.find(':')) == name)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string displayFailureMessage(const DisplayAttempt& attempt)
{
    // An unset platform counts as both, so the message then gives both reasons.
    const bool x11 = attempt.platform.empty() || names(attempt.platform, "xcb");
    const bool wayland = attempt.platform.empty() || names(attempt.platform, "wayland");
    std::string message = "sweepgraph: ";
    if (x11 && wayland)
        message += x11Part(attempt) + " and " + waylandPart(attempt);
    else if (x11)
        message += x11Part(attempt);
    else if (wayland)
        message += waylandPart(attempt);
    else
        message += "cannot open display on the '" + attempt.platform + "' platform";
    return message;
}

} // namespace platform
