#pragma once

// Which of the program's screens is in front, and what it covers, read off the view tree alone:
// what every backend's focus keeper asks before it moves the keyboard focus.

#include "platform/Geometry.h"

#include <vector>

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

struct Covering {
    View* view;
    bool covered;
};

// Down the chain of screens in front, from `window`'s subviews: at each level, what lies behind the
// one in front and overlaps it is covered (out of the keyboard's reach and a reader's view); what
// lies in front of it, beside it, or at a level where nothing fills the screen is not. Each view
// met, front to back at each level, outermost level first.
std::vector<Covering> coveredViews(const View& window, Size size);

} // namespace platform
