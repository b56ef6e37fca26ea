#pragma once

#include <string>
#include <string_view>

namespace platform {

// The samples of a playable WAV file, as they lie in its data chunk (little-endian, interleaved;
// 8-bit samples unsigned, wider ones signed).
struct WaveSound {
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned bitsPerSample = 0;
    std::string samples;
};

// Whether `bytes` hold a WAV file that can be played: a RIFF/WAVE header, a PCM format chunk
// (plain or extensible) with a sane layout, and a non-empty data chunk, every chunk lying wholly
// inside the file. Returns an empty string when it can be played, otherwise why not.
// With `sound`, a playable file's samples are copied into it.
std::string waveFileProblem(std::string_view bytes, WaveSound* sound = nullptr);

// The same check on a file; also says so when the file is missing, unreadable or empty.
std::string waveFileProblemAt(const std::string& path, WaveSound* sound = nullptr);

} // namespace platform
