// The graph as a screen reader sees it: a container of four elements, built on the first query
// and then kept as they are.

#include "GraphingView.h"
#include "platform/ViewBacking_p.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AccessibilityElement;
using platform::Rect;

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

AccessibilityElement* elementAt(GraphingView& view, long index)
{
    return dynamic_cast<AccessibilityElement*>(view.accessibilityElementAtIndex(index));
}

TEST(GraphAccessibility, FourElementsWithLabelsRolesAndFrames)
{
    GraphingView view;
    view.setFrame({20, 60, 280, 200});

    EXPECT_FALSE(view.isAccessibilityElement());
    ASSERT_EQ(view.accessibilityElementCount(), 4);
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        AccessibilityElement* element = elementAt(view, i);
        ASSERT_NE(element, nullptr);
        const auto& expected = workedExample[static_cast<size_t>(i)];
        EXPECT_EQ(element->accessibilityLabel(), expected.label);
        EXPECT_EQ(element->accessibilityTraits(), expected.traits);
        EXPECT_EQ(element->accessibilityFrame(), expected.frame);
        EXPECT_EQ(element->accessibilityContainer(), &view);
        EXPECT_EQ(view.indexOfAccessibilityElement(element), i);
    }
    AccessibilityElement stranger(&view);
    EXPECT_EQ(view.indexOfAccessibilityElement(&stranger), platform::NotFound);
    EXPECT_EQ(view.accessibilityElementAtIndex(4), nullptr);
}

TEST(GraphAccessibility, AnyFirstQueryBuildsTheSameFourObjectsForGood)
{
    // Whichever of the three queries comes first, the elements are built once and then kept,
    // frames included, whatever happens to the view afterwards.
    for (int first = 0; first < 3; ++first) {
        SCOPED_TRACE(first);
        GraphingView view;
        view.setFrame({20, 60, 280, 200});
        AccessibilityElement* firstElement = nullptr;
        if (first == 0) {
            EXPECT_EQ(view.accessibilityElementCount(), 4);
        } else if (first == 1) {
            firstElement = elementAt(view, 0);
        } else {
            EXPECT_EQ(view.indexOfAccessibilityElement(nullptr), platform::NotFound);
        }

        std::vector<AccessibilityElement*> built;
        for (long i = 0; i < 4; ++i)
            built.push_back(elementAt(view, i));
        if (firstElement) {
            EXPECT_EQ(firstElement, built[0]);
        }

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
    EXPECT_EQ(elementAt(view, 0)->accessibilityFrame(), (Rect {0, 0, 200, 60}));
}

TEST(GraphAccessibility, ElementFramesAreInScreenCoordinates)
{
    platform::View screenView({0, 20, 320, 460});
    auto made = std::make_unique<GraphingView>();
    GraphingView* graph = made.get();
    graph->setFrame({20, 36, 280, 200});
    screenView.addSubview(std::move(made));
    EXPECT_EQ(elementAt(*graph, 0)->accessibilityFrame(), (Rect {20, 56, 280, 160}));
    EXPECT_EQ(elementAt(*graph, 2)->accessibilityFrame(), (Rect {125, 216, 60, 40}));
}

TEST(GraphAccessibility, QtSeesAContainerWithImageAndButtonChildren)
{
    GraphingView view;
    view.setFrame({20, 60, 280, 200});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.backing().widget());
    ASSERT_NE(iface, nullptr);
    // Readers pass the container over (a filler) and read its elements.
    EXPECT_EQ(iface->role(), QAccessible::Client);
    ASSERT_EQ(iface->childCount(), 4);
    const QAccessible::Role roles[]
        = {QAccessible::Graphic, QAccessible::Button, QAccessible::Button, QAccessible::Button};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->role(), roles[i]);
        EXPECT_EQ(child->text(QAccessible::Name).toStdString(), workedExample[static_cast<size_t>(i)].label);
        EXPECT_EQ(child->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(child), i);
        // A top-level view's screen is its own widget: the frames carry over unchanged.
        const Rect& f = workedExample[static_cast<size_t>(i)].frame;
        const QRect expected(static_cast<int>(f.minX()), static_cast<int>(f.minY()),
            static_cast<int>(f.width()), static_cast<int>(f.height()));
        EXPECT_EQ(child->rect().size(), expected.size());
    }
}

} // namespace
