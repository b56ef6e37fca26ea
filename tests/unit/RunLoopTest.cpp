/*
 * Pins down how the manual run loop orders, times and drops delayed calls and timers. A test binds
 * its calls to a context, moves virtual time with `advance`, `pause` or `runUntilIdle`, and then
 * compares what ran, and the clock as it ran, with exact expected values. Pending counts and the
 * next due or wake time tell what is still queued between those moves. The fixture shares one
 * loop, one context and one delivery log; tests that repeat a scenario build a new loop for each
 * round.
 */
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What ran, and the run loop's time while it ran.
struct Delivery {
    std::string name;
    double at;
    // Times are compared exactly, so an expected time has to be the very double the loop arrives
    // at.
    friend bool operator==(const Delivery&, const Delivery&) = default;
};

void PrintTo(const Delivery& d, std::ostream* os) { *os << d.name << "@" << d.at; }

class RunLoopTest : public ::testing::Test {
protected:
    // The clock is read when the callback runs, not when it is made. The callback holds `this`, so
    // it must not outlive the fixture.
    std::function<void()> record(std::string name)
    {
        return [this, name = std::move(name)] { delivered.push_back({name, loop->now()}); };
    }

    // Declared before the context, and so destroyed after it: the context can still withdraw its
    // calls from a living loop.
    std::unique_ptr<platform::RunLoop> loop = platform::RunLoop::manual();
    platform::Context context; // what the tests schedule is bound to it
    std::vector<Delivery> delivered;
};

TEST_F(RunLoopTest, DeliversInDueOrderAndEqualTimesInSchedulingOrder)
{
    loop->performAfterDelay(0.3, context, record("c"));
    loop->performAfterDelay(0.1, context, record("a1"));
    loop->performAfterDelay(0.2, context, record("b"));
    loop->performAfterDelay(0.1, context, record("a2"));
    // Scheduled fifth but due first, so the expected list can't come from scheduling order alone.
    loop->performAfterDelay(0.0, context, record("now"));
    loop->performAfterDelay(0.1, context, record("a3"));

    loop->advance(1.0);

    const std::vector<Delivery> expected
        = {{"now", 0.0}, {"a1", 0.1}, {"a2", 0.1}, {"a3", 0.1}, {"b", 0.2}, {"c", 0.3}};
    EXPECT_EQ(delivered, expected);
    // The clock goes on to the end of the span, past the last delivery at 0.3.
    EXPECT_EQ(loop->now(), 1.0);
    EXPECT_EQ(loop->pendingCount(), 0u);
    // A negative due time means that nothing is pending.
    EXPECT_LT(loop->nextDueTime(), 0.0);
}

TEST_F(RunLoopTest, DueTimeCountsFromWhenTheMessageWasScheduled)
{
    loop->advance(0.25);
    loop->performAfterDelay(0.5, context, record("late"));
    EXPECT_EQ(loop->nextDueTime(), 0.75);

    // 0.25 + 0.4 brings the clock to 0.65, still short of 0.75; the next 0.1 reaches it.
    loop->advance(0.4);
    EXPECT_TRUE(delivered.empty()) << "not due until 0.75";
    loop->advance(0.1);
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"late", 0.75}}));
    EXPECT_EQ(loop->now(), 0.75);
}

TEST_F(RunLoopTest, NothingRunsFromWithinTheSchedulingCall)
{
    std::vector<std::string> steps;
    loop->performAfterDelay(0.0, context, [&] {
        steps.push_back("outer begins");
        loop->performAfterDelay(0.0, context, [&] { steps.push_back("inner"); });
        steps.push_back("outer ends");
    });
    EXPECT_TRUE(steps.empty()) << "a zero delay still waits for the run loop";
    EXPECT_EQ(loop->pendingCount(), 1u);

    // The inner call is queued while this runs and is due at the same time 0, so it is delivered
    // by the same call, without moving the clock.
    loop->runUntilIdle();

    EXPECT_EQ(steps, (std::vector<std::string> {"outer begins", "outer ends", "inner"}));
    EXPECT_EQ(loop->now(), 0.0);
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST_F(RunLoopTest, RunUntilIdleLeavesLaterMessagesWaiting)
{
    loop->performAfterDelay(0.0, context, record("now"));
    loop->performAfterDelay(0.001, context, record("later"));
    // Idle means nothing due at the present time, not an empty queue: the clock stays at 0 and the
    // message for 0.001 remains.
    loop->runUntilIdle();
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"now", 0.0}}));
    EXPECT_EQ(loop->pendingCount(), 1u);
}

