// The WAV check: any bytes are judged without reading past them.

#include "platform/core/WaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::WaveSound sound;
    // An empty problem text means the sound was accepted, so its fields must now agree. Refused
    // input gets no further check.
    if (platform::waveFileProblem(bytes, &sound).empty()) {
        // Two channels of 16 bits make 4. Fewer than 8 bits divide to 0, tested before the
        // remainder.
        const size_t frame = sound.channels * (sound.bitsPerSample / 8);
        if (frame == 0 || sound.samples.empty() || sound.samples.size() % frame != 0
            || sound.samples.size() > size)
            std::abort();
    }
    return 0;
}
