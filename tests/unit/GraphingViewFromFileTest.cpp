// Graph views made by an interface file: their frame, their shape layer and the curve it carries
// (the curve's own numbers: CurveTest).

#include "AppFixture.h"
#include "GraphingView.h"
#include "Probe.h"
#include "platform/qt/DrawingContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

::testing::AssertionResult samePath(const platform::Path& actual, const platform::Path& expected)
{
    const auto& a = actual.elements();
    const auto& b = expected.elements();
    // The sizes must agree before the loop starts, because it indexes both paths by the length of
    // the first.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " elements, expected " << b.size();
    // Kinds and points are compared exactly, with no tolerance, so a curve worked out by different
    // floating-point steps would count as different. The first difference ends the comparison, and
    // the message names that element alone.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || !(a[i].point == b[i].point))
            return ::testing::AssertionFailure()
                << "element " << i << " is (" << a[i].point.x << ", " << a[i].point.y << "), expected ("
                << b[i].point.x << ", " << b[i].point.y << ")";
    return ::testing::AssertionSuccess();
}
// Graph views made by an interface file of the test data, on a bare application.
class GraphingViewFromFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use `file`
        // without checking it again.
        file = platform::InterfaceFile::load(app, "GraphingViews", owner);
        ASSERT_NE(file, nullptr);
    }
    // The name must be one the file has, since the result is dereferenced at once. An object of
    // another class makes the cast to a reference throw std::bad_cast.
    GraphingView& view(const std::string& name) { return dynamic_cast<GraphingView&>(*file->object(name)); }

    // The order of these members matters: `app` is constructed from `runLoop` and `classes`, so
    // both must stand before it. Destruction runs the other way round, so the file goes first,
    // while the owner and the application still exist.
    platform::ClassRegistry classes = applicationClasses();
    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    platform::Application app {*runLoop, classes, SWEEPGRAPH_TEST_DATA_DIR};
    platform::Object owner;
    std::unique_ptr<platform::InterfaceFile> file;
};

TEST_F(GraphingViewFromFile, AwakeFromNibStylesTheFrameAndAttachesAnEmptyShapeLayer)
{
    // Each row is a view of the file and the colour its layer must end up with; the rest of the
    // styling is the same for both.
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
        // Checked fatally, since back() on an empty list is undefined.
        ASSERT_FALSE(v.layer().sublayers().empty());
        EXPECT_EQ(v.layer().sublayers().back().get(), v.shapeLayer()) << "on top";
        const platform::ShapeLayer& shape = *v.shapeLayer();
        EXPECT_EQ(shape.strokeColor(), platform::Color::grayColor());
        EXPECT_EQ(shape.lineWidth(), 4.0f);
        EXPECT_EQ(shape.lineCap(), platform::LineCap::Round);
        EXPECT_EQ(shape.fillColor(), platform::Color::clearColor());
        EXPECT_TRUE(platform::Probe::path(shape).isEmpty()) << "no curve before the first constant";
        EXPECT_EQ(v.formulaConstant(), 0.0f);
    }
}

TEST_F(GraphingViewFromFile, EverySetRebuildsTheCurveAndAResizeAloneDoesNot)
{
    GraphingView& v = view("tinted");
    v.setFormulaConstant(1.0f);
    EXPECT_EQ(v.formulaConstant(), 1.0f);
    EXPECT_TRUE(
        samePath(platform::Probe::path(*v.shapeLayer()), GraphingView::curvePath(1.0f, {0, 0, 280, 200})));

    // The new size differs from 280 x 200 in both directions, so a curve rebuilt by the resize
    // would no longer equal the expected path.
    v.setFrame({20, 36, 300, 150});
    EXPECT_TRUE(
        samePath(platform::Probe::path(*v.shapeLayer()), GraphingView::curvePath(1.0f, {0, 0, 280, 200})))
        << "the curve keeps the bounds of the last constant";

    // A setter that returned early on an unchanged value would leave the 280 x 200 curve in place
    // and fail here.
    v.setFormulaConstant(1.0f);
    EXPECT_TRUE(
        samePath(platform::Probe::path(*v.shapeLayer()), GraphingView::curvePath(1.0f, {0, 0, 300, 150})))
        << "the same constant again still rebuilds the curve";

    v.setFormulaConstant(-0.5f);
    EXPECT_TRUE(
        samePath(platform::Probe::path(*v.shapeLayer()), GraphingView::curvePath(-0.5f, {0, 0, 300, 150})));
}

// Drawing the view makes white the fill and stroke colour of the drawing pass, and draws nothing:
// the curve is its shape layer's.
TEST_F(GraphingViewFromFile, DrawingMakesWhiteTheColourOfThePassAndDrawsNothing)
{
    GraphingView& v = view("tinted");
    v.setFormulaConstant(1.0f);
    // This is a copy of the path, kept so that the layer's path can be compared with it after the
    // drawing.
    const platform::Path curve = platform::Probe::path(*v.shapeLayer());

    EXPECT_EQ(platform::DrawingContext::current(), nullptr);
    v.drawRect(v.bounds()); // outside a pass: nothing to set, nothing happens
    // Two passes are nested so that the test can tell the current one being coloured from every
    // open one being coloured. Each Scope makes its context current and gives the place back to
    // the one before when its block ends.
    platform::DrawingContext outer;
    {
        platform::DrawingContext::Scope outerScope(outer);
        platform::DrawingContext pass;
        {
            platform::DrawingContext::Scope scope(pass);
            EXPECT_EQ(platform::DrawingContext::current(), &pass);
            v.drawRect(v.bounds());
        }
        // Read after the inner scope has closed: the colours stay in the pass's own context.
        EXPECT_EQ(pass.fillColor(), platform::Color::whiteColor());
        EXPECT_EQ(pass.strokeColor(), platform::Color::whiteColor());
        EXPECT_EQ(platform::DrawingContext::current(), &outer) << "the enclosing pass is current again";
    }
    EXPECT_EQ(outer.fillColor(), platform::Color::blackColor()) << "only the pass under way is set";
    EXPECT_EQ(platform::DrawingContext::current(), nullptr);
    EXPECT_TRUE(samePath(platform::Probe::path(*v.shapeLayer()), curve));
}

} // namespace
