// A player made from samples the program computes: what it holds, how long it lasts, which
// layouts it refuses, and that with no sound server it says so at once instead of waiting.

#include "platform/AudioPlayer.h"
#include "Probe.h"
#include "platform/core/WaveFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(AudioPlayerSamples, HoldsWholeFramesLittleEndian)
{
    // Seven samples in two channels make three frames of four bytes, 12 bytes in all. They cover
    // both ends of the 16-bit range, and 0x1234 shows the byte order, low byte first.
    const std::vector<std::int16_t> samples = {0, 1, -1, 0x1234, -32768, 32767, 5};
    auto player = platform::AudioPlayer::initWithSamples(samples, 2, 8000);
    ASSERT_NE(player, nullptr);
    const platform::WaveSound& sound = platform::Probe::sound(*player);
    EXPECT_EQ(sound.channels, 2u);
    EXPECT_EQ(sound.sampleRate, 8000u);
    EXPECT_EQ(sound.bitsPerSample, 16u);
    // Three whole frames; the odd last sample is no frame.
    const std::string expected("\x00\x00\x01\x00\xFF\xFF\x34\x12\x00\x80\xFF\x7F", 12);
    // The expected string is built with an explicit length because it holds zero bytes, the first
    // of which would otherwise end it.
    EXPECT_EQ(sound.samples, expected);
    EXPECT_DOUBLE_EQ(player->duration(), 3.0 / 8000.0);
    EXPECT_EQ(platform::Probe::url(*player).path, "");
    EXPECT_FALSE(platform::Probe::isPlaying(*player));
    EXPECT_FALSE(player->isUnavailable()) << "nothing is known of a server before play()";
}

TEST(AudioPlayerSamples, RefusesWhatNoServerTakes)
{
    const struct {
        const char* name;
        std::vector<std::int16_t> samples;
        unsigned channels;
        unsigned rate;
    } cases[] = {
        {"noChannels", {1, 2}, 0, 44100},
        {"noRate", {1, 2}, 2, 0},
        {"noSamples", {}, 1, 44100},
        {"lessThanAFrame", {1}, 2, 44100},
        {"tooManyChannels", std::vector<std::int16_t>(64, 0), 64, 44100},
        {"rateBeyondAnyServer", {1, 2}, 2, 10'000'000},
    };
    // Each row breaks one rule. The 64 samples in 64 channels do make a whole frame, so only the
    // channel count can be the reason for refusal, whereas one sample in two channels makes no
    // frame at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::AudioPlayer::initWithSamples(c.samples, c.channels, c.rate), nullptr);
    }
    EXPECT_NE(platform::AudioPlayer::initWithSamples({1}, 1, 1), nullptr) << "one frame is enough";
}

TEST(AudioPlayerSamples, WithNoSoundServerPlayTellsAtOnceThatItIsUnavailable)
{
    // The value is copied because the pointer from getenv may not outlive the setenv below. An
    // empty optional means that the variable was not set, so it is removed again afterwards rather
    // than set to an empty text.
    std::optional<std::string> saved;
    if (const char* server = std::getenv("PULSE_SERVER"))
        saved = server;
    // No socket exists at this path, so connecting fails straight away, whatever sound server the
    // machine runs.
    setenv("PULSE_SERVER", "unix:/nonexistent/sweepgraph-no-sound-server", 1);
    auto player = platform::AudioPlayer::initWithSamples(std::vector<std::int16_t>(4410, 0), 1, 44100);
    ASSERT_NE(player, nullptr);
    player->play();
    // Both answers are taken while the variable still points nowhere, and judged after it is put
    // back.
    const bool unavailable = player->isUnavailable();
    const bool audible = platform::Probe::isAudible(*player);
    if (saved)
        setenv("PULSE_SERVER", saved->c_str(), 1);
    else
        unsetenv("PULSE_SERVER");

    EXPECT_TRUE(unavailable);
    EXPECT_FALSE(audible);
    EXPECT_TRUE(platform::Probe::isPlaying(*player)) << "it goes through the same states, silently";
    player->stop();
    EXPECT_FALSE(player->isUnavailable()) << "a stopped player has no connection to judge";
}

} // namespace
