// The WAV check: any bytes are judged without reading past them.

#include "platform/WaveFile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::waveFileProblem(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
