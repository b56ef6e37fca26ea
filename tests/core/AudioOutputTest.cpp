// The player as the core keeps it, heard through an output of the test's own: what play(), stop(),
// the loops and the volume tell the output, what a lost sound system makes of the player, how long
// a sound of samples lasts, and which layouts are refused.

#include "MemoryHost.h"
#include "Probe.h"
#include "platform/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

using platform::AudioPlayer;
using platform::MemoryAudioOutput;

// 4410 samples in one channel at 44100 frames a second last 4410 / 44100 = 0.1 s. The samples are
// all zero because these tests look at what the output is told, not at what is heard.
std::unique_ptr<AudioPlayer> tenthOfASecond()
{
    return AudioPlayer::initWithSamples(std::vector<std::int16_t>(4410, 0), 1, 44100);
}

// The cast is unchecked, so it holds only while the players made here have a MemoryAudioOutput for
// their output.
MemoryAudioOutput& outputOf(const AudioPlayer& player)
{
    return static_cast<MemoryAudioOutput&>(platform::Probe::output(player));
}

TEST(AudioOutput, PlayStartsTheSoundWithTheLoopsAndVolumeSetBefore)
{
    auto player = tenthOfASecond();
    ASSERT_NE(player, nullptr);
    MemoryAudioOutput& output = outputOf(*player);
    // Both settings come before play() and stay with the player, which must hand them over when
    // the sound starts.
    player->setNumberOfLoops(-1);
    player->setVolume(0.9f);
    EXPECT_EQ(output.starts, 0) << "nothing is started before play()";
    // The output still reads -1, outside the scale of 0 to 1, so a volume told too early would
    // show here as 0.9.
    EXPECT_FLOAT_EQ(output.volume, -1.0f) << "nor is a volume told to an output that plays nothing";

    ASSERT_TRUE(player->prepareToPlay());
    ASSERT_TRUE(player->play());

    EXPECT_EQ(output.starts, 1);
    ASSERT_NE(output.playing, nullptr);
    // Addresses are compared, not samples: the output must hold the very sound the player holds,
    // and an equal copy would fail.
    EXPECT_EQ(output.playing.get(), &platform::Probe::sound(*player)) << "the player's own sound";
    EXPECT_EQ(output.loops, -1);
    EXPECT_FLOAT_EQ(output.volume, 0.9f);
    EXPECT_TRUE(platform::Probe::isAudible(*player));
}

