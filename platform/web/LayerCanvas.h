#pragma once

#include <emscripten/val.h>

namespace platform {

class View;

// Draws a view's layer tree on a canvas's 2D context, in the view's bounds' coordinates (the
// caller has set the transform): the background with its rounded corners, the view's own drawing,
// the sublayers in order (a shape layer's path filled and stroked), the border inside the bounds
// following the corners, over everything. Nothing is clipped.
void drawViewLayers(View& view, emscripten::val context);

} // namespace platform
