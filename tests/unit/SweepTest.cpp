// The sweep: the constant walking between the slider's limits, one tick at a time, on the
// manual clock.

#include "AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The delay between ticks: the float 0.02 as a double.
constexpr double period = static_cast<double>(0.02f);

// Each test launches the app, puts the controls into a known state with prepare, then lets run
// call _countdownValue once. That tick asks the run loop for the next one, so moving the manual
// clock on keeps the sweep going without real waiting.
class Sweep : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
    }

    // Sets the starting point without ticking. The text is what a tick counts from, so it may be
    // no number or lie outside the limits; the run state must be on, or the tick does nothing.
    void prepare(float minimum, float maximum, const std::string& text, bool up)
    {
        vc->slider->setMinimumValue(minimum);
        vc->slider->setMaximumValue(maximum);
        vc->valueField->setText(text);
        vc->stopWatchDirectionUp = up;
        vc->stopWatchStateOn = true;
    }

    // What one tick leaves behind. The text can overshoot the limits while graph and slider stay
    // within them, so the three are kept apart.
    struct Step {
        std::string text;
        float graph;
        float slider;
        bool up;
        double at;
    };
    Step state() const
    {
        return {vc->valueField->text(), vc->graphingView->formulaConstant(), vc->slider->value(),
            vc->stopWatchDirectionUp, runLoop->now()};
    }

    // The first tick at once, each further one after a period of virtual time.
    std::vector<Step> run(int ticks)
    {
        std::vector<Step> steps;
        for (int i = 0; i < ticks; ++i) {
            // Only the first tick is called directly. Another direct call would request a second
            // pending tick and start a parallel chain, giving two steps per period.
            if (i == 0)
                vc->_countdownValue();
            else
                runLoop->advance(period);
            steps.push_back(state());
        }
        return steps;
    }
};

struct SweepCase {
    const char* name;
    float minimum;
    float maximum;
    const char* text;
    bool up;
    std::vector<const char*> texts;
    std::vector<float> graph;
};

// A tick turns only when the text is already past a limit, then steps by 0.005. With a maximum of
// 1, 1.00000 still goes up to 1.00500, and the next tick turns back to 1.00000. Text that is no
// number counts as 0: below a minimum of 0.5 it turns upward at once, but at a minimum of 0 it
// first steps down to -0.00500. From 64 on, neighbouring floats lie about 0.0000076 apart, so the
// fifth decimal shows 64.00999.
const SweepCase sweepCases[] = {
    {"TurnsBeyondTheMaximum", 0.0f, 1.0f, "0.99000", true,
        {"0.99500", "1.00000", "1.00500", "1.00000", "0.99500", "0.99000"},
        {0.995f, 1.0f, 1.0f, 1.0f, 0.995f, 0.99f}},
    {"TurnsBelowTheMinimum", 0.0f, 1.0f, "0.01000", false,
        {"0.00500", "0.00000", "-0.00500", "0.00000", "0.00500"}, {0.005f, 0.0f, 0.0f, 0.0f, 0.005f}},
    {"NoNumberStartsFromZero", 0.0f, 1.0f, "abc", false, {"-0.00500", "0.00000", "0.00500"},
        {0.0f, 0.0f, 0.005f}},
    {"NoNumberBelowTheRangeWalksUp", 0.5f, 1.0f, "abc", false, {"0.00500", "0.01000", "0.01500"},
        {0.5f, 0.5f, 0.5f}},
    {"FloatResolutionShowsFrom64", 0.0f, 100.0f, "63.99500", true, {"64.00000", "64.00500", "64.00999"},
        {64.0f, 64.005f, 64.00999f}},
};

TEST_F(Sweep, TextsAndGraphTickByTick)
{
    for (const auto& c : sweepCases) {
        SCOPED_TRACE(c.name);
        prepare(c.minimum, c.maximum, c.text, c.up);
        const auto steps = run(static_cast<int>(c.texts.size()));
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "tick " << i + 1);
            EXPECT_EQ(steps[i].text, c.texts[i]);
            EXPECT_EQ(steps[i].graph, c.graph[i]);
        }
        vc->stopWatchStateOn = false;
        // The last tick of a case has already requested another. It must run out while the run
        // state is off, or it would join the next case's chain and add steps to it.
        runLoop->advance(period); // ends the chain
    }
}

