/*
 * Runs delayed messages in order of due time from a heap in m_items, on a real clock or a manual
 * one. In real time, rearm sets the waker for nextWakeTime, and wake delivers what is due and arms
 * anew; on the manual clock, advance delivers while it moves the time itself. An item whose
 * context has expired is dropped without running. Whatever changes m_items must leave it a valid
 * heap, because delivery looks only at its front.
 */
#include "platform/RunLoop.h"

#include "platform/core/Dispatch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {
namespace {

class ManualClock final : public Clock {
public:
    double now() const override { return m_now; }
    void sleep(double seconds) override { m_now += std::max(0.0, seconds); }
    void setNow(double t) { m_now = t; }

private:
    double m_now = 0.0;
};

// The standard heap keeps the greatest item in front, so comparing by "later" puts the earliest
// there. Equal due times go by sequence: first scheduled, first run.
bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.sequence > b.sequence; }

} // namespace

std::unique_ptr<RunLoop> RunLoop::realTime(std::unique_ptr<Clock> clock, const MakeWaker& makeWaker)
{
    std::unique_ptr<RunLoop> loop(new RunLoop(std::move(clock), false));
    // Made after the loop because it is given a reference to it; until then rearm does nothing.
    loop->m_waker = makeWaker(*loop);
    return loop;
}

std::unique_ptr<RunLoop> RunLoop::manual()
{
    return std::unique_ptr<RunLoop>(new RunLoop(std::make_unique<ManualClock>(), true));
}

RunLoop::RunLoop(std::unique_ptr<Clock> clock, bool manual)
    : m_clock(std::move(clock))
    , m_manual(manual)
{
    if (!m_manual) {
        if (const char* trace = std::getenv("SWEEPGRAPH_TRACE_RUNLOOP"); trace && *trace) {
            m_trace = std::fopen(trace, "w");
            if (m_trace)
                std::setvbuf(m_trace, nullptr, _IOLBF, 0);
        }
    }
}

RunLoop::~RunLoop()
{
    if (m_trace)
        std::fclose(m_trace);
}

double RunLoop::now() const { return m_clock->now(); }

void RunLoop::performAfterDelay(
    double delay, const Context& context, std::function<void()> message, double tolerance)
{
    schedule(delay, context, std::move(message), std::isfinite(tolerance) ? std::max(0.0, tolerance) : 0.0);
}

void RunLoop::scheduleTimer(double interval, const Context& context, std::function<void(Timer&)> fire)
{
    // Fires once, as nothing here schedules it again. The Timer lives only for the call, so fire
    // must not keep a reference to it.
    schedule(interval, context, [interval, fire = std::move(fire)] {
        Timer timer(interval);
        fire(timer);
    });
}

void RunLoop::pause(double seconds) { m_clock->sleep(seconds); }

void RunLoop::schedule(double delay, const Context& context, std::function<void()> run, double tolerance)
{
    // A negative or NaN delay counts as zero. NaN has to be caught here, since it would break the
    // ordering of the heap.
    const double due = now() + std::max(0.0, std::isnan(delay) ? 0.0 : delay);
    m_items.push_back({delay, due, m_nextSequence++, std::move(run), context.watch(), tolerance, {}});
    std::push_heap(m_items.begin(), m_items.end(), [](auto& a, auto& b) { return later(a, b); });
    // What a delivery schedules is armed for once, when the delivery is over.
    if (!m_delivering)
        rearm();
}

void RunLoop::deliverDue(double until)
{
    auto heapOrder = [](auto& a, auto& b) { return later(a, b); };
    // On real time, what a delivered item schedules waits for the next turn of the event loop,
    // so that a chain of zero delays cannot starve input and drawing.
    const uint64_t scheduledBefore = m_nextSequence;
    dropItemsOfGoneContexts();
    // On the manual clock there is no waker to hold back, so the flag stays false.
    m_delivering = !m_manual;
    while (!m_items.empty() && m_items.front().due <= until
        && (m_manual || m_items.front().sequence < scheduledBefore)) {
        std::pop_heap(m_items.begin(), m_items.end(), heapOrder);
        // Taken off the heap before it runs, since running it may push new items into m_items.
        Item item = std::move(m_items.back());
        m_items.pop_back();
        // Checked again although the heap was cleared above: an item run earlier in this loop may
        // have ended this one's context.
        if (item.context.expired())
            continue; // dropped with its context
        // Each item sees its own due time as now: advancing from 0 to 10 with items due at 2 and 5
        // runs them at 2 and 5. The max keeps the clock from going back when an item has paused
        // past the next due time.
        if (m_manual)
            static_cast<ManualClock&>(*m_clock).setNow(std::max(now(), item.due));
        const double start = m_trace ? now() : 0.0;
        dispatch("a timer or delayed message", item.run);
        if (m_trace)
            std::fprintf(m_trace, "%.17g %.6f %.6f %.6f\n", item.delay, item.due, start, now());
    }
    m_delivering = false;
}

void RunLoop::wake()
{
    m_armedAt = -1.0; // a waker that has fired is disarmed
    deliverDue(now());
    rearm();
}

void RunLoop::rearm()
{
    if (!m_waker)
        return;
    dropItemsOfGoneContexts();
    const double wake = nextWakeTime();
    if (wake < 0.0) {
        if (m_armedAt >= 0.0)
            m_waker->stop();
        m_armedAt = -1.0;
        return;
    }
    // Arming again for the time already armed would cost a system call for nothing.
    if (wake == m_armedAt)
        return;
    m_armedAt = wake;
    m_waker->arm(wake, now());
}

void RunLoop::dropItemsOfGoneContexts()
{
    if (std::erase_if(m_items, [](const Item& item) { return item.context.expired(); }) > 0)
        std::make_heap(m_items.begin(), m_items.end(), [](auto& a, auto& b) { return later(a, b); });
}

double RunLoop::nextWakeTime() const
{
    if (m_items.empty())
        return -1.0;
    double strict = std::numeric_limits<double>::infinity();
    for (const Item& item : m_items)
        if (item.tolerance <= 0.0 && !item.context.expired())
            strict = std::min(strict, item.due);
    // A tolerant item waits for the earliest strict one if that falls within its tolerance, so one
    // wake serves both. Due at 1.0 with tolerance 0.5, it joins a strict item at 1.3, but with the
    // strict one at 2.0 the wake is at 1.0.
    double wake = strict;
    for (const Item& item : m_items)
        if (item.tolerance > 0.0 && !item.context.expired())
            wake = std::min(wake, strict <= item.due + item.tolerance ? strict : item.due);
    return std::isinf(wake) ? -1.0 : wake;
}

void RunLoop::advance(double seconds)
{
    assert(m_manual && "advance() is for the manual clock");
    if (!m_manual)
        return;
    const double target = now() + std::max(0.0, seconds);
    deliverDue(target);
    // Covers the time left after the last item, unless an item's pause has already gone beyond the
    // target.
    static_cast<ManualClock&>(*m_clock).setNow(std::max(now(), target));
}

size_t RunLoop::pendingCount() const
{
    return static_cast<size_t>(std::count_if(
        m_items.begin(), m_items.end(), [](const Item& item) { return !item.context.expired(); }));
}

double RunLoop::nextDueTime() const
{
    // Scans all items, because the front of the heap may belong to an expired context.
    const Item* next = nullptr;
    for (const Item& item : m_items)
        if (!item.context.expired() && (!next || later(*next, item)))
            next = &item;
    return next ? next->due : -1.0;
}

} // namespace platform
