#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

// Counts of the platform's objects that are alive right now, kept so that a long run can show
// that what it made it also let go of.
enum class LiveKind : std::size_t {
    View,
    Layer,
    ScheduledCall, // delayed messages and timers not yet delivered
    Player,
    AccessibleInterface,
};
constexpr std::size_t liveKindCount = 5;

class LiveObjects {
public:
    static long count(LiveKind kind) { return s_counts[static_cast<std::size_t>(kind)].load(); }
    static std::array<long, liveKindCount> snapshot();
    static std::string describe(const std::array<long, liveKindCount>& counts);

private:
    template <LiveKind> friend class Live;
    static std::array<std::atomic<long>, liveKindCount> s_counts;
};

// A member that counts its owner among the live objects of `Kind` for as long as it lives.
template <LiveKind Kind> class Live {
public:
    Live() { bump(1); }
    Live(const Live&) { bump(1); }
    Live& operator=(const Live&) { return *this; }
    ~Live() { bump(-1); }

private:
    static void bump(long by) { LiveObjects::s_counts[static_cast<std::size_t>(Kind)] += by; }
};

} // namespace platform
