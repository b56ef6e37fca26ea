// Trace mode on the graph, offscreen on the manual clock: T starts it and says so, the keys walk
// a point along the curve and each step is read out, T or Escape ends it (Escape closing nothing
// else), and outside it the arrows walk the graph's elements as before. The dot marks the traced
// point, or the pointer's, and nothing at all is drawn for it otherwise.

#include "AccessibilityRecorder.h"
#include "AppFixture.h"
#include "Probe.h"

#include "platform/Strings.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewWidget_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <string>

namespace {

class TraceMode : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        app->screen().widget()->show();
        graphWidget()->activateWindow();
        graphWidget()->setFocus();
        QApplication::processEvents();
    }

    GraphingView& graph() const { return *vc->graphingView; }
    QWidget* graphWidget() const { return platform::widgetOf(graph()); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(graphWidget(), key, modifiers);
        runLoop->advance(0.1);
    }
    std::string said() const { return heard.lastAnnouncement(); }
    int announcementCount() const { return static_cast<int>(heard.announcements().size()); }
    AccessibilityRecorder heard; // made before the application is launched
    int focusedElement() const
    {
        return dynamic_cast<platform::ViewWidget&>(*graphWidget()).focusedElement();
    }
    // The curve's own point for sample `index`, as drawn.
    platform::Point sampleOnCurve(int index) const
    {
        return platform::Probe::path(*graph().shapeLayer()).elements()[static_cast<size_t>(index) + 1].point;
    }
    QImage picture() const
    {
        QApplication::processEvents();
        return app->screen().widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect graphOnScreen() const
    {
        const platform::Rect f = graph().convertRectToScreen(graph().bounds());
        return QRect(static_cast<int>(f.minX()), static_cast<int>(f.minY()), static_cast<int>(f.width()),
            static_cast<int>(f.height()));
    }
};

// What the reader should hear of the point at x for C = 1: the formula, computed here in double.
std::string expectedReading(double x)
{
    return platform::format("x equals %.2f, f equals %.2f", x, std::tan(x) / x);
}

TEST_F(TraceMode, TStartsItAndEachStepIsReadOut)
{
    press(Qt::Key_T);
    ASSERT_TRUE(graph().isTracing());
    EXPECT_EQ(said(), GraphingView::traceModeAnnouncement);

    // C = 1, the field's first value. The samples lie 0.35 apart from -2 pi (rounded to floats).
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double x;
    } steps[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, -5.93318558},
        {"rightAgain", Qt::Key_Right, Qt::NoModifier, -5.58318567},
        {"rightThird", Qt::Key_Right, Qt::NoModifier, -5.23318577},
        {"shiftRightATenth", Qt::Key_Right, Qt::ShiftModifier, -5.23318577 + 0.035},
        {"shiftRightAgain", Qt::Key_Right, Qt::ShiftModifier, -5.23318577 + 0.07},
        {"leftBackToTheSample", Qt::Key_Left, Qt::NoModifier, -5.23318577},
        {"shiftLeftATenth", Qt::Key_Left, Qt::ShiftModifier, -5.23318577 - 0.035},
        {"end", Qt::Key_End, Qt::NoModifier, 5.96681261},
        {"rightAtTheEndStays", Qt::Key_Right, Qt::NoModifier, 5.96681261},
        {"home", Qt::Key_Home, Qt::NoModifier, -6.28318548},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = announcementCount();
        press(step.key, step.modifiers);
        EXPECT_EQ(announcementCount(), before + 1);
        EXPECT_EQ(said(), expectedReading(step.x));
    }
    EXPECT_EQ(focusedElement(), 0) << "the arrows moved the point, not the focus among the elements";
}

TEST_F(TraceMode, APoleIsReadAsUndefined)
{
    press(Qt::Key_T);
    for (int i = 0; i < 13; ++i)
        press(Qt::Key_Right);
    EXPECT_EQ(said(), expectedReading(-1.7331866));
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(said(), "x equals -1.56, f undefined") << "-pi / 2 lies 0.013 away";
    EXPECT_EQ(graph().overlayMark()->dot, std::nullopt) << "no dot where the curve has no point";
}

