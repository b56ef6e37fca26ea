#pragma once

// The curve as sound: what H plays (the whole curve, left to right, in three seconds) and the
// short tone of each trace step. Plain numbers and a PCM buffer; the values come from the same
// functions as the drawn curve's and the trace's (trace::valueAt, in the curve's float and double
// steps).
//
// - Pitch follows the value on a logarithmic scale across the seven units the view shows:
//   g = -3.5 (the view's top edge) sounds at 200 Hz, g = +3.5 (its bottom edge) at 1600 Hz, three
//   octaves higher; each unit is 3/7 of an octave. A value beyond the view is held at the edge's
//   pitch and played in the edge timbre, a sine with its octave added at half strength.
// - The stereo position follows x: far left at x = -2 pi, far right at x = 2 pi, equal power.
// - A soft static plays beside the tone wherever the value is below zero.
// - Where the value is undefined (beside a pole of the tangent, as the trace says "undefined")
//   the tone is silent, and where the curve jumps across the pole from one side of zero to the
//   other a click marks the pole.

#include "Trace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace audiograph {

constexpr int sampleRate = 44100;
constexpr int channelCount = 2;

// The curve's sound runs from the curve's first sample to its last in this time.
constexpr double curveSeconds = 3.0;
// A trace step's tone, and the fades at both ends of every sound.
constexpr double stepSeconds = 0.1;
constexpr double fadeSeconds = 0.01;

// The seven units the view shows, and the pitches of their edges.
constexpr float lowestShown = -3.5f;
constexpr float highestShown = 3.5f;
constexpr double lowestHz = 200.0;
constexpr double highestHz = 1600.0;

// Levels, as fractions of full scale: the tone's peak (before the edge timbre's octave), the
// static's peak, and the click's first sample.
constexpr double toneLevel = 0.35;
constexpr double edgeOctaveLevel = 0.5; // of the tone's level
constexpr double staticLevel = 0.1;
constexpr double clickLevel = 0.9;
// The click falls away with this time constant, and is over after clickSeconds.
constexpr double clickDecaySeconds = 0.00025;
constexpr double clickSeconds = 0.003;

struct Pitch {
    double hz = 0.0;
    bool beyondView = false; // held at the edge: the edge timbre
    friend bool operator==(const Pitch&, const Pitch&) = default;
};

// The pitch of the value `value` of g.
Pitch pitchOf(float value);

// The stereo position of x, from 0 (far left, x = -2 pi and before) to 1 (far right, x = 2 pi
// and beyond).
double panOf(double x);

struct Gains {
    double left = 0.0;
    double right = 0.0;
};
// Equal-power gains for a position from 0 to 1: cos and sin of position * pi / 2.
Gains gainsOf(double pan);

// Frames of the curve's sound: curveSeconds at sampleRate.
std::size_t curveFrameCount();

// Where the curve's sound is at frame `frame`: x runs evenly from the first sample
// (frame 0) to the last (at curveSeconds), rounded to a float as the trace's x are, and the value
// is trace::valueAt there.
trace::Point curvePointAt(float c, std::size_t frame);

// The frames at which the clicks of the curve's sound begin: the middle of each run of frames
// with no value (beside a pole) whose neighbours on either side have values of opposite signs.
std::vector<std::size_t> curveClickFrames(float c);

// Interleaved 16-bit PCM: left, right, left, right, ...
struct Sound {
    int sampleRate = audiograph::sampleRate;
    int channels = channelCount;
    std::vector<std::int16_t> samples;
    std::size_t frameCount() const { return samples.size() / static_cast<std::size_t>(channels); }
    double seconds() const { return static_cast<double>(frameCount()) / sampleRate; }
};

// The whole curve for C, left to right.
Sound curveSound(float c);

// The tone of one trace step: the curve's sound at that point for stepSeconds, faded in and out.
// Where the point has no value, the click alone.
Sound stepSound(const trace::Point& point);

} // namespace audiograph