TEST(AudioOutput, LoopsReachTheOutputAsMoreRoundsAfterTheFirst)
{
    // Every negative count is told as -1, so -7 arrives as -1, while the others pass unchanged: 3
    // means three more rounds, four in all. The largest long guards against turning the count into
    // a total of rounds, since adding one to it would overflow.
    const struct {
        const char* name;
        long loops;
        long told; // more rounds after the first, -1 for ever
    } cases[] = {
        {"once", 0, 0},
        {"fourTimes", 3, 3},
        {"forEver", -1, -1},
        {"anyNegativeIsForEver", -7, -1},
        {"theLongest", std::numeric_limits<long>::max(), std::numeric_limits<long>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = tenthOfASecond();
        player->setNumberOfLoops(c.loops);
        player->play();
        EXPECT_EQ(outputOf(*player).loops, c.told);
    }
}

TEST(AudioOutput, VolumeIsKeptFromZeroToOneAndFollowsTheSoundPlaying)
{
    // Values off the scale go to its nearer end: 1.5 becomes 1 and -0.5 becomes 0. Not-a-number
    // needs a case of its own, because each ordered comparison with it is false and a plain clamp
    // would let it through.
    const struct {
        const char* name;
        float set;
        float told;
    } cases[] = {
        {"withinTheScale", 0.25f, 0.25f},
        {"silent", 0.0f, 0.0f},
        {"full", 1.0f, 1.0f},
        {"aboveFull", 1.5f, 1.0f},
        {"belowSilent", -0.5f, 0.0f},
        {"notANumberIsSilent", std::nanf(""), 0.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = tenthOfASecond();
        // Playing comes first here, so the volume has to reach the output from setVolume() itself
        // and not from a later start.
        player->play();
        player->setVolume(c.set);
        EXPECT_FLOAT_EQ(outputOf(*player).volume, c.told) << "while playing, at once";
        // The player keeps the limited value too, so a later play() cannot bring back the one that
        // was off the scale.
        EXPECT_FLOAT_EQ(platform::Probe::volume(*player), c.told);
    }
}

TEST(AudioOutput, StopSilencesTheOutputAndPlayStartsAfresh)
{
    auto player = tenthOfASecond();
    MemoryAudioOutput& output = outputOf(*player);
    player->play();
    // There is no stop() between the two, so a player that is already playing must not swallow the
    // second call.
    player->play();
    EXPECT_EQ(output.starts, 2) << "each play() starts the sound again";

    player->stop();
    EXPECT_EQ(output.stops, 1);
    EXPECT_EQ(output.playing, nullptr);
    EXPECT_FALSE(platform::Probe::isPlaying(*player));
    EXPECT_FALSE(platform::Probe::isAudible(*player));

    player->setVolume(0.5f);
    // The 1 is left from the earlier starts, made before any volume was set. The 0.5 stays with
    // the player until the third start tells it.
    EXPECT_FLOAT_EQ(output.volume, 1.0f) << "a stopped player's volume waits for the next play()";
    player->play();
    EXPECT_EQ(output.starts, 3);
    EXPECT_FLOAT_EQ(output.volume, 0.5f);
}

TEST(AudioOutput, ALostSoundSystemMakesThePlayerUnavailableWhilePlaying)
{
    auto player = tenthOfASecond();
    MemoryAudioOutput& output = outputOf(*player);
    output.soundSystemGone = true;
    EXPECT_FALSE(player->isUnavailable()) << "nothing is known of it before play()";

    player->play();
    EXPECT_TRUE(player->isUnavailable());
    // Playing and being audible part here: the first is the player's own state, the second also
    // needs an output that sounds.
    EXPECT_FALSE(platform::Probe::isAudible(*player));
    EXPECT_TRUE(platform::Probe::isPlaying(*player)) << "it goes through the same states, silently";

    player->stop();
    EXPECT_FALSE(player->isUnavailable()) << "a stopped player has no sound out to judge";

    // The same player is used again to show that the loss is not remembered: each play() finds out
    // anew.
    output.soundSystemGone = false;
    player->play();
    EXPECT_FALSE(player->isUnavailable()) << "a sound system that came back is heard again";
    EXPECT_TRUE(platform::Probe::isAudible(*player));
}

TEST(AudioOutput, ASoundOfSamplesLastsItsWholeFramesOverItsRate)
{
    // Samples are divided by channels, rounding down, and then by the rate. Seven samples in two
    // channels make 3 whole frames, the odd one being dropped, so they last 3 / 8000 s; 88200 in
    // two channels make 44100 frames, one second.
    const struct {
        const char* name;
        size_t samples;
        unsigned channels;
        unsigned rate;
        double seconds; // whole frames / rate
    } cases[] = {
        {"oneFrame", 1, 1, 8000, 1.0 / 8000.0},
        {"aSecondOfMono", 44100, 1, 44100, 1.0},
        {"aSecondOfStereo", 88200, 2, 44100, 1.0},
        {"anOddSampleIsNoFrame", 7, 2, 8000, 3.0 / 8000.0},
        {"threeSecondsAtTheHighestRate", 576000, 1, 192000, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player
            = AudioPlayer::initWithSamples(std::vector<std::int16_t>(c.samples, 1), c.channels, c.rate);
        ASSERT_NE(player, nullptr);
        EXPECT_DOUBLE_EQ(player->duration(), c.seconds);
    }
}

TEST(AudioOutput, RefusesWhatTheSoundSystemDoesNotTake)
{
    // Each case breaks one rule and keeps the others, so a refusal has one cause. Nine samples in
    // nine channels are a whole frame, which leaves the channel count to blame; one sample in two
    // channels is no whole frame at all.
    const struct {
        const char* name;
        size_t samples;
        unsigned channels;
        unsigned rate;
    } cases[] = {
        {"noChannels", 2, 0, 44100},
        {"noRate", 2, 1, 0},
        {"lessThanAFrame", 1, 2, 44100},
        {"moreChannelsThanItTakes", 9, 9, 44100},
        {"aRateAboveItsHighest", 2, 1, 192001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioPlayer::initWithSamples(std::vector<std::int16_t>(c.samples, 0), c.channels, c.rate),
            nullptr);
    }
    // One frame of eight channels at 192000 sits on both upper limits and on the shortest length,
    // so a check written with >= in place of > would fail here.
    EXPECT_NE(AudioPlayer::initWithSamples(std::vector<std::int16_t>(8, 0), 8, 192000), nullptr)
        << "its limits themselves are taken";
}

} // namespace
