#include "platform/core/StrokeOutline.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double pi = 3.141592653589793;

struct Vector {
    double x = 0.0;
    double y = 0.0;
};

StrokePoint operator+(StrokePoint p, Vector v) { return {p.x + v.x, p.y + v.y}; }
StrokePoint operator-(StrokePoint p, Vector v) { return {p.x - v.x, p.y - v.y}; }
Vector operator*(Vector v, double k) { return {v.x * k, v.y * k}; }
Vector operator-(Vector v) { return {-v.x, -v.y}; }
// The normal on the left of the direction, as the screen shows it (y downwards).
Vector normal(Vector d) { return {d.y, -d.x}; }

struct Direction {
    Vector d; // unit vector along the segment
    double length = 0.0;
};

Direction directionOf(const StrokePoint& from, const StrokePoint& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    return {length > 0.0 ? Vector {dx / length, dy / length} : Vector {}, length};
}

// A polygon's signed area (positive where it runs clockwise on the screen) and whether it is
// convex (its corners all turn the same way, leaving out those that hardly turn).
struct Measure {
    double area = 0.0;
    bool convex = true;
};

Measure measure(const std::vector<StrokePoint>& polygon)
{
    Measure m;
    double twice = 0.0;
    int sign = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const StrokePoint& p0 = polygon[i];
        const StrokePoint& p1 = polygon[(i + 1) % n];
        const StrokePoint& p2 = polygon[(i + 2) % n];
        twice += p0.x * p1.y - p1.x * p0.y;
        const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p1.x, by = p2.y - p1.y;
        const double cross = ax * by - ay * bx;
        if (std::abs(cross) < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            m.convex = false;
        sign = s;
    }
    m.area = twice / 2.0;
    return m;
}

// Adds `points` as a piece turned the common way round; a piece with no area adds nothing.
void addPiece(std::vector<StrokePoint> points, std::vector<OutlinePiece>& pieces,
    std::optional<OutlineBand> band = std::nullopt)
{
    const Measure m = measure(points);
    if (!(m.area != 0.0))
        return;
    if (m.area < 0.0)
        std::reverse(points.begin(), points.end());
    pieces.push_back({std::move(points), m.convex, band});
}

// The cap at `end`, on the side away from `inward` (the unit vector into the stroke), reaching
// `overlap` into the stroke. A round cap's points run from the side `side` (a unit normal) round
// the back to the other side.
void addCap(StrokePoint end, Vector inward, double overlap, const StrokeStyle& style,
    const OutlineResolution& resolution, std::vector<OutlinePiece>& pieces)
{
    const double halfWidth = style.halfWidth;
    const Vector side = normal(inward);
    std::vector<StrokePoint> cap;
    if (style.cap == LineCap::Round) {
        const int steps = resolution.roundCapSteps(halfWidth);
        cap.reserve(static_cast<size_t>(steps) + 3);
        cap.push_back(end + inward * overlap + side * halfWidth);
        for (int i = 0; i <= steps; ++i) {
            const double angle = pi * i / steps; // from `side`, through the back, to -`side`
            const double c = std::cos(angle), s = std::sin(angle);
            cap.push_back(end + Vector {side.x * c - inward.x * s, side.y * c - inward.y * s} * halfWidth);
        }
        cap.push_back(end + inward * overlap - side * halfWidth);
    } else if (style.cap == LineCap::Square) {
        cap = {end + inward * overlap + side * halfWidth, end - inward * halfWidth + side * halfWidth,
            end - inward * halfWidth - side * halfWidth, end + inward * overlap - side * halfWidth};
    } else {
        return;
    }
    addPiece(std::move(cap), pieces);
}

} // namespace

OutlineResolution::OutlineResolution(double pixelsPerPoint)
    : pixelsPerPoint(pixelsPerPoint > 0.0 ? pixelsPerPoint : 1.0)
    , overlap(2.0 / this->pixelsPerPoint)
{
}

