/*
 * Works out where a moving frame is at a given time. The time becomes a fraction of the duration,
 * the timing curve bends that fraction, and the result mixes the two rectangles edge by edge.
 * Nothing is stored between calls, so times may be asked in any order.
 */
#include "platform/core/Animation.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

Rect interpolate(const Rect& a, const Rect& b, double t)
{
    auto mix = [t](float x, float y) {
        return static_cast<float>(static_cast<double>(x) + (static_cast<double>(y) - x) * t);
    };
    return {mix(a.minX(), b.minX()), mix(a.minY(), b.minY()), mix(a.width(), b.width()),
        mix(a.height(), b.height())};
}

// The fraction of the duration gone by at `t`, within [0, 1]; a move of no duration is over at
// once.
double progress(const Animation& a, double t)
{
    if (a.duration <= 0.0)
        return 1.0;
    return std::clamp((t - a.start) / a.duration, 0.0, 1.0);
}

} // namespace

Rect Animation::frameAt(double t) const
{
    const double p = progress(*this, t);
    // Returning `to` itself keeps rounding in the mix from leaving the picture slightly off its
    // goal.
    return p >= 1.0 ? to : interpolate(from, to, easeInEaseOut(p));
}

bool Animation::isOverAt(double t) const { return progress(*this, t) >= 1.0; }

double Animation::easeInEaseOut(double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // x(s) = 3(1-s)^2 s x1 + 3(1-s) s^2 x2 + s^3; solve x(s) = t by Newton, then bisection.
    constexpr double x1 = 0.42, x2 = 0.58, y1 = 0.0, y2 = 1.0;
    auto bezier = [](double s, double p1, double p2) {
        const double u = 1.0 - s;
        return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
    };
    // The derivative of bezier() in s, which Newton's step divides by.
    auto slope = [](double s, double p1, double p2) {
        const double u = 1.0 - s;
        return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
    };
    // For t = 0.5 the first guess already solves x(s) = t, and y is 0.5 too.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1, x2) - t;
        if (std::abs(error) < 1e-9)
            return bezier(s, y1, y2);
        const double d = slope(s, x1, x2);
        // Too flat to divide by; bisection takes over from here.
        if (std::abs(d) < 1e-9)
            break;
        s -= error / d;
    }
    // x grows with s, so the root stays between lo and hi as each round halves the gap.
    double lo = 0.0, hi = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(s, x1, x2);
        if (std::abs(x - t) < 1e-12)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2.0;
    }
    return bezier(s, y1, y2);
}

} // namespace platform
