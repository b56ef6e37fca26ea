#include "platform/web/ElementBacking.h"

#include "platform/View.h"
#include "platform/web/Dom.h"

namespace platform {

using emscripten::val;

ElementBacking::ElementBacking(View& view, val element)
    : ViewBacking(view)
    , m_element(std::move(element))
{
    setStyle(m_element, "position", "absolute");
    setStyle(m_element, "box-sizing", "border-box");
    setStyle(m_element, "margin", "0");
}

ElementBacking::~ElementBacking()
{
    m_listeners.clear();
    m_element.call<void>("remove");
}

ElementBacking& ElementBacking::of(const View& view) { return static_cast<ElementBacking&>(view.backing()); }

void ElementBacking::applyPresentationFrame(const Rect& frame)
{
    ViewBacking::applyPresentationFrame(frame);
    setStyle(m_element, "left", cssPixels(frame.minX()));
    setStyle(m_element, "top", cssPixels(frame.minY()));
    setStyle(m_element, "width", cssPixels(frame.width()));
    setStyle(m_element, "height", cssPixels(frame.height()));
    updateSight();
    frameChanged();
}

void ElementBacking::updateSight()
{
    const View* superview = view().superview();
    bool inSight = true;
    if (superview && !scrolledBySuperview()) {
        const Rect b = superview->bounds();
        const auto outside = [&b](const Rect& f) {
            return f.maxX() <= b.minX() || f.minX() >= b.maxX() || f.maxY() <= b.minY()
                || f.minY() >= b.maxY();
        };
        inSight = !outside(view().frame()) || !outside(presentationFrame());
    }
    if (inSight != m_inSight) {
        m_inSight = inSight;
        setStyle(m_element, "visibility", inSight ? "inherit" : "hidden");
    }
}

void ElementBacking::attachToSuperview(ViewBacking* superview)
{
    if (!superview) {
        m_element.call<void>("remove");
        m_superElement = val::undefined();
        return;
    }
    m_superElement = static_cast<ElementBacking*>(superview)->element();
    m_superElement.call<void>("appendChild", m_element);
    updateSight();
    frameChanged();
}

void ElementBacking::setHidden(bool hidden) { setStyle(m_element, "display", hidden ? "none" : "block"); }

void ElementBacking::setBackgroundColor(const Color& color)
{
    setStyle(m_element, "background-color", cssColor(color));
}

void ElementBacking::accessibilityChanged()
{
    const val target = accessibleElement();
    setOrRemoveAttribute(target, "aria-label", view().accessibilityLabel());
    setOrRemoveAttribute(target, "aria-description", view().accessibilityHint());
}

void ElementBacking::listen(const std::string& type, DomListener::Handler handler)
{
    m_listeners.push_back(std::make_unique<DomListener>(m_element, type, std::move(handler)));
}

} // namespace platform