int OutlineResolution::roundCapSteps(double halfWidth) const
{
    const double deviceRadius = halfWidth * pixelsPerPoint;
    return std::clamp(static_cast<int>(std::ceil(pi * deviceRadius / 1.5)), 6, 48);
}

void outlineRun(const std::vector<StrokePoint>& run, const StrokeStyle& style,
    const OutlineResolution& resolution, std::vector<OutlinePiece>& pieces)
{
    if (run.size() < 2 || !(style.halfWidth > 0.0))
        return;
    const double halfWidth = style.halfWidth;
    const double overlap = resolution.overlap;
    const size_t segments = run.size() - 1;
    std::vector<Direction> directions(segments);
    for (size_t i = 0; i < segments; ++i)
        directions[i] = directionOf(run[i], run[i + 1]);

    for (size_t i = 0; i < segments; ++i) {
        const Vector n = normal(directions[i].d) * halfWidth;
        addPiece({run[i] + n, run[i + 1] + n, run[i + 1] - n, run[i] - n}, pieces,
            OutlineBand {run[i], run[i + 1], halfWidth});
    }
    for (size_t i = 1; i < segments; ++i) {
        const Direction& in = directions[i - 1];
        const Direction& out = directions[i];
        const StrokePoint p = run[i];
        // Back along the segments, no further than they reach: what a join's piece covers of
        // them lies within their rectangles.
        const Vector back = in.d * std::min(overlap, in.length),
                     ahead = out.d * std::min(overlap, out.length);
        const JoinWedge wedge = joinWedge(run[i - 1], p, run[i + 1], halfWidth, style.miterLimit);
        std::vector<StrokePoint> piece;
        if (wedge.count > 0) {
            const StrokePoint a = wedge.points[1], b = wedge.points[static_cast<size_t>(wedge.count) - 1];
            // From the centre lines straight to the outer corners: no edge of the piece runs along
            // a rectangle's, where both would cover the same part of the pixels on it and,
            // filled one over the other, blend it in twice.
            piece = {p - back, a};
            if (wedge.mitred())
                piece.push_back(wedge.tip());
            piece.insert(piece.end(), {b, p + ahead});
        } else if (in.d.x * out.d.x + in.d.y * out.d.y > 0.0) {
            // Straight on: the two ends meet square; a band across them.
            const Vector n = normal(in.d) * halfWidth;
            piece = {p - back + n, p + ahead + n, p + ahead - n, p - back - n};
        } else {
            continue; // straight back: nothing sticks out
        }
        addPiece(std::move(piece), pieces);
    }
    const Direction& first = directions.front();
    addCap(run.front(), first.d, std::min(overlap, first.length), style, resolution, pieces);
    const Direction& last = directions.back();
    addCap(run.back(), -last.d, std::min(overlap, last.length), style, resolution, pieces);
}

std::vector<OutlinePiece> strokeOutline(const ShapeLayer& shape, const OutlineResolution& resolution)
{
    std::vector<OutlinePiece> pieces;
    if (shape.strokeColor().isClear() || !(shape.lineWidth() > 0.0f))
        return pieces;
    const StrokeStyle style {shape.lineWidth() / 2.0, shape.lineCap(), ShapeLayer::miterLimit};
    for (const auto& run : shape.strokeRuns())
        outlineRun(run, style, resolution, pieces);
    return pieces;
}

BorderBand borderBand(const RoundedBox& bounds, double borderWidth)
{
    const double w = std::max(0.0, borderWidth);
    BorderBand band;
    band.outer = bounds;
    band.outer.radius = std::max(0.0, bounds.radius);
    band.inner = {bounds.left + w, bounds.top + w, std::max(0.0, bounds.width - 2 * w),
        std::max(0.0, bounds.height - 2 * w), std::max(0.0, band.outer.radius - w)};
    return band;
}

} // namespace platform
