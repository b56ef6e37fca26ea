/*
 * Paints a view and its layers on a canvas context, back to front, each step drawing over the ones
 * before it. drawViewLayers runs the sequence and calls drawSublayers for the nested layers and
 * drawOverlayMark for the mark. The helpers whose names start with "add" only extend the current
 * path, so their callers must begin the path and fill it; that lets several outlines share one
 * fill. The fill style and the path are state of the context, set anew before each fill. The focus
 * ring is painted apart from this sequence.
 */
#include "platform/web/LayerCanvas.h"

#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/core/OverlayMarkLayout.h"
#include "platform/core/StrokeOutline.h"
#include "platform/web/Dom.h"
#include "platform/web/DrawingPass.h"
#include "platform/web/Palette.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {
namespace {

using emscripten::val;

void addRoundedRect(val context, double x, double y, double width, double height, double radius)
{
    // Held to half the shorter side so that opposite corners don't overlap: a 100 by 20 box with
    // radius 30 gets 10.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    context.call<void>("moveTo", x + r, y);
    // Each arcTo also draws the straight edge up to its arc, so four of them make the whole
    // outline.
    context.call<void>("arcTo", x + width, y, x + width, y + height, r);
    context.call<void>("arcTo", x + width, y + height, x, y + height, r);
    context.call<void>("arcTo", x, y + height, x, y, r);
    context.call<void>("arcTo", x, y, x + width, y, r);
    context.call<void>("closePath");
}

void roundedRect(val context, double x, double y, double width, double height, double radius)
{
    context.call<void>("beginPath");
    addRoundedRect(context, x, y, width, height, radius);
}

// Device pixels per point where `context` draws now.
double pixelsPerPoint(val context) { return context.call<val>("getTransform")["a"].as<double>(); }

void addPolygon(val context, const std::vector<StrokePoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        context.call<void>(i == 0 ? "moveTo" : "lineTo", points[i].x, points[i].y);
    context.call<void>("closePath");
}

void drawShape(const ShapeLayer& shape, val context)
{
    const auto runs = shape.strokeRuns();
    if (runs.empty())
        return;
    if (!shape.fillColor().isClear()) {
        context.call<void>("beginPath");
        // All runs go into one path and are filled together, so a translucent colour is not laid
        // twice where they overlap.
        for (const auto& run : runs)
            addPolygon(context, run);
        context.set("fillStyle", cssColor(shape.fillColor()));
        context.call<void>("fill");
    }
    // The stroke is its outline, filled as one path: the pieces overlap, and the non-zero rule
    // covers each pixel once for their union (no seam where two pieces' edges meet).
    const std::vector<OutlinePiece> outline
        = strokeOutline(shape, OutlineResolution(pixelsPerPoint(context)));
    if (outline.empty())
        return;
    context.call<void>("beginPath");
    for (const OutlinePiece& piece : outline)
        addPolygon(context, piece.points);
    context.set("fillStyle", cssColor(shape.strokeColor()));
    context.call<void>("fill", std::string("nonzero"));
}

// Goes depth first: a layer's own sublayers are drawn before its next sibling, which therefore
// covers them.
void drawSublayers(const Layer& layer, val context)
{
    for (const auto& sub : layer.sublayers()) {
        if (const auto* shape = dynamic_cast<const ShapeLayer*>(sub.get()))
            drawShape(*shape, context);
        // A plain sublayer has an empty frame at its superlayer's origin: only its own sublayers show.
        drawSublayers(*sub, context);
    }
}

} // namespace

void drawViewLayers(View& view, val context, const std::function<void(val)>& afterBackground)
{
    const Layer& layer = view.layer();
    const Rect bounds = view.bounds();
    const double radius = std::max(0.0f, layer.cornerRadius());
    if (!layer.backgroundColor().isClear()) {
        roundedRect(context, 0.0, 0.0, bounds.width(), bounds.height(), radius);
        context.set("fillStyle", cssColor(layer.backgroundColor()));
        context.call<void>("fill");
    }
    if (afterBackground)
        afterBackground(context);
    {
        // The inner block ends the pass before the sublayers are drawn.
        const DrawingPass pass(context);
        view.drawRect(bounds);
    }
    drawSublayers(layer, context);
    if (layer.borderWidth() > 0.0f && !layer.borderColor().isClear()) {
        const BorderBand band
            = borderBand({0.0, 0.0, bounds.width(), bounds.height(), radius}, layer.borderWidth());
        context.call<void>("beginPath");
        // With the even-odd rule a point inside both boxes is left unfilled, so only the band
        // between them is painted. When the inner box is empty it is skipped and the whole outer
        // box is filled.
        for (const RoundedBox& box : {band.outer, band.inner}) {
            if (!box.isEmpty())
                addRoundedRect(context, box.left, box.top, box.width, box.height, box.radius);
        }
        context.set("fillStyle", cssColor(layer.borderColor()));
        context.call<void>("fill", std::string("evenodd"));
    }
    if (view.overlayMark())
        drawOverlayMark(view, context);
}

