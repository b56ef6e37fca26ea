#pragma once

// Where a player's sound is heard: the backend's side of AudioPlayer. The player keeps the sound,
// its loops and its volume and says when to start and stop; its output hands the sound to the
// backend's sound system and tells whether it is heard. Only the platform includes this.

#include <memory>

namespace platform {

struct WaveSound;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts `sound` from its beginning, `loops` more rounds after the first (-1: round after
    // round until stopped), at `volume` from 0 to 1, in place of whatever it played before.
    // Nothing here waits for the sound system: what becomes of the start is told later, by
    // isAudible() and isUnavailable().
    virtual void start(std::shared_ptr<const WaveSound> sound, long loops, float volume) = 0;
    // Silences the sound at once.
    virtual void stop() = 0;
    // The volume of the sound being played, from 0 to 1.
    virtual void setVolume(float volume) = 0;

    // Whether the sound started is being heard now.
    virtual bool isAudible() const = 0;
    // Whether the sound system could not be reached for the sound started, or was lost since.
    virtual bool isUnavailable() const = 0;
};

// The output of the backend the program is built with: one for each player.
std::unique_ptr<AudioOutput> makeAudioOutput();

// Whether the backend's sound system plays sound of `channels` channels (at least one) at
// `sampleRate` frames a second (more than none).
bool audioOutputTakes(unsigned channels, unsigned sampleRate);

} // namespace platform
