#include "platform/core/Zoom.h"

#include <cmath>

namespace platform {
namespace {

// Steps are compared with room for rounding, so that 0.6700001 counts as the 67 % step.
constexpr double slack = 1.0e-6;

} // namespace

double Zoom::larger(double current)
{
    for (const double step : steps)
        if (step > current + slack)
            return step;
    return largest;
}

double Zoom::smaller(double current)
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < current - slack)
            return *it;
    return smallest;
}

double Zoom::fitting(double width, double height, double frameWidth, double frameHeight,
    double availableWidth, double availableHeight, double upTo)
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it > upTo + slack)
            continue;
        if (width * *it + frameWidth <= availableWidth + slack
            && height * *it + frameHeight <= availableHeight + slack)
            return *it;
    }
    return smallest;
}

Zoom::Fit Zoom::fit(double width, double height, int windowWidth, int windowHeight)
{
    Fit f;
    if (!(width > 0.0) || !(height > 0.0) || windowWidth <= 0 || windowHeight <= 0)
        return f;
    f.scale = std::min(windowWidth / width, windowHeight / height);
    // Whole pixels no larger than what the views paint at the scale, so that no column or row
    // at the content's edge is left partly painted.
    f.width = std::min(windowWidth, static_cast<int>(std::floor(width * f.scale + slack)));
    f.height = std::min(windowHeight, static_cast<int>(std::floor(height * f.scale + slack)));
    f.x = (windowWidth - f.width) / 2;
    f.y = (windowHeight - f.height) / 2;
    return f;
}

} // namespace platform
