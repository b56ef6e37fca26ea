/*
 * Moves a view's frame on a manual clock and compares the model's frame, which changes at once,
 * with the picture's, which its backing presents step by step. A frame set inside an animation
 * block is held until the outermost commit, after which advancing the run loop runs the steps.
 * Positions in between are checked against the easing curve, while both ends of a move are
 * compared exactly. The count of pending run loop work shows whether steps are still queued, and
 * it has to reach zero once nothing moves.
 */
#include "AppFixture.h"
#include "Probe.h"

#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/core/Animator.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <gtest/gtest.h>

namespace {

using platform::Animator;
using platform::Rect;

// Meant for positions in mid-move, where float rounding and step times summed from 1/60 s rule out
// an exact match.
void expectRectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// `a` moved the fraction `f` of the way to `b`.
Rect between(const Rect& a, const Rect& b, double f)
{
    // The fraction stays in double and the result is narrowed to float once. Halfway from `start`
    // to `target`, the width goes 100 + (300 - 100) * 0.5 = 200.
    auto mix = [f](float x, float y) { return static_cast<float>(x + (y - x) * f); };
    return {mix(a.minX(), b.minX()), mix(a.minY(), b.minY()), mix(a.width(), b.width()),
        mix(a.height(), b.height())};
}

// A bare application on the manual clock, and one view of it.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view is added to no window, so its backing is given the application's screen
        // directly. The first frame is then set outside any block, so model and picture both begin
        // at `start`.
        view.backing().setOwnServices(&app.screen());
        view.setFrame(start);
    }

    void animate(const Rect& to, double duration)
    {
        // The duration belongs to the open block, so it is set between begin and commit. A
        // duration of 0 makes the view jump, with no step queued.
        app.beginAnimations();
        app.setAnimationDuration(duration);
        view.setFrame(to);
        app.commitAnimations();
    }

    // Moves the clock on to `t`. The frame steps fall due at sums of 1/60 s, which may land a
    // rounding error after a multiple of 1/60: a nanosecond more lets the step due at `t` run.
    void advanceTo(double t) { runLoop->advance(t - runLoop->now() + 1e-9); }

    Rect presented() const { return view.backing().presentationFrame(); }

    const Rect start {0.0f, 0.0f, 100.0f, 50.0f};
    const Rect target {200.0f, 100.0f, 300.0f, 150.0f};

    // Declaration order matters: the application keeps using the registry and the run loop it is
    // built on, so they come first. Members are destroyed in reverse, so the view goes before the
    // application and its animator.
    platform::ClassRegistry classes = applicationClasses();
    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    platform::Application app {*runLoop, classes, resourceDirectory()};
    platform::View view;
};

TEST_F(AnimatorTest, ModelFrameAtOncePictureOverTheDuration)
{
    animate(target, 1.0);

    EXPECT_EQ(view.frame(), target) << "the model takes the new frame at once";
    EXPECT_EQ(presented(), start) << "the picture has not moved yet";
    EXPECT_TRUE(platform::Probe::isAnimating(app.animator(), view));

    advanceTo(0.25);
    // The curve is at about 0.129 after a quarter of the time, so minX is near 25.8, where an even
    // speed would give 50.
    expectRectNear(presented(), between(start, target, platform::Animation::easeInEaseOut(0.25)));
    EXPECT_LT(presented().minX(), 0.25f * 200.0f) << "slow at the start";

    advanceTo(0.5);
    EXPECT_FLOAT_EQ(presented().minX(), 100.0f);
    EXPECT_FLOAT_EQ(presented().minY(), 50.0f);
    EXPECT_FLOAT_EQ(presented().width(), 200.0f);
    EXPECT_FLOAT_EQ(presented().height(), 100.0f);
    EXPECT_EQ(platform::widgetOf(view)->geometry(), QRect(100, 50, 200, 100))
        << "the widget shows the picture";

    // The curve is almost flat here, leaving minX about one unit short of 200. The picture must
    // not snap to the target before the duration is over.
    advanceTo(0.95);
    EXPECT_NE(presented(), target);

    // Summed step times can put a step just before 1.0, which does not end the move yet. One more
    // frame interval guarantees a step at or after the end.
    advanceTo(1.0 + Animator::frameInterval);
    EXPECT_EQ(presented(), target) << "exactly the target at the end";
    EXPECT_EQ(view.frame(), target);
    EXPECT_FALSE(platform::Probe::isAnimating(app.animator(), view));
    EXPECT_EQ(platform::Probe::runningCount(app.animator()), 0u);
    EXPECT_EQ(runLoop->pendingCount(), 0u) << "nothing wakes the run loop once animations end";
}

