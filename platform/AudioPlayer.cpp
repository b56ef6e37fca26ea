#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform {
namespace {

// True for a readable RIFF/WAVE file with a PCM format chunk.
bool isPlayableWave(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || std::memcmp(head.constData(), "RIFF", 4) != 0
        || std::memcmp(head.constData() + 8, "WAVE", 4) != 0)
        return false;
    bool hasFormat = false, hasData = false;
    while (!file.atEnd() && !(hasFormat && hasData)) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.constData());
        const quint32 size = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (quint32(bytes[7]) << 24);
        if (std::memcmp(bytes, "fmt ", 4) == 0) {
            const QByteArray format = file.read(std::min<quint32>(size, 16));
            if (format.size() < 16)
                return false;
            const auto* f = reinterpret_cast<const unsigned char*>(format.constData());
            const int tag = f[0] | (f[1] << 8);
            if (tag != 1 && tag != 0xFFFE)
                return false;
            hasFormat = true;
            file.seek(file.pos() + (size - std::min<quint32>(size, 16)) + (size & 1));
        } else {
            if (std::memcmp(bytes, "data", 4) == 0)
                hasData = size > 0;
            file.seek(file.pos() + size + (size & 1));
        }
    }
    return hasFormat && hasData;
}

} // namespace

// The sound output, present only when the machine has somewhere to play to.
//
// It lives on a thread of its own: the output feeds the sound server every 20 ms or so, and on
// the main thread that would be a second wake-up between two of the sweep's ticks. Every call
// waits until the sound thread has made it, so the player's state changes in the same order
// and at the same moments as if it were made here.
class AudioPlayer::Output {
public:
    explicit Output(const URL& url)
    {
        m_thread.setObjectName(QStringLiteral("sound"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
        const QUrl source = QUrl::fromLocalFile(QString::fromStdString(url.path));
        run([this, source] {
            m_effect = std::make_unique<QSoundEffect>();
            m_effect->setSource(source);
        });
    }

    ~Output()
    {
        run([this] {
            m_effect->stop();
            m_effect.reset();
            m_context.moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
        });
        m_thread.quit();
        m_thread.wait();
    }

    void apply(const std::function<void(QSoundEffect&)>& call)
    {
        run([this, &call] { call(*m_effect); });
    }

private:
    void run(const std::function<void()>& call)
    {
        QMetaObject::invokeMethod(&m_context, call, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<QSoundEffect> m_effect;
};

std::unique_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const URL& url)
{
    if (!isPlayableWave(url.path))
        return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(url));
}

AudioPlayer::AudioPlayer(URL url)
    : m_url(std::move(url))
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_output = std::make_unique<Output>(m_url);
}

AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::isAudible() const { return m_output != nullptr; }

void AudioPlayer::setNumberOfLoops(long loops)
{
    m_numberOfLoops = loops;
    if (m_output)
        m_output->apply([loops](QSoundEffect& effect) {
            effect.setLoopCount(
                loops < 0 ? QSoundEffect::Infinite : static_cast<int>(std::min<long>(loops, 1 << 30) + 1));
        });
}

void AudioPlayer::setVolume(float volume)
{
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_output)
        m_output->apply([volume = m_volume](QSoundEffect& effect) { effect.setVolume(volume); });
}

bool AudioPlayer::prepareToPlay() { return true; }

bool AudioPlayer::play()
{
    m_playing = true;
    if (m_output)
        m_output->apply([](QSoundEffect& effect) { effect.play(); });
    return true;
}

void AudioPlayer::stop()
{
    m_playing = false;
    if (m_output)
        m_output->apply([](QSoundEffect& effect) { effect.stop(); });
}

} // namespace platform
