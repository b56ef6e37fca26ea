#include "platform/web/LayerCanvas.h"

#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/web/Dom.h"
#include "platform/web/DrawingPass.h"
#include "platform/web/Palette.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {
namespace {

using emscripten::val;

void roundedRect(val context, double x, double y, double width, double height, double radius)
{
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    context.call<void>("beginPath");
    context.call<void>("moveTo", x + r, y);
    context.call<void>("arcTo", x + width, y, x + width, y + height, r);
    context.call<void>("arcTo", x + width, y + height, x, y + height, r);
    context.call<void>("arcTo", x, y + height, x, y, r);
    context.call<void>("arcTo", x, y, x + width, y, r);
    context.call<void>("closePath");
}

const char* capName(LineCap cap)
{
    switch (cap) {
    case LineCap::Round:
        return "round";
    case LineCap::Square:
        return "square";
    case LineCap::Butt:
        break;
    }
    return "butt";
}

void drawShape(const ShapeLayer& shape, val context)
{
    const auto runs = shape.strokeRuns();
    if (runs.empty())
        return;
    // The runs as the stroker takes them: points too close to the one before are left out, as
    // the canvas would draw no join for them either.
    context.call<void>("beginPath");
    for (const auto& run : runs) {
        for (size_t i = 0; i < run.size(); ++i)
            context.call<void>(i == 0 ? "moveTo" : "lineTo", run[i].x, run[i].y);
    }
    if (!shape.fillColor().isClear()) {
        context.set("fillStyle", cssColor(shape.fillColor()));
        context.call<void>("fill");
    }
    if (!shape.strokeColor().isClear() && shape.lineWidth() > 0.0f) {
        context.set("strokeStyle", cssColor(shape.strokeColor()));
        context.set("lineWidth", static_cast<double>(shape.lineWidth()));
        context.set("lineCap", std::string(capName(shape.lineCap())));
        // Mitred, bevelled beyond the limit, as StrokeJoin says; the canvas's limit is the same
        // ratio of the mitre's length to the line's width.
        context.set("lineJoin", std::string("miter"));
        context.set("miterLimit", ShapeLayer::miterLimit);
        context.call<void>("stroke");
    }
}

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
        const DrawingPass pass(context);
        view.drawRect(bounds);
    }
    drawSublayers(layer, context);
    if (layer.borderWidth() > 0.0f && !layer.borderColor().isClear()) {
        const double width = layer.borderWidth();
        roundedRect(context, width / 2.0, width / 2.0, bounds.width() - width, bounds.height() - width,
            std::max(0.0, radius - width / 2.0));
        context.set("strokeStyle", cssColor(layer.borderColor()));
        context.set("lineWidth", width);
        context.set("lineJoin", std::string("miter"));
        context.call<void>("stroke");
    }
    if (view.overlayMark())
        drawOverlayMark(view, context);
}

void drawOverlayMark(const View& view, val context)
{
    const OverlayMark& mark = *view.overlayMark();
    const double border = std::max(0.0f, view.layer().borderWidth());
    const Rect b = view.bounds();
    const double left = border, top = border, right = b.width() - border, bottom = b.height() - border;
    if (right <= left || bottom <= top)
        return;
    context.call<void>("save");
    context.call<void>("beginPath");
    context.call<void>("rect", left, top, right - left, bottom - top);
    context.call<void>("clip");

    constexpr double radius = 4.0, ring = 1.5, padding = 3.0, spacing = 3.0;
    const std::string highlight = cssColor(palette::highlight);
    const std::string onHighlight = cssColor(palette::onHighlight);
    std::optional<double> dotX;
    if (mark.dot) {
        // A value beyond the frame puts the dot on the frame's edge, on the side it lies beyond.
        const double x = std::clamp<double>(mark.dot->x, left + radius, right - radius);
        const double y = std::clamp<double>(mark.dot->y, top + radius, bottom - radius);
        dotX = x;
        context.call<void>("beginPath");
        context.call<void>("arc", x, y, radius, 0.0, 2.0 * M_PI);
        context.set("fillStyle", highlight);
        context.call<void>("fill");
        context.set("strokeStyle", onHighlight);
        context.set("lineWidth", ring);
        context.call<void>("stroke");
    }

    context.set("font", std::string("12px ") + palette::fontFamily);
    const val metrics = context.call<val>("measureText", mark.label);
    const double ascent = metrics["fontBoundingBoxAscent"].as<double>();
    const double descent = metrics["fontBoundingBoxDescent"].as<double>();
    const double width = metrics["width"].as<double>() + 2 * padding;
    const double height = ascent + descent + 2 * padding;
    // Along the top, on the side away from the dot.
    const bool onRight = dotX && *dotX < (left + right) / 2.0;
    const double x = onRight ? right - spacing - width : left + spacing;
    const double y = top + spacing;
    roundedRect(context, x, y, width, height, 3.0);
    context.set("fillStyle", highlight);
    context.call<void>("fill");
    context.set("fillStyle", onHighlight);
    context.set("textAlign", std::string("center"));
    context.set("textBaseline", std::string("alphabetic"));
    context.call<void>("fillText", mark.label, x + width / 2.0, y + padding + ascent);
    context.call<void>("restore");
}

void FocusRingPainter::paint(val context, const Rect& band, const Color& color)
{
    // In device pixels, rounded, so that the ring's edges fall between pixels.
    const val m = context.call<val>("getTransform");
    const double a = m["a"].as<double>(), d = m["d"].as<double>();
    const double e = m["e"].as<double>(), f = m["f"].as<double>();
    const auto px = [&](double x) { return std::round(a * x + e); };
    const auto py = [&](double y) { return std::round(d * y + f); };
    const double ring = std::max(1.0, std::round(a * width));
    const double x0 = px(band.minX()), y0 = py(band.minY()), x1 = px(band.maxX()), y1 = py(band.maxY());
    context.call<void>("save");
    context.call<void>("setTransform", 1, 0, 0, 1, 0, 0);
    context.set("fillStyle", cssColor(color));
    context.call<void>("fillRect", x0, y0, x1 - x0, ring);
    context.call<void>("fillRect", x0, y1 - ring, x1 - x0, ring);
    context.call<void>("fillRect", x0, y0 + ring, ring, y1 - y0 - 2 * ring);
    context.call<void>("fillRect", x1 - ring, y0 + ring, ring, y1 - y0 - 2 * ring);
    context.call<void>("restore");
}

} // namespace platform
