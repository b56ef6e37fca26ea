// The line printed when no display can be opened names each kind of display that was tried and
// what was missing for it.

#include "platform/core/DisplayFailure.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayAttempt;

// Each row pairs one attempt with the exact line expected for it. An empty platform name means
// both kinds were tried, so both reasons are expected, X first. That order holds for the list
// "wayland;xcb" too, which names Wayland first.
TEST(DisplayFailure, NamesWhatWasTriedAndWhatIsMissing)
{
    const struct {
        const char* name;
        // The values stand in this order: the platform asked for, the X display, the Wayland
        // display, and whether the Wayland plugin is there.
        DisplayAttempt attempt;
        // A missing plugin outranks the display name: with "wayland-0" set and no plugin, the line
        // speaks of missing support and leaves the display out.
        const char* line;
    } cases[] = {
        {"nothing set, no Wayland plugin", {"", "", "", false},
            "sweepgraph: no X display (DISPLAY is not set) and no Wayland support (install qt6-wayland)"},
        {"nothing set, Wayland plugin there", {"", "", "", true},
            "sweepgraph: no X display (DISPLAY is not set) and no Wayland display (WAYLAND_DISPLAY is not "
            "set)"},
        {"X display nobody serves", {"", ":1999", "", true},
            "sweepgraph: cannot open X display :1999 and no Wayland display (WAYLAND_DISPLAY is not set)"},
        {"both displays set, neither opens", {"", ":1", "wayland-1", true},
            "sweepgraph: cannot open X display :1 and cannot open Wayland display wayland-1"},
        {"Wayland display set, no plugin", {"", "", "wayland-0", false},
            "sweepgraph: no X display (DISPLAY is not set) and no Wayland support (install qt6-wayland)"},
        {"X asked for", {"xcb", ":5", "wayland-0", false}, "sweepgraph: cannot open X display :5"},
        {"Wayland asked for, with options", {"wayland:some-option", ":5", "", true},
            "sweepgraph: no Wayland display (WAYLAND_DISPLAY is not set)"},
        {"Wayland asked for, no plugin", {"wayland", "", "wayland-0", false},
            "sweepgraph: no Wayland support (install qt6-wayland)"},
        {"a list of both", {"wayland;xcb", "", "", false},
            "sweepgraph: no X display (DISPLAY is not set) and no Wayland support (install qt6-wayland)"},
        {"another platform", {"eglfs", ":0", "", true},
            "sweepgraph: cannot open display on the 'eglfs' platform"},
        {"a name that only starts like one", {"xcbfoo", ":0", "", true},
            "sweepgraph: cannot open display on the 'xcbfoo' platform"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs,
    // each by its name.
    for (const auto& c : cases)
        EXPECT_EQ(platform::displayFailureMessage(c.attempt), c.line) << c.name;
}

} // namespace
