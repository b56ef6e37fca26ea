#pragma once

#include "platform/Object.h"

#include <functional>

namespace platform {

class RunLoop;

// Holds what the program writes into a control (a sweep's 50 changes a second) to what a screen
// reader can follow: a change is told once the event that made it is done, and at most once every
// `interval` seconds on the run loop's clock, the latest one held back until then in place of
// those before it. What the user does is told at once (`tellNow`) and drops a held change, which
// it supersedes.
class ReaderThrottle {
public:
    static constexpr double defaultInterval = 1.0;
    explicit ReaderThrottle(double interval = defaultInterval)
        : m_interval(interval)
    {
    }
    ReaderThrottle(const ReaderThrottle&) = delete;
    ReaderThrottle& operator=(const ReaderThrottle&) = delete;

    // A change the program made: `tell` runs once the current event is done, if nothing was told
    // for `interval` seconds, or else once that much time has passed since the last telling; a
    // later `tell` given meanwhile takes its place.
    void programChanged(RunLoop& loop, std::function<void()> tell);
    // A change told at once (the user's own, or one that no reader is following): `tell` runs
    // now, and a held change, which it supersedes, is dropped. It counts as told.
    void tellNow(RunLoop& loop, const std::function<void()>& tell);

    // Whether a change is held back, to be told later.
    bool isHolding() const { return static_cast<bool>(m_held); }

private:
    void told(RunLoop& loop);
    double waitFrom(const RunLoop& loop) const; // until a change may be told, in seconds
    void scheduleHeld(RunLoop& loop);

    double m_interval;
    double m_toldAt = 0.0;
    bool m_toldOnce = false;
    bool m_scheduled = false;
    std::function<void()> m_held;
    Context m_context; // the held change goes with the throttle
};

} // namespace platform
