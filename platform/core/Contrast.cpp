/*
 * Finds a colour for the focus mark that stands out from every background given. Colours are
 * turned into relative luminance, two luminances into a contrast ratio, and focusMarkColor()
 * judges each shade by its worst ratio. Alpha plays no part, and the colour returned is opaque.
 */
#include "platform/core/Contrast.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

double linear(float component)
{
    const double c = std::clamp(static_cast<double>(component), 0.0, 1.0);
    // Undoes the sRGB encoding: a component of 0.5 gives about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Color mix(const Color& from, const Color& to, float amount)
{
    return {from.red + (to.red - from.red) * amount, from.green + (to.green - from.green) * amount,
        from.blue + (to.blue - from.blue) * amount, 1.0f};
}

double leastContrast(const Color& color, const std::vector<Color>& backgrounds)
{
    // 21 is the ratio of white to black, (1 + 0.05) / 0.05, the highest there is; with no
    // backgrounds it stands, and the preferred colour is kept.
    double least = 21.0;
    for (const Color& background : backgrounds)
        least = std::min(least, contrastRatio(color, background));
    return least;
}

} // namespace

double relativeLuminance(const Color& color)
{
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const Color& a, const Color& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color focusMarkColor(const Color& preferred, const std::vector<Color>& backgrounds)
{
    Color best = {preferred.red, preferred.green, preferred.blue, 1.0f};
    double bestContrast = leastContrast(best, backgrounds);
    // Shades a twentieth apart, nearest first, darker before lighter.
    for (int step = 0; step <= 20 && bestContrast < focusMarkContrast; ++step) {
        for (const Color& end : {Color::blackColor(), Color::whiteColor()}) {
            // At step 5 a component of 0.8 becomes 0.6 towards black and 0.85 towards white.
            const Color shade = mix(preferred, end, static_cast<float>(step) / 20.0f);
            const double contrast = leastContrast(shade, backgrounds);
            if (contrast >= focusMarkContrast)
                return shade;
            if (contrast > bestContrast) {
                best = shade;
                bestContrast = contrast;
            }
        }
    }
    // No shade reached the wanted contrast, so the best one met is used.
    return best;
}

} // namespace platform
