// The graph as a screen reader sees it: a container of four elements, built on the first query
// and then kept as they are; without a reader that asks, never built at all.

#include "AppFixture.h"
#include "GraphingView.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewWidget_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in Rect's own
// namespace. With it, a failed comparison shows the frame's four numbers. Being static, it can't
// clash at link time with a function of the same name in another test.
static void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
}
} // namespace platform

namespace {

using platform::AccessibilityElement;
using platform::Rect;

// One row of the expected values, in the order of the view's element indices. The tests compare
// row i with element i, so the order of the rows matters.
struct ExpectedElement {
    std::string label;
    platform::AccessibilityTraits traits;
    Rect frame;
};

// The view's accessibility frame is (20, 60, 280, 200).
const std::vector<ExpectedElement> workedExample = {
    {"Graph", platform::AccessibilityTraitImage, {20, 60, 280, 160}},
    {"f of negative pi over 2", platform::AccessibilityTraitButton, {35, 220, 60, 40}},
    {"f of 0", platform::AccessibilityTraitButton, {125, 220, 60, 40}},
    {"f of pi over 2", platform::AccessibilityTraitButton, {210, 220, 60, 40}},
};

// Answers null both when the view has no element at the index and when the object there is of
// another type. Callers that must tell a missing element apart query the view directly.
AccessibilityElement* elementAt(GraphingView& view, long index)
{
    return dynamic_cast<AccessibilityElement*>(view.accessibilityElementAtIndex(index));
}

TEST(GraphAccessibility, FourElementsWithLabelsRolesAndFrames)
{
    GraphingView view;
    view.setFrame({20, 60, 280, 200});

    // A container isn't an element itself. If the view answered true here, a reader would take it
    // for a single item and not look for the four inside.
    EXPECT_FALSE(view.isAccessibilityElement());
    ASSERT_EQ(view.accessibilityElementCount(), 4);
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        AccessibilityElement* element = elementAt(view, i);
        ASSERT_NE(element, nullptr);
        const auto& expected = workedExample[static_cast<size_t>(i)];
        EXPECT_EQ(element->accessibilityLabel(), expected.label);
        EXPECT_EQ(element->accessibilityTraits(), expected.traits);
        // With the view at (20, 60) and 280 by 200, the bottom 40 points are the strip of points:
        // the area above is 200 - 40 = 160 high and the strip starts at 60 + 160 = 220. The points
        // lie 15, 105 and 190 from the left edge, giving x = 35, 125 and 210.
        EXPECT_EQ(element->accessibilityFrame(), expected.frame);
        EXPECT_EQ(element->accessibilityContainer(), &view);
        EXPECT_EQ(view.indexOfAccessibilityElement(element), i);
    }
    // The stranger names the same view as its container, which isn't enough to be found: only
    // elements that the view made have an index.
    AccessibilityElement stranger(&view);
    EXPECT_EQ(view.indexOfAccessibilityElement(&stranger), platform::NotFound);
    // Index 4 is one past the last. This asks the view itself, so the null is the view's answer
    // and not a failed cast in elementAt.
    EXPECT_EQ(view.accessibilityElementAtIndex(4), nullptr);
}

TEST(GraphAccessibility, AnyFirstQueryBuildsTheSameFourObjectsForGood)
{
    // Whichever of the three queries comes first, the elements are built once and then kept,
    // frames included, whatever happens to the view afterwards.
    for (int first = 0; first < 3; ++first) {
        // Each round takes a new view, since a view's first query can be tried only once.
        SCOPED_TRACE(first);
        GraphingView view;
        view.setFrame({20, 60, 280, 200});
        AccessibilityElement* firstElement = nullptr;
        if (first == 0) {
            EXPECT_EQ(view.accessibilityElementCount(), 4);
        } else if (first == 1) {
            firstElement = elementAt(view, 0);
        } else {
            // A null element matches nothing, so the answer is NotFound, yet the call still counts
            // as a first query.
            EXPECT_EQ(view.indexOfAccessibilityElement(nullptr), platform::NotFound);
        }

        std::vector<AccessibilityElement*> built;
        for (long i = 0; i < 4; ++i)
            built.push_back(elementAt(view, i));
        // Only the round that began with elementAt has a pointer from before the loop above. It
        // must be the object handed out again for index 0.
        if (firstElement) {
            EXPECT_EQ(firstElement, built[0]);
        }

        // Elements rebuilt after this would show it: a view 50 high would give an area of 50 - 40
        // = 10 points, not the 160 compared below. The pointers are compared as well, so replaced
        // objects with equal frames are also noticed.
        view.setFrame({0, 0, 100, 50});
        view.setFormulaConstant(-2.0f);
        EXPECT_EQ(view.accessibilityElementCount(), 4);
        for (long i = 0; i < 4; ++i) {
            EXPECT_EQ(elementAt(view, i), built[static_cast<size_t>(i)]);
            EXPECT_EQ(elementAt(view, i)->accessibilityFrame(), workedExample[static_cast<size_t>(i)].frame);
        }
    }
}

