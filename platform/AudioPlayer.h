#pragma once

#include "LiveObjects.h"
#include "Object.h"

#include <memory>
#include <string>

namespace platform {

struct URL {
    std::string path;
    static URL fileURLWithPath(std::string path) { return {std::move(path)}; }
};

struct WaveSound;

// Plays a PCM WAV file, read whole when the player is made, on the PulseAudio server. Each play()
// connects afresh, so a server that went away and came back is heard again; with no server, or
// when the server goes away while playing, the player goes through the same states silently.
// Nothing here waits for the server.
class AudioPlayer : public Object {
public:
    // A player for the file, or nullptr when the file is missing or is not a WAV file.
    static std::unique_ptr<AudioPlayer> initWithContentsOfURL(const URL& url);
    ~AudioPlayer() override;

    // -1 repeats until stopped; n plays n + 1 times.
    long numberOfLoops() const { return m_numberOfLoops; }
    void setNumberOfLoops(long loops);
    // From 0 to 1.
    float volume() const { return m_volume; }
    void setVolume(float volume);

    bool prepareToPlay();
    bool play();
    void stop();
    bool isPlaying() const { return m_playing; }

    const URL& url() const { return m_url; }
    // Whether the sound is reaching a sound server right now.
    bool isAudible() const;

private:
    class Output;
    AudioPlayer(URL url, std::shared_ptr<const WaveSound> sound);

    URL m_url;
    std::shared_ptr<const WaveSound> m_sound;
    long m_numberOfLoops = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    std::unique_ptr<Output> m_output;
    Live<LiveKind::Player> m_counted;
};

} // namespace platform
