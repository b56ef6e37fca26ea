/*
 * Checks which areas a shape layer asks to have redrawn when its stroke changes. Each test sets a
 * path or a style on the layer and calls setNeedsDisplay, and the request arrives at the root
 * layer's display handler, which appends its rectangles to `requests`. The tests then compare the
 * number of requests and the ground they cover with the strokes before and after. The order
 * matters: a request depends on what the previous setNeedsDisplay left as drawn.
 */
#include "platform/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using platform::Path;
using platform::Rect;
using platform::ShapeLayer;

// A shape layer under a root layer that records what it is asked to redraw.
class ShapeLayerDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.setDisplayHandler([this](const std::vector<Rect>& areas) { requests.push_back(areas); });
        auto layer = ShapeLayer::layer();
        layer->setLineWidth(4.0f);
        layer->setLineCap(platform::LineCap::Round);
        // The root takes ownership two lines down, so the raw pointer is kept first; it stays good
        // as long as the root holds the layer.
        shape = layer.get();
        root.addSublayer(std::move(layer));
        // Requests made while the layer was set up must not count, since the tests index from 0.
        requests.clear();
    }

    // A flat line at y = 100 from x = 0 to 640 with four points out at 100 - `spike`.
    static Path spiky(float spike)
    {
        Path path;
        path.moveToPoint(0.0f, 100.0f);
        // The remainder is 10 at i = 10, 30, 50 and 70, so the spikes stand at x = 80, 240, 400
        // and 560.
        for (int i = 1; i <= 80; ++i)
            path.addLineToPoint(8.0f * i, i % 20 == 10 ? 100.0f - spike : 100.0f);
        return path;
    }

    // Whether every point of every segment's stroke (sampled along the segment, out to half the
    // line width and a pixel of antialiasing) lies in one of `areas`.
    static bool covers(const std::vector<Rect>& areas, const Path& path)
    {
        const auto& e = path.elements();
        // Each element is joined to the one before it, which suits a single run of straight lines;
        // a path of fewer than two elements counts as covered.
        for (size_t i = 1; i < e.size(); ++i) {
            for (int step = 0; step <= 16; ++step) {
                const float t = step / 16.0f;
                const float x = e[i - 1].point.x + (e[i].point.x - e[i - 1].point.x) * t;
                const float y = e[i - 1].point.y + (e[i].point.y - e[i - 1].point.y) * t;
                // Half the width of 4 set in SetUp, plus 1. The four corners may lie in different
                // areas.
                for (float dx : {-3.0f, 3.0f})
                    for (float dy : {-3.0f, 3.0f})
                        if (std::none_of(areas.begin(), areas.end(), [&](const Rect& r) {
                                return x + dx >= r.minX() && x + dx <= r.maxX() && y + dy >= r.minY()
                                    && y + dy <= r.maxY();
                            }))
                            return false;
            }
        }
        return true;
    }

    // Overlaps are counted twice, so the sum is never less than the ground really covered.
    static float totalArea(const std::vector<Rect>& areas)
    {
        float sum = 0.0f;
        for (const Rect& r : areas)
            sum += r.width() * r.height();
        return sum;
    }

    platform::Layer root;
    ShapeLayer* shape = nullptr;
    std::vector<std::vector<Rect>> requests;
};

TEST_F(ShapeLayerDamage, CoversTheOldAndTheNewStrokeSegmentBySegment)
{
    const Path before = spiky(150.0f), after = spiky(140.0f);
    shape->setPath(before);
    shape->setNeedsDisplay();
    shape->setPath(after);
    shape->setNeedsDisplay();

    ASSERT_EQ(requests.size(), 2u);
    const std::vector<Rect>& areas = requests[1];
    ASSERT_FALSE(areas.empty());
    EXPECT_TRUE(covers(areas, before)) << "the old curve is wiped";
    EXPECT_TRUE(covers(areas, after)) << "the new curve is drawn";
    // Four spikes reach 150 points up; the flat stretches between them need a strip only.
    const Rect box {-10.0f, -60.0f, 660.0f, 180.0f};
    // The box is 660 × 180 = 118800, so the areas must sum to less than 59400.
    EXPECT_LT(totalArea(areas), box.width() * box.height() / 2.0f)
        << "far less than the bounding box of both curves";
}

TEST_F(ShapeLayerDamage, EmptyPathWithNothingDrawnAsksForEverythingAndAClearedPathForWhatItCovered)
{
    shape->setPath(Path {});
    shape->setNeedsDisplay();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].empty()) << "no areas: everything";

    const Path line = spiky(0.0f);
    shape->setPath(line);
    shape->setNeedsDisplay();
    shape->setPath(Path {});
    shape->setNeedsDisplay();
    // One request for each setNeedsDisplay: the empty path, the line, then the clearing at index
    // 2.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(covers(requests[2], line)) << "clearing the path wipes where the line was";
}

TEST_F(ShapeLayerDamage, TheSameStrokeAgainAsksForNothingAndAnyChangeAsksAgain)
{
    shape->setPath(spiky(30.0f));
    shape->setNeedsDisplay();
    ASSERT_EQ(requests.size(), 1u);
    // A newly built path with equal points, so sameness goes by content.
    shape->setPath(spiky(30.0f));
    shape->setNeedsDisplay();
    EXPECT_EQ(requests.size(), 1u) << "the very same stroke";
    shape->setStrokeColor(platform::Color::blackColor());
    shape->setNeedsDisplay();
    EXPECT_EQ(requests.size(), 2u) << "another colour";
    shape->setLineWidth(6.0f);
    shape->setNeedsDisplay();
    EXPECT_EQ(requests.size(), 3u) << "another width";
    shape->setPath(spiky(31.0f));
    shape->setNeedsDisplay();
    EXPECT_EQ(requests.size(), 4u) << "another path";
}

} // namespace
