// Sound on the desktop: a player's output on the PulseAudio server, through libpulse.

#include "platform/core/AudioOutput.h"
#include "platform/core/WaveFile.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace platform {
namespace {

// One playing of the sound: its own connection to the server, served by libpulse's own thread.
// Everything the callbacks touch is set before that thread starts, apart from the atomics.
class Connection {
public:
    // A failed step sets m_unavailable and returns with m_started still false; nothing throws, and
    // the destructor releases whatever part was built.
    Connection(std::shared_ptr<const WaveSound> sound, long loops, float volume)
        : m_sound(std::move(sound))
        , m_loopsLeft(loops)
        , m_volume(volume)
    {
        m_loop = pa_threaded_mainloop_new();
        m_context = m_loop ? pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Sweepgraph") : nullptr;
        if (!m_context) {
            m_unavailable = true;
            return;
        }
        // Set before connecting, so that no change of state goes unseen, not even a failure during
        // the connect call itself.
        pa_context_set_state_callback(m_context, &Connection::contextChanged, this);
        // Never start a server of our own: no server means no sound. With no server socket at
        // all the connection fails here, at once.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            m_unavailable = true;
            return;
        }
        // Started last: once the thread runs, the state callback can open the stream at any
        // moment.
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            m_unavailable = true;
            return;
        }
        m_started = true;
    }

    // Must not run on libpulse's thread, since stopping the loop waits for that thread to end.
    ~Connection()
    {
        // After this no callback can run, so the rest is released without the lock.
        if (m_started)
            pa_threaded_mainloop_stop(m_loop);
        // The callbacks go first, because disconnecting can change the state and would call into
        // an object that is being destroyed.
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        // Freed last, as the context and the stream work through this loop's API.
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
    }

    bool isAudible() const { return m_audible.load(); }
    bool isUnavailable() const { return m_unavailable.load(); }

    void setVolume(float volume)
    {
        if (!m_started)
            return;
        // The lock keeps libpulse's thread out while m_volume and m_stream are used, since
        // openStream reads one and sets the other there.
        pa_threaded_mainloop_lock(m_loop);
        // Kept even when there is no stream yet: openStream then starts the stream at this volume.
        m_volume = volume;
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            const pa_cvolume cv = channelVolume();
            // Unreferencing the operation only gives up our handle to it; the request still goes
            // to the server.
            if (pa_operation* op = pa_context_set_sink_input_volume(
                    m_context, pa_stream_get_index(m_stream), &cv, nullptr, nullptr))
                pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    pa_cvolume channelVolume() const
    {
        pa_cvolume cv;
        // PulseAudio's volume scale is cubic, so a linear 0.5 becomes about 79 % of
        // PA_VOLUME_NORM. Every channel gets the same value.
        pa_cvolume_set(&cv, m_sound->channels, pa_sw_volume_from_linear(m_volume));
        return cv;
    }

    // Runs on libpulse's thread with the loop's lock held, so openStream needs no locking of its
    // own.
    static void contextChanged(pa_context* context, void* self)
    {
        auto* output = static_cast<Connection*>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            output->openStream();
        } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            output->m_audible = false;
            output->m_unavailable = true;
        }
    }

    void openStream()
    {
        pa_sample_spec sampleFormat {};
        // Wave samples go to the server unconverted: 8 bits are unsigned, wider ones
        // little-endian, and 24 bits are packed in three bytes.
        switch (m_sound->bitsPerSample) {
        case 8:
            sampleFormat.format = PA_SAMPLE_U8;
            break;
        case 16:
            sampleFormat.format = PA_SAMPLE_S16LE;
            break;
        case 24:
            sampleFormat.format = PA_SAMPLE_S24LE;
            break;
        default:
            sampleFormat.format = PA_SAMPLE_S32LE;
            break;
        }
        sampleFormat.rate = m_sound->sampleRate;
        sampleFormat.channels = static_cast<uint8_t>(m_sound->channels);
        if (!pa_sample_spec_valid(&sampleFormat))
            return;
        m_stream = pa_stream_new(m_context, "Sweepgraph sound", &sampleFormat, nullptr);
        if (!m_stream)
            return;
        // Both callbacks are in place before the stream connects, so the first request for data is
        // answered.
        pa_stream_set_write_callback(m_stream, &Connection::writable, this);
        pa_stream_set_state_callback(m_stream, &Connection::streamChanged, this);
        const pa_cvolume cv = channelVolume();
        // Without a device name or buffer sizes the server chooses them; the volume goes along, so
        // that the first sample already plays at it.
        pa_stream_connect_playback(m_stream, nullptr, nullptr, PA_STREAM_NOFLAGS, &cv, nullptr);
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* output = static_cast<Connection*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        output->m_audible = state == PA_STREAM_READY;
        if (state == PA_STREAM_FAILED)
            output->m_unavailable = true;
    }

    // The server wants `wanted` more bytes: the sound from where it was, round again while loops
    // are left, then nothing.
    static void writable(pa_stream* stream, size_t wanted, void* self)
    {
        auto* output = static_cast<Connection*>(self);
        const std::string& samples = output->m_sound->samples;
        // An empty sound has to stop here: position and size would both stay 0, and endless
        // looping would never leave the loop.
        while (wanted > 0 && !samples.empty()) {
            // With 100 bytes, one loop left and 150 wanted, this writes 100, goes back to the
            // start and writes 50; the next request gets the last 50 and then ends.
            if (output->m_position == samples.size()) {
                if (output->m_loopsLeft == 0) {
                    // The server waits for a full buffer before it starts playing; a sound
                    // shorter than that starts now that all of it is there.
                    if (!output->m_triggered) {
                        output->m_triggered = true;
                        if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr))
                            pa_operation_unref(op);
                    }
                    return;
                }
                // A negative count is never lowered, so the sound repeats until the connection is
                // destroyed.
                if (output->m_loopsLeft > 0)
                    --output->m_loopsLeft;
                output->m_position = 0;
            }
            const size_t n = std::min(wanted, samples.size() - output->m_position);
            // With no free callback libpulse copies the bytes, so the samples stay ours.
            if (pa_stream_write(stream, samples.data() + output->m_position, n, nullptr, 0, PA_SEEK_RELATIVE)
                < 0)
                return;
            output->m_position += n;
            wanted -= n;
        }
    }

    // Shared, so that the samples outlive the thread that reads them, whatever the caller does
    // with its own pointer.
    std::shared_ptr<const WaveSound> m_sound;
    // Repeats after the current pass: 0 plays once, 2 plays three times.
    long m_loopsLeft;
    float m_volume;
    size_t m_position = 0;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_started = false;
    bool m_triggered = false;
    std::atomic<bool> m_audible {false};
    // Never cleared again; only a new Connection tries anew.
    std::atomic<bool> m_unavailable {false};
};

