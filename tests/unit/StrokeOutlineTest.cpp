// The stroke's outline against what a stroke is: each segment's rectangle half a line width to
// either side, round caps on the circle about the ends, mitres whose tip lies half a width over
// sin(θ / 2) from the corner for the angle θ between the segments, and bevels where that would
// exceed the miter limit of 10 half widths. Whether a point is covered is the outline's winding
// number, counted here, so that the pieces must also turn the same way round.

#include "platform/core/StrokeOutline.h"
#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/core/OverlayMarkLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::LineCap;
using platform::OutlinePiece;
using platform::OutlineResolution;
using platform::StrokePoint;
using platform::StrokeStyle;

constexpr double halfWidth = 2.0;

std::vector<OutlinePiece> outline(
    const std::vector<StrokePoint>& run, LineCap cap, double pixelsPerPoint = 1.0)
{
    std::vector<OutlinePiece> pieces;
    platform::outlineRun(run, StrokeStyle {halfWidth, cap, 10.0}, OutlineResolution(pixelsPerPoint), pieces);
    return pieces;
}

// The sum of the pieces' winding numbers about `p`.
int winding(const std::vector<OutlinePiece>& pieces, StrokePoint p)
{
    int total = 0;
    for (const OutlinePiece& piece : pieces) {
        const auto& v = piece.points;
        for (size_t i = 0; i < v.size(); ++i) {
            const StrokePoint& a = v[i];
            const StrokePoint& b = v[(i + 1) % v.size()];
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && side > 0)
                ++total;
            else if (a.y > p.y && b.y <= p.y && side < 0)
                --total;
        }
    }
    return total;
}

bool covered(const std::vector<OutlinePiece>& pieces, StrokePoint p) { return winding(pieces, p) != 0; }

double distance(StrokePoint a, StrokePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(StrokeOutline, EveryPieceTurnsTheSameWayRound)
{
    for (const LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square})
        for (const OutlinePiece& piece : outline({{0, 0}, {10, 0}, {10, 10}, {-5, 3}}, cap)) {
            double twice = 0.0;
            for (size_t i = 0; i < piece.points.size(); ++i) {
                const StrokePoint& a = piece.points[i];
                const StrokePoint& b = piece.points[(i + 1) % piece.points.size()];
                twice += a.x * b.y - b.x * a.y;
            }
            EXPECT_GT(twice, 0.0);
        }
}

TEST(StrokeOutline, ASegmentIsItsRectangleHalfAWidthToEitherSide)
{
    const auto pieces = outline({{1, 1}, {11, 1}}, LineCap::Butt);
    ASSERT_EQ(pieces.size(), 1u);
    const std::vector<StrokePoint> corners {{1, -1}, {11, -1}, {11, 3}, {1, 3}};
    ASSERT_EQ(pieces[0].points.size(), 4u);
    for (const StrokePoint& c : corners) {
        bool found = false;
        for (const StrokePoint& p : pieces[0].points)
            found |= distance(p, c) < 1e-12;
        EXPECT_TRUE(found) << "corner (" << c.x << ", " << c.y << ")";
    }
    EXPECT_TRUE(pieces[0].convex);
    ASSERT_TRUE(pieces[0].band);
    EXPECT_EQ(pieces[0].band->from, (StrokePoint {1, 1}));
    EXPECT_EQ(pieces[0].band->to, (StrokePoint {11, 1}));
    EXPECT_EQ(pieces[0].band->halfWidth, halfWidth);
}

TEST(StrokeOutline, ARoundCapsPointsLieOnTheCircleAboutTheEnd)
{
    // A slanting segment, so that nothing lines up with the axes by chance.
    const StrokePoint start {3, 4}, end {9, 12};
    for (const double ratio : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE("pixels per point " + std::to_string(ratio));
        const auto pieces = outline({start, end}, LineCap::Round, ratio);
        ASSERT_EQ(pieces.size(), 3u); // the rectangle, then a cap at either end
        const int steps
            = std::max(6, static_cast<int>(std::ceil(3.141592653589793 * halfWidth * ratio / 1.5)));
        for (const auto& [piece, centre, other] :
            {std::tuple {pieces[1], start, end}, std::tuple {pieces[2], end, start}}) {
            // Two points reach into the stroke; the rest run round the back of the end.
            ASSERT_EQ(piece.points.size(), static_cast<size_t>(steps) + 3);
            int onCircle = 0;
            for (const StrokePoint& p : piece.points) {
                if (std::abs(distance(p, centre) - halfWidth) > 1e-9)
                    continue;
                ++onCircle;
                // On the half away from the segment.
                EXPECT_LE(
                    (p.x - centre.x) * (other.x - centre.x) + (p.y - centre.y) * (other.y - centre.y), 1e-9);
            }
            EXPECT_EQ(onCircle, steps + 1);
            // The disc's far point is covered, a point just beyond it is not.
            const double len = distance(start, end);
            const StrokePoint away {(centre.x - other.x) / len, (centre.y - other.y) / len};
            EXPECT_TRUE(covered(pieces, {centre.x + away.x * 1.9, centre.y + away.y * 1.9}));
            EXPECT_FALSE(covered(pieces, {centre.x + away.x * 2.1, centre.y + away.y * 2.1}));
        }
    }
}

