// The run loop on real time, as the Qt backend runs it: Qt's monotonic clock, and Qt's event loop
// waking the loop when something falls due. The queue itself is the core's.

#include "platform/RunLoop.h"

#include "platform/qt/EndingSignal_p.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <time.h>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

class ElapsedClock final : public Clock {
public:
    ElapsedClock() { m_timer.start(); }
    double now() const override { return static_cast<double>(m_timer.nsecsElapsed()) * 1e-9; }
    // Until the time is up, or a signal that ends the program comes: it is to end at once, whatever
    // it shows. (A signal's handler wakes the sleep; the program's other signals end it or are
    // ignored, and so never wake it.)
    void sleep(double seconds) override
    {
        if (!(seconds > 0.0))
            return;
        timespec deadline {};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        const double end = static_cast<double>(deadline.tv_sec) + deadline.tv_nsec * 1e-9 + seconds;
        deadline.tv_sec = static_cast<time_t>(end);
        deadline.tv_nsec = static_cast<long>((end - static_cast<double>(deadline.tv_sec)) * 1e9);
        while (!endingSignalCame()
            && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
    }

private:
    QElapsedTimer m_timer;
};

// Qt's timers count whole milliseconds, and the GLib event loop that Qt runs on here rounds its
// wait up to the next millisecond, so a timer wakes the loop up to a millisecond or two late: too
// coarse for a 20 ms sweep. On Linux the loop waits on a timerfd instead, which the event loop
// polls like any other file and which fires to the microsecond; elsewhere, or when no timerfd
// can be made, a precise QTimer does the job.
class EventLoopWaker final : public RunLoop::Waker {
public:
    explicit EventLoopWaker(RunLoop& loop)
    {
#ifdef __linux__
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, &loop] {
                std::uint64_t expirations = 0;
                [[maybe_unused]] const auto got = ::read(m_fd, &expirations, sizeof expirations);
                loop.wake();
            });
            return;
        }
#endif
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [&loop] { loop.wake(); });
    }

    ~EventLoopWaker() override
    {
#ifdef __linux__
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }

    void arm(double at, double now) override
    {
        const double seconds = at - now;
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

    void stop() override
    {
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
#ifdef __linux__
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
#endif
};

} // namespace

std::unique_ptr<RunLoop> RunLoop::realTime()
{
    return realTime(std::make_unique<ElapsedClock>(),
        [](RunLoop& loop) -> std::unique_ptr<Waker> { return std::make_unique<EventLoopWaker>(loop); });
}

} // namespace platform
