// Sound in the page, through Web Audio: a player's output. Each play() hands the player's samples
// to the page's one audio context as a buffer, played by a buffer source through a gain node at
// the player's volume, into the speakers. A looping sound loops inside the buffer source itself,
// so the rounds follow one another without a gap; stop() stops the source at once.
//
// Browsers let a page's audio context start only after a user gesture (a press, a click or a key,
// not a mere pointer move): a context made before the page's first one stays suspended. The
// context is made at the first play(), which is usually inside a gesture (Run's press, H) and so
// starts at once; when it is not, the page's next press or key resumes it. A page with no Web
// Audio, or whose context cannot be made or started, plays nothing: its players say they are
// unavailable, and the console says so once.

#include "platform/core/AudioOutput.h"
#include "platform/core/WaveFile.h"
#include "platform/web/Dom.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The page's side. The context and the playing sources live in `Module.sweepgraphSound`; the
// program knows each source by a number. Every step that the browser may refuse is caught: a
// refusal makes a silent play, never an error in the program. (The preprocessor reads these
// bodies as C tokens: no `===`, which it splits.)
// clang-format off
EM_JS(int, sweepgraph_sound_context_usable, (), {
    var sound = Module['sweepgraphSound'];
    if (!sound) {
        sound = Module['sweepgraphSound'] = { context: null, failed: false, playing: {}, next: 1 };
        var Context = window['AudioContext'] || window['webkitAudioContext'];
        try {
            sound.context = Context ? new Context() : null;
        } catch (error) {
            sound.context = null;
        }
        if (!sound.context) {
            sound.failed = true;
            return 0;
        }
        sound.context.addEventListener('statechange', function () {
            if (sound.context.state == 'closed')
                sound.failed = true;
        });
        // A context made outside a gesture waits for one; these are the events that count as
        // one. Kept for the page's life: a system may suspend the context again (a phone call).
        var resume = function () {
            if (sound.context.state != 'running' && sound.context.state != 'closed')
                sound.context.resume().catch(function () { sound.failed = true; });
        };
        ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'].forEach(function (type) {
            window.addEventListener(type, resume, true);
        });
        resume();
    }
    return sound.failed ? 0 : 1;
});

