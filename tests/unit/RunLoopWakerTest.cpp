// The real-time loop as a backend drives it: a clock the test sets and a waker that records what
// the loop arms it for. The backend's own timer is not in it; the loop's side of the bargain is.

#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class SetClock final : public platform::Clock {
public:
    double now() const override { return m_now; }
    void sleep(double seconds) override { m_now += seconds; }
    void set(double t) { m_now = t; }

private:
    double m_now = 0.0;
};

// What the loop asked of its waker, in order: "arm <when> at <now>", or "stop".
class RecordingWaker final : public platform::RunLoop::Waker {
public:
    explicit RecordingWaker(std::vector<std::string>& requests)
        : m_requests(requests)
    {
    }
    void arm(double at, double now) override
    {
        m_requests.push_back("arm " + std::to_string(at) + " at " + std::to_string(now));
    }
    void stop() override { m_requests.push_back("stop"); }

private:
    std::vector<std::string>& m_requests;
};

class RunLoopWakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto clock = std::make_unique<SetClock>();
        time = clock.get();
        loop = platform::RunLoop::realTime(std::move(clock),
            [this](platform::RunLoop&) { return std::make_unique<RecordingWaker>(requests); });
    }

    // The backend's timer fires at `t`.
    void fireAt(double t)
    {
        time->set(t);
        loop->wake();
    }

    std::function<void()> record(std::string name)
    {
        return [this, name = std::move(name)] { delivered.push_back(name); };
    }

    SetClock* time = nullptr;
    std::vector<std::string> requests;
    std::unique_ptr<platform::RunLoop> loop;
    platform::Context context;
    std::vector<std::string> delivered;
};

TEST_F(RunLoopWakerTest, ArmedForTheNextWakeUpOnlyWhenItChanges)
{
    loop->performAfterDelay(0.5, context, record("b"));
    loop->performAfterDelay(0.5, context, record("b2"));
    loop->performAfterDelay(0.25, context, record("a"), 0.5);

    EXPECT_EQ(requests, (std::vector<std::string> {"arm 0.500000 at 0.000000"}))
        << "the second call due then needs no new arming, nor the tolerant one that shares it";
    EXPECT_TRUE(delivered.empty()) << "nothing runs before the waker fires";
}

TEST_F(RunLoopWakerTest, AFiredWakerDeliversWhatIsDueAndIsArmedForWhatIsNext)
{
    loop->performAfterDelay(0.25, context, record("a"));
    loop->performAfterDelay(0.75, context, record("b"));
    requests.clear();

    fireAt(0.5);
    EXPECT_EQ(delivered, (std::vector<std::string> {"a"}));
    EXPECT_EQ(requests, (std::vector<std::string> {"arm 0.750000 at 0.500000"}));

    fireAt(0.75);
    EXPECT_EQ(delivered, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(requests, (std::vector<std::string> {"arm 0.750000 at 0.500000"}))
        << "nothing pending, and a waker that has fired is spent: nothing more to ask of it";
}

TEST_F(RunLoopWakerTest, WhatADeliveryScheduledWaitsForTheNextWakeUp)
{
    // A chain of zero delays: each link schedules the next. On real time one wake-up delivers
    // one link, so that the event loop gets its turn in between.
    int links = 0;
    std::function<void()> link = [&] {
        ++links;
        loop->performAfterDelay(0.0, context, link);
    };
    loop->performAfterDelay(0.0, context, link);
    requests.clear();

    fireAt(0.125);
    EXPECT_EQ(links, 1);
    EXPECT_EQ(requests, (std::vector<std::string> {"arm 0.125000 at 0.125000"}))
        << "armed once, after the delivery, for the link it scheduled";

    fireAt(0.25);
    EXPECT_EQ(links, 2);
    EXPECT_EQ(loop->pendingCount(), 1u);
}

TEST_F(RunLoopWakerTest, AWakeUpBeforeAnythingIsDueDeliversNothingAndArmsAgain)
{
    loop->performAfterDelay(0.5, context, record("a"));
    requests.clear();

    fireAt(0.25);

    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(requests, (std::vector<std::string> {"arm 0.500000 at 0.250000"}))
        << "a waker that has fired is disarmed, so the same time is armed again";
}

} // namespace