TEST(StrokeOutline, AButtEndStopsAtTheEndAndASquareOneHalfAWidthBeyond)
{
    EXPECT_TRUE(covered(outline({{0, 0}, {10, 0}}, LineCap::Butt), {9.9, 1.9}));
    EXPECT_FALSE(covered(outline({{0, 0}, {10, 0}}, LineCap::Butt), {10.1, 0}));
    EXPECT_TRUE(covered(outline({{0, 0}, {10, 0}}, LineCap::Square), {11.9, 1.9}));
    EXPECT_FALSE(covered(outline({{0, 0}, {10, 0}}, LineCap::Square), {12.1, 0}));
    EXPECT_TRUE(covered(outline({{0, 0}, {10, 0}}, LineCap::Square), {-1.9, -1.9}));
}

TEST(StrokeOutline, ARightAngleIsMitredToItsTip)
{
    // Right, then down the screen: the outer corner is up and to the right, √2 half widths out.
    const auto pieces = outline({{0, 0}, {10, 0}, {10, 10}}, LineCap::Butt);
    const StrokePoint tip {10 + halfWidth, -halfWidth};
    bool tipFound = false;
    for (const OutlinePiece& piece : pieces)
        for (const StrokePoint& p : piece.points)
            tipFound |= distance(p, tip) < 1e-12;
    EXPECT_TRUE(tipFound);
    EXPECT_NEAR(distance(tip, {10, 0}), halfWidth / std::sin(3.141592653589793 / 4), 1e-12);
    EXPECT_TRUE(covered(pieces, {11.95, -1.95}));
    EXPECT_FALSE(covered(pieces, {12.05, -2.05}));
    // The inside of the turn is only the rectangles: nothing beyond them.
    EXPECT_FALSE(covered(pieces, {7.9, 2.1}));
}

// A spike: along x, then back at angle θ to the way it came, at ratios 1 / sin(θ / 2) either side
// of the limit. Mitred, the spike reaches its tip; bevelled, nothing lies further out from the
// corner than half a width.
struct SpikeCase {
    const char* name;
    double ratio; // 1 / sin(θ / 2)
    bool mitred;
};

class Spike : public ::testing::TestWithParam<SpikeCase> { };

TEST_P(Spike, IsMitredUpToTheLimitAndBevelledBeyond)
{
    const SpikeCase& c = GetParam();
    const double theta = 2.0 * std::asin(1.0 / c.ratio);
    const StrokePoint corner {20, 0};
    const StrokePoint back {corner.x - 20 * std::cos(theta), 20 * std::sin(theta)};
    const auto pieces = outline({{0, 0}, corner, back}, LineCap::Round);
    // The outer side of the turn is away from where the path comes back: up the screen, along the
    // bisector of the two segments' outer normals, which points from the corner out along +x
    // tilted by θ / 2 upwards.
    const StrokePoint out {std::cos(theta / 2), -std::sin(theta / 2)};
    const double reach = halfWidth * c.ratio;
    const auto at = [&](double d) { return StrokePoint {corner.x + out.x * d, corner.y + out.y * d}; };
    EXPECT_EQ(covered(pieces, at(reach - 0.05)), c.mitred);
    EXPECT_FALSE(covered(pieces, at(reach + 0.05)));
    if (!c.mitred) {
        EXPECT_FALSE(covered(pieces, at(halfWidth + 0.05)));
    }
    EXPECT_TRUE(covered(pieces, at(halfWidth * std::cos((3.141592653589793 - theta) / 2) - 0.05)));
}

