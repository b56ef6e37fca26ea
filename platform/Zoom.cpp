/*
 * Picks zoom factors from the fixed list of steps: the next one up or down from the current
 * factor, or the biggest that fits an area. Each search takes the first match, so it relies on the
 * steps running upward.
 */
#include "Zoom.h"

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
    double availableWidth, double availableHeight)
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it > 1.0)
            continue;
        // The frame is not scaled: 1000 wide with a frame of 20 needs 690 at 0.67.
        if (width * *it + frameWidth <= availableWidth + slack
            && height * *it + frameHeight <= availableHeight + slack)
            return *it;
    }
    return smallest;
}

} // namespace platform
