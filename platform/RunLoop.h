#pragma once

#include "platform/LiveObjects.h"
#include "platform/Object.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Where the run loop takes its time from, in seconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // Blocks the calling thread for `seconds` (the manual clock only moves its time on).
    virtual void sleep(double seconds) = 0;
};

class Timer;

// The main thread's run loop: delayed messages and one-shot timers, delivered one at a time in
// the order they fall due (equal times in the order they were scheduled), never from within the
// call that schedules them.
//
// In the program the loop runs on real time and is woken by the event loop only when something
// falls due. In tests it runs on a manual clock: advance() moves virtual time on and delivers
// what falls due on the way, synchronously.
//
// The queue is the same on every backend; what a backend supplies is the real clock and the
// Waker, through which its event loop wakes the loop.
class RunLoop {
public:
    // What wakes a real-time loop: a timer of the backend's event loop, which calls the loop's
    // wake() when it fires. The loop arms it for its next wake-up only when that changes, and
    // stops it when nothing is pending.
    class Waker {
    public:
        virtual ~Waker() = default;
        // Fire at `at` on the loop's clock, `now` being the time on it now (at may be past);
        // replaces what was armed before.
        virtual void arm(double at, double now) = 0;
        virtual void stop() = 0;
    };
    using MakeWaker = std::function<std::unique_ptr<Waker>(RunLoop& loop)>;

    // On the backend's real clock, woken by its event loop (defined by the backend).
    static std::unique_ptr<RunLoop> realTime();
    // On `clock`, woken by the waker that `makeWaker` makes for the new loop: what a backend's
    // realTime() builds.
    static std::unique_ptr<RunLoop> realTime(std::unique_ptr<Clock> clock, const MakeWaker& makeWaker);
    static std::unique_ptr<RunLoop> manual();
    ~RunLoop();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    double now() const;

    // Calls `message` once, `delay` seconds from now, after the current event has been handled,
    // unless `context` has been destroyed by then. On real time it may come up to `tolerance`
    // seconds late, so that it can share a wake-up with something else that falls due then (the
    // manual clock delivers it on time).
    void performAfterDelay(
        double delay, const Context& context, std::function<void()> message, double tolerance = 0.0);

    // A one-shot timer: calls `fire` with the timer once, `interval` seconds from now, unless
    // `context` has been destroyed by then.
    void scheduleTimer(double interval, const Context& context, std::function<void(Timer&)> fire);

    // Holds the thread still for `seconds`: nothing is delivered meanwhile.
    void pause(double seconds);

    // Manual clock only: moves time on by `seconds`, delivering everything that falls due.
    void advance(double seconds);
    // Manual clock only: delivers what is due now, including what that schedules for now.
    void runUntilIdle() { advance(0.0); }

    // Number of messages and timers not yet delivered (and not dropped with their context).
    size_t pendingCount() const;
    // Time at which the next pending item falls due, or a negative value if none.
    double nextDueTime() const;
    // Time at which the real-time loop wakes next: the earliest due time, except that an item
    // with a tolerance waits for the next item without one that falls due within it, so that
    // both are delivered in one wake-up. A negative value if nothing is pending.
    double nextWakeTime() const;

    // For the backend's waker, when it fires: delivers what is due now and arms for what is next.
    void wake();

private:
    struct Item {
        double delay;
        double due;
        uint64_t sequence;
        std::function<void()> run;
        std::weak_ptr<const void> context;
        double tolerance = 0.0;
        Live<LiveKind::ScheduledCall> counted;
    };
    explicit RunLoop(std::unique_ptr<Clock> clock, bool manual);
    void schedule(double delay, const Context& context, std::function<void()> run, double tolerance = 0.0);
    void deliverDue(double until);
    void dropItemsOfGoneContexts();
    void rearm();

    std::unique_ptr<Clock> m_clock;
    bool m_manual;
    std::vector<Item> m_items; // a heap ordered by (due, sequence)
    uint64_t m_nextSequence = 0;
    std::unique_ptr<Waker> m_waker; // none on the manual clock
    double m_armedAt = -1.0; // the wake-up the waker is armed for, or a negative value
    bool m_delivering = false;
    // With SWEEPGRAPH_TRACE_RUNLOOP=<file>, the real-time loop writes one line per delivery:
    // requested delay, due time, start and end of the delivery, in seconds (the delay as it was
    // requested, to the last bit: "%.17g"; the times to the microsecond).
    std::FILE* m_trace = nullptr;
};

// A one-shot timer as its target sees it. It fires once; nothing holds it afterwards.
class Timer {
public:
    explicit Timer(double interval)
        : m_interval(interval)
    {
    }
    double timeInterval() const { return m_interval; }

private:
    double m_interval;
};

} // namespace platform
