#pragma once

// Which of the program's screens is in front, read off the view tree alone: what every backend's
// focus keeper asks before it moves the keyboard focus.

#include "platform/Geometry.h"

namespace platform {

class View;

// A screen that has come to the front: shown, and over the middle of a screen of `size` (one that
// slides in counts from the moment its frame lies there).
bool fillsScreen(const View& view, Size size);

// The frontmost screen inside `view` that fills the screen, or `view` itself.
const View* frontmostFilling(const View& view, Size size);

// Where its frame puts it, the view lies wholly outside its superview: it is sliding out of sight
// (or has gone), even while its picture still shows.
bool leavingSight(const View& view);

} // namespace platform
