#pragma once

// The page's own light palette, the desktop's: what marks a point or the keyboard's place.

#include "platform/Color.h"

namespace platform::palette {

// The colour that marks (a traced point, the keyboard focus), and what is written on it.
constexpr Color highlight {48.0f / 255.0f, 140.0f / 255.0f, 198.0f / 255.0f, 1.0f};
constexpr Color onHighlight {1.0f, 1.0f, 1.0f, 1.0f};
// The page's text, for what the canvas writes.
constexpr const char* fontFamily = "Arial, Helvetica, \"Liberation Sans\", sans-serif";

} // namespace platform::palette
