/*
 * Queues calls during a hold and runs them, in order, from a single browser timeout that is set
 * again whenever the hold may have grown.
 */
#include "platform/web/PageHold.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

namespace platform {

PageHold& pageHold()
{
    static PageHold hold;
    return hold;
}

void PageHold::holdFor(double seconds, double now)
{
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0))
        return;
    m_until = std::max(m_until, now + seconds);
    if (!m_waiting.empty())
        armRelease(now);
}

void PageHold::whenReleased(double now, std::function<void()> call)
{
    if (!isHeld(now)) {
        call();
        return;
    }
    m_waiting.push_back(std::move(call));
    armRelease(now);
}

void PageHold::armRelease(double now)
{
    if (m_timeout)
        emscripten_clear_timeout(m_timeout);
    m_timeout = emscripten_set_timeout(&PageHold::released, std::ceil((m_until - now) * 1000.0), this);
}

void PageHold::released(void* data)
{
    auto* hold = static_cast<PageHold*>(data);
    hold->m_timeout = 0;
    const double now = emscripten_get_now() / 1000.0;
    // The timeout may come early, so the time is checked again.
    if (hold->isHeld(now)) {
        hold->armRelease(now);
        return;
    }
    // Moved out first, so a call that queues another doesn't change the list being walked.
    const auto waiting = std::move(hold->m_waiting);
    hold->m_waiting.clear();
    for (const auto& call : waiting)
        call();
}

} // namespace platform
