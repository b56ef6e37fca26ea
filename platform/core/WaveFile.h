#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The samples of a playable WAV file, as they lie in its data chunk (little-endian, interleaved;
// 8-bit samples unsigned, wider ones signed).
struct WaveSound {
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned bitsPerSample = 0;
    std::string samples;

    // What one round of the sound lasts, in seconds.
    double duration() const;
};

// Interleaved 16-bit samples, `channels` to a frame, as a WAV file's data chunk holds them; a
// last frame that is not whole is left out.
WaveSound soundOfSamples(const std::vector<std::int16_t>& samples, unsigned channels, unsigned sampleRate);

// Whether `bytes` hold a WAV file that can be played: a RIFF/WAVE header, a PCM format chunk
// (plain or extensible) with a sane layout, and a non-empty data chunk, every chunk lying wholly
// inside the file. Returns an empty string when it can be played, otherwise why not.
// With `sound`, a playable file's samples are copied into it.
std::string waveFileProblem(std::string_view bytes, WaveSound* sound = nullptr);

// The same check on a file; also says so when the file is missing, unreadable or empty.
std::string waveFileProblemAt(const std::string& path, WaveSound* sound = nullptr);

} // namespace platform
