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

struct WaveSound;

// Plays PCM sound, a WAV file read whole when the player is made or samples made by the program,
// on the PulseAudio server. Each play() connects afresh, so a server that went away and came back
// is heard again; with no server, or when the server goes away while playing, the player goes
// through the same states silently and says so through isUnavailable(). Nothing here waits for
// the server.
class AudioPlayer : public Object {
public:
    // A player for the file, or nullptr when the file is missing or is not a WAV file. (The page
    // packs no sound file: there a player plays the file's fetched copy, which is checked when it is
    // first played.)
    static std::unique_ptr<AudioPlayer> initWithContentsOfURL(const URL& url);
    // A player for interleaved 16-bit samples, `channels` to a frame; nullptr when there is no
    // whole frame to play or the layout is not one a sound server takes.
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
    // Whether the last play() found no sound server to reach, or lost it. It may say so at once,
    // or a moment later: the connection is made on another thread.
    bool isUnavailable() const;

private:
    class Output;
    AudioPlayer(URL url, std::shared_ptr<const WaveSound> sound);
    bool isAudible() const;

    URL m_url;
    std::shared_ptr<const WaveSound> m_sound;
    long m_numberOfLoops = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    std::unique_ptr<Output> m_output;
    Live<LiveKind::Player> m_counted;

    friend class Probe; // the tests read, through it, what the program never asks
};

} // namespace platform
