// A screen presented over another and dismissed again, on a screen in memory: which screen is in
// front as the keyboard focus moves, the turn asked of the backend (its kind, its direction, what
// it turns from and to), and the dismissed controller let go once the turn has ended.

#include "MemoryScreen.h"

#include "platform/ClassRegistry.h"
#include "platform/RunLoop.h"
#include "platform/ViewController.h"
#include "platform/core/ViewBacking.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ModalTransitionStyle;
using platform::Probe;
using platform::Rect;
using platform::TransitionDirection;
using platform::ViewController;

// A controller whose view is made here instead of by an interface file; it says when it goes.
class Screen : public platform::ViewController {
public:
    // `gone`, when given, has to outlive the controller, because the destructor writes through it.
    // Null means nobody watches the release, as for the main screen.
    Screen(memory::Holder& holder, bool* gone = nullptr)
        : ViewController("unused")
        , m_gone(gone)
    {
        // The view goes to the fixture's holder and the controller gets it as its `view` outlet,
        // so view() answers without any interface file being read.
        setOutlet("view", holder.hold(std::make_unique<memory::View>(Rect {0.0f, 0.0f, 320.0f, 480.0f})));
    }
    // Once the controller is destroyed it can't be asked anything, so the flag outside it is the
    // tests' one way to see the release and to tell when it came.
    ~Screen() override
    {
        if (m_gone)
            *m_gone = true;
    }

private:
    bool* m_gone;
};

// One application on a memory screen, with the main screen's view already in the window. The tests
// ask for presentations and dismissals, then read what the memory screen recorded: turns, fronts,
// coming and leaving screens. An animated turn lasts until the test calls its done(), so the state
// in the middle of a turn can be checked without any clock.
class Presentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `main` is built knowing no application, so it is given one here, before a test presents
        // anything from it.
        main.setApplication(&app.application);
        app.screen->root = &window;
        // The main screen's view in the window, as the application's delegate puts it there.
        window.addSubview(main.view());
        main.view()->backing().setScreen(true);
    }

    // The caller owns the result until it moves it into a presentation, so a test that needs the
    // controller or its view later takes raw pointers first.
    std::unique_ptr<Screen> info(ModalTransitionStyle style, bool* gone = nullptr)
    {
        auto controller = std::make_unique<Screen>(holder, gone);
        controller->setModalTransitionStyle(style);
        return controller;
    }

    // A manual loop runs deferred work when the test says so, which leaves room to check what
    // holds before that. It and `classes` stand before `app`, which is built from them; members
    // are destroyed in reverse order, so both outlast it.
    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    platform::ClassRegistry classes = platform::ClassRegistry::empty();
    memory::App app {*runLoop, classes, "/nowhere"};
    memory::Screen& screen = *app.screen;
    // Declared before `main`, whose constructor already puts its view here, and so destroyed after
    // it.
    memory::Holder holder;
    memory::View window {Rect {0.0f, 0.0f, 320.0f, 480.0f}};
    Screen main {holder};
};

