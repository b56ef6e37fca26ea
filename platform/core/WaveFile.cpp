/*
 * Reads WAV data into a WaveSound, or says in words why it cannot be played. waveFileProblemAt
 * loads a file's bytes and hands them to waveFileProblem, which walks the chunks until it has a
 * format and then the data. soundOfSamples makes the same kind of sound from samples in memory.
 * The result is gathered in a local sound and handed over only at the end, so a refused file
 * leaves the caller's sound as it was.
 */
#include "platform/core/WaveFile.h"

#include <cstdint>
#include <fstream>
#include <utility>

namespace platform {
namespace {

// Larger than any sound the program ships; a file beyond it is refused unread.
constexpr std::uintmax_t largestWaveFile = 64u << 20;

// Put together byte by byte, so the machine's own byte order does not matter. Each goes through
// unsigned char, as a negative char would set the higher bits too. The caller makes sure that four
// bytes lie at `at`.
std::uint32_t le32(std::string_view b, size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, size_t at)
{
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

} // namespace

std::string waveFileProblem(std::string_view bytes, WaveSound* sound)
{
    WaveSound found;
    if (bytes.empty())
        return "it is empty";
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return "it is not a WAV file";

    bool hasFormat = false;
    bool hasData = false;
    size_t at = 12;
    while (!(hasFormat && hasData)) {
        // `at` never passes the end of the bytes, so this difference cannot wrap round.
        if (bytes.size() - at < 8)
            return hasFormat ? "it has no sound data" : "it has no format chunk";
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t size = le32(bytes, at + 4);
        at += 8;
        // The size comes from the file and may be close to 4 GB, so it is compared with what is
        // left before anything is cut out.
        if (size > bytes.size() - at)
            return "its '" + std::string(id) + "' chunk runs past the end of the file";
        const std::string_view chunk = bytes.substr(at, static_cast<size_t>(size));
        if (id == "fmt ") {
            if (chunk.size() < 16)
                return "its format chunk is too short";
            const unsigned tag = le16(chunk, 0);
            const unsigned channels = le16(chunk, 2);
            const std::uint32_t rate = le32(chunk, 4);
            const unsigned blockAlign = le16(chunk, 12);
            const unsigned bits = le16(chunk, 14);
            if (tag != 1 && tag != 0xFFFE)
                return "it is not PCM (format " + std::to_string(tag) + ")";
            // For 16-bit stereo, blockAlign must be 2 · (16 / 8) = 4. Refusing zeros here also
            // keeps the frame size, a divisor further down, above zero.
            if (channels == 0 || rate == 0 || bits == 0 || bits > 32 || bits % 8 != 0
                || blockAlign != channels * (bits / 8))
                return "its format chunk describes no playable PCM layout";
            found.channels = channels;
            found.sampleRate = rate;
            found.bitsPerSample = bits;
            hasFormat = true;
        } else if (id == "data") {
            if (!hasFormat)
                return "its sound data comes before its format chunk";
            if (chunk.empty())
                return "it has no sound data";
            // Whole frames only.
            const size_t frame = found.channels * (found.bitsPerSample / 8);
            if (chunk.size() < frame)
                return "it has no sound data";
            // Ten bytes of 16-bit stereo keep 8, as 10 % 4 = 2 are dropped.
            if (sound)
                found.samples.assign(chunk.substr(0, chunk.size() - chunk.size() % frame));
            hasData = true;
        }
        // Chunks are padded to an even size; the pad byte of the last chunk may be missing.
        at += static_cast<size_t>(size);
        if ((size & 1) && at < bytes.size())
            ++at;
    }
    if (sound)
        *sound = std::move(found);
    return {};
}

std::string waveFileProblemAt(const std::string& path, WaveSound* sound)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "it is missing or cannot be read";
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which turns into a huge unsigned number; the test below refuses it
    // before any memory is taken.
    const auto size = static_cast<std::uintmax_t>(in.tellg());
    if (!in || size > largestWaveFile)
        return "it cannot be read or is too large";
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return "it cannot be read";
    return waveFileProblem(bytes, sound);
}

double WaveSound::duration() const
{
    const size_t frameBytes = channels * (bitsPerSample / 8);
    // 176400 bytes of 16-bit stereo at 44100 a second are 44100 frames, so 1 second.
    return frameBytes == 0 || sampleRate == 0 ? 0.0
                                              : static_cast<double>(samples.size() / frameBytes) / sampleRate;
}

WaveSound soundOfSamples(const std::vector<std::int16_t>& samples, unsigned channels, unsigned sampleRate)
{
    WaveSound sound;
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    sound.bitsPerSample = 16;
    // Five samples on two channels make 2 frames, so 4 samples and 8 bytes are kept.
    const size_t frames = channels == 0 ? 0 : samples.size() / channels;
    sound.samples.resize(frames * channels * 2);
    // Little-endian, as a WAV file's data chunk holds them.
    for (size_t i = 0; i < frames * channels; ++i) {
        // As unsigned, -2 is 0xFFFE and is stored as FE FF.
        const auto value = static_cast<std::uint16_t>(samples[i]);
        sound.samples[2 * i] = static_cast<char>(value & 0xFF);
        sound.samples[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return sound;
}

} // namespace platform
