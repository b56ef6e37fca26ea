/*
 * Gives a ReaderThrottle changes at chosen times on a manual clock and checks which of them get
 * told, and when. Each change is a callback from tell that appends its text and the loop's time to
 * told. A callback runs from inside programChanged, tellNow or a later turn of the loop, so a test
 * has to advance the loop or run it idle before a held change can show up in told.
 */
#include "platform/core/ReaderThrottle.h"

#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::ReaderThrottle;

// What a reader was told, and when, on the manual clock.
struct Told {
    std::string what;
    double at;
    friend bool operator==(const Told&, const Told&) = default;
};

void PrintTo(const Told& t, std::ostream* os) { *os << t.what << "@" << t.at; }

class ReaderThrottleTest : public ::testing::Test {
protected:
    std::function<void()> tell(std::string what)
    {
        // The time is read when the callback runs, not when it is made, so a held change is
        // recorded at the moment of its telling.
        return [this, what = std::move(what)] { told.push_back({what, loop->now()}); };
    }

    // A sweep: a program change every 0.02 s, `ticks` of them, named by their number.
    void sweep(ReaderThrottle& throttle, int ticks, int first = 0)
    {
        for (int i = first; i < first + ticks; ++i) {
            throttle.programChanged(*loop, tell(std::to_string(i)));
            // The clock moves after the change, so change i is given at i * 0.02 s: of 140 changes
            // the last, 139, comes at 2.78 s and the clock ends at 2.8 s.
            loop->advance(0.02);
        }
    }

    std::unique_ptr<platform::RunLoop> loop = platform::RunLoop::manual();
    std::vector<Told> told;
};

TEST_F(ReaderThrottleTest, ASweepIsToldAtFirstThenOnceASecondWithItsLatestValue)
{
    ReaderThrottle throttle;
    sweep(throttle, 140); // 2.8 s
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0], (Told {"0", 0.0}));
    EXPECT_NEAR(told[1].at, 1.0, 1e-9);
    EXPECT_NEAR(told[2].at, 2.0, 1e-9);
    for (size_t i = 1; i < told.size(); ++i)
        EXPECT_GE(told[i].at - told[i - 1].at, 1.0 - 1e-9) << "telling " << i;
    EXPECT_EQ(told.size(), 3u) << "in 2.8 s of 50 changes a second: at 0, 1 and 2 s";
    EXPECT_TRUE(throttle.isHolding());
    // The last change is told once the second has passed, and nothing after it.
    loop->advance(1.0);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[3].what, "139");
    EXPECT_NEAR(told[3].at, 3.0, 1e-9);
    EXPECT_FALSE(throttle.isHolding());
    loop->advance(5.0);
    EXPECT_EQ(told.size(), 4u);
}

TEST_F(ReaderThrottleTest, AHeldChangeIsTheLatestOneGiven)
{
    ReaderThrottle throttle;
    throttle.programChanged(*loop, tell("a"));
    loop->advance(0.3);
    throttle.programChanged(*loop, tell("b"));
    loop->advance(0.3);
    throttle.programChanged(*loop, tell("c"));
    // This takes the clock to 1.1 s, past the second that began with "a" at 0. By then "c", given
    // at 0.6 s, has replaced "b", given at 0.3 s.
    loop->advance(0.5);
    EXPECT_EQ(told, (std::vector<Told> {{"a", 0.0}, {"c", 1.0}}));
}

TEST_F(ReaderThrottleTest, AfterAQuietSecondTheNextChangeIsToldOnceItsEventIsDone)
{
    ReaderThrottle throttle;
    throttle.programChanged(*loop, tell("a"));
    loop->advance(1.5);
    throttle.programChanged(*loop, tell("b"));
    EXPECT_EQ(told, (std::vector<Told> {{"a", 0.0}})) << "not within the event that made it";
    loop->runUntilIdle();
    EXPECT_EQ(told, (std::vector<Told> {{"a", 0.0}, {"b", 1.5}}));
    EXPECT_FALSE(throttle.isHolding());
}

TEST_F(ReaderThrottleTest, TheUsersChangeIsToldAtOnceAndDropsTheHeldOne)
{
    ReaderThrottle throttle;
    throttle.programChanged(*loop, tell("program 1"));
    loop->runUntilIdle();
    loop->advance(0.2);
    throttle.programChanged(*loop, tell("program 2"));
    loop->advance(0.2);
    throttle.tellNow(*loop, tell("user"));
    EXPECT_FALSE(throttle.isHolding());
    // The user's change counts as told: the program's next one waits its second from it.
    loop->advance(0.2);
    throttle.programChanged(*loop, tell("program 3"));
    // The clock is now at 1.3 s: past 1.0 s, where "program 2" would have been told had it been
    // kept, and short of 1.4 s, a second after the user's change.
    loop->advance(0.7);
    EXPECT_EQ(told, (std::vector<Told> {{"program 1", 0.0}, {"user", 0.4}}));
    loop->advance(0.2);
    EXPECT_EQ(told, (std::vector<Told> {{"program 1", 0.0}, {"user", 0.4}, {"program 3", 1.4}}));
}

TEST_F(ReaderThrottleTest, AHeldChangeGoesWithTheThrottle)
{
    {
        ReaderThrottle throttle;
        throttle.programChanged(*loop, tell("a"));
        loop->runUntilIdle();
        // Held, because "a" was told at this same time. The throttle then goes out of scope with
        // "b" still waiting, and the 2 s that follow pass the time it was due.
        throttle.programChanged(*loop, tell("b"));
    }
    loop->advance(2.0);
    EXPECT_EQ(told, (std::vector<Told> {{"a", 0.0}}));
}

} // namespace