TEST(GraphAccessibility, PointElementsKeepTheirOffsetsInANarrowView)
{
    GraphingView view;
    view.setFrame({0, 0, 200, 100});
    // 190 + 60 reaches 50 points past the right edge; nothing is clipped to the view.
    EXPECT_EQ(elementAt(view, 3)->accessibilityFrame(), (Rect {190, 60, 60, 40}));
    // The area takes the view's full width and what the strip leaves of its height, 100 - 40 = 60.
    EXPECT_EQ(elementAt(view, 0)->accessibilityFrame(), (Rect {0, 0, 200, 60}));
}

TEST(GraphAccessibility, ElementFramesAreInScreenCoordinates)
{
    platform::View screenView({0, 20, 320, 460});
    auto made = std::make_unique<GraphingView>();
    // Taken before the unique_ptr is moved away. The graph itself stays where it is in memory, now
    // owned by screenView, which is declared first and outlives the uses below.
    GraphingView* graph = made.get();
    graph->setFrame({20, 36, 280, 200});
    screenView.addSubview(std::move(made));
    // The parent's origin is added to the graph's: y = 20 + 36 = 56. The second check adds the
    // area's height of 160 to that for the strip, 216, and the offset 105 to 20 for x = 125.
    EXPECT_EQ(elementAt(*graph, 0)->accessibilityFrame(), (Rect {20, 56, 280, 160}));
    EXPECT_EQ(elementAt(*graph, 2)->accessibilityFrame(), (Rect {125, 216, 60, 40}));
}

TEST(GraphAccessibility, QtSeesAContainerWithImageAndButtonChildren)
{
    GraphingView view;
    view.setFrame({20, 60, 280, 200});
    // The interface belongs to Qt's accessibility cache, so the test doesn't delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(platform::widgetOf(view));
    ASSERT_NE(iface, nullptr);
    // Readers pass the container over (a filler) and read its elements.
    EXPECT_EQ(iface->role(), QAccessible::Client);
    ASSERT_EQ(iface->childCount(), 4);
    // The image trait must arrive in Qt as Graphic and the button trait as Button, in the order of
    // workedExample.
    const QAccessible::Role roles[]
        = {QAccessible::Graphic, QAccessible::Button, QAccessible::Button, QAccessible::Button};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->role(), roles[i]);
        EXPECT_EQ(child->text(QAccessible::Name).toStdString(), workedExample[static_cast<size_t>(i)].label);
        // Parent, child and index must agree in both directions, because readers walk the tree
        // either way. The comparison is by pointer, so asking again must give the same interface
        // objects.
        EXPECT_EQ(child->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(child), i);
        // A top-level view's screen is its own widget: the frames carry over unchanged.
        const Rect& f = workedExample[static_cast<size_t>(i)].frame;
        // The frames in workedExample are whole numbers, so the casts drop nothing.
        const QRect expected(static_cast<int>(f.minX()), static_cast<int>(f.minY()),
            static_cast<int>(f.width()), static_cast<int>(f.height()));
        EXPECT_EQ(child->rect().size(), expected.size());
    }
}

// The graph in the running program. With no screen reader, the keyboard walks the places where
// the elements lie without making them: whatever is done with the program, they are made by the
// first accessibility query, and with the frame the graph has then.
struct FirstQuery {
    // Also becomes part of the test's name, so it must be unique among the queries and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(GraphingView&)> ask;
};

// Prints the name where GoogleTest would otherwise dump the struct's bytes as the parameter.
void PrintTo(const FirstQuery& query, std::ostream* os) { *os << query.name; }

