#include "GraphingView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CurveRow {
    int point; // 1-based, as the path's line segments count
    float x;
    float y;
};

// C = 1 on bounds (0, 0, 280, 200), to the last bit.
const CurveRow workedExample[] = {
    {1, 9.99999619f, 100.0f},        {2, 17.2415447f, 98.2421951f},  {3, 24.4830914f, 95.6896744f},
    {4, 31.7246399f, 90.4820938f},   {5, 38.9661865f, 66.0768051f},  {6, 46.207737f, 134.793579f},
    {14, 104.140121f, -0.620254517f}, {15, 111.381676f, 208.807343f}, {19, 140.34787f, 128.574112f},
    {23, 169.314072f, 229.925781f},  {24, 176.555618f, 18.5606308f}, {36, 263.454193f, 98.4324341f},
};

TEST(Curve, WorkedExampleMatchesToTheLastBit)
{
    const platform::Path path = GraphingView::curvePath(1.0f, {0, 0, 280, 200});
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 37u);
    EXPECT_EQ(e[0].kind, platform::Path::Element::Kind::MoveTo);
    EXPECT_EQ(e[0].point, (platform::Point{10.0f, 100.0f}));
    for (const auto& row : workedExample) {
        SCOPED_TRACE(row.point);
        EXPECT_EQ(e[row.point].kind, platform::Path::Element::Kind::LineTo);
        EXPECT_EQ(e[row.point].point.x, row.x);
        EXPECT_EQ(e[row.point].point.y, row.y);
    }
}

} // namespace
