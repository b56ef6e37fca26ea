// The backing of a plain view in the page: its element holds a canvas on which the view's layer
// tree is drawn, at the device's pixel ratio.

#include "platform/core/ViewBacking.h"

#include "platform/View.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/LayerCanvas.h"

#include <cmath>

namespace platform {
namespace {

using emscripten::val;

class CanvasBacking final : public ElementBacking {
public:
    explicit CanvasBacking(View& view)
        : ElementBacking(view, createElement("div"))
        , m_canvas(createElement("canvas"))
    {
        setStyle(m_canvas, "position", "absolute");
        // The canvas shows the picture; the view's own element takes the pointer.
        setStyle(m_canvas, "pointer-events", "none");
        element().call<void>("appendChild", m_canvas);
    }

    // The layer holds the view's colour and the canvas draws it.
    void setBackgroundColor(const Color&) override { }

    void setOverdraws(bool overdraws) override
    {
        if (overdraws == m_overdraws)
            return;
        m_overdraws = overdraws;
        redraw();
    }

    void update(const std::vector<Rect>&) override { redraw(); }

protected:
    void frameChanged() override { redraw(); }

private:
    // What the canvas covers, in the view's bounds: its bounds, or, for a view that draws beyond
    // them (a curve that may run out over other controls, as on the desktop), its superview's.
    Rect canvasArea() const
    {
        const Rect bounds = view().bounds();
        const View* superview = view().superview();
        if (!m_overdraws || !superview)
            return bounds;
        const Rect frame = presentationFrame();
        const Rect around = superview->bounds();
        return {around.minX() - frame.minX(), around.minY() - frame.minY(), around.width(), around.height()};
    }

    void redraw()
    {
        const Rect area = canvasArea();
        const double ratio = val::global("devicePixelRatio").as<double>();
        const int width = static_cast<int>(std::ceil(area.width() * ratio));
        const int height = static_cast<int>(std::ceil(area.height() * ratio));
        if (width != m_width || height != m_height) {
            m_canvas.set("width", width);
            m_canvas.set("height", height);
            m_width = width;
            m_height = height;
        }
        if (area != m_area) {
            setStyle(m_canvas, "left", cssPixels(area.minX()));
            setStyle(m_canvas, "top", cssPixels(area.minY()));
            setStyle(m_canvas, "width", cssPixels(area.width()));
            setStyle(m_canvas, "height", cssPixels(area.height()));
            m_area = area;
        }
        val context = m_canvas.call<val>("getContext", std::string("2d"));
        context.call<void>("setTransform", 1, 0, 0, 1, 0, 0);
        context.call<void>("clearRect", 0, 0, width, height);
        if (width == 0 || height == 0)
            return;
        context.call<void>("setTransform", ratio, 0, 0, ratio, -area.minX() * ratio, -area.minY() * ratio);
        drawViewLayers(view(), context);
    }

    val m_canvas;
    bool m_overdraws = false;
    int m_width = -1;
    int m_height = -1;
    Rect m_area {-1.0f, -1.0f, -1.0f, -1.0f};
};

} // namespace

std::unique_ptr<ViewBacking> makeViewBacking(View& view) { return std::make_unique<CanvasBacking>(view); }

} // namespace platform
