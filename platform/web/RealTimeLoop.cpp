// The run loop on real time in the page: the browser's clock (performance.now), and the browser's
// timeouts waking the loop when something falls due. The queue itself is the core's.

#include "platform/RunLoop.h"

#include "platform/web/PageHold.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

class PageClock final : public Clock {
public:
    double now() const override { return emscripten_get_now() / 1000.0; }
    // The page cannot block: the pause holds it instead (PageHold says how).
    void sleep(double seconds) override { pageHold().holdFor(seconds, now()); }
};

// A browser timeout for the loop's next wake-up, never before the page's hold ends.
class TimeoutWaker final : public RunLoop::Waker {
public:
    explicit TimeoutWaker(RunLoop& loop)
        : m_loop(loop)
    {
    }
    ~TimeoutWaker() override { stop(); }

    void arm(double at, double now) override
    {
        stop();
        const double when = std::max(at, pageHold().heldUntil());
        // Rounded up to the browser's milliseconds, so that the loop never wakes before the item
        // is due; what is due now gets a timeout of 0.
        const double ms = std::clamp(std::ceil((when - now) * 1000.0), 0.0, 2.0e9);
        m_timeout = emscripten_set_timeout(&TimeoutWaker::fired, ms, this);
    }

    void stop() override
    {
        if (m_timeout)
            emscripten_clear_timeout(m_timeout);
        m_timeout = 0;
    }

private:
    static void fired(void* data)
    {
        auto* waker = static_cast<TimeoutWaker*>(data);
        waker->m_timeout = 0;
        const double now = emscripten_get_now() / 1000.0;
        if (pageHold().isHeld(now)) {
            // Held since it was armed: wait for the release.
            waker->arm(pageHold().heldUntil(), now);
            return;
        }
        waker->m_loop.wake();
    }

    RunLoop& m_loop;
    long m_timeout = 0;
};

} // namespace

std::unique_ptr<RunLoop> RunLoop::realTime()
{
    return realTime(std::make_unique<PageClock>(),
        [](RunLoop& loop) -> std::unique_ptr<Waker> { return std::make_unique<TimeoutWaker>(loop); });
}

} // namespace platform
