// Sound in the page, for now SILENT: a player is made from the file or the samples as on the
// desktop (and refused alike), goes through the same states, but plays nothing; play() says the
// sound is unavailable, with one line on the console. What it lacks is the output itself (Web
// Audio: a buffer of the samples, looped, at the player's volume).

#include "platform/AudioPlayer.h"

#include "platform/core/WaveFile.h"
#include "platform/web/Dom.h"

namespace platform {

class AudioPlayer::Output { };

std::unique_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const URL& url)
{
    auto sound = std::make_shared<WaveSound>();
    if (!waveFileProblemAt(url.path, sound.get()).empty())
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(url, std::move(sound)));
}

std::unique_ptr<AudioPlayer> AudioPlayer::initWithSamples(
    std::vector<std::int16_t> samples, unsigned channels, unsigned sampleRate)
{
    // A browser's audio takes 1 to 32 channels, 3000 to 768000 frames a second.
    if (channels == 0 || channels > 32 || sampleRate < 3000 || sampleRate > 768000
        || samples.size() < channels)
        return nullptr;
    auto sound = std::make_shared<WaveSound>();
    sound->channels = channels;
    sound->sampleRate = sampleRate;
    sound->bitsPerSample = 16;
    const size_t frames = samples.size() / channels;
    sound->samples.resize(frames * channels * 2);
    // Little-endian, as a WAV file's data chunk holds them.
    for (size_t i = 0; i < frames * channels; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        sound->samples[2 * i] = static_cast<char>(value & 0xFF);
        sound->samples[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return std::unique_ptr<AudioPlayer>(new AudioPlayer({}, std::move(sound)));
}

AudioPlayer::AudioPlayer(URL url, std::shared_ptr<const WaveSound> sound)
    : m_url(std::move(url))
    , m_sound(std::move(sound))
{
}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setNumberOfLoops(long loops) { m_numberOfLoops = loops; }

void AudioPlayer::setVolume(float volume) { m_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume; }

bool AudioPlayer::prepareToPlay() { return true; }

bool AudioPlayer::play()
{
    if (!m_playing) {
        static bool said = false;
        if (!said)
            consoleLog("sweepgraph: sound is not played in the browser yet; runs are silent");
        said = true;
    }
    m_playing = true;
    return true;
}

void AudioPlayer::stop() { m_playing = false; }

double AudioPlayer::duration() const
{
    const size_t frameBytes = m_sound->channels * (m_sound->bitsPerSample / 8);
    return static_cast<double>(m_sound->samples.size() / frameBytes) / m_sound->sampleRate;
}

bool AudioPlayer::isUnavailable() const { return m_playing; }

bool AudioPlayer::isAudible() const { return false; }

} // namespace platform
