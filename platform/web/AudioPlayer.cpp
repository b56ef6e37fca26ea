// Sound in the page, through Web Audio: a player's output. Each play() hands the player's samples
// to the page's one audio context as a buffer, played by a buffer source through a gain node at
// the player's volume, into the speakers. A looping sound loops inside the buffer source itself,
// so the rounds follow one another without a gap; stop() stops the source at once.
//
// The page packs no sound file (a visit would download it before the first paint for nothing): a
// player of a file plays its compressed copy beside the page (FetchedSound.h), fetched and decoded
// by the browser at the first play() and kept for the next. The copy holds the loop with a little
// of its own end before it and of its start after it, so that both joints were coded as the middle
// of the sound; the loop is cut out of the decoded samples, and loops as a buffer of samples does.
// A copy that cannot be fetched or decoded plays nothing, and the console says so once.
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
#include "platform/web/FetchedSound.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The page's side. The context and the playing sources live in `Module.sweepgraphSound`; the
// program knows each source by a number. Every step that the browser may refuse is caught: a
// refusal makes a silent play, never an error in the program. (The preprocessor reads these
// bodies as C tokens: no `===`, which it splits.)
// clang-format off
EM_JS(int, sweepgraph_sound_context_usable, (), {
    var sound = Module['sweepgraphSound'];
    if (!sound) {
        sound = Module['sweepgraphSound'] = { context: null, failed: false, playing: {}, next: 1, fetched: {},
                                              durations: {} };
        // Plays `buffer` for `playing` (an entry of `sound.playing`), `loops` more rounds after
        // the first (-1 for ever), at its volume.
        sound.begin = function (id, playing, buffer, loops) {
            var context = sound.context;
            var source = context.createBufferSource();
            source.buffer = buffer;
            // The whole buffer, round after round, with no gap between.
            source.loop = loops != 0;
            var gain = context.createGain();
            gain.gain.value = playing.volume;
            source.connect(gain);
            gain.connect(context.destination);
            var start = context.currentTime;
            source.start(start);
            var end = loops < 0 ? Infinity : start + (loops + 1) * buffer.duration;
            if (loops > 0)
                source.stop(end);
            playing.source = source;
            playing.gain = gain;
            playing.end = end;
            source.addEventListener('ended', function () {
                gain.disconnect();
                if (sound.playing[id] == playing)
                    delete sound.playing[id];
            });
        };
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
        var buffer = sound.context.createBuffer(channels, frames, rate);
        for (var c = 0; c < channels; ++c) {
            var from = (samples >> 2) + c * frames;
            buffer.getChannelData(c).set(HEAPF32.subarray(from, from + frames));
        }
        var id = sound.next++;
        var playing = { source: null, gain: null, end: 0, volume: volume };
        sound.begin(id, playing, buffer, loops);
        sound.playing[id] = playing;
        return id;
    } catch (error) {
        return 0;
    }
});

// Plays the compressed copy at `url` of the sound file `file` as sweepgraph_sound_start plays
// samples, once it has been fetched and decoded: its loop is the copy less `lead` seconds at either
// end. Silent until then (and for good if it cannot be had; the console says so once). Answers the
// source's number.
EM_JS(int, sweepgraph_sound_start_fetched, (const char* url, const char* file, int loops, float volume, double lead), {
    var sound = Module['sweepgraphSound'];
    var address = UTF8ToString(url);
    var name = UTF8ToString(file);
    var loop = sound.fetched[address];
    if (!loop) {
        loop = sound.fetched[address] = fetch(address).then(function (answer) {
            if (!answer.ok)
                throw new Error('the server answered ' + answer.status);
            return answer.arrayBuffer();
        }).then(function (bytes) {
            // The callbacks, which every browser takes (an older Safari returns no promise).
            return new Promise(function (resolve, reject) {
                sound.context.decodeAudioData(bytes, resolve, function (error) {
                    reject(error || new Error('it is not a sound the browser decodes'));
                });
            });
        }).then(function (decoded) {
            // At the context's rate, which the browser decoded it to.
            var skip = Math.round(lead * decoded.sampleRate);
            var frames = decoded.length - 2 * skip;
            if (frames <= 0)
                throw new Error('it is shorter than its lead');
            var buffer = sound.context.createBuffer(decoded.numberOfChannels, frames, decoded.sampleRate);
            for (var c = 0; c < decoded.numberOfChannels; ++c)
                buffer.getChannelData(c).set(decoded.getChannelData(c).subarray(skip, skip + frames));
            sound.durations[address] = buffer.duration;
            return buffer;
        });
        loop.catch(function (error) {
            console.log("sweepgraph: sound file '" + name + "' cannot be played: its copy " + address
                        + ' could not be had (' + (error && error.message ? error.message : error)
                        + '); runs will be silent');
        });
    }
    var id = sound.next++;
    var playing = sound.playing[id] = { source: null, gain: null, end: 0, volume: volume };
    loop.then(function (buffer) {
        // Not if it was stopped meanwhile.
        if (sound.playing[id] != playing)
            return;
        try {
            sound.begin(id, playing, buffer, loops);
        } catch (error) {
            delete sound.playing[id];
        }
    }, function () {
        delete sound.playing[id];
    });
    return id;
});

// What one round of the fetched copy at `url` lasts, once it has been decoded; 0 until then.
EM_JS(double, sweepgraph_sound_fetched_duration, (const char* url), {
    var sound = Module['sweepgraphSound'];
    return (sound && sound.durations[UTF8ToString(url)]) || 0;
});

EM_JS(void, sweepgraph_sound_set_volume, (int id, float volume), {
    var playing = Module['sweepgraphSound'].playing[id];
    if (!playing)
        return;
    playing.volume = volume;
    if (playing.gain)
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
    if (!playing.source)
        return;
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

    void start(
        std::shared_ptr<const WaveSound> sound, const std::string& path, long loops, float volume) override
    {
        stop();
        m_started = true;
        if (!pageCanPlay())
            return;
        const int rounds = static_cast<int>(std::clamp(loops, -1L, 1L << 20));
        if (!sound) {
            // The compressed copy of the file.
            m_id = sweepgraph_sound_start_fetched(
                fetchedSoundURL(path).c_str(), path.c_str(), rounds, volume, SWEEPGRAPH_WEB_SOUND_LEAD);
            return;
        }
        // What a browser's buffer takes.
        if (!audioOutputTakes(sound->channels, sound->sampleRate))
            return;
        std::vector<float> planar;
        planar.reserve(sound->samples.size() / (sound->bitsPerSample / 8));
        for (unsigned c = 0; c < sound->channels; ++c)
            appendChannel(*sound, c, planar);
        const size_t frames = planar.size() / sound->channels;
        m_id = sweepgraph_sound_start(planar.data(), static_cast<int>(sound->channels),
            static_cast<int>(frames), static_cast<int>(sound->sampleRate), rounds, volume);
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
    double fileDuration(const std::string& path) const override
    {
        return sweepgraph_sound_fetched_duration(fetchedSoundURL(path).c_str());
    }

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

bool audioOutputPlaysFile(const std::string& path) { return !fetchedSoundURL(path).empty(); }

} // namespace platform
