#pragma once

// Walking the curve point by point, by keyboard or pointer: where each point lies and what is
// said and shown of it. Plain numbers and texts, computed in the curve's own float and double
// steps.

#include <optional>
#include <string>

namespace trace {

constexpr int sampleCount = 36;
// A trace position counts tenths of a sample step: every tenth position is one of the curve's
// samples, from 0 (the first) to `lastPosition` (the 36th).
constexpr int stepsPerSample = 10;
constexpr int lastPosition = (sampleCount - 1) * stepsPerSample;

// The curve's samples: from the float nearest to -2 pi, each the one before plus 0.35 in double,
// rounded to a float.
constexpr float firstSample = -6.2831854820251465f;
constexpr double sampleStep = 0.35;
inline float nextSampleX(float x) { return static_cast<float>(static_cast<double>(x) + sampleStep); }

// g(x) = (C / x) tan(x) as the curve computes it: C / x in float, times tan(x) in double, rounded
// to a float. Undefined values come out as they come (infinite or not a number).
float curveValue(float c, float x);

struct Point {
    float x = 0.0f;
    // g(x) = (C / x) tan(x); none where it is undefined: within half a tenth of a sample step
    // of a pole of the tangent (an odd multiple of pi / 2), or where it is not a finite number.
    std::optional<float> f;
};

// The x of sample `index` (0 to 35), stepped and rounded to a float as the curve steps it.
float sampleX(int index);

// g at x for the constant C, in the curve's steps: C / x in float, times tan(x) in double,
// rounded to a float.
std::optional<float> valueAt(float c, float x);

// The point at trace position `position` (clamped to 0 to `lastPosition`). Between samples, x
// lies that many tenths of the way from one sample to the next, computed in double and rounded
// to a float as the samples are.
Point pointAt(float c, int position);

// The point at any x (the pointer's), clamped to the curve's ends and rounded to a float.
Point pointAtX(float c, double x);

// The positions the keys move to: the sample after or before (from between samples, the nearest
// one that way), one tenth after or before, each within the ends.
int nextSample(int position);
int previousSample(int position);
int nextTenth(int position);
int previousTenth(int position);

// What a screen reader says of the point: "x equals -1.73, f equals 3.21", or "x equals -1.56,
// f undefined" at a pole. Two decimals, "." as the decimal point.
std::string spokenText(const Point& point);
// What the graph shows beside the point: "x = -1.73, f(x) = 3.21", or "x = -1.56, f(x) undefined".
std::string labelText(const Point& point);

} // namespace trace
