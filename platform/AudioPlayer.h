#pragma once

#include "platform/LiveObjects.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct URL {
    std::string path;
    static URL fileURLWithPath(std::string path) { return {std::move(path)}; }
};

class AudioOutput;
struct WaveSound;

// Plays PCM sound, a WAV file read whole when the player is made or samples made by the program,
// through the sound system of the platform the program runs on. Each play() starts the sound
// afresh, so a sound system that went away and came back is heard again; with none, or when it
// goes away while playing, the player goes through the same states silently and says so through
// isUnavailable(). Nothing here waits for the sound system.
class AudioPlayer : public Object {
public:
    // A player for the file, or nullptr when the file is missing or is not a WAV file. (The page
    // packs no sound file: there a player plays the file's fetched copy, which is checked when it is
    // first played.)
    static std::unique_ptr<AudioPlayer> initWithContentsOfURL(const URL& url);
    // A player for interleaved 16-bit samples, `channels` to a frame; nullptr when there is no
    // whole frame to play or the layout is not one the sound system takes.
    static std::unique_ptr<AudioPlayer> initWithSamples(
        std::vector<std::int16_t> samples, unsigned channels, unsigned sampleRate);
    ~AudioPlayer() override;

    // -1 repeats until stopped; n plays n + 1 times.
    void setNumberOfLoops(long loops);
    // From 0 to 1.
    void setVolume(float volume);

    bool prepareToPlay();
    bool play();
    void stop();

    // What one round of the sound lasts, in seconds.
    double duration() const;
    // Whether the last play() found no sound system to reach, or lost it. It may say so at once,
    // or a moment later: a sound system may take its time to answer.
    bool isUnavailable() const;

private:
    AudioPlayer(URL url, std::shared_ptr<const WaveSound> sound);
    bool isAudible() const;

    URL m_url;
    std::shared_ptr<const WaveSound> m_sound;
    long m_numberOfLoops = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    std::unique_ptr<AudioOutput> m_output;
    Live<LiveKind::Player> m_counted;

    friend class Probe; // the tests read, through it, what the program never asks
};

} // namespace platform
