#pragma once

// Where a player's sound is heard: the backend's side of AudioPlayer. The player keeps the sound,
// its loops and its volume and says when to start and stop; its output hands the sound to the
// backend's sound system and tells whether it is heard. Only the platform includes this.

#include <memory>
#include <string>

namespace platform {

struct WaveSound;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts `sound` from its beginning, `loops` more rounds after the first (-1: round after
    // round until stopped), at `volume` from 0 to 1, in place of whatever it played before; with no
    // sound, the file at `path`, which the backend plays itself (audioOutputPlaysFile). Nothing
    // here waits for the sound system: what becomes of the start is told later, by isAudible() and
    // isUnavailable().
    virtual void start(
        std::shared_ptr<const WaveSound> sound, const std::string& path, long loops, float volume)
        = 0;
    // Silences the sound at once.
    virtual void stop() = 0;
    // The volume of the sound being played, from 0 to 1.
    virtual void setVolume(float volume) = 0;

    // Whether the sound started is being heard now.
    virtual bool isAudible() const = 0;
    // Whether the sound system could not be reached for the sound started, or was lost since.
    virtual bool isUnavailable() const = 0;
    // What one round of the file at `path` that the backend plays itself lasts, in seconds; 0
    // until it knows.
    virtual double fileDuration(const std::string& /*path*/) const { return 0.0; }
};

// The output of the backend the program is built with: one for each player.
std::unique_ptr<AudioOutput> makeAudioOutput();

// Whether the backend's sound system plays sound of `channels` channels (at least one) at
// `sampleRate` frames a second (more than none).
bool audioOutputTakes(unsigned channels, unsigned sampleRate);

// Whether the backend plays the sound file at `path` itself, from a copy of its own, rather than
// the samples read from the file here (the page packs no sound file: it fetches a copy of each
// when first played, and says then if it cannot be had).
bool audioOutputPlaysFile(const std::string& path);

} // namespace platform