TEST_F(Presentation, PresentedScreenComesInFrontWithAFlipForward)
{
    auto presented = info(ModalTransitionStyle::FlipHorizontal);
    platform::View* presentedView = presented->view();
    platform::ViewController* shown = presented.get();

    main.presentModalViewControllerAnimated(std::move(presented), true);

    EXPECT_EQ(Probe::modalViewController(main), shown);
    EXPECT_EQ(Probe::parentViewController(*shown), &main);
    // The main view stays in the window underneath; the last subview is the one in front.
    ASSERT_EQ(window.subviews().size(), 2u);
    EXPECT_EQ(window.subviews().back(), presentedView) << "in front of the main screen";
    EXPECT_TRUE(presentedView->backing().isModalScreen());
    EXPECT_EQ(presentedView->frame(), main.view()->frame());
    EXPECT_EQ(screen.comingScreens, std::vector<const platform::View*> {presentedView});
    EXPECT_EQ(screen.leavingScreens, std::vector<const platform::View*> {main.view()})
        << "the main screen is taken as it is before it is covered";

    // Stops the test if no turn was recorded, since the next line indexes the list.
    ASSERT_EQ(screen.turns.size(), 1u);
    const memory::Turn& turn = screen.turns[0];
    EXPECT_EQ(turn.style, ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(turn.direction, TransitionDirection::Forward);
    EXPECT_EQ(turn.host, &window);
    EXPECT_EQ(turn.area, main.view()->frame());
    EXPECT_EQ(turn.from, main.view());
    EXPECT_EQ(turn.to, presentedView);
    EXPECT_EQ(screen.fronts, std::vector<const platform::View*> {presentedView})
        << "the keyboard goes to the screen that comes as the turn begins";

    // The front screen is reported twice for a turn, at its start and at its end, so the same view
    // is now listed a second time.
    turn.done();
    EXPECT_EQ(screen.fronts, (std::vector<const platform::View*> {presentedView, presentedView}));
}

TEST_F(Presentation, DismissalFlipsBackAndLetsTheControllerGoAtTheTurnsEnd)
{
    bool gone = false;
    auto presented = info(ModalTransitionStyle::FlipHorizontal, &gone);
    platform::ViewController* shown = presented.get();
    platform::View* presentedView = presented->view();
    const Rect area = presentedView->frame();
    main.presentModalViewControllerAnimated(std::move(presented), true);
    // Ends the presenting turn and empties the records, so that the counts below, such as one turn
    // and one front, come from the dismissal alone.
    screen.turns.front().done();
    screen.turns.clear();
    screen.leavingScreens.clear();
    screen.fronts.clear();

    // Asked of the presented controller, as its own closing control does.
    shown->dismissModalViewControllerAnimated(true);

    EXPECT_EQ(window.subviews(), std::vector<platform::View*> {main.view()})
        << "the presented screen is out of the window at once";
    EXPECT_EQ(screen.leavingScreens, std::vector<const platform::View*> {presentedView});
    ASSERT_EQ(screen.turns.size(), 1u);
    const memory::Turn& turn = screen.turns[0];
    EXPECT_EQ(turn.style, ModalTransitionStyle::FlipHorizontal);
    EXPECT_EQ(turn.direction, TransitionDirection::Back);
    EXPECT_EQ(turn.host, &window);
    EXPECT_EQ(turn.area, area);
    EXPECT_EQ(turn.from, presentedView);
    EXPECT_EQ(turn.to, main.view());
    EXPECT_EQ(screen.fronts, std::vector<const platform::View*> {main.view()});
    EXPECT_FALSE(gone) << "held while it turns away";
    EXPECT_EQ(Probe::modalViewController(main), shown);

    // Without a turn, running the loop is what frees a dismissed controller, as the next test
    // shows. Here it must not, because the turn still shows that controller's view.
    runLoop->runUntilIdle();
    EXPECT_FALSE(gone) << "the turn's end lets it go, not the run loop's next turn";

    // The release happens inside this call, with no run of the loop after it. From here on `shown`
    // is dangling and must not be used.
    turn.done();
    EXPECT_TRUE(gone);
    EXPECT_EQ(Probe::modalViewController(main), nullptr);
    EXPECT_EQ(screen.fronts, (std::vector<const platform::View*> {main.view(), main.view()}));
}

// A turn needs both a style and `animated`. These are the three combinations that lack one or the
// other; the fourth, a flip that is animated, is covered by the tests above.
TEST_F(Presentation, WithoutATurnTheScreensChangeAtOnce)
{
    struct Case {
        const char* name;
        ModalTransitionStyle style;
        bool animated;
    };
    for (const Case& c : {Case {"flip, not animated", ModalTransitionStyle::FlipHorizontal, false},
             Case {"no style, animated", ModalTransitionStyle::None, true},
             Case {"no style, not animated", ModalTransitionStyle::None, false}}) {
        SCOPED_TRACE(c.name);
        screen.fronts.clear();
        bool gone = false;
        auto presented = info(c.style, &gone);
        platform::View* presentedView = presented->view();

        main.presentModalViewControllerAnimated(std::move(presented), c.animated);
        EXPECT_EQ(window.subviews().back(), presentedView);
        EXPECT_EQ(screen.fronts, std::vector<const platform::View*> {presentedView});

        main.dismissModalViewControllerAnimated(c.animated);
        EXPECT_EQ(window.subviews(), std::vector<platform::View*> {main.view()});
        // A dismissal can be asked of the presented controller itself, and freeing it there would
        // destroy an object whose method is still running. The release therefore waits for the
        // loop.
        EXPECT_FALSE(gone) << "not while the event that asked is being handled";
        runLoop->runUntilIdle();
        EXPECT_TRUE(gone);
        EXPECT_EQ(Probe::modalViewController(main), nullptr);
        // One report for each change, not two as with a turn: the presented view, then the main
        // one.
        EXPECT_EQ(screen.fronts, (std::vector<const platform::View*> {presentedView, main.view()}));
        EXPECT_TRUE(screen.turns.empty());
        EXPECT_TRUE(screen.leavingScreens.empty());
    }
}

// Until its turn ends, the dismissed controller still occupies `main`, so a new request has to
// wait. There is room for one waiting request.
TEST_F(Presentation, AScreenAskedForWhileTheLastOneTurnsAwayComesOnceItHasGone)
{
    bool firstGone = false;
    main.presentModalViewControllerAnimated(info(ModalTransitionStyle::FlipHorizontal, &firstGone), true);
    screen.turns.front().done();
    main.dismissModalViewControllerAnimated(true);
    // Turn 0 was the presentation, already ended; turn 1 is the dismissal, still under way.
    ASSERT_EQ(screen.turns.size(), 2u);

    auto second = info(ModalTransitionStyle::FlipHorizontal);
    platform::ViewController* next = second.get();
    platform::View* nextView = second->view();
    main.presentModalViewControllerAnimated(std::move(second), true);
    main.presentModalViewControllerAnimated(info(ModalTransitionStyle::FlipHorizontal), true);
    EXPECT_EQ(window.subviews(), std::vector<platform::View*> {main.view()}) << "not yet";
    EXPECT_EQ(screen.turns.size(), 2u);

    // This single call frees the first controller and then presents the waiting one, which adds
    // turn 2. The loop isn't run in between.
    screen.turns[1].done();
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(Probe::modalViewController(main), next) << "the first request kept, the second ignored";
    EXPECT_EQ(window.subviews().back(), nextView);
    ASSERT_EQ(screen.turns.size(), 3u);
    EXPECT_EQ(screen.turns[2].direction, TransitionDirection::Forward);
    EXPECT_EQ(screen.turns[2].to, nextView);
}

} // namespace
