// The timing of one frame's move in an animation block, without views or backend.

#include "platform/core/Animation.h"

#include <gtest/gtest.h>

namespace {

using platform::Animation;
using platform::Rect;

// Reference values of the curve through (0.42, 0) and (0.58, 1), solved independently.
constexpr double curveAtQuarter = 0.1291619310;
constexpr double curveAtThreeQuarters = 0.8708380690;

TEST(EaseInEaseOut, FollowsTheCubicBezierCurve)
{
    const struct {
        double t;
        double expected;
    } rows[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.1, 0.0197224535}, {0.25, curveAtQuarter}, {0.5, 0.5},
        {0.75, curveAtThreeQuarters}, {1.0, 1.0}, {2.0, 1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.t);
        EXPECT_NEAR(Animation::easeInEaseOut(row.t), row.expected, 1e-9);
    }
}

TEST(Animation, FrameAtATimeFollowsTheCurveFromStartToEnd)
{
    // From (0, 0, 100, 50) to (200, 100, 300, 150): each of x, y, width and height moves by 200,
    // 100, 200, 100, so the frame at a fraction f of the curve is (200f, 100f, 100 + 200f, 50 + 100f).
    const Animation move {{0.0f, 0.0f, 100.0f, 50.0f}, {200.0f, 100.0f, 300.0f, 150.0f}, 2.0, 4.0};
    auto along = [](double f) {
        return Rect {static_cast<float>(200.0 * f), static_cast<float>(100.0 * f),
            static_cast<float>(100.0 + 200.0 * f), static_cast<float>(50.0 + 100.0 * f)};
    };
    const struct {
        const char* name;
        double t;
        double curve;
        bool over;
    } rows[] = {
        {"before the start", 0.0, 0.0, false},
        {"at the start", 2.0, 0.0, false},
        {"a quarter of the way in time", 3.0, curveAtQuarter, false},
        {"halfway", 4.0, 0.5, false},
        {"three quarters", 5.0, curveAtThreeQuarters, false},
        {"at the end", 6.0, 1.0, true},
        {"past the end", 9.0, 1.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Rect frame = move.frameAt(row.t);
        const Rect expected = along(row.curve);
        EXPECT_NEAR(frame.minX(), expected.minX(), 1e-4f);
        EXPECT_NEAR(frame.minY(), expected.minY(), 1e-4f);
        EXPECT_NEAR(frame.width(), expected.width(), 1e-4f);
        EXPECT_NEAR(frame.height(), expected.height(), 1e-4f);
        EXPECT_EQ(move.isOverAt(row.t), row.over);
    }
    EXPECT_EQ(move.frameAt(6.0), move.to) << "exactly the target at the end";
    EXPECT_EQ(move.frameAt(1.0), move.from) << "exactly the start before it";
}

TEST(Animation, AMoveOfNoDurationIsOverAtOnce)
{
    const Animation jump {{0.0f, 0.0f, 10.0f, 10.0f}, {50.0f, 0.0f, 10.0f, 10.0f}, 1.0, 0.0};
    EXPECT_TRUE(jump.isOverAt(1.0));
    EXPECT_EQ(jump.frameAt(1.0), jump.to);
}

} // namespace
