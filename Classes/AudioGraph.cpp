/*
 * Renders the curve, or one trace step, as stereo 16-bit sound. For the curve, curvePointAt
 * supplies one point per frame, Voice turns each into a left and right sample, envelope scales
 * these, addClick mixes the clicks on top, and soundOf clamps and interleaves the result. Clicks
 * go in after the envelope, so a click in a step sound keeps its full first sample. Voice carries
 * phase, levels and noise from one frame to the next, so its frames must be produced in order,
 * with a new Voice for each sound.
 */
#include "AudioGraph.h"

#include <algorithm>
#include <cmath>

namespace audiograph {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
// Tone, timbre and static follow their targets with this time constant, so that nothing but the
// clicks clicks.
constexpr double glideSeconds = 0.0015;

double firstX() { return static_cast<double>(trace::firstSample); }

double lastX()
{
    static const double last = static_cast<double>(trace::sampleX(trace::sampleCount - 1));
    return last;
}

// Rounds to the nearest whole frame: 0.003 s is 132.3 frames and gives 132.
std::size_t framesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * sampleRate)); }

// A fixed sequence of white noise, the same on every playing, from -1 to 1.
class Noise {
public:
    double next()
    {
        // Shifts and exclusive-ors permute the nonzero 32-bit states, so a nonzero seed never
        // reaches zero, where the sequence would stick.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t m_state = 0x2545F491u;
};

struct Frame {
    double left = 0.0;
    double right = 0.0;
};

// One voice that follows the curve from point to point: a tone at the point's pitch, the edge
// timbre beyond the view, static below zero, silence where there is no value. Its phase runs on
// without a break, and its levels glide.
class Voice {
public:
    // Levels start at their targets instead of gliding up from zero; the envelope alone shapes the
    // start of the sound.
    explicit Voice(const trace::Point& start)
    {
        setTargets(start);
        m_tone = m_toneTarget;
        m_edge = m_edgeTarget;
        m_static = m_staticTarget;
    }

    Frame next(const trace::Point& point)
    {
        setTargets(point);
        // The share of the remaining distance covered in each frame: 1 - exp(-1 / 66.15), about
        // 0.015.
        static const double glide = 1.0 - std::exp(-1.0 / (glideSeconds * sampleRate));
        m_tone += (m_toneTarget - m_tone) * glide;
        m_edge += (m_edgeTarget - m_edge) * glide;
        m_static += (m_staticTarget - m_static) * glide;

        const double wave = std::sin(m_phase) + edgeOctaveLevel * m_edge * std::sin(2.0 * m_phase);
        const double sample = toneLevel * m_tone * wave + staticLevel * m_static * m_noise.next();
        // Advancing the phase by the current pitch keeps the wave continuous when the pitch
        // changes. Wrapping at 2 pi is inaudible because the octave's sine repeats there too.
        m_phase = std::fmod(m_phase + twoPi * m_hz / sampleRate, twoPi);
        const Gains gains = gainsOf(panOf(static_cast<double>(point.x)));
        return {sample * gains.left, sample * gains.right};
    }

private:
    void setTargets(const trace::Point& point)
    {
        if (point.f) {
            const Pitch pitch = pitchOf(*point.f);
            // The pitch takes effect at once; only the levels glide.
            m_hz = pitch.hz;
            m_toneTarget = 1.0;
            m_edgeTarget = pitch.beyondView ? 1.0 : 0.0;
            m_staticTarget = *point.f < 0.0f ? 1.0 : 0.0;
        } else {
            // No value: the tone fades out at the pitch it had.
            m_toneTarget = 0.0;
            // The edge target stays as it was, so the tone also keeps its timbre while fading.
            m_staticTarget = 0.0;
        }
    }

