// The player on every backend: its sound (read from the file or made of the program's samples,
// and refused alike), its loops and volume, and which state it is in. What plays it is the
// backend's AudioOutput.

#include "platform/AudioPlayer.h"

#include "platform/core/AudioOutput.h"
#include "platform/core/WaveFile.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const URL& url)
{
    if (audioOutputPlaysFile(url.path))
        return std::unique_ptr<AudioPlayer>(new AudioPlayer(url, nullptr));
    auto sound = std::make_shared<WaveSound>();
    if (!waveFileProblemAt(url.path, sound.get()).empty())
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(url, std::move(sound)));
}

std::unique_ptr<AudioPlayer> AudioPlayer::initWithSamples(
    std::vector<std::int16_t> samples, unsigned channels, unsigned sampleRate)
{
    if (channels == 0 || sampleRate == 0 || samples.size() < channels
        || !audioOutputTakes(channels, sampleRate))
        return nullptr;
    return std::unique_ptr<AudioPlayer>(
        new AudioPlayer({}, std::make_shared<WaveSound>(soundOfSamples(samples, channels, sampleRate))));
}

AudioPlayer::AudioPlayer(URL url, std::shared_ptr<const WaveSound> sound)
    : m_url(std::move(url))
    , m_sound(std::move(sound))
    , m_output(makeAudioOutput())
{
}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::setNumberOfLoops(long loops) { m_numberOfLoops = loops; }

void AudioPlayer::setVolume(float volume)
{
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_playing)
        m_output->setVolume(m_volume);
}

bool AudioPlayer::prepareToPlay() { return true; }

bool AudioPlayer::play()
{
    m_playing = true;
    // -1 loops for ever; n plays n + 1 times, that is n more rounds after the first.
    m_output->start(m_sound, m_url.path, m_numberOfLoops < 0 ? -1 : m_numberOfLoops, m_volume);
    return true;
}

void AudioPlayer::stop()
{
    m_playing = false;
    m_output->stop();
}

double AudioPlayer::duration() const
{
    return m_sound ? m_sound->duration() : m_output->fileDuration(m_url.path);
}

// A stopped player, or one never played, has no sound out to judge.
bool AudioPlayer::isUnavailable() const { return m_playing && m_output->isUnavailable(); }

bool AudioPlayer::isAudible() const { return m_playing && m_output->isAudible(); }

} // namespace platform
