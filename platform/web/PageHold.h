#pragma once

#include <functional>
#include <vector>

namespace platform {

// The one place where the page departs from the desktop. There, the launch holds the main thread
// still for three seconds (RunLoop::pause): the launch picture stays on screen, and no event is
// handled nor anything delivered meanwhile. A page cannot block its thread without freezing the
// browser's tab, so the pause becomes a hold instead: the clock's sleep() returns at once and
// records until when the page is held; until then the run loop's waker delivers nothing, the
// screen keeps showing the launch picture over everything and takes no input, and the work that
// the launch leaves for after the pause (taking the launch picture away) waits for the release.
class PageHold {
public:
    // The clock's time until which the page is held (in the past when it is not).
    double heldUntil() const { return m_until; }
    bool isHeld(double now) const { return now < m_until; }

    // Holds the page for `seconds` from `now` on (a hold already longer is kept).
    void holdFor(double seconds, double now);
    // Calls `call` once the hold has ended: at once when the page is not held.
    void whenReleased(double now, std::function<void()> call);

private:
    void armRelease(double now);
    static void released(void* hold);

    double m_until = 0.0;
    std::vector<std::function<void()>> m_waiting;
    long m_timeout = 0; // the browser's timeout for the release, 0 when none
};

// The page's hold, shared by the clock, the waker and the screen.
PageHold& pageHold();

} // namespace platform
