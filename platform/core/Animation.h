#pragma once

#include "platform/Geometry.h"

namespace platform {

// One frame's move in an animation block: from `from` to `to` over `duration` seconds from
// `start` on the run loop's clock, along the ease-in-ease-out curve.
struct Animation {
    Rect from;
    Rect to;
    double start = 0.0;
    double duration = 0.0;

    // Where the picture is at `t`: `from` until the start, exactly `to` from the end on.
    Rect frameAt(double t) const;
    bool isOverAt(double t) const;

    // The ease-in-ease-out timing curve, a cubic Bezier through (0.42, 0) and (0.58, 1).
    static double easeInEaseOut(double t);
};

} // namespace platform
