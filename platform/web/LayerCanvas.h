#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <emscripten/val.h>

#include <functional>

namespace platform {

class View;

// Draws a view's layer tree on a canvas's 2D context, in the view's bounds' coordinates (the
// caller has set the transform): the background with its rounded corners, the view's own drawing,
// the sublayers in order (a shape layer's path filled, then its stroke's outline), the border (the
// band the core works out) inside the bounds following the corners, over the layers, and the view's
// overlay mark over all. Nothing is clipped but the mark, which stays inside the border.
// `afterBackground` draws just above the background.
void drawViewLayers(
    View& view, emscripten::val context, const std::function<void(emscripten::val)>& afterBackground = {});

// The dot and label of the view's overlay mark, where the core's layOutOverlayMark puts them for the
// label as this canvas's font measures it.
void drawOverlayMark(const View& view, emscripten::val context);

// The keyboard's ring: the outer `width` points of `band` (in the context's current coordinates)
// in one colour with hard edges, on whole device pixels so that every pixel of it is that colour.
struct FocusRingPainter {
    static constexpr float width = 2.0f; // points
    static constexpr float gap = 2.0f; // between the element and the ring
    static void paint(emscripten::val context, const Rect& band, const Color& color);
};

} // namespace platform
