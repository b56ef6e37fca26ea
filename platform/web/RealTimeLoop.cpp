// The run loop on real time in the page: the browser's clock (performance.now), and the browser's
// timeouts waking the loop when something falls due. The queue itself is the core's.

#include "platform/RunLoop.h"

#include "platform/web/DomListener.h"
#include "platform/web/PageHold.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <memory>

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
        , m_channel(emscripten::val::global("MessageChannel").new_())
    {
        m_message = std::make_unique<DomListener>(m_channel["port1"], "message",
            [this](const emscripten::val& event) { messageCame(event["data"].as<int>()); });
        m_channel["port1"].call<void>("start");
    }
    ~TimeoutWaker() override
    {
        stop();
        m_channel["port1"].call<void>("close");
    }

    void arm(double at, double now) override
    {
        stop();
        m_at = std::max(at, pageHold().heldUntil());
        setTimeout(now);
    }

    void stop() override
    {
        if (m_timeout)
            emscripten_clear_timeout(m_timeout);
        m_timeout = 0;
        ++m_turn; // a message on its way is for a wake-up no longer wanted
    }

private:
    void setTimeout(double now)
    {
        // Rounded up to the browser's milliseconds, so that the loop never wakes before the item
        // is due; what is due now gets a timeout of 0.
        const double ms = std::clamp(std::ceil((m_at - now) * 1000.0), 0.0, 2.0e9);
        m_timeout = emscripten_set_timeout(&TimeoutWaker::fired, ms, this);
    }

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
        if (now < waker->m_at) {
            // Come before its time by the page's clock, which some engines give in whole
            // milliseconds, jittered, finer than their timers keep: the rest is waited for by a
            // timeout set in a task of its own. One set here, at the end of a long chain of
            // timeouts, would be held to at least 4 ms.
            waker->m_channel["port2"].call<void>("postMessage", waker->m_turn);
            return;
        }
        waker->m_loop.wake();
    }

    void messageCame(int turn)
    {
        if (turn != m_turn || m_timeout)
            return;
        const double now = emscripten_get_now() / 1000.0;
        if (now < m_at)
            setTimeout(now);
        else
            m_loop.wake();
    }

    RunLoop& m_loop;
    emscripten::val m_channel;
    std::unique_ptr<DomListener> m_message;
    double m_at = 0.0;
    long m_timeout = 0;
    int m_turn = 0;
};

} // namespace

std::unique_ptr<RunLoop> RunLoop::realTime()
{
    return realTime(std::make_unique<PageClock>(),
        [](RunLoop& loop) -> std::unique_ptr<Waker> { return std::make_unique<TimeoutWaker>(loop); });
}

} // namespace platform
