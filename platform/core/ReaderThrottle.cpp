/*
 * Keeps at most one held change and one scheduled message; when the message arrives, it tells the
 * change or waits again.
 */
#include "platform/core/ReaderThrottle.h"

#include "platform/RunLoop.h"

#include <algorithm>

namespace platform {

void ReaderThrottle::told(RunLoop& loop)
{
    m_toldAt = loop.now();
    m_toldOnce = true;
}

double ReaderThrottle::waitFrom(const RunLoop& loop) const
{
    // Negative once the interval has passed: with an interval of 1, told at 5.0 and asked at 5.4,
    // 0.6 is left.
    return m_toldOnce ? m_toldAt + m_interval - loop.now() : 0.0;
}

void ReaderThrottle::programChanged(RunLoop& loop, std::function<void()> tell)
{
    m_held = std::move(tell);
    if (!m_scheduled)
        scheduleHeld(loop);
}

void ReaderThrottle::scheduleHeld(RunLoop& loop)
{
    m_scheduled = true;
    loop.performAfterDelay(std::max(0.0, waitFrom(loop)), m_context, [this, &loop] {
        m_scheduled = false;
        if (!m_held)
            return;
        // A change told at once meanwhile starts the wait anew.
        if (waitFrom(loop) > 0.0) {
            scheduleHeld(loop);
            return;
        }
        // Emptied before the call, so that a change which tell itself makes is held and not wiped.
        const std::function<void()> tell = std::move(m_held);
        m_held = nullptr;
        told(loop);
        tell();
    });
}

void ReaderThrottle::tellNow(RunLoop& loop, const std::function<void()>& tell)
{
    m_held = nullptr;
    told(loop);
    tell();
}

} // namespace platform
