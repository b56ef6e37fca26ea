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

// Plays a WAV file. On a machine without sound output it goes through the same states silently.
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
    // Whether the sound actually reaches a sound output.
    bool isAudible() const;

private:
    class Output;
    explicit AudioPlayer(URL url);

    URL m_url;
    long m_numberOfLoops = 0;
    float m_volume = 1.0f;
    bool m_playing = false;
    std::unique_ptr<Output> m_output;
    Live<LiveKind::Player> m_counted;
};

} // namespace platform
