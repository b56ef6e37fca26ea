// What a view reaches beyond its widget and layer comes from the hierarchy it is in: views put into
// the shown window join animation blocks and hand the keyboard focus to the focus keeper as they
// hide; views outside every window do neither. Offscreen, on the manual clock.

#include "AppFixture.h"
#include "Probe.h"

#include "platform/View.h"
#include "platform/core/Animator.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Animator;
using platform::Rect;
using platform::View;

class ViewServices : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        showWindow();
    }

    // The main screen, in the shown window.
    View& screenView() const { return *vc->view(); }

    // Sets `view`'s frame to `to` in a one-second animation block: whether the view took part.
    bool joinsBlock(View& view, const Rect& to)
    {
        app->beginAnimations();
        app->setAnimationDuration(1.0);
        view.setFrame(to);
        app->commitAnimations();
        return platform::Probe::isAnimating(app->animator(), view);
    }

    // A plain view that takes the keyboard focus from Tab, as controls do.
    static std::unique_ptr<View> focusableView(const Rect& frame)
    {
        auto view = std::make_unique<View>(frame);
        platform::widgetOf(*view)->setFocusPolicy(Qt::StrongFocus);
        return view;
    }

    // A container put into the window, then two controls added to it at one place: the first
    // shown, the second hidden, to show in its place.
    struct Swap {
        View& container;
        View& hiding;
        View& showing;
    };
    Swap swapInWindow()
    {
        auto host = std::make_unique<View>(Rect {10.0f, 100.0f, 200.0f, 100.0f});
        View& container = *host;
        screenView().addSubview(std::move(host));
        auto hiding = focusableView({10.0f, 10.0f, 80.0f, 30.0f});
        auto showing = focusableView({10.0f, 10.0f, 80.0f, 30.0f});
        showing->setHidden(true);
        Swap swap {container, *hiding, *showing};
        container.addSubview(std::move(hiding));
        container.addSubview(std::move(showing));
        return swap;
    }

    static QWidget* widgetOf(const View& view) { return LaunchedApp::widgetOf(&view); }
    static void giveFocus(const View& view) { LaunchedApp::giveFocus(&view); }

    const Rect start {10.0f, 100.0f, 100.0f, 40.0f};
    const Rect target {60.0f, 200.0f, 120.0f, 50.0f};
};

TEST_F(ViewServices, AViewJoinsAnimationBlocksWhileInTheShownWindowAndNotBeforeOrAfter)
{
    auto made = std::make_unique<View>(start);
    View& view = *made;

    EXPECT_FALSE(joinsBlock(view, target)) << "outside any window";
    EXPECT_EQ(view.backing().presentationFrame(), target) << "outside any window the frame applies at once";

    screenView().addSubview(std::move(made));
    EXPECT_TRUE(joinsBlock(view, start)) << "in the shown window";
    EXPECT_EQ(view.frame(), start);
    EXPECT_EQ(view.backing().presentationFrame(), target) << "the picture has not moved yet";
    runLoop->advance(1.0 + 2 * Animator::frameInterval);
    EXPECT_EQ(view.backing().presentationFrame(), start) << "the picture got there at the block's end";

    std::unique_ptr<View> taken = view.removeFromSuperview();
    ASSERT_EQ(taken.get(), &view);
    EXPECT_FALSE(joinsBlock(view, target)) << "taken out of the window again";
    EXPECT_EQ(view.backing().presentationFrame(), target);
}