// A message that schedules itself again, as the sweep's tick does, with the sweep's period:
// the 32-bit float 0.02 widened to a double.
class Chain {
public:
    Chain(platform::RunLoop& loop, double period)
        : m_loop(loop)
        , m_period(period)
    {
    }
    void start()
    {
        // Even the first tick goes through the loop, so `ticks()` is empty until the loop is run.
        m_loop.performAfterDelay(0.0, m_context, [this] { tick(); });
    }
    const std::vector<double>& ticks() const { return m_ticks; }

private:
    void tick()
    {
        m_ticks.push_back(m_loop.now());
        // The next due time counts from this tick's own time, so the times are running sums of the
        // period. The callback holds `this`; `m_context` goes with the chain and takes the pending
        // tick along.
        m_loop.performAfterDelay(m_period, m_context, [this] { tick(); });
    }
    platform::RunLoop& m_loop;
    double m_period;
    std::vector<double> m_ticks;
    platform::Context m_context;
};

// Slightly less than the double 0.02, so tick n is due just before n * 0.02: the 1000th at about
// 19.9999996, inside a span of 20.
const double sweepPeriod = static_cast<double>(0.02f);

TEST_F(RunLoopTest, OneAdvanceDeliversWhatDeliveriesScheduleWithinItsSpan)
{
    for (int n : {1, 6, 50, 250, 1000}) {
        SCOPED_TRACE(n);
        auto runLoop = platform::RunLoop::manual();
        Chain chain(*runLoop, sweepPeriod);
        chain.start();
        runLoop->runUntilIdle(); // the first tick, at 0

        runLoop->advance(n * 0.02);

        // The tick at 0 plus n within the span.
        ASSERT_EQ(chain.ticks().size(), static_cast<size_t>(n + 1));
        double due = 0.0;
        for (double at : chain.ticks()) {
            EXPECT_EQ(at, due) << "a tick runs at its own due time, not at the end of the span";
            // A widened float has 24 significant bits, which leaves a double room to hold these
            // sums without rounding; that is why they can be compared for equality.
            due += sweepPeriod;
        }
        EXPECT_EQ(runLoop->now(), n * 0.02);
        EXPECT_EQ(runLoop->pendingCount(), 1u) << "the next tick waits";
    }
}

TEST_F(RunLoopTest, AdvancingByThePeriodDeliversOneTickAtATime)
{
    // With a delay that is not a float (0.02 as a double), sums of delays drift from n times
    // the delay; stepping by the delay itself stays in step with the chain.
    Chain chain(*loop, 0.02);
    chain.start();
    // Puts the first tick at 0, where the clock is too; from here both add the same 0.02 and round
    // alike.
    loop->runUntilIdle();
    for (int i = 1; i <= 500; ++i) {
        loop->advance(0.02);
        ASSERT_EQ(chain.ticks().size(), static_cast<size_t>(i + 1)) << "after step " << i;
    }
}

TEST_F(RunLoopTest, TimerFiresOnceWithItsInterval)
{
    std::vector<std::pair<double, double>> fired; // (time, interval)
    loop->scheduleTimer(
        6.0, context, [&](platform::Timer& timer) { fired.emplace_back(loop->now(), timer.timeInterval()); });

    loop->advance(5.999);
    EXPECT_TRUE(fired.empty());
    loop->advance(0.001);
    // Ten more intervals pass, so a repeating timer would leave further entries.
    loop->advance(60.0);

    EXPECT_EQ(fired, (std::vector<std::pair<double, double>> {{6.0, 6.0}}));
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST_F(RunLoopTest, PauseMovesTimeOnWithoutDelivering)
{
    loop->performAfterDelay(1.0, context, record("due during the pause"));

    loop->pause(3.0);

    EXPECT_EQ(loop->now(), 3.0);
    EXPECT_TRUE(delivered.empty());
    // The clock does not move here, so the overdue call sees 3.0, not its due time of 1.0 as it
    // would during an `advance`.
    loop->runUntilIdle();
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"due during the pause", 3.0}}))
        << "it runs once the thread moves again";
}

