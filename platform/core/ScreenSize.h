#pragma once

// The screen the program is made for, in points: a phone's, with the status strip across its top.
// The window takes its size, a backend shows it at whatever scale fits, and a screen is in front
// when it covers its middle.

#include "platform/Geometry.h"

namespace platform {

inline constexpr Size screenSize {320.0f, 480.0f};
inline constexpr float statusStripHeight = 20.0f;

} // namespace platform