TEST_F(AnimatorTest, AnAnimationEndsWithItsViewWhileTheOthersRunOn)
{
    // Held by pointer so that the view can be destroyed halfway through its move. Its entry must
    // leave the animator with it, or the next step would touch a dead view.
    auto leaving = std::make_unique<platform::View>(start);
    leaving->backing().setOwnServices(&app.screen());
    app.beginAnimations();
    app.setAnimationDuration(1.0);
    view.setFrame(target);
    leaving->setFrame(target);
    app.commitAnimations();
    EXPECT_EQ(platform::Probe::runningCount(app.animator()), 2u);

    advanceTo(0.5);
    leaving.reset();
    EXPECT_EQ(platform::Probe::runningCount(app.animator()), 1u) << "the animation went with its view";

    advanceTo(1.0 + Animator::frameInterval);
    EXPECT_EQ(presented(), target) << "the other one runs to its end";
    EXPECT_EQ(runLoop->pendingCount(), 0u);
}

TEST(AnimatorLifetime, TheNextStepGoesWithTheAnimator)
{
    auto runLoop = platform::RunLoop::manual();
    platform::View view({0.0f, 0.0f, 100.0f, 50.0f});
    const Rect to {200.0f, 0.0f, 100.0f, 50.0f};
    // An animator built without an application can be destroyed on its own while the run loop and
    // the view live on.
    auto animator = std::make_unique<Animator>(*runLoop);
    animator->begin();
    animator->setDuration(1.0);
    animator->record(view, to);
    animator->commit();
    runLoop->advance(0.5);
    const Rect halfway = view.backing().presentationFrame();
    EXPECT_GT(halfway.minX(), 0.0f);
    EXPECT_EQ(runLoop->pendingCount(), 1u) << "the next step waits";

    // A step left in the run loop would call into the destroyed animator when the clock moves on.
    animator.reset();

    EXPECT_EQ(runLoop->pendingCount(), 0u) << "the step went with the animator";
    runLoop->advance(1.0);
    EXPECT_EQ(view.backing().presentationFrame(), halfway) << "nothing moves the picture on";
    view.setFrame(to);
    EXPECT_EQ(view.backing().presentationFrame(), to) << "the view places its picture itself again";
}

TEST_F(AnimatorTest, FrameSetWithoutAnimationJumps)
{
    const struct {
        const char* name;
        bool inBlock;
    } rows[] = {{"outside a block", false}, {"in a block of zero duration", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The target is taken from where the picture is now, so each row is a real move: minX goes
        // from 0 to 40, then from 40 to 80.
        const Rect to {presented().minX() + 40.0f, 10.0f, 80.0f, 60.0f};
        if (row.inBlock)
            animate(to, 0.0);
        else
            view.setFrame(to);
        EXPECT_EQ(view.frame(), to);
        EXPECT_EQ(presented(), to);
        EXPECT_EQ(runLoop->pendingCount(), 0u);
    }
}

TEST_F(AnimatorTest, FrameSetOutsideABlockStopsARunningAnimation)
{
    animate(target, 1.0);
    advanceTo(0.5);

    const Rect placed {5.0f, 6.0f, 70.0f, 80.0f};
    view.setFrame(placed);
    EXPECT_EQ(presented(), placed);
    EXPECT_FALSE(platform::Probe::isAnimating(app.animator(), view));

    // The stopped move would have ended at 1.0, so by 2.0 any step left over from it would have
    // shown.
    advanceTo(2.0);
    EXPECT_EQ(presented(), placed) << "no later step moves the picture back";
    EXPECT_EQ(runLoop->pendingCount(), 0u);
}

TEST_F(AnimatorTest, NewAnimationContinuesFromWhereThePictureIs)
{
    animate(target, 1.0);
    advanceTo(0.5);
    const Rect halfway = presented();
    // Read from the clock because `advanceTo` stops a nanosecond after 0.5, and the second move is
    // timed from that moment.
    const double restart = runLoop->now();

    const Rect second {0.0f, 300.0f, 100.0f, 50.0f};
    animate(second, 1.0);

    EXPECT_EQ(presented(), halfway) << "no jump back to the first start, nor on to its target";
    EXPECT_EQ(view.frame(), second);

    advanceTo(restart + 0.5);
    // The picture was at (100, 50, 200, 100), so halfway to `second` it is at (50, 175, 150, 75).
    // Starting from the model's frame instead would have given a minX of 100.
    expectRectNear(presented(), between(halfway, second, 0.5));

    advanceTo(restart + 1.0 + Animator::frameInterval);
    EXPECT_EQ(presented(), second);
    EXPECT_EQ(runLoop->pendingCount(), 0u);
}

TEST_F(AnimatorTest, NestedBlocksStartTogetherAtTheOutermostCommit)
{
    app.beginAnimations();
    app.setAnimationDuration(1.0);
    app.beginAnimations();
    view.setFrame(target);
    app.commitAnimations();
    EXPECT_FALSE(platform::Probe::isAnimating(app.animator(), view)) << "the inner commit starts nothing";
    app.commitAnimations();
    EXPECT_TRUE(platform::Probe::isAnimating(app.animator(), view));

    // The inner block set no duration of its own. At 0.5 of the outer block's one second the curve
    // is at one half, so minX is 100.
    advanceTo(0.5);
    EXPECT_FLOAT_EQ(presented().minX(), 100.0f) << "the outer block's duration applies";
}

} // namespace
