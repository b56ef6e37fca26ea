#include "Trace.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cmath>

namespace trace {
namespace {

constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
// Half of a tenth of a sample step: the one trace position nearest a pole lies this close to it.
constexpr double poleReach = sampleStep / stepsPerSample / 2.0;

bool nearPole(double x)
{
    const double pole = halfPi + std::round((x - halfPi) / pi) * pi;
    return std::abs(x - pole) < poleReach;
}

// Two decimals, never "-0.00": a value that rounds to nothing is read as zero.
std::string twoDecimals(float value)
{
    std::string text = platform::format("%.2f", static_cast<double>(value));
    if (text == "-0.00")
        text = "0.00";
    return text;
}

} // namespace

float sampleX(int index)
{
    float xf = firstSample;
    for (int i = 0; i < index; ++i)
        xf = nextSampleX(xf);
    return xf;
}

float curveValue(float c, float x)
{
    const float q = c / x;
    const double p = static_cast<double>(q) * std::tan(static_cast<double>(x));
    return static_cast<float>(p);
}

std::optional<float> valueAt(float c, float x)
{
    if (nearPole(static_cast<double>(x)))
        return std::nullopt;
    // At 0 the formula is 0 / 0 (and beside it C / x may pass every float), but it tends to C,
    // and the drawn curve runs straight through there.
    if (x == 0.0f || !std::isfinite(c / x))
        return c;
    const float t = curveValue(c, x);
    if (!std::isfinite(t))
        return std::nullopt;
    return t;
}

Point pointAt(float c, int position)
{
    position = std::clamp(position, 0, lastPosition);
    const int sample = position / stepsPerSample;
    const int tenths = position % stepsPerSample;
    float x = sampleX(sample);
    if (tenths > 0) {
        const double from = static_cast<double>(x);
        const double to = static_cast<double>(sampleX(sample + 1));
        x = static_cast<float>(from + (to - from) * (tenths / static_cast<double>(stepsPerSample)));
    }
    return {x, valueAt(c, x)};
}

Point pointAtX(float c, double x)
{
    const double first = static_cast<double>(sampleX(0));
    const double last = static_cast<double>(sampleX(sampleCount - 1));
    const float xf = static_cast<float>(std::clamp(x, first, last));
    return {xf, valueAt(c, xf)};
}

int nextSample(int position)
{
    return std::min(lastPosition, (position / stepsPerSample + 1) * stepsPerSample);
}

int previousSample(int position)
{
    return std::max(0, ((position + stepsPerSample - 1) / stepsPerSample - 1) * stepsPerSample);
}

int nextTenth(int position) { return std::min(lastPosition, position + 1); }

int previousTenth(int position) { return std::max(0, position - 1); }

std::string spokenText(const Point& point)
{
    const std::string x = "x equals " + twoDecimals(point.x);
    return point.f ? x + ", f equals " + twoDecimals(*point.f) : x + ", f undefined";
}

std::string labelText(const Point& point)
{
    const std::string x = "x = " + twoDecimals(point.x);
    return point.f ? x + ", f(x) = " + twoDecimals(*point.f) : x + ", f(x) undefined";
}

} // namespace trace