TEST_F(Sweep, SliderTakesEachValueAndKeepsItInRange)
{
    prepare(0.0f, 1.0f, "0.99000", true);
    const auto steps = run(4);
    EXPECT_EQ(steps[0].slider, 0.995f);
    EXPECT_EQ(steps[1].slider, 1.0f);
    EXPECT_EQ(steps[2].slider, 1.0f); // 1.005 from the tick, held at the maximum by the slider
    EXPECT_EQ(steps[3].slider, 1.0f);
    EXPECT_TRUE(steps[2].up);
    EXPECT_FALSE(steps[3].up);
}

TEST_F(Sweep, ConstantBelowALowerLimitRisesIntoRange)
{
    prepare(0.5f, 1.0f, "abc", false);
    // From 0, 100 steps of 0.005 reach 0.5, the lower limit; the 101st is the first to move the
    // graph.
    const auto steps = run(101);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(steps[i].graph, 0.5f) << "tick " << i + 1;
    EXPECT_EQ(steps[99].text, "0.50000");
    EXPECT_EQ(steps[100].text, "0.50500");
    EXPECT_EQ(steps[100].graph, 0.505f);
    EXPECT_TRUE(steps[100].up);
}

TEST_F(Sweep, TypedValueAboveTheMaximumWalksBackOneStepPerTick)
{
    prepare(0.0f, 1.0f, "5", true);
    // The way from 5 down to 1 is 4 / 0.005 = 800 ticks, so index 799 holds 1.00000; one more tick
    // shows the sweep passing the maximum without turning.
    const auto steps = run(801);

    EXPECT_EQ(steps[0].text, "4.99500");
    EXPECT_FALSE(steps[0].up);
    // Each period brings exactly one tick: every text differs from the one before.
    for (size_t i = 1; i < steps.size(); ++i)
        ASSERT_NE(steps[i].text, steps[i - 1].text) << "tick " << i + 1;
    for (int i = 0; i < 799; ++i) {
        ASSERT_NE(steps[i].text, "1.00000") << "tick " << i + 1;
        ASSERT_EQ(steps[i].graph, 1.0f) << "tick " << i + 1;
        ASSERT_FALSE(steps[i].up);
    }
    EXPECT_EQ(steps[798].text, "1.00500");
    EXPECT_EQ(steps[799].text, "1.00000");
    EXPECT_EQ(steps[799].graph, 1.0f);
    // The clock adds up 799 separate advances, so rounding needs a small tolerance.
    EXPECT_NEAR(steps[799].at - steps[0].at, 799 * period, 1e-9);
    // ... and on downward.
    EXPECT_EQ(steps[800].text, "0.99500");
    EXPECT_EQ(steps[800].graph, 0.995f);
    EXPECT_FALSE(steps[800].up);
}

TEST_F(Sweep, EveryWorkingTickRequestsExactlyOneMore)
{
    prepare(-2.0f, 2.0f, "1.00000", false);
    // Launching may leave other work pending, so counts are compared with this one and not with
    // zero.
    const size_t before = runLoop->pendingCount();
    vc->_countdownValue();
    EXPECT_EQ(runLoop->pendingCount(), before + 1);
    EXPECT_EQ(runLoop->nextDueTime(), runLoop->now() + period);
    for (int i = 0; i < 10; ++i) {
        runLoop->advance(period);
        EXPECT_EQ(runLoop->pendingCount(), before + 1);
    }
    // One direct tick and ten from the clock make 11 steps: 1 - 11 * 0.005 = 0.945.
    EXPECT_EQ(vc->valueField->text(), "0.94500");

    // Run state off: the pending tick arrives, does nothing and asks for no other.
    vc->stopWatchStateOn = false;
    runLoop->advance(period);
    EXPECT_EQ(runLoop->pendingCount(), before);
    EXPECT_EQ(vc->valueField->text(), "0.94500");
}

TEST_F(Sweep, TickWithTheRunStateOffChangesNothing)
{
    for (const bool up : {false, true}) {
        SCOPED_TRACE(up);
        prepare(0.0f, 1.0f, "5", up); // a tick would turn the direction and step
        vc->stopWatchStateOn = false;
        // Taken after prepare, whose own changes would otherwise count as the tick's.
        const auto before = state();
        const size_t pending = runLoop->pendingCount();
        vc->_countdownValue();
        const auto after = state();
        EXPECT_EQ(after.text, before.text);
        EXPECT_EQ(after.graph, before.graph);
        EXPECT_EQ(after.slider, before.slider);
        EXPECT_EQ(after.up, up);
        EXPECT_EQ(runLoop->pendingCount(), pending);
    }
}

} // namespace