// A player's output: a fresh connection for each start, so that a server that went away and came
// back is heard again.
class PulseOutput final : public AudioOutput {
public:
    void start(std::shared_ptr<const WaveSound> sound, const std::string&, long loops, float volume) override
    {
        // Ends the old playing before the new one connects; assigning alone would build the new
        // one first, and both could sound together.
        m_connection.reset();
        m_connection = std::make_unique<Connection>(std::move(sound), loops, volume);
    }
    void stop() override { m_connection.reset(); }
    void setVolume(float volume) override
    {
        if (m_connection)
            m_connection->setVolume(volume);
    }
    bool isAudible() const override { return m_connection && m_connection->isAudible(); }
    // False without a connection, so a player that was never started or was stopped does not count
    // as unavailable.
    bool isUnavailable() const override { return m_connection && m_connection->isUnavailable(); }

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace

std::unique_ptr<AudioOutput> makeAudioOutput() { return std::make_unique<PulseOutput>(); }

bool audioOutputTakes(unsigned channels, unsigned sampleRate)
{
    // PA_CHANNELS_MAX is 32, so a channel count that passes also fits the uint8_t in openStream.
    return channels <= PA_CHANNELS_MAX && sampleRate <= PA_RATE_MAX;
}

// This output plays only the samples that start is given, which is why start ignores its string.
bool audioOutputPlaysFile(const std::string&) { return false; }

} // namespace platform
