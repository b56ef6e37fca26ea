#pragma once

// The geometry of a join between two straight segments of a stroke. A stroke of straight
// segments is the union of each segment's rectangle (half a line width to either side) and, at
// every point where two segments meet, a wedge on the outer side of the turn that fills the gap
// between their rectangles: a mitre up to the miter limit, a bevel beyond it.

#include <array>

namespace platform {

struct StrokePoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

struct JoinWedge {
    // The corner point, the outer corner of the incoming segment, the mitre's tip (mitres only)
    // and the outer corner of the outgoing segment: a convex polygon. Empty (count 0) where
    // the segments go on straight, or where either segment has no length.
    int count = 0;
    std::array<StrokePoint, 4> points {};
    bool mitred() const { return count == 4; }
    const StrokePoint& tip() const { return points[2]; }
};

// The wedge of the join at `at`, between the segment from `previous` and the one to `next`: a
// mitre, which becomes a bevel where the distance from `at` to the mitre's tip exceeds
// `miterLimit` half line widths: where 1 / sin(θ / 2) > `miterLimit` for the angle θ between the
// two segments, as SVG's stroke-miterlimit and Core Graphics count it.
JoinWedge joinWedge(
    StrokePoint previous, StrokePoint at, StrokePoint next, double halfWidth, double miterLimit);

} // namespace platform