TEST_F(ViewServices, EveryViewInsideGetsWhatItsSuperviewHoldsWhenEverItComesIn)
{
    // A branch built outside any window, two deep.
    auto branch = std::make_unique<View>(start);
    View& branchRoot = *branch;
    auto child = std::make_unique<View>(Rect {0.0f, 0.0f, 50.0f, 20.0f});
    View& branchChild = *child;
    auto grandchild = std::make_unique<View>(Rect {0.0f, 0.0f, 10.0f, 10.0f});
    View& branchGrandchild = *grandchild;
    child->addSubview(std::move(grandchild));
    branch->addSubview(std::move(child));

    // A view already in the window, and one added inside it afterwards.
    auto host = std::make_unique<View>(start);
    View& inWindow = *host;
    screenView().addSubview(std::move(host));
    auto late = std::make_unique<View>(Rect {5.0f, 5.0f, 20.0f, 20.0f});
    View& addedLater = *late;
    inWindow.addSubview(std::move(late));

    screenView().addSubview(std::move(branch));
    // Moved from one superview to another within the window.
    auto moving = std::make_unique<View>(Rect {0.0f, 0.0f, 30.0f, 30.0f});
    View& moved = *moving;
    branchChild.addSubview(std::move(moving));
    inWindow.addSubview(&moved);
    ASSERT_EQ(moved.superview(), &inWindow);

    const struct {
        std::string name;
        View* view;
    } rows[] = {{"the root of a branch put into the window", &branchRoot},
        {"a subview inside it", &branchChild}, {"a subview two deep inside it", &branchGrandchild},
        {"a subview added to a view already in the window", &addedLater},
        {"a view moved from one superview to another", &moved}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(joinsBlock(*row.view, {1.0f, 2.0f, 3.0f, 4.0f}));
    }

    // The whole branch leaves with its root.
    runLoop->advance(1.0 + 2 * Animator::frameInterval);
    std::unique_ptr<View> takenBranch = branchRoot.removeFromSuperview();
    ASSERT_NE(takenBranch, nullptr);
    for (View* view : std::vector<View*> {&branchRoot, &branchChild, &branchGrandchild}) {
        SCOPED_TRACE(view == &branchRoot ? "the root taken out" : "a view inside the branch taken out");
        EXPECT_FALSE(joinsBlock(*view, {7.0f, 8.0f, 9.0f, 10.0f}));
        EXPECT_EQ(view->backing().presentationFrame(), (Rect {7.0f, 8.0f, 9.0f, 10.0f}));
    }
}

TEST_F(ViewServices, AViewThatKnowsTheApplicationJoinsBlocksAsItsSubviewsDoWithoutAWindow)
{
    View root(start);
    auto sub = std::make_unique<View>(Rect {0.0f, 0.0f, 20.0f, 20.0f});
    View& subview = *sub;
    root.addSubview(std::move(sub));
    ASSERT_FALSE(joinsBlock(subview, target));

    root.backing().setOwnServices(&app->screen());
    EXPECT_TRUE(joinsBlock(root, target));
    EXPECT_TRUE(joinsBlock(subview, start)) << "a subview reaches the application through its root";

    root.backing().setOwnServices(nullptr);
    EXPECT_FALSE(joinsBlock(root, start));
    EXPECT_FALSE(joinsBlock(subview, target));
}

// The focused control hides and another shows at its place in the same event: the focus keeper
// hands the focus straight to the one that shows.
TEST_F(ViewServices, AViewAddedAfterItsSuperviewCameInHandsItsFocusToTheKeeperAsItHides)
{
    auto [container, hiding, showing] = swapInWindow();
    giveFocus(hiding);
    ASSERT_TRUE(widgetOf(hiding)->hasFocus());

    hiding.setHidden(true);
    showing.setHidden(false);

    EXPECT_TRUE(widgetOf(showing)->hasFocus()) << "the control shown at its place took the focus over";
}

TEST_F(ViewServices, AViewTakenOutOfTheWindowLeavesTheFocusToQtAsItHides)
{
    auto [container, hiding, showing] = swapInWindow();

    // Out of the window, the branch shows as a window of its own.
    std::unique_ptr<View> taken = container.removeFromSuperview();
    ASSERT_NE(taken, nullptr);
    widgetOf(container)->show();
    giveFocus(hiding);
    ASSERT_TRUE(widgetOf(hiding)->hasFocus());

    const auto pendingBefore = runLoop->pendingCount();
    hiding.setHidden(true);
    showing.setHidden(false);
    EXPECT_EQ(runLoop->pendingCount(), pendingBefore) << "nothing was scheduled to move the focus on";
    runLoop->advance(0.1);

    EXPECT_FALSE(widgetOf(showing)->hasFocus()) << "nothing handed the focus over";
    widgetOf(container)->hide();
}

} // namespace