// AppFixture is an ordinary fixture, so WithParamInterface is added beside it to supply
// GetParam().
class GraphElementsInTheProgram : public AppFixture, public ::testing::WithParamInterface<FirstQuery> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        showWindow();
    }

    GraphingView& graph() const { return *vc->graphingView; }
    QWidget* graphWidget() const { return widgetOf(vc->graphingView); }
    int focusedElement() const
    {
        // The cast is to a reference: a widget of another type throws std::bad_cast and fails the
        // test, rather than giving a null pointer to be dereferenced.
        return dynamic_cast<platform::ViewWidget&>(*graphWidget()).focusedElement();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whichever widget has the focus at that moment, so after a Tab the next
        // press lands in the new widget. Some widget must have the focus. Events posted by the key
        // are handled before returning.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }

    // Everything a person does with the graph and around it, without a screen reader.
    void useTheProgram()
    {
        giveFocus(vc->graphingView);
        // From element 0 the presses lead to 1, 2 and 3, then back to 2.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Left);
        EXPECT_EQ(focusedElement(), 2) << "the arrows walk the graph's elements";
        EXPECT_TRUE(app->screen().focusRing().ringOnScreen().has_value()) << "and the focus mark shows it";
        // The graph has the focus when the loop starts, so the first Tab is pressed regardless.
        // After that the loop ends once the graph has the focus again, or after 12 presses if it
        // never comes round.
        for (int tabs = 0; tabs < 12 && (tabs == 0 || !graphWidget()->hasFocus()); ++tabs)
            press(Qt::Key_Tab);
        EXPECT_TRUE(graphWidget()->hasFocus()) << "Tab comes round to the graph, one stop";

        QTest::mouseClick(graphWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
        const QPoint over = graphWidget()->mapTo(window(), QPoint(120, 80));
        // A move with no button held, sent to the window and therefore given in the window's
        // coordinates rather than the graph's.
        QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(window()->mapToGlobal(over)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window(), &move);

        // The Tabs and the click may have left the focus elsewhere, and the keys below are meant
        // for the graph.
        giveFocus(vc->graphingView);
        press(Qt::Key_T);
        EXPECT_TRUE(graph().isTracing());
        press(Qt::Key_Right);
        press(Qt::Key_Right, Qt::ShiftModifier);
        press(Qt::Key_End);
        press(Qt::Key_Escape);
        EXPECT_FALSE(graph().isTracing());
        press(Qt::Key_H);
        runLoop->advance(1.0);
        press(Qt::Key_H);

        vc->stopWatchButtonWasPressed(nullptr);
        runLoop->advance(1.0);
        vc->stopWatchButtonWasPressed2(nullptr);
        runLoop->advance(6.0);

        app->screen().setZoom(1.5);
        QApplication::processEvents();
        giveFocus(vc->graphingView);
        press(Qt::Key_Down);
        app->screen().setZoom(1.0);
        QApplication::processEvents();
    }

    // Moves the graph to a frame of its own; answers its accessibility frame there.
    Rect moveGraph(const Rect& frame)
    {
        graph().setFrame(frame);
        QApplication::processEvents();
        // This asks for the view's own frame and isn't one of the element queries. The test calls
        // it before the first query and relies on it not making the elements.
        return graph().accessibilityFrame();
    }
};

TEST_P(GraphElementsInTheProgram, AreMadeByTheFirstQueryWhateverWasDoneBefore)
{
    // A listening reader could send the first query itself during useTheProgram, and the elements
    // would then keep a frame from before the move.
    ASSERT_FALSE(QAccessible::isActive()) << "no screen reader listens";
    const Rect atLaunch = graph().accessibilityFrame();
    useTheProgram();
    // Elements made before now would lie where the graph was; the first query makes them here.
    const Rect f = moveGraph({30, 50, 260, 190});
    // Whether elements exist can't be asked without making them, so their kept frame tells when
    // they were made. That works only if the graph now lies somewhere other than at launch.
    ASSERT_NE(f, atLaunch);

    GetParam().ask(graph());
    // A third frame, followed by a key press: elements made or remade after the query would lie
    // here, and the comparison with f would fail.
    moveGraph({0, 0, 320, 240});
    press(Qt::Key_Right);

    // The same layout as in workedExample, reckoned from f: for a graph 260 by 190 the area is 260
    // by 190 - 40 = 150, and the points start 40 above the bottom edge.
    const Rect expected[]
        = {{f.minX(), f.minY(), f.width(), f.height() - 40}, {f.minX() + 15, f.maxY() - 40, 60, 40},
            {f.minX() + 105, f.maxY() - 40, 60, 40}, {f.minX() + 190, f.maxY() - 40, 60, 40}};
    // These are queries too. Had the parameter's query made nothing, they would build the elements
    // at the third frame and the checks below would fail.
    ASSERT_EQ(graph().accessibilityElementCount(), 4);
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        AccessibilityElement* element = elementAt(graph(), i);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->accessibilityLabel(), workedExample[static_cast<size_t>(i)].label);
        EXPECT_EQ(element->accessibilityFrame(), expected[i]) << "made at the first query, and kept";
    }
}

QAccessibleInterface* graphInterface(GraphingView& graph)
{
    // Goes through Qt as a screen reader does, instead of calling the view. Callers use the result
    // unchecked, so the graph's widget must have an interface.
    return QAccessible::queryAccessibleInterface(platform::widgetOf(graph));
}

// Three queries call the view directly and two come through Qt's interface, and each runs as a
// test of its own with a newly launched program. The last lambda names the tests after the queries
// instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Queries, GraphElementsInTheProgram,
    ::testing::Values(FirstQuery {"elementCount", [](GraphingView& g) { g.accessibilityElementCount(); }},
        FirstQuery {"elementAtIndex", [](GraphingView& g) { g.accessibilityElementAtIndex(3); }},
        FirstQuery {"indexOfElement", [](GraphingView& g) { g.indexOfAccessibilityElement(nullptr); }},
        FirstQuery {"readerAsksTheChildCount", [](GraphingView& g) { graphInterface(g)->childCount(); }},
        FirstQuery {"readerAsksForAChild", [](GraphingView& g) { graphInterface(g)->child(1); }}),
    [](const ::testing::TestParamInfo<FirstQuery>& info) { return std::string(info.param.name); });

} // namespace
