#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether `bytes` hold a WAV file that can be played: a RIFF/WAVE header, a PCM format chunk
// (plain or extensible) with a sane layout, and a non-empty data chunk, every chunk lying wholly
// inside the file. Returns an empty string when it can be played, otherwise why not.
std::string waveFileProblem(std::string_view bytes);

// The same check on a file; also says so when the file is missing, unreadable or empty.
std::string waveFileProblemAt(const std::string& path);

} // namespace platform
