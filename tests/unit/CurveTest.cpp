#include "AppFixture.h"
#include "GraphingView.h"
#include "platform/DrawingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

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
        EXPECT_EQ(e[row.point].point.x, row.x);
        EXPECT_EQ(e[row.point].point.y, row.y);
    }
}

using Kind = platform::Path::Element::Kind;

::testing::AssertionResult samePath(const platform::Path& actual, const platform::Path& expected)
{
    const auto& a = actual.elements();
    const auto& b = expected.elements();
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " elements, expected " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || !(a[i].point == b[i].point))
            return ::testing::AssertionFailure()
                << "element " << i << " is (" << a[i].point.x << ", " << a[i].point.y << "), expected ("
                << b[i].point.x << ", " << b[i].point.y << ")";
    return ::testing::AssertionSuccess();
}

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
        EXPECT_NEAR(negative[i].point.y - 100.0f, 100.0f - positive[i].point.y, 1e-4f);
    }
}

// Graph views made by an interface file of the test data, on a bare application.
class GraphingViewFromFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = platform::InterfaceFile::load(app, "GraphingViews", owner);
        ASSERT_NE(file, nullptr);
    }
    GraphingView& view(const std::string& name) { return dynamic_cast<GraphingView&>(*file->object(name)); }

    platform::ClassRegistry classes = applicationClasses();
    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    platform::Application app {*runLoop, classes, SWEEPGRAPH_TEST_DATA_DIR};
    platform::Object owner;
    std::unique_ptr<platform::InterfaceFile> file;
};

TEST_F(GraphingViewFromFile, AwakeFromNibStylesTheFrameAndAttachesAnEmptyShapeLayer)
{
    const struct {
        const char* name;
        platform::Color layerBackground;
    } rows[] = {{"tinted", {0.2f, 0.4f, 0.6f, 1.0f}}, {"plain", platform::Color::clearColor()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GraphingView& v = view(row.name);
        EXPECT_EQ(v.backgroundColor(), platform::Color::clearColor()) << "the view itself is clear";
        EXPECT_EQ(v.layer().backgroundColor(), row.layerBackground) << "the file's colour";
        EXPECT_EQ(v.layer().borderColor(), platform::Color::blackColor());
        EXPECT_EQ(v.layer().borderWidth(), 3.0f);
        EXPECT_EQ(v.layer().cornerRadius(), 4.0f);

        ASSERT_NE(v.shapeLayer(), nullptr);
        ASSERT_FALSE(v.layer().sublayers().empty());
        EXPECT_EQ(v.layer().sublayers().back().get(), v.shapeLayer()) << "on top";
        const platform::ShapeLayer& shape = *v.shapeLayer();
        EXPECT_EQ(shape.strokeColor(), platform::Color::grayColor());
        EXPECT_EQ(shape.lineWidth(), 4.0f);
        EXPECT_EQ(shape.lineCap(), platform::LineCap::Round);
        EXPECT_EQ(shape.fillColor(), platform::Color::clearColor());
        EXPECT_TRUE(shape.path().isEmpty()) << "no curve before the first constant";
        EXPECT_EQ(v.formulaConstant(), 0.0f);
    }
}

TEST_F(GraphingViewFromFile, EverySetRebuildsTheCurveAndAResizeAloneDoesNot)
{
    GraphingView& v = view("tinted");
    v.setFormulaConstant(1.0f);
    EXPECT_EQ(v.formulaConstant(), 1.0f);
    EXPECT_TRUE(samePath(v.shapeLayer()->path(), GraphingView::curvePath(1.0f, {0, 0, 280, 200})));

    v.setFrame({20, 36, 300, 150});
    EXPECT_TRUE(samePath(v.shapeLayer()->path(), GraphingView::curvePath(1.0f, {0, 0, 280, 200})))
        << "the curve keeps the bounds of the last constant";

    v.setFormulaConstant(1.0f);
    EXPECT_TRUE(samePath(v.shapeLayer()->path(), GraphingView::curvePath(1.0f, {0, 0, 300, 150})))
        << "the same constant again still rebuilds the curve";

    v.setFormulaConstant(-0.5f);
    EXPECT_TRUE(samePath(v.shapeLayer()->path(), GraphingView::curvePath(-0.5f, {0, 0, 300, 150})));
}

// Drawing the view makes white the fill and stroke colour of the drawing pass, and draws nothing:
// the curve is its shape layer's.
TEST_F(GraphingViewFromFile, DrawingMakesWhiteTheColourOfThePassAndDrawsNothing)
{
    GraphingView& v = view("tinted");
    v.setFormulaConstant(1.0f);
    const platform::Path curve = v.shapeLayer()->path();

    EXPECT_EQ(platform::DrawingContext::current(), nullptr);
    v.drawRect(v.bounds()); // outside a pass: nothing to set, nothing happens
    platform::DrawingContext outer;
    {
        platform::DrawingContext::Scope outerScope(outer);
        platform::DrawingContext pass;
        {
            platform::DrawingContext::Scope scope(pass);
            EXPECT_EQ(platform::DrawingContext::current(), &pass);
            v.drawRect(v.bounds());
        }
        EXPECT_EQ(pass.fillColor(), platform::Color::whiteColor());
        EXPECT_EQ(pass.strokeColor(), platform::Color::whiteColor());
        EXPECT_EQ(platform::DrawingContext::current(), &outer) << "the enclosing pass is current again";
    }
    EXPECT_EQ(outer.fillColor(), platform::Color::blackColor()) << "only the pass under way is set";
    EXPECT_EQ(platform::DrawingContext::current(), nullptr);
    EXPECT_TRUE(samePath(v.shapeLayer()->path(), curve));
}

} // namespace
