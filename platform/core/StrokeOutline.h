#pragma once

// A stroke's outline as polygons to fill. Every backend fills these and strokes nothing itself,
// so that a curve is the same picture in each, to the antialiasing.
//
// A stroke of straight segments is the union of convex pieces: each segment's rectangle (half a
// line width to either side), at each point where two segments meet the wedge on the outer side
// of the turn (a mitre up to the miter limit, a bevel beyond it, StrokeJoin), and a cap at either
// end of a run. Pieces that only touched would leave a faint seam where each blends a pixel's
// coverage with what lies under it, so a join's piece reaches a little way (`overlap`) back along
// its segments' centre lines, which lies inside the stroke all the same. Every piece runs the same way round
// (its signed area positive in coordinates whose y axis grows downwards: clockwise on the screen), so that
// filled together with the non-zero rule they make the union.

#include "platform/Layer.h"
#include "platform/StrokeJoin.h"

#include <optional>
#include <vector>

namespace platform {

// A segment's rectangle is also told as the segment and half the rectangle's width: a painter
// may have a quicker way with a band about a line (Qt's rasterizer has) than with a polygon.
struct OutlineBand {
    StrokePoint from;
    StrokePoint to;
    double halfWidth = 0.0;
};

struct OutlinePiece {
    std::vector<StrokePoint> points;
    bool convex = true;
    std::optional<OutlineBand> band;
};

struct StrokeStyle {
    double halfWidth = 0.5;
    LineCap cap = LineCap::Butt;
    double miterLimit = ShapeLayer::miterLimit;
};

// How finely an outline is cut for a device: a round cap's steps are about 1.5 device pixels
// long, and the joins reach two device pixels into their segments.
struct OutlineResolution {
    explicit OutlineResolution(double pixelsPerPoint);
    double pixelsPerPoint;
    double overlap;
    int roundCapSteps(double halfWidth) const;
};

// The outline of one run of points (as ShapeLayer::strokeRuns gives them), added to `pieces` in
// this order: the segments' rectangles, the joins' wedges, the start cap, the end cap. A run of
// fewer than two points has no outline.
void outlineRun(const std::vector<StrokePoint>& run, const StrokeStyle& style,
    const OutlineResolution& resolution, std::vector<OutlinePiece>& pieces);

// The outline of a shape layer's stroke, every run's pieces in turn; none where the layer draws
// no stroke (a clear colour or no width).
std::vector<OutlinePiece> strokeOutline(const ShapeLayer& shape, const OutlineResolution& resolution);

// A layer's border, filled rather than stroked: the band between the rounded edge of its bounds
// and the edge `borderWidth` further in, whose corners keep what is left of the radius, to be
// filled with the even-odd rule. (The stroke of the edge half the width in, as wide.) Where the
// border fills the bounds there is no inner edge (width or height 0).
struct RoundedBox {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0, radius = 0.0;
    bool isEmpty() const { return !(width > 0.0) || !(height > 0.0); }
};
struct BorderBand {
    RoundedBox outer;
    RoundedBox inner;
};
BorderBand borderBand(const RoundedBox& bounds, double borderWidth);

} // namespace platform
