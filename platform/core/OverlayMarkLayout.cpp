/*
 * Works out where a mark's dot and label go inside a view's border. The overload taking a view
 * only collects the mark, bounds and border width; the other does the arithmetic on plain values
 * and keeps no state.
 */
#include "platform/core/OverlayMarkLayout.h"

#include "platform/Layer.h"
#include "platform/View.h"

#include <algorithm>

namespace platform {

std::optional<OverlayMarkLayout> layOutOverlayMark(const View& view, TextExtent text)
{
    if (!view.overlayMark())
        return std::nullopt;
    return layOutOverlayMark(*view.overlayMark(), view.bounds(), view.layer().borderWidth(), text);
}

std::optional<OverlayMarkLayout> layOutOverlayMark(
    const OverlayMark& mark, const Rect& b, float borderWidth, TextExtent text)
{
    const double border = std::max(0.0f, borderWidth);
    const double left = b.minX() + border, top = b.minY() + border;
    const double right = b.maxX() - border, bottom = b.maxY() - border;
    // A border that uses up the width or height leaves no room: 10 wide with a border of 5 gives
    // left == right.
    if (right <= left || bottom <= top)
        return std::nullopt;
    constexpr double padding = 3.0, spacing = 3.0;
    constexpr double radius = OverlayMarkLayout::dotRadius;
    OverlayMarkLayout layout;
    layout.inside = {left, top, right - left, bottom - top};
    if (mark.dot) {
        // A value beyond the frame puts the dot on the frame's edge, on the side it lies beyond.
        layout.dot = StrokePoint {std::clamp<double>(mark.dot->x, left + radius, right - radius),
            std::clamp<double>(mark.dot->y, top + radius, bottom - radius)};
    }
    const double width = text.width + 2 * padding;
    const double height = text.ascent + text.descent + 2 * padding;
    // Along the top, on the side away from the dot.
    const bool onRight = layout.dot && layout.dot->x < (left + right) / 2.0;
    const double x = onRight ? right - spacing - width : left + spacing;
    const double y = top + spacing;
    layout.label = {x, y, width, height};
    // The origin is on the baseline, hence the ascent.
    layout.textOrigin = {x + padding, y + padding + text.ascent};
    return layout;
}

} // namespace platform