TEST_F(TraceMode, TOrEscapeEndsItAndEscapeClosesNothingElse)
{
    app->screen().showErrorMessage("something");
    ASSERT_TRUE(app->screen().errorMessage()->isVisible());
    graphWidget()->setFocus();

    press(Qt::Key_T);
    press(Qt::Key_Escape);
    EXPECT_FALSE(graph().isTracing());
    EXPECT_EQ(said(), GraphingView::traceModeOffAnnouncement);
    EXPECT_TRUE(app->screen().errorMessage()->isVisible()) << "the Escape was trace mode's alone";

    press(Qt::Key_T);
    press(Qt::Key_T);
    EXPECT_FALSE(graph().isTracing());
    EXPECT_EQ(said(), GraphingView::traceModeOffAnnouncement);

    press(Qt::Key_Escape);
    EXPECT_FALSE(app->screen().errorMessage()->isVisible()) << "outside trace mode, Escape works as before";
}

TEST_F(TraceMode, OutsideItTheArrowsWalkTheElements)
{
    const struct {
        const char* name;
        Qt::Key key;
        int element;
    } walk[] = {{"right", Qt::Key_Right, 1}, {"down", Qt::Key_Down, 2}, {"left", Qt::Key_Left, 1},
        {"up", Qt::Key_Up, 0}, {"upAtTheFirst", Qt::Key_Up, 0}};
    press(Qt::Key_T);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_T);
    EXPECT_EQ(focusedElement(), 0) << "nothing moved the focus while tracing";
    const int announced = announcementCount();
    for (const auto& step : walk) {
        press(step.key);
        EXPECT_EQ(focusedElement(), step.element) << step.name;
    }
    EXPECT_EQ(announcementCount(), announced) << "the elements speak for themselves";
}

TEST_F(TraceMode, LeavingTheGraphEndsIt)
{
    press(Qt::Key_T);
    press(Qt::Key_Right);
    QTest::keyClick(graphWidget(), Qt::Key_Tab);
    ASSERT_FALSE(graphWidget()->hasFocus());
    EXPECT_FALSE(graph().isTracing());
    EXPECT_EQ(graph().overlayMark(), std::nullopt);
}

TEST_F(TraceMode, TheDotSitsOnTheCurvesSampleAndFollowsTheConstant)
{
    press(Qt::Key_T);
    for (int i = 0; i < 18; ++i)
        press(Qt::Key_Right);
    ASSERT_TRUE(graph().overlayMark().has_value());
    EXPECT_EQ(graph().overlayMark()->dot, sampleOnCurve(18));
    EXPECT_EQ(graph().overlayMark()->label, "x = 0.02, f(x) = 1.00");

    typeIntoField("-0.5");
    EXPECT_EQ(graph().overlayMark()->dot, sampleOnCurve(18)) << "the sweep or the field moves the dot too";
    EXPECT_EQ(graph().overlayMark()->label, "x = 0.02, f(x) = -0.50");
}