// Plays `frames` frames of `channels` planar float channels (one after the other from `samples`)
// at `rate`, `loops` more rounds after the first (-1 for ever), at `volume`. Answers the source's
// number, or 0 when the page refused.
EM_JS(int, sweepgraph_sound_start,
      (const float* samples, int channels, int frames, int rate, int loops, float volume), {
    var sound = Module['sweepgraphSound'];
    try {
        var context = sound.context;
        var buffer = context.createBuffer(channels, frames, rate);
        for (var c = 0; c < channels; ++c) {
            var from = (samples >> 2) + c * frames;
            buffer.getChannelData(c).set(HEAPF32.subarray(from, from + frames));
        }
        var source = context.createBufferSource();
        source.buffer = buffer;
        // The whole buffer, round after round, with no gap between.
        source.loop = loops != 0;
        var gain = context.createGain();
        gain.gain.value = volume;
        source.connect(gain);
        gain.connect(context.destination);
        var start = context.currentTime;
        source.start(start);
        var end = loops < 0 ? Infinity : start + (loops + 1) * buffer.duration;
        if (loops > 0)
            source.stop(end);
        var id = sound.next++;
        sound.playing[id] = { source: source, gain: gain, end: end };
        source.addEventListener('ended', function () {
            gain.disconnect();
            delete sound.playing[id];
        });
        return id;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, sweepgraph_sound_set_volume, (int id, float volume), {
    var playing = Module['sweepgraphSound'].playing[id];
    if (playing)
        playing.gain.gain.value = volume;
});

// Whether the source is still to be heard: not ended, in a running context.
EM_JS(int, sweepgraph_sound_audible, (int id), {
    var sound = Module['sweepgraphSound'];
    var playing = sound.playing[id];
    return playing && sound.context.state == 'running' && sound.context.currentTime < playing.end
        ? 1 : 0;
});

// Silences the source at once: cut off from the speakers now, and stopped so that a looping one
// does not go on in the background.
EM_JS(void, sweepgraph_sound_stop, (int id), {
    var sound = Module['sweepgraphSound'];
    var playing = sound.playing[id];
    if (!playing)
        return;
    delete sound.playing[id];
    playing.gain.disconnect();
    try {
        playing.source.stop();
    } catch (error) {
    }
});
// clang-format on

namespace platform {
namespace {

// The samples of channel `channel` of `sound` as floats from -1 to 1.
void appendChannel(const WaveSound& sound, unsigned channel, std::vector<float>& out)
{
    const unsigned width = sound.bitsPerSample / 8;
    const size_t frameBytes = sound.channels * width;
    const size_t frames = sound.samples.size() / frameBytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sound.samples.data());
    // Full scale of a signed sample of this width.
    const double scale = std::ldexp(1.0, static_cast<int>(sound.bitsPerSample) - 1);
    for (size_t f = 0; f < frames; ++f) {
        const unsigned char* at = bytes + f * frameBytes + channel * width;
        double value;
        if (width == 1) {
            value = (static_cast<double>(at[0]) - 128.0) / 128.0;
        } else {
            std::uint32_t raw = 0;
            for (unsigned b = 0; b < width; ++b)
                raw |= static_cast<std::uint32_t>(at[b]) << (8 * b);
            // Sign-extended from its width.
            const std::uint32_t sign = 1u << (8 * width - 1);
            const std::int64_t signedRaw = width == 4
                ? static_cast<std::int64_t>(static_cast<std::int32_t>(raw))
                : static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
            value = static_cast<double>(signedRaw) / scale;
        }
        out.push_back(static_cast<float>(value));
    }
}

bool pageCanPlay()
{
    if (sweepgraph_sound_context_usable())
        return true;
    static bool said = false;
    if (!said)
        consoleLog("sweepgraph: this page cannot play sound (no Web Audio, or it could not start); "
                   "sound is silent");
    said = true;
    return false;
}

// A player's output: at each start, a buffer source of the page's context, until stopped.
class WebAudioOutput final : public AudioOutput {
public:
    WebAudioOutput() = default;
    ~WebAudioOutput() override { stop(); }

    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    void start(std::shared_ptr<const WaveSound> sound, long loops, float volume) override
    {
        stop();
        m_started = true;
        if (!pageCanPlay())
            return;
        // What a browser's buffer takes.
        if (!audioOutputTakes(sound->channels, sound->sampleRate))
            return;
        std::vector<float> planar;
        planar.reserve(sound->samples.size() / (sound->bitsPerSample / 8));
        for (unsigned c = 0; c < sound->channels; ++c)
            appendChannel(*sound, c, planar);
        const size_t frames = planar.size() / sound->channels;
        m_id = sweepgraph_sound_start(planar.data(), static_cast<int>(sound->channels),
            static_cast<int>(frames), static_cast<int>(sound->sampleRate),
            static_cast<int>(std::clamp(loops, -1L, 1L << 20)), volume);
    }

    void stop() override
    {
        if (m_id)
            sweepgraph_sound_stop(m_id);
        m_id = 0;
        m_started = false;
    }

    void setVolume(float volume) override
    {
        if (m_id)
            sweepgraph_sound_set_volume(m_id, volume);
    }
    bool isAudible() const override { return m_id && sweepgraph_sound_audible(m_id); }
    bool isUnavailable() const override { return m_started && (!m_id || !sweepgraph_sound_context_usable()); }

private:
    int m_id = 0; // the page's number for the source playing, or 0
    bool m_started = false;
};

} // namespace

std::unique_ptr<AudioOutput> makeAudioOutput() { return std::make_unique<WebAudioOutput>(); }

// A browser's audio takes 1 to 32 channels, 3000 to 768000 frames a second.
bool audioOutputTakes(unsigned channels, unsigned sampleRate)
{
    return channels <= 32 && sampleRate >= 3000 && sampleRate <= 768000;
}

} // namespace platform