TEST_F(RunLoopTest, TolerantMessageWaitsToShareAWakeUpWithinItsTolerance)
{
    // A message due at 1/64 s that may come 1/128 s late, next to another one or none (times in
    // binary fractions, so that sums are exact).
    constexpr double due = 1.0 / 64, tolerance = 1.0 / 128;
    struct Case {
        const char* what;
        double tolerance;
        double otherDelay; // negative: no other message
        double wake;
    };
    // In 256ths of a second the tolerant message is due at 4 and may wait until 6. Others at 5 and
    // 6 draw the wake-up to themselves, one at 8 is too late to share and leaves it at 4, and one
    // at 2 comes first anyway.
    const Case cases[] = {
        {"alone, it wakes the loop when due", tolerance, -1.0, due},
        {"another one due within the tolerance: one wake-up for both", tolerance, 5.0 / 256, 5.0 / 256},
        {"another one due just at the tolerance's end", tolerance, due + tolerance, due + tolerance},
        {"another one due past the tolerance: on time", tolerance, 1.0 / 32, due},
        {"another one due first: that one first", tolerance, 1.0 / 128, 1.0 / 128},
        {"no tolerance: on time", 0.0, 5.0 / 256, due},
    };
    for (const Case& c : cases) {
        // The messages are never run, so each row needs a loop with nothing left from the row
        // before.
        auto fresh = platform::RunLoop::manual();
        EXPECT_LT(fresh->nextWakeTime(), 0.0) << "nothing pending";
        fresh->performAfterDelay(
            due, context, [] {}, c.tolerance);
        if (c.otherDelay >= 0.0)
            fresh->performAfterDelay(c.otherDelay, context, [] {});
        EXPECT_EQ(fresh->nextWakeTime(), c.wake) << c.what;
        EXPECT_EQ(fresh->nextDueTime(), c.otherDelay < 0.0 ? due : std::min(due, c.otherDelay))
            << c.what << ": the due time itself stays";
    }
}

TEST_F(RunLoopTest, ManualClockDeliversATolerantMessageOnTimeAndInDueOrder)
{
    // 0.020 lies within the tolerant message's window of 0.016 to 0.024, so a shared wake-up would
    // be possible; the manual clock still delivers each at its own due time.
    loop->performAfterDelay(0.020, context, record("strict"));
    loop->performAfterDelay(0.016, context, record("tolerant"), 0.008);

    loop->advance(0.016);
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"tolerant", 0.016}}));
    loop->advance(0.005);
    EXPECT_EQ(delivered, (std::vector<Delivery> {{"tolerant", 0.016}, {"strict", 0.020}}));
}

TEST_F(RunLoopTest, CallsAndTimersGoWithTheirContextAndRunOtherwise)
{
    // Held by pointer so that it can go while the loop still has its calls. Each of them has a
    // twin with the same due time on the surviving context, so only the context decides which are
    // dropped.
    auto leaving = std::make_unique<platform::Context>();
    loop->performAfterDelay(0.1, *leaving, record("call of the gone context"));
    loop->performAfterDelay(0.1, context, record("call"));
    loop->scheduleTimer(0.2, *leaving, [&](platform::Timer&) {
        delivered.push_back({"timer of the gone context", loop->now()});
    });
    loop->scheduleTimer(0.2, context, [&](platform::Timer&) { delivered.push_back({"timer", loop->now()}); });
    EXPECT_EQ(loop->pendingCount(), 4u);

    leaving.reset();
    EXPECT_EQ(loop->pendingCount(), 2u) << "what was bound to the destroyed context is dropped";
    loop->advance(1.0);

    EXPECT_EQ(delivered, (std::vector<Delivery> {{"call", 0.1}, {"timer", 0.2}}));
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST_F(RunLoopTest, AnObjectDestroyedByAnEarlierDeliveryTakesItsCallsWithIt)
{
    // Due at the same time, one after the other: the first destroys the second's object.
    auto object = std::make_unique<platform::Object>();
    loop->performAfterDelay(0.1, context, [&] { object.reset(); });
    loop->performAfterDelay(0.1, *object, record("after its object went"));
    loop->performAfterDelay(0.1, context, record("unbound to it"));

    // One `advance` covers all three calls, so the second must be withdrawn after delivery has
    // already begun.
    loop->advance(0.1);

    EXPECT_EQ(delivered, (std::vector<Delivery> {{"unbound to it", 0.1}}));
}

TEST_F(RunLoopTest, NothingWakesTheLoopForCallsOfAGoneContext)
{
    auto leaving = std::make_unique<platform::Context>();
    loop->performAfterDelay(0.1, *leaving, record("strict"));
    loop->performAfterDelay(0.05, *leaving, record("tolerant"), 0.1);
    loop->performAfterDelay(0.3, context, record("kept"));
    // The tolerant call could run from 0.05 to 0.15, and the strict one at 0.1 falls within that.
    EXPECT_EQ(loop->nextWakeTime(), 0.1) << "the tolerant call waits to share the strict one's wake-up";

    leaving.reset();

    EXPECT_EQ(loop->nextWakeTime(), 0.3);
    EXPECT_EQ(loop->nextDueTime(), 0.3);
}

} // namespace