TEST_F(TraceMode, ThePointerMarksTheCurveAtItsX)
{
    // X = 75 in the graph's bounds maps back to x = -pi, where g is 0: the dot on the middle line.
    QWidget* window = app->screen().widget();
    const QPoint over = graphOnScreen().topLeft() + QPoint(75, 150);
    QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(window->mapToGlobal(over)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    ASSERT_TRUE(graph().overlayMark().has_value());
    EXPECT_EQ(graph().overlayMark()->label, "x = -3.14, f(x) = 0.00");
    ASSERT_TRUE(graph().overlayMark()->dot.has_value());
    EXPECT_NEAR(graph().overlayMark()->dot->x, 75.0f, 1e-3f);
    EXPECT_NEAR(graph().overlayMark()->dot->y, 100.0f, 1e-3f);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    EXPECT_EQ(graph().overlayMark(), std::nullopt);
}

// The desktop gives a move to the widget under the pointer, which tracks no pointer, and not to
// the graph: the graph follows it all the same, over itself and away from it.
TEST_F(TraceMode, TheDesktopsPointerMovesAnywhereInTheWindowMoveTheMark)
{
    QWindow* window = app->screen().widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint over = graphOnScreen().topLeft() + QPoint(75, 150);
    QTest::mouseMove(window, over);
    ASSERT_TRUE(graph().overlayMark().has_value());
    EXPECT_EQ(graph().overlayMark()->label, "x = -3.14, f(x) = 0.00");

    const QPoint belowGraph = graphOnScreen().bottomLeft() + QPoint(40, 30);
    ASSERT_NE(app->screen().widget()->childAt(belowGraph), graphWidget());
    QTest::mouseMove(window, belowGraph);
    EXPECT_EQ(graph().overlayMark(), std::nullopt);
}

TEST_F(TraceMode, AClickOnTheGraphGivesItsGraphElementTheKeyboardFocus)
{
    // Walk the keyboard to the last point element, then away, so that the click has somewhere
    // else to bring the focus from.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_EQ(focusedElement(), 3);
    widgetOf(vc->slider)->setFocus();
    ASSERT_FALSE(graphWidget()->hasFocus());

    QWidget* window = app->screen().widget();
    const QPoint at = graphOnScreen().topLeft() + QPoint(140, 60);
    QWidget* underPointer = window->childAt(at);
    ASSERT_NE(underPointer, nullptr);
    QTest::mouseClick(underPointer, Qt::LeftButton, Qt::NoModifier, underPointer->mapFrom(window, at));
    EXPECT_TRUE(graphWidget()->hasFocus());
    EXPECT_EQ(focusedElement(), 0) << "the Graph element";
    EXPECT_FALSE(app->screen().focusRing().isFocusVisible()) << "no mark after a click";

    press(Qt::Key_T);
    EXPECT_TRUE(graph().isTracing()) << "T works after the click";

    // A click beside the graph leaves the focus where Qt puts it.
    widgetOf(vc->slider)->setFocus();
    const QPoint beside = graphOnScreen().bottomLeft() + QPoint(0, 30);
    QWidget* belowGraph = window->childAt(beside);
    ASSERT_NE(belowGraph, nullptr);
    QTest::mouseClick(belowGraph, Qt::LeftButton, Qt::NoModifier, belowGraph->mapFrom(window, beside));
    EXPECT_FALSE(graphWidget()->hasFocus());
}

TEST_F(TraceMode, TheDotIsDrawnInTheHighlightColourAndNothingOtherwise)
{
    app->screen().focusRing().setFocusVisible(true); // as the keys below will make it
    const QImage before = picture();
    press(Qt::Key_T);
    for (int i = 0; i < 18; ++i)
        press(Qt::Key_Right);
    const QImage tracing = picture();
    const platform::Point dot = sampleOnCurve(18);
    const QPoint centre = graphOnScreen().topLeft() + QPoint(qRound(dot.x), qRound(dot.y));
    const QColor highlight = graphWidget()->palette().color(QPalette::Highlight);
    EXPECT_EQ(QColor(tracing.pixel(centre)), highlight);
    EXPECT_NE(highlight, QColor(128, 128, 128)) << "the dot stands apart from the curve's grey";
    // Everything it drew lies inside the graph's frame, within the border.
    const QRect inside = graphOnScreen().adjusted(3, 3, -3, -3);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != tracing.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(inside.contains(x, y)) << "changed at " << x << "," << y;
            }
    EXPECT_GT(changed, 100) << "a dot and a label";

    press(Qt::Key_Escape);
    EXPECT_EQ(picture(), before) << "out of trace mode, with no pointer, the picture is as it was";
}

} // namespace
