#pragma once

#include <algorithm>
#include <array>

namespace platform {

// How large the window is shown: a factor on every point, from points to pixels, in the steps a
// web browser offers. The program keeps no settings, so every launch starts at 100 % (or smaller,
// where the window would not fit on the screen).
struct Zoom {
    static constexpr std::array<double, 13> steps {
        0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
    static constexpr double smallest = steps.front();
    static constexpr double largest = steps.back();

    // The next step above `current` (the largest stays), and the next one below it.
    static double larger(double current);
    static double smaller(double current);

    // The largest step up to `upTo` at which content of `width` x `height` points, with a window
    // frame of `frameWidth` x `frameHeight` pixels round it, fits in `availableWidth` x
    // `availableHeight` pixels; the smallest step where none does.
    static double fitting(double width, double height, double frameWidth, double frameHeight,
        double availableWidth, double availableHeight, double upTo = 1.0);

    // Content of `width` x `height` points in a window of `windowWidth` x `windowHeight` pixels:
    // shown at the largest scale that fits (proportions kept, any fraction), centred, in whole
    // pixels. What is left round it is the window's own.
    struct Fit {
        double scale = 1.0;
        int x = 0, y = 0, width = 0, height = 0; // the content's place in the window, in pixels
    };
    static Fit fit(double width, double height, int windowWidth, int windowHeight);
};

} // namespace platform
