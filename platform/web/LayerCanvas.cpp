#include "platform/web/LayerCanvas.h"

#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/web/Dom.h"

#include <algorithm>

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

void drawViewLayers(View& view, val context)
{
    const Layer& layer = view.layer();
    const Rect bounds = view.bounds();
    const double radius = std::max(0.0f, layer.cornerRadius());
    if (!layer.backgroundColor().isClear()) {
        roundedRect(context, 0.0, 0.0, bounds.width(), bounds.height(), radius);
        context.set("fillStyle", cssColor(layer.backgroundColor()));
        context.call<void>("fill");
    }
    view.drawRect(bounds);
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
}

} // namespace platform