void drawOverlayMark(const View& view, val context)
{
    // Set before measuring, because measureText uses the context's current font; the label is
    // later written in the same one.
    context.set("font", std::to_string(OverlayMarkLayout::fontPixels) + "px " + palette::fontFamily);
    const std::string label = view.overlayMark()->label;
    const val metrics = context.call<val>("measureText", label);
    const auto layout = layOutOverlayMark(view,
        {metrics["width"].as<double>(), metrics["fontBoundingBoxAscent"].as<double>(),
            metrics["fontBoundingBoxDescent"].as<double>()});
    if (!layout)
        return;
    const MarkBox& inside = layout->inside;
    // A clip can only be narrowed, never widened, except by restore; without this pair it would
    // limit whatever is drawn afterwards.
    context.call<void>("save");
    context.call<void>("beginPath");
    context.call<void>("rect", inside.left, inside.top, inside.width, inside.height);
    context.call<void>("clip");
    const std::string highlight = cssColor(palette::highlight);
    const std::string onHighlight = cssColor(palette::onHighlight);
    if (layout->dot) {
        // The larger disc comes first and the smaller one covers its middle, which leaves a ring
        // around the dot.
        for (const auto& [radius, colour] : {std::pair {OverlayMarkLayout::ringOuterRadius, &onHighlight},
                 std::pair {OverlayMarkLayout::ringInnerRadius, &highlight}}) {
            context.call<void>("beginPath");
            context.call<void>("arc", layout->dot->x, layout->dot->y, radius, 0.0, 2.0 * M_PI);
            context.set("fillStyle", *colour);
            context.call<void>("fill");
        }
    }
    const MarkBox& box = layout->label;
    roundedRect(context, box.left, box.top, box.width, box.height, OverlayMarkLayout::labelCornerRadius);
    context.set("fillStyle", highlight);
    context.call<void>("fill");
    context.set("fillStyle", onHighlight);
    context.set("textAlign", std::string("left"));
    context.set("textBaseline", std::string("alphabetic"));
    context.call<void>("fillText", label, layout->textOrigin.x, layout->textOrigin.y);
    context.call<void>("restore");
}

void FocusRingPainter::paint(val context, const Rect& band, const Color& color)
{
    // In device pixels, rounded, so that the ring's edges fall between pixels.
    const val m = context.call<val>("getTransform");
    // Only scale and offset are read, so the result holds for a transform without rotation or
    // skew.
    const double a = m["a"].as<double>(), d = m["d"].as<double>();
    const double e = m["e"].as<double>(), f = m["f"].as<double>();
    const auto px = [&](double x) { return std::round(a * x + e); };
    const auto py = [&](double y) { return std::round(d * y + f); };
    // At 1.5 device pixels per point the 2 points become 3 pixels; at 0.2 they would round to 0,
    // so at least 1 is kept.
    const double ring = std::max(1.0, std::round(a * width));
    const double x0 = px(band.minX()), y0 = py(band.minY()), x1 = px(band.maxX()), y1 = py(band.maxY());
    context.call<void>("save");
    // The coordinates are already device pixels, so the transform must not apply to them again.
    context.call<void>("setTransform", 1, 0, 0, 1, 0, 0);
    context.set("fillStyle", cssColor(color));
    context.call<void>("fillRect", x0, y0, x1 - x0, ring);
    context.call<void>("fillRect", x0, y1 - ring, x1 - x0, ring);
    // The sides leave out the corners that the top and bottom strips cover. For y0 = 10, y1 = 50
    // and ring = 3 they start at 13 and are 34 high.
    context.call<void>("fillRect", x0, y0 + ring, ring, y1 - y0 - 2 * ring);
    context.call<void>("fillRect", x1 - ring, y0 + ring, ring, y1 - y0 - 2 * ring);
    context.call<void>("restore");
}

} // namespace platform
