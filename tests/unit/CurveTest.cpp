// The curve's path: its numbers, to the last bit, from the constant and the bounds alone (the view
// that carries it: GraphingViewFromFileTest). No Qt here: the WebAssembly lane runs these too.

#include "GraphingView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the sampled curve that GraphingView::curvePath builds: one MoveTo at the left start, then
// 36 LineTo samples, so 37 elements in all. The table holds chosen samples for C = 1; the other
// two tests set the paths for C = 0 and C = -1 beside the path for C = 1, sample by sample. Since
// index 0 is the MoveTo, a row's point is also its index in elements().
struct CurveRow {
    int point; // 1-based, as the path's line segments count
    float x;
    float y;
};

// C = 1 on bounds (0, 0, 280, 200), to the last bit.
const CurveRow workedExample[] = {
    {1, 9.99999619f, 100.0f},
    {2, 17.2415447f, 98.2421951f},
    {3, 24.4830914f, 95.6896744f},
    {4, 31.7246399f, 90.4820938f},
    {5, 38.9661865f, 66.0768051f},
    {6, 46.207737f, 134.793579f},
    {14, 104.140121f, -0.620254517f},
    {15, 111.381676f, 208.807343f},
    {19, 140.34787f, 128.574112f},
    {23, 169.314072f, 229.925781f},
    {24, 176.555618f, 18.5606308f},
    {36, 263.454193f, 98.4324341f},
};

TEST(Curve, WorkedExampleMatchesToTheLastBit)
{
    const platform::Path path = GraphingView::curvePath(1.0f, {0, 0, 280, 200});
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 37u);
    EXPECT_EQ(e[0].kind, platform::Path::Element::Kind::MoveTo);
    EXPECT_EQ(e[0].point, (platform::Point {10.0f, 100.0f}));
    for (const auto& row : workedExample) {
        SCOPED_TRACE(row.point);
        EXPECT_EQ(e[row.point].kind, platform::Path::Element::Kind::LineTo);
        // EXPECT_EQ on floats allows no tolerance, and nine significant digits are enough to name
        // one float exactly. Samples lie about 7.24155 apart, so point 6 is near 10 + 5 * 7.24155
        // = 46.2077.
        EXPECT_EQ(e[row.point].point.x, row.x);
        EXPECT_EQ(e[row.point].point.y, row.y);
    }
}

using Kind = platform::Path::Element::Kind;

TEST(Curve, ZeroConstantIsAFlatLineOnTheMiddle)
{
    const platform::Rect bounds {0, 0, 280, 200};
    const platform::Path flatPath = GraphingView::curvePath(0.0f, bounds);
    const platform::Path onePath = GraphingView::curvePath(1.0f, bounds);
    const auto& flat = flatPath.elements();
    const auto& one = onePath.elements();
    ASSERT_EQ(flat.size(), 37u);
    ASSERT_EQ(one.size(), 37u);
    EXPECT_EQ(flat[0].point, (platform::Point {10.0f, 100.0f}));
    for (size_t i = 1; i < flat.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flat[i].kind, Kind::LineTo);
        EXPECT_EQ(flat[i].point.y, 100.0f);
        EXPECT_EQ(flat[i].point.x, one[i].point.x) << "the samples do not depend on C";
    }
    EXPECT_EQ(flat[36].point.x, 263.454193f) << "ends at the 36th sample, short of x0 + w";
}

TEST(Curve, NegativeConstantMirrorsAboutTheMiddle)
{
    const platform::Rect bounds {0, 0, 280, 200};
    const platform::Path negativePath = GraphingView::curvePath(-1.0f, bounds);
    const platform::Path positivePath = GraphingView::curvePath(1.0f, bounds);
    const auto& negative = negativePath.elements();
    const auto& positive = positivePath.elements();
    ASSERT_EQ(negative.size(), 37u);
    // Up to rounding, each y is 200 minus the one for C = 1: point 2 gives 200 - 98.2421951 =
    // 101.757805.
    const struct {
        int point;
        float y;
    } rows[] = {{2, 101.757805f}, {3, 104.310326f}, {4, 109.517906f}, {5, 133.923187f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.point);
        EXPECT_EQ(negative[row.point].point.y, row.y);
    }
    for (size_t i = 1; i < negative.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(negative[i].point.x, positive[i].point.x);
        // Floats near 200 are about 1.5e-5 apart and the two sides round separately, so the
        // distances from the middle agree only nearly; 1e-4 leaves room for that.
        EXPECT_NEAR(negative[i].point.y - 100.0f, 100.0f - positive[i].point.y, 1e-4f);
    }
}

} // namespace
