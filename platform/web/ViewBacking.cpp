// The backing of a plain view in the page: its element holds a canvas on which the view's layer
// tree is drawn at the device's pixels (the pixel ratio times the screen's fit to the viewport,
// drawn anew when either changes). A view that is an accessibility container gets its elements
// as nodes over the picture (ContainerElements), which the keyboard walks with the arrows as on
// the desktop, the focused one ringed on the canvas. Keys go to the view while the focus is in it;
// the mouse's moves go to a view that tracks the pointer (a touch shows no hover).
// Whatever asks for the picture anew during an event (a sweep's tick, a key, a move) is drawn once,
// in the browser's next animation frame, before that frame is painted.

#include "platform/core/ViewBacking.h"

#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/core/Contrast.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FocusVisibility.h"
#include "platform/core/ViewInput.h"
#include "platform/core/ViewServices.h"
#include "platform/web/ContainerElements.h"
#include "platform/web/Dom.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/KeyEvents.h"
#include "platform/web/LayerCanvas.h"
#include "platform/web/Palette.h"
#include "platform/web/Screen.h"

#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace platform {
namespace {

using emscripten::val;

bool isOpaque(const Color& c) { return c.alpha >= 1.0f; }

bool intersects(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class CanvasBacking final : public ElementBacking {
public:
    explicit CanvasBacking(View& view)
        : ElementBacking(view, createElement("div"))
        , m_canvas(createElement("canvas"))
    {
        setStyle(m_canvas, "position", "absolute");
        // The canvas shows the picture; the view's own element hears the pointer's events on it
        // (mouseDown). Not pointer-events none: Firefox tells a reader that an element the pointer
        // passes by is not showing.
        element().call<void>("appendChild", m_canvas);
        // The page's zoom changes the pixel ratio and the viewport; a move to another display
        // changes the ratio alone.
        m_resize = std::make_unique<DomListener>(val::global("window"), "resize", [this](const val&) {
            if (pixelScale() != m_scale)
                redraw();
        });
        watchPixelRatio();
        listen("keydown", [this](const val& event) { keyDown(event); });
        listen("focusin", [this](const val& event) { focusIn(event); });
        listen("focusout", [this](const val& event) { focusOut(event); });
        listen("pointerdown", [this](const val&) { pointerDown(); });
        listen("mousedown", [this](const val& event) { mouseDown(event); });
    }

    ~CanvasBacking() override
    {
        if (m_buildTimeout)
            emscripten_clear_timeout(m_buildTimeout);
        if (m_frameRequest)
            emscripten_cancel_animation_frame(m_frameRequest);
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

    // Only the areas asked for are drawn again, in the next animation frame; none means all of it.
    void update(const std::vector<Rect>& areas) override
    {
        const bool some = std::any_of(
            areas.begin(), areas.end(), [](const Rect& a) { return a.width() > 0.0f || a.height() > 0.0f; });
        if (!some) {
            redraw();
            return;
        }
        if (!m_wholeCanvas) {
            for (const Rect& a : areas)
                if (a.width() > 0.0f || a.height() > 0.0f)
                    m_damage.push_back(a);
        }
        requestFrame();
    }

    // A container is read by its elements, not by a name of its own.
    void accessibilityChanged() override
    {
        if (m_elements)
            return;
        ElementBacking::accessibilityChanged();
    }

    void attachToSuperview(ViewBacking* superview) override
    {
        ElementBacking::attachToSuperview(superview);
        buildElementsLater();
    }

    void setTracksPointer(bool tracks) override
    {
        if (tracks == static_cast<bool>(m_pointerMove))
            return;
        if (!tracks) {
            m_pointerMove.reset();
            m_pointerLeave.reset();
            view().pointerMoved(std::nullopt);
            return;
        }
        // The whole page's moves: the view may draw beyond its frame, under other elements.
        m_pointerMove = std::make_unique<DomListener>(
            val::global("window"), "pointermove", [this](const val& event) { pointerMovedTo(event); });
        m_pointerLeave = std::make_unique<DomListener>(
            document()["documentElement"], "pointerleave", [this](const val&) {
                pointerOverView(view(), {PointerEvent::Kind::Leave, {}});
            });
    }

protected:
    void frameChanged() override
    {
        placeElements();
        redraw();
    }

private:
    // ---- the picture ----

    // Drawn on the processor, whose antialiasing is each pixel's covered share in every engine: a
    // canvas on the graphics card (WebKitGTK's) covers edges more coarsely.
    static val contextOf(val canvas)
    {
        val options = val::object();
        options.set("willReadFrequently", true);
        return canvas.call<val>("getContext", std::string("2d"), options);
    }

    // Device pixels per point: what the screen's fit to the viewport makes of a point, times the
    // device's pixels per CSS pixel.
    static double pixelScale() { return val::global("devicePixelRatio").as<double>() * Screen::fitScale(); }

    void watchPixelRatio()
    {
        // A query that matches the ratio of now stops matching when it changes; then one for the
        // new ratio takes its place.
        const double ratio = val::global("devicePixelRatio").as<double>();
        const val query = val::global("matchMedia")("(resolution: " + std::to_string(ratio) + "dppx)");
        m_ratioChange = std::make_unique<DomListener>(query, "change", [this](const val&) {
            watchPixelRatio();
            redraw();
        });
    }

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

    // The picture is drawn anew in the next animation frame: however many times an event asks,
    // it is drawn once, and the event's own work is not held up by the drawing.
    void redraw()
    {
        m_wholeCanvas = true;
        m_damage.clear();
        requestFrame();
    }

    void requestFrame()
    {
        if (m_frameRequest)
            return;
        m_frameRequest = emscripten_request_animation_frame(
            [](double, void* self) -> EM_BOOL {
                auto* backing = static_cast<CanvasBacking*>(self);
                backing->m_frameRequest = 0;
                dispatch("the page's animation frame", [backing] { backing->draw(); });
                return EM_FALSE;
            },
            this);
    }

    void draw()
    {
        const Rect area = canvasArea();
        const double scale = pixelScale();
        const double drawnScale = m_scale;
        m_scale = scale;
        const bool resized = area != m_area;
        const int width = static_cast<int>(std::ceil(area.width() * scale));
        const int height = static_cast<int>(std::ceil(area.height() * scale));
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
        if (m_context.isUndefined())
            m_context = contextOf(m_canvas);
        val context = m_context;
        const bool whole = m_wholeCanvas || scale != drawnScale || resized;
        m_wholeCanvas = false;
        const std::vector<Rect> damage = std::move(m_damage);
        m_damage.clear();
        context.call<void>("setTransform", 1, 0, 0, 1, 0, 0);
        if (whole) {
            context.call<void>("clearRect", 0, 0, width, height);
            if (width > 0 && height > 0)
                drawLayers(context, area, scale);
            return;
        }
        // The damaged areas, each drawn on a canvas of its own size and put in its place, and
        // nothing outside them touched. (A clip on this canvas would do as much, but through it
        // the engines blend edges a level unlike the whole canvas drawn again; drawn on a canvas
        // that ends where the area does, every pixel in it is what the whole canvas drawn again
        // would hold.) Each area costs a drawing of the layer tree: a few areas, else everything.
        const std::vector<PixelBox> boxes = mergedDamage(damage, area, scale, width, height);
        long covered = 0;
        for (const PixelBox& b : boxes)
            covered += static_cast<long>(b.width) * b.height;
        if (covered * 4 >= static_cast<long>(width) * height * 3) {
            context.call<void>("clearRect", 0, 0, width, height);
            drawLayers(context, area, scale);
            return;
        }
        for (const PixelBox& b : boxes) {
            val scratch = scratchContext(b.width, b.height);
            scratch.call<void>("setTransform", 1, 0, 0, 1, 0, 0);
            scratch.call<void>("clearRect", 0, 0, b.width, b.height);
            drawLayers(scratch, area, scale, b.x, b.y);
            context.call<void>("clearRect", b.x, b.y, b.width, b.height);
            context.call<void>("drawImage", m_scratch, 0, 0, b.width, b.height, b.x, b.y, b.width, b.height);
        }
    }

    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
        long size() const { return static_cast<long>(width) * height; }
    };

    static PixelBox unite(const PixelBox& a, const PixelBox& b)
    {
        const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
        return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
    }

    // The damaged areas on whole device pixels of a `width` × `height` canvas showing `area` at
    // `scale`, a pixel wider for the edges' antialiasing, merged, the pair whose union adds least
    // first, down to `most` boxes.
    static std::vector<PixelBox> mergedDamage(
        const std::vector<Rect>& damage, const Rect& area, double scale, int width, int height)
    {
        constexpr size_t most = 4;
        std::vector<PixelBox> boxes;
        for (const Rect& r : damage) {
            const int x0 = std::max(0, static_cast<int>(std::floor((r.minX() - area.minX()) * scale)) - 1);
            const int y0 = std::max(0, static_cast<int>(std::floor((r.minY() - area.minY()) * scale)) - 1);
            const int x1 = std::min(width, static_cast<int>(std::ceil((r.maxX() - area.minX()) * scale)) + 1);
            const int y1 = std::min(height, static_cast<int>(std::ceil((r.maxY() - area.minY()) * scale)) + 1);
            if (x1 > x0 && y1 > y0)
                boxes.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        while (boxes.size() > most) {
            size_t bestI = 0, bestJ = 1;
            long bestGrowth = unite(boxes[0], boxes[1]).size() - boxes[0].size() - boxes[1].size();
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const long growth = unite(boxes[i], boxes[j]).size() - boxes[i].size() - boxes[j].size();
                    if (growth < bestGrowth) {
                        bestGrowth = growth;
                        bestI = i;
                        bestJ = j;
                    }
                }
            boxes[bestI] = unite(boxes[bestI], boxes[bestJ]);
            boxes.erase(boxes.begin() + static_cast<long>(bestJ));
        }
        return boxes;
    }

    // A canvas at least `width` × `height` pixels, kept for the damaged areas' drawing.
    val scratchContext(int width, int height)
    {
        if (m_scratch.isUndefined())
            m_scratch = createElement("canvas");
        if (m_scratchContext.isUndefined() || width > m_scratch["width"].as<int>()
            || height > m_scratch["height"].as<int>()) {
            m_scratch.set("width", std::max(width, m_scratch["width"].as<int>()));
            m_scratch.set("height", std::max(height, m_scratch["height"].as<int>()));
            m_scratchContext = contextOf(m_scratch);
        }
        return m_scratchContext;
    }

    // The layer tree on a canvas whose pixel (0, 0) is the picture's (`left`, `top`), the picture
    // showing `area` of the view at `scale`.
    void drawLayers(val context, const Rect& area, double scale, double left = 0.0, double top = 0.0)
    {
        context.call<void>(
            "setTransform", scale, 0, 0, scale, -area.minX() * scale - left, -area.minY() * scale - top);
        const std::optional<Rect> band = ringBand();
        if (!band) {
            drawViewLayers(view(), context);
            return;
        }
        // Where the keyboard is among the elements: above the background, under the curve and the
        // border, as the desktop draws it.
        const Color color = focusMarkColor(palette::highlight, backgroundsUnder(*band));
        drawViewLayers(view(), context, [&](val c) { FocusRingPainter::paint(c, *band, color); });
    }

    // ---- the elements ----

    // The elements are made once the view is on a screen, which a reader reads: the frames they
    // keep are where the view then lies on it. After the launch's own work, so that the view has
    // been put where it goes.
    void buildElementsLater()
    {
        if (m_elements || m_buildTimeout)
            return;
        m_buildTimeout = emscripten_set_timeout(
            [](void* self) {
                auto* backing = static_cast<CanvasBacking*>(self);
                backing->m_buildTimeout = 0;
                backing->buildElements();
            },
            0, this);
    }

    void buildElements()
    {
        View& v = view();
        if (m_elements || !services() || v.isAccessibilityElement() || v.accessibilityElementCount() < 0)
            return;
        // The view's own place in the Tab order goes to its current element.
        const bool tabStop = element().call<bool>("hasAttribute", std::string("tabindex"));
        element().call<void>("removeAttribute", std::string("tabindex"));
        element().call<void>("removeAttribute", std::string("aria-label"));
        setDescription(element(), std::string());
        m_elements = std::make_unique<ContainerElements>(v, element(), tabStop);
        placeElements();
    }

    void placeElements()
    {
        if (m_elements)
            m_elements->place(view().convertRectToScreen(view().bounds()).origin);
    }

    // The ring's band (whose outer `FocusRingPainter::width` points are the ring) in the view's
    // bounds, while the keyboard's focus is on an element and has been shown.
    std::optional<Rect> ringBand() const
    {
        if (!m_elements || m_focusedElement < 0 || !focusVisibility() || !focusVisibility()->isVisible())
            return std::nullopt;
        const Rect f = m_elements->frameInView(m_focusedElement);
        const float out = FocusRingPainter::gap + FocusRingPainter::width;
        return Rect {f.minX() - out, f.minY() - out, f.width() + 2 * out, f.height() + 2 * out};
    }

    // The colours the ring at `band` lies on: what the superviews show behind the view, the
    // views before it that it overlaps (not one that draws beyond its own frame, which fills only
    // that), and the view's own background.
    std::vector<Color> backgroundsUnder(const Rect& band) const
    {
        std::vector<Color> colors;
        const View& v = view();
        for (const View* s = v.superview(); s; s = s->superview())
            if (isOpaque(s->layer().backgroundColor())) {
                colors.push_back(s->layer().backgroundColor());
                break;
            }
        if (const View* superview = v.superview()) {
            const Rect inSuperview {
                band.minX() + v.frame().minX(), band.minY() + v.frame().minY(), band.width(), band.height()};
            for (const View* sibling : superview->subviews()) {
                if (sibling == &v)
                    break;
                if (sibling->isHidden() || !sibling->layer().sublayers().empty()
                    || !intersects(sibling->frame(), inSuperview))
                    continue;
                if (isOpaque(sibling->layer().backgroundColor()))
                    colors.push_back(sibling->layer().backgroundColor());
            }
        }
        if (isOpaque(v.layer().backgroundColor()))
            colors.push_back(v.layer().backgroundColor());
        return colors;
    }

    // ---- the keyboard ----

    // Whether the keyboard is in use on the screen: the ring shows on an element that takes the
    // focus only then, as on the desktop; the browser's own :focus-visible also holds for the
    // focus that the program gives at the launch, before anyone has used the keyboard.
    FocusVisibility* focusVisibility() const
    {
        return services() ? &static_cast<Screen*>(services())->focusVisibility() : nullptr;
    }

    void keyDown(const val& event)
    {
        // Keys for this view only, not those bubbling up from the views inside it.
        const val target = event["target"];
        if (!(target == element()) && !(m_elements && m_elements->indexOf(target) >= 0))
            return;
        const KeyEvent key = keyEventOf(event);
        // Told here too: the screen hears the page's keys only as they come up to it.
        if (FocusVisibility* visibility = focusVisibility(); visibility && !visibility->isVisible()) {
            visibility->keyPressed(key);
            if (visibility->isVisible())
                redraw();
        }
        const long parts
            = m_elements && m_elements->isTabStop() && m_focusedElement >= 0 ? m_elements->count() : 0;
        const ViewKeyResult result = pressKeyOnView(view(), key, m_focusedElement, parts);
        if (result.use == ViewKeyResult::Use::View) {
            // Handled here, and by nothing around: an Escape that ends trace mode closes nothing.
            event.call<void>("preventDefault");
            event.call<void>("stopPropagation");
        } else if (result.use == ViewKeyResult::Use::Walk) {
            event.call<void>("preventDefault");
            if (result.part != m_focusedElement)
                m_elements->focus(static_cast<int>(result.part));
        }
    }

    void focusIn(const val& event)
    {
        if (!m_elements)
            return;
        const int index = m_elements->indexOf(event["target"]);
        if (index < 0)
            return;
        m_focusedElement = index;
        redraw();
    }

    void focusOut(const val& event)
    {
        if (!m_elements || m_focusedElement < 0)
            return;
        const val to = event["relatedTarget"];
        if (!to.isNull() && m_elements->indexOf(to) >= 0)
            return; // from one element to another
        m_focusedElement = -1;
        redraw();
        // Not when only the page lost the focus to another window.
        if (document().call<bool>("hasFocus"))
            view().keyboardFocusLost();
    }

    // ---- the pointer ----

    void pointerDown()
    {
        if (FocusVisibility* visibility = focusVisibility(); visibility && visibility->isVisible()) {
            visibility->pointer({PointerEvent::Kind::Down, {}});
            redraw();
        }
    }

    void mouseDown(const val& event)
    {
        if (!m_elements || !m_elements->isTabStop() || !withinElement(event))
            return;
        // A press focuses the view as a whole: its first element (in place of the page's own
        // focusing, which would find no focusable element under the pointer).
        event.call<void>("preventDefault");
        m_elements->focus(0);
    }

    // Whether a press lies on the view's own element: its canvas may reach beyond it, when the
    // view draws outside its bounds, over what lies there.
    bool withinElement(const val& event) const
    {
        const val box = element().call<val>("getBoundingClientRect");
        const double x = event["clientX"].as<double>() - box["left"].as<double>();
        const double y = event["clientY"].as<double>() - box["top"].as<double>();
        return x >= 0.0 && y >= 0.0 && x < box["width"].as<double>() && y < box["height"].as<double>();
    }

    void pointerMovedTo(const val& event)
    {
        // A touch shows no hover.
        if (event["pointerType"].as<std::string>() != "mouse") {
            pointerOverView(view(), {PointerEvent::Kind::Leave, {}});
            return;
        }
        const Rect bounds = view().bounds();
        const val box = element().call<val>("getBoundingClientRect");
        const double boxWidth = box["width"].as<double>();
        const bool shown = !element()["offsetParent"].isNull()
            && element().call<val>("closest", std::string("[inert]")).isNull();
        if (!shown || boxWidth <= 0.0 || bounds.width() <= 0.0f) {
            pointerOverView(view(), {PointerEvent::Kind::Leave, {}});
            return;
        }
        // The element's box on the page is the bounds scaled by the screen's fit.
        const double scale = boxWidth / bounds.width();
        const double x = (event["clientX"].as<double>() - box["left"].as<double>()) / scale;
        const double y = (event["clientY"].as<double>() - box["top"].as<double>()) / scale;
        pointerOverView(view(), {PointerEvent::Kind::Move, {static_cast<float>(x), static_cast<float>(y)}});
    }

    val m_canvas;
    val m_context = val::undefined();
    val m_scratch = val::undefined();
    val m_scratchContext = val::undefined();
    long m_frameRequest = 0;
    bool m_wholeCanvas = true; // else only m_damage is drawn again
    std::vector<Rect> m_damage;
    bool m_overdraws = false;
    int m_width = -1;
    int m_height = -1;
    double m_scale = 0.0;
    Rect m_area {-1.0f, -1.0f, -1.0f, -1.0f};
    std::unique_ptr<DomListener> m_resize;
    std::unique_ptr<DomListener> m_ratioChange;
    std::unique_ptr<DomListener> m_pointerMove;
    std::unique_ptr<DomListener> m_pointerLeave;
    std::unique_ptr<ContainerElements> m_elements;
    long m_buildTimeout = 0;
    int m_focusedElement = -1;
};

} // namespace

std::unique_ptr<ViewBacking> makeViewBacking(View& view) { return std::make_unique<CanvasBacking>(view); }

} // namespace platform
