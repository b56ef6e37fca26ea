#pragma once

// Where a view's overlay mark goes: worked out once here, drawn by each backend as it says.

#include "platform/Geometry.h"
#include "platform/StrokeJoin.h"

#include <optional>

namespace platform {

class View;
struct OverlayMark;

struct MarkBox {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    friend bool operator==(const MarkBox&, const MarkBox&) = default;
};

// The label's text as the backend's font measures it: its advance and the font's ascent and
// descent, in points.
struct TextExtent {
    double width = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
};

// Inside the border (the mark is clipped to `inside`): the dot, a disc of `dotRadius` in the
// highlight colour ringed `ringWidth` wide (centred on its edge) in the colour written on it, drawn
// as two filled discs: `ringOuterRadius` in the ring's colour, then `ringInnerRadius` in the
// highlight colour; held inside the frame (a point beyond it on the edge it lies beyond). The
// label's box along the top, on the side away from the dot, with corners of `labelCornerRadius`,
// filled in the highlight colour, and its text from `textOrigin` on the baseline in the colour
// written on it, `fontPixels` high.
struct OverlayMarkLayout {
    static constexpr double dotRadius = 4.0;
    static constexpr double ringWidth = 1.5;
    static constexpr double ringOuterRadius = dotRadius + ringWidth / 2.0;
    static constexpr double ringInnerRadius = dotRadius - ringWidth / 2.0;
    static constexpr double labelCornerRadius = 3.0;
    static constexpr int fontPixels = 12;
    MarkBox inside;
    std::optional<StrokePoint> dot;
    MarkBox label;
    StrokePoint textOrigin;
};

// The layout of `mark` over a view of `bounds` with a border `borderWidth` wide, for a label that
// measures `text`; none where there is no room inside the border.
std::optional<OverlayMarkLayout> layOutOverlayMark(
    const OverlayMark& mark, const Rect& bounds, float borderWidth, TextExtent text);

// The same for the view's own mark; none where it has none.
std::optional<OverlayMarkLayout> layOutOverlayMark(const View& view, TextExtent text);

} // namespace platform
