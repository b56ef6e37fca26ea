/*
 * Copies the atomic counter of each kind into a plain array and words such an array as text.
 */
#include "platform/LiveObjects.h"

namespace platform {

std::array<std::atomic<long>, liveKindCount> LiveObjects::s_counts {};

std::array<long, liveKindCount> LiveObjects::snapshot()
{
    std::array<long, liveKindCount> counts {};
    for (std::size_t i = 0; i < liveKindCount; ++i)
        counts[i] = s_counts[i].load();
    return counts;
}

std::string LiveObjects::describe(const std::array<long, liveKindCount>& counts)
{
    // Matched to the counts by index, so the order here must follow that of the kinds.
    static const char* const names[liveKindCount]
        = {"views", "layers", "scheduled calls", "players", "accessible interfaces"};
    std::string text;
    for (std::size_t i = 0; i < liveKindCount; ++i)
        text += (i ? ", " : "") + std::to_string(counts[i]) + " " + names[i];
    return text;
}

} // namespace platform
