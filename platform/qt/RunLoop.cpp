#include "platform/RunLoop.h"

#include "platform/core/Dispatch.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    RealClock() { m_timer.start(); }
    double now() const override { return static_cast<double>(m_timer.nsecsElapsed()) * 1e-9; }
    void sleep(double seconds) override
    {
        if (seconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

private:
    QElapsedTimer m_timer;
};

class ManualClock final : public Clock {
public:
    double now() const override { return m_now; }
    void sleep(double seconds) override { m_now += std::max(0.0, seconds); }
    void setNow(double t) { m_now = t; }

private:
    double m_now = 0.0;
};

bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.sequence > b.sequence; }

} // namespace

// Wakes the real-time loop through Qt's event loop when the earliest item falls due.
//
// Qt's timers count whole milliseconds, and the GLib event loop that Qt runs on here rounds its
// wait up to the next millisecond, so a timer wakes the loop up to a millisecond or two late: too
// coarse for a 20 ms sweep. On Linux the loop waits on a timerfd instead, which the event loop
// polls like any other file and which fires to the microsecond; elsewhere, or when no timerfd
// can be made, a precise QTimer does the job.
class RunLoop::Waker {
public:
    explicit Waker(RunLoop& loop)
    {
        auto wake = [this, &loop] {
            m_armedAt = -1.0; // a timer that has fired is disarmed
            loop.deliverDue(loop.now());
            loop.rearm();
        };
#ifdef __linux__
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, wake] {
                std::uint64_t expirations = 0;
                [[maybe_unused]] const auto got = ::read(m_fd, &expirations, sizeof expirations);
                wake();
            });
            return;
        }
#endif
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, wake);
    }

    ~Waker()
    {
#ifdef __linux__
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }

    // Wakes the loop at `due` on its clock, `now` being the time on it now. Arming again for
    // the time already armed costs nothing.
    void armAt(double due, double now)
    {
        if (due == m_armedAt)
            return;
        m_armedAt = due;
        armFor(due - now);
    }

    void armFor(double seconds)
    {
#ifdef __linux__
        if (m_fd >= 0) {
            // Rounded up, so that the loop never wakes before the item is due. Zero would disarm
            // the timer: what is due now (or overdue) gets one nanosecond.
            const auto ns = static_cast<long long>(std::clamp(std::ceil(seconds * 1e9), 1.0, 1e15));
            itimerspec when {};
            when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000LL);
            when.it_value.tv_nsec = static_cast<long>(ns % 1000000000LL);
            ::timerfd_settime(m_fd, 0, &when, nullptr);
            return;
        }
#endif
        const auto ms = static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        m_timer.start(ms);
    }

    void stop()
    {
        if (m_armedAt < 0.0)
            return;
        m_armedAt = -1.0;
#ifdef __linux__
        if (m_fd >= 0) {
            const itimerspec never {};
            ::timerfd_settime(m_fd, 0, &never, nullptr);
            return;
        }
#endif
        m_timer.stop();
    }

private:
    QTimer m_timer;
    double m_armedAt = -1.0;
#ifdef __linux__
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
#endif
};

std::unique_ptr<RunLoop> RunLoop::realTime()
{
    return std::unique_ptr<RunLoop>(new RunLoop(std::make_unique<RealClock>(), false));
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
        m_waker = std::make_unique<Waker>(*this);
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
    schedule(interval, context, [interval, fire = std::move(fire)] {
        Timer timer(interval);
        fire(timer);
    });
}

void RunLoop::pause(double seconds) { m_clock->sleep(seconds); }

void RunLoop::schedule(double delay, const Context& context, std::function<void()> run, double tolerance)
{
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
    m_delivering = !m_manual;
    while (!m_items.empty() && m_items.front().due <= until
        && (m_manual || m_items.front().sequence < scheduledBefore)) {
        std::pop_heap(m_items.begin(), m_items.end(), heapOrder);
        Item item = std::move(m_items.back());
        m_items.pop_back();
        if (item.context.expired())
            continue; // dropped with its context
        if (m_manual)
            static_cast<ManualClock&>(*m_clock).setNow(std::max(now(), item.due));
        const double start = m_trace ? now() : 0.0;
        dispatch("a timer or delayed message", item.run);
        if (m_trace)
            std::fprintf(m_trace, "%.17g %.6f %.6f %.6f\n", item.delay, item.due, start, now());
    }
    m_delivering = false;
}

void RunLoop::rearm()
{
    if (m_manual)
        return;
    dropItemsOfGoneContexts();
    if (const double wake = nextWakeTime(); wake < 0.0)
        m_waker->stop();
    else
        m_waker->armAt(wake, now());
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
    static_cast<ManualClock&>(*m_clock).setNow(std::max(now(), target));
}

size_t RunLoop::pendingCount() const
{
    return static_cast<size_t>(std::count_if(
        m_items.begin(), m_items.end(), [](const Item& item) { return !item.context.expired(); }));
}

double RunLoop::nextDueTime() const
{
    const Item* next = nullptr;
    for (const Item& item : m_items)
        if (!item.context.expired() && (!next || later(*next, item)))
            next = &item;
    return next ? next->due : -1.0;
}

} // namespace platform
