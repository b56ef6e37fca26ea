#pragma once

// Contrast between colours as WCAG 2 measures it, and the choice of a focus mark's colour that
// stands out from whatever it is drawn over.

#include "platform/Color.h"

#include <vector>

namespace platform {

// The relative luminance of an opaque colour (sRGB), from 0 for black to 1 for white.
double relativeLuminance(const Color& color);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 for equal colours, 21 for black and white.
double contrastRatio(const Color& a, const Color& b);

// The least contrast a focus mark needs against what surrounds it.
constexpr double focusMarkContrast = 3.0;

// `preferred` if it reaches `focusMarkContrast` against every colour of `backgrounds`; otherwise
// the nearest shade of it, darker or lighter, that does; where none does, the shade that comes
// closest.
Color focusMarkColor(const Color& preferred, const std::vector<Color>& backgrounds);

} // namespace platform