    Noise m_noise;
    double m_phase = 0.0;
    double m_hz = 0.0;
    double m_tone = 0.0;
    double m_edge = 0.0;
    double m_static = 0.0;
    double m_toneTarget = 0.0;
    double m_edgeTarget = 0.0;
    double m_staticTarget = 0.0;
};

// Linear fades over fadeSeconds at both ends of a sound of `count` frames.
double envelope(std::size_t frame, std::size_t count)
{
    // The fade is 441 frames, so the gain is 0 at frame 0, 1 from frame 441, and 0 again at the
    // last frame.
    const double fade = static_cast<double>(framesOf(fadeSeconds));
    const double fromStart = static_cast<double>(frame) / fade;
    // Unsigned subtraction: frame must be below count, or this wraps to a huge number.
    const double toEnd = static_cast<double>(count - 1 - frame) / fade;
    return std::clamp(std::min(fromStart, toEnd), 0.0, 1.0);
}

void addClick(std::vector<Frame>& frames, std::size_t at, double x)
{
    const Gains gains = gainsOf(panOf(x));
    const std::size_t length = framesOf(clickSeconds);
    // A click near the end is cut off at the buffer's end.
    for (std::size_t k = 0; k < length && at + k < frames.size(); ++k) {
        const double level
            = clickLevel * std::exp(-static_cast<double>(k) / (clickDecaySeconds * sampleRate));
        frames[at + k].left += level * gains.left;
        frames[at + k].right += level * gains.right;
    }
}

std::int16_t pcm(double sample)
{
    // Clamping comes first because tone, static and click add up and may pass full scale, which
    // would not fit 16 bits.
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
}

Sound soundOf(const std::vector<Frame>& frames)
{
    Sound sound;
    sound.samples.reserve(frames.size() * channelCount);
    for (const Frame& frame : frames) {
        sound.samples.push_back(pcm(frame.left));
        sound.samples.push_back(pcm(frame.right));
    }
    return sound;
}

bool oppositeSigns(float a, float b) { return (a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f); }

std::vector<trace::Point> curvePoints(float c)
{
    std::vector<trace::Point> points(curveFrameCount());
    for (std::size_t frame = 0; frame < points.size(); ++frame)
        points[frame] = curvePointAt(c, frame);
    return points;
}

std::vector<std::size_t> clickFramesOf(const std::vector<trace::Point>& points)
{
    std::vector<std::size_t> clicks;
    std::optional<float> before;
    // First frame of the current run without a value; empty while the curve has values.
    std::optional<std::size_t> gapStart;
    for (std::size_t frame = 0; frame < points.size(); ++frame) {
        const std::optional<float> value = points[frame].f;
        if (!value) {
            if (!gapStart)
                gapStart = frame;
            continue;
        }
        // With no value in frames 100 to 109 and opposite signs at 99 and 110, the click falls at
        // (100 + 110) / 2 = 105. A run at the very start or end gets none, nor does one with a
        // zero beside it.
        if (gapStart && before && oppositeSigns(*before, *value))
            clicks.push_back((*gapStart + frame) / 2);
        gapStart.reset();
        before = value;
    }
    return clicks;
}

} // namespace

Pitch pitchOf(float value)
{
    const bool beyond = value < lowestShown || value > highestShown;
    const float shown = std::clamp(value, lowestShown, highestShown);
    // Zero lies halfway, at fraction 0.5, and so sounds at 200 * sqrt(8), about 566 Hz.
    const double fraction = (static_cast<double>(shown) - static_cast<double>(lowestShown))
        / (static_cast<double>(highestShown) - static_cast<double>(lowestShown));
    return {lowestHz * std::pow(highestHz / lowestHz, fraction), beyond};
}

double panOf(double x) { return std::clamp((x + twoPi) / fourPi, 0.0, 1.0); }

Gains gainsOf(double pan) { return {std::cos(pan * pi / 2.0), std::sin(pan * pi / 2.0)}; }

std::size_t curveFrameCount() { return framesOf(curveSeconds); }

trace::Point curvePointAt(float c, std::size_t frame)
{
    // The last frame, 132299 of 132300, stops just short of 1.
    const double along = static_cast<double>(frame) / (curveSeconds * sampleRate);
    const float x = static_cast<float>(firstX() + along * (lastX() - firstX()));
    return {x, trace::valueAt(c, x)};
}

std::vector<std::size_t> curveClickFrames(float c) { return clickFramesOf(curvePoints(c)); }

Sound curveSound(float c)
{
    // Computed once and shared, so the voice and the clicks see the same gaps.
    const std::vector<trace::Point> points = curvePoints(c);
    const std::size_t count = points.size();
    std::vector<Frame> frames(count);
    Voice voice(points[0]);
    for (std::size_t n = 0; n < count; ++n) {
        const Frame frame = voice.next(points[n]);
        const double level = envelope(n, count);
        frames[n] = {frame.left * level, frame.right * level};
    }
    for (const std::size_t at : clickFramesOf(points))
        addClick(frames, at, static_cast<double>(points[at].x));
    return soundOf(frames);
}

Sound stepSound(const trace::Point& point)
{
    const std::size_t count = framesOf(stepSeconds);
    std::vector<Frame> frames(count);
    if (point.f) {
        // The point never changes here, so pitch and levels hold steady and only the envelope
        // shapes the tone.
        Voice voice(point);
        for (std::size_t n = 0; n < count; ++n) {
            const Frame frame = voice.next(point);
            const double level = envelope(n, count);
            frames[n] = {frame.left * level, frame.right * level};
        }
    } else {
        // The buffer keeps its full step length, with silence after the click.
        addClick(frames, 0, static_cast<double>(point.x));
    }
    return soundOf(frames);
}

} // namespace audiograph
