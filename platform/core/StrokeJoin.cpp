#include "platform/StrokeJoin.h"

#include <algorithm>
#include <cmath>

namespace platform {

JoinWedge joinWedge(
    StrokePoint previous, StrokePoint at, StrokePoint next, double halfWidth, double miterLimit)
{
    JoinWedge wedge;
    if (!(halfWidth > 0.0))
        return wedge;
    const double ax = at.x - previous.x, ay = at.y - previous.y;
    const double bx = next.x - at.x, by = next.y - at.y;
    const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb))
        return wedge;
    const double d1x = ax / la, d1y = ay / la, d2x = bx / lb, d2y = by / lb;
    const double cross = d1x * d2y - d1y * d2x;
    if (cross == 0.0)
        return wedge; // straight on, or straight back (nothing sticks out to either side)
    // The outer side is the one the path turns away from: the normals on that side.
    const double side = cross > 0.0 ? 1.0 : -1.0;
    const double n1x = d1y * side, n1y = -d1x * side;
    const double n2x = d2y * side, n2y = -d2x * side;
    const StrokePoint a {at.x + n1x * halfWidth, at.y + n1y * halfWidth};
    const StrokePoint b {at.x + n2x * halfWidth, at.y + n2y * halfWidth};
    // cos of half the turn is sin of half the angle between the segments; the tip lies
    // halfWidth / that from the corner, along the bisector of the two normals.
    const double dot = d1x * d2x + d1y * d2y;
    const double sinHalfAngle = std::sqrt(std::max(0.0, (1.0 + dot) / 2.0));
    const double reach = sinHalfAngle > 0.0 ? 1.0 / sinHalfAngle : INFINITY;
    if (reach <= miterLimit) {
        const double mx = n1x + n2x, my = n1y + n2y;
        const double ml = std::sqrt(mx * mx + my * my);
        const StrokePoint tip {at.x + mx / ml * halfWidth * reach, at.y + my / ml * halfWidth * reach};
        wedge.count = 4;
        wedge.points = {at, a, tip, b};
    } else {
        wedge.count = 3;
        wedge.points = {at, a, b, {}};
    }
    return wedge;
}

} // namespace platform