INSTANTIATE_TEST_SUITE_P(Ratios, Spike,
    ::testing::Values(SpikeCase {"Five", 5.0, true}, SpikeCase {"JustWithinTheLimit", 9.95, true},
        SpikeCase {"JustBeyondTheLimit", 10.05, false}, SpikeCase {"Twenty", 20.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrokeOutline, ALayersStrokeLeavesOutASegmentTooShortToHaveADirection)
{
    // A first segment of a ten-thousandth of a point, nearly back along the next: taken as a turn,
    // its mitre would reach far to the left.
    platform::ShapeLayer shape;
    shape.setStrokeColor(platform::Color::blackColor());
    shape.setLineWidth(static_cast<float>(2 * halfWidth));
    shape.setLineCap(LineCap::Butt);
    platform::Path path;
    path.moveToPoint(10.0f, 10.0f);
    path.addLineToPoint(10.0001f, 10.0002f);
    path.addLineToPoint(30.0f, 10.0f);
    shape.setPath(std::move(path));
    const auto pieces = platform::strokeOutline(shape, OutlineResolution(1.0));
    for (const OutlinePiece& piece : pieces)
        for (const StrokePoint& p : piece.points)
            EXPECT_GE(p.x, 10.0 - 1e-3);
    EXPECT_TRUE(covered(pieces, {20, 11.9}));
    shape.setStrokeColor(platform::Color::clearColor());
    EXPECT_TRUE(platform::strokeOutline(shape, OutlineResolution(1.0)).empty());
}

} // namespace

namespace {

// The pointer mark over a 200 × 100 view with a 3-point border, for a label 40 points wide on a
// font of ascent 9 and descent 3: inside the border, the dot held 4 points (its radius) in from
// it, the label's box 3 points in from the border's inner edge along the top, 3 points of padding
// about the text, on the side away from the dot.
struct MarkCase {
    const char* name;
    std::optional<platform::Point> dot;
    std::optional<StrokePoint> drawnDot;
    double labelLeft;
};

class PointerMark : public ::testing::TestWithParam<MarkCase> { };

TEST_P(PointerMark, LiesInsideTheBorderWithTheLabelAwayFromTheDot)
{
    const MarkCase& c = GetParam();
    platform::OverlayMark mark;
    mark.dot = c.dot;
    mark.label = "x = 1, f(x) = 2";
    const auto layout = platform::layOutOverlayMark(mark, {0, 0, 200, 100}, 3.0f, {40, 9, 3});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->inside, (platform::MarkBox {3, 3, 194, 94}));
    EXPECT_EQ(layout->dot, c.drawnDot);
    EXPECT_EQ(layout->label, (platform::MarkBox {c.labelLeft, 6, 46, 18}));
    EXPECT_EQ(layout->textOrigin, (StrokePoint {c.labelLeft + 3, 6 + 3 + 9}));
}

INSTANTIATE_TEST_SUITE_P(Dots, PointerMark,
    ::testing::Values(MarkCase {"NoDot", std::nullopt, std::nullopt, 6},
        MarkCase {"DotOnTheLeft", platform::Point {50, 40}, StrokePoint {50, 40}, 197 - 3 - 46},
        MarkCase {"DotOnTheRight", platform::Point {150, 40}, StrokePoint {150, 40}, 6},
        MarkCase {"DotBeyondTheTopLeft", platform::Point {-30, -500}, StrokePoint {7, 7}, 197 - 3 - 46},
        MarkCase {"DotBeyondTheBottomRight", platform::Point {900, 1e9f}, StrokePoint {193, 93}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerMarkRoom, NoneWhereTheBorderLeavesNoRoom)
{
    EXPECT_FALSE(platform::layOutOverlayMark(platform::OverlayMark {}, {0, 0, 6, 100}, 3.0f, {40, 9, 3}));
}

} // namespace

namespace {

// The border's band: from the rounded edge of the bounds to the edge the border's width further
// in, whose corners keep what is left of the radius (none once the width takes it all).
struct BandCase {
    const char* name;
    double radius, width;
    platform::RoundedBox inner;
};

class BorderBand : public ::testing::TestWithParam<BandCase> { };

TEST_P(BorderBand, RunsFromTheRoundedEdgeToTheEdgeTheWidthIn)
{
    const BandCase& c = GetParam();
    const platform::BorderBand band = platform::borderBand({10, 20, 280, 200, c.radius}, c.width);
    EXPECT_EQ(band.outer.left, 10);
    EXPECT_EQ(band.outer.top, 20);
    EXPECT_EQ(band.outer.width, 280);
    EXPECT_EQ(band.outer.height, 200);
    EXPECT_EQ(band.outer.radius, c.radius);
    EXPECT_EQ(band.inner.left, c.inner.left);
    EXPECT_EQ(band.inner.top, c.inner.top);
    EXPECT_EQ(band.inner.width, c.inner.width);
    EXPECT_EQ(band.inner.height, c.inner.height);
    EXPECT_EQ(band.inner.radius, c.inner.radius);
}

INSTANTIATE_TEST_SUITE_P(Borders, BorderBand,
    ::testing::Values(BandCase {"TheGraphs", 4, 3, {13, 23, 274, 194, 1}},
        BandCase {"WiderThanTheRadius", 2, 3, {13, 23, 274, 194, 0}},
        BandCase {"SquareCorners", 0, 1, {11, 21, 278, 198, 0}},
        BandCase {"FillingTheBounds", 4, 120, {130, 140, 40, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
