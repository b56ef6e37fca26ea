#include "AudioPlayer.h"

#include "WaveFile.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace platform {

// The sound output, present only when the machine has somewhere to play to.
class AudioPlayer::Output {
public:
    explicit Output(const URL& url)
    {
        m_effect.setSource(QUrl::fromLocalFile(QString::fromStdString(url.path)));
    }
    QSoundEffect m_effect;
};

std::unique_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const URL& url)
{
    if (!waveFileProblemAt(url.path).empty())
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(url));
}

AudioPlayer::AudioPlayer(URL url)
    : m_url(std::move(url))
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_output = std::make_unique<Output>(m_url);
}

AudioPlayer::~AudioPlayer()
{
    if (m_output)
        m_output->m_effect.stop();
}

bool AudioPlayer::isAudible() const { return m_output != nullptr; }

void AudioPlayer::setNumberOfLoops(long loops)
{
    m_numberOfLoops = loops;
    if (m_output)
        m_output->m_effect.setLoopCount(
            loops < 0 ? QSoundEffect::Infinite : static_cast<int>(std::min<long>(loops, 1 << 30) + 1));
}

void AudioPlayer::setVolume(float volume)
{
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_output)
        m_output->m_effect.setVolume(m_volume);
}

bool AudioPlayer::prepareToPlay() { return true; }

bool AudioPlayer::play()
{
    m_playing = true;
    if (m_output)
        m_output->m_effect.play();
    return true;
}

void AudioPlayer::stop()
{
    m_playing = false;
    if (m_output)
        m_output->m_effect.stop();
}

} // namespace platform
