/*
 * Keeps a view's element in step with the view through its inline styles, ARIA attributes and
 * place in the page. A new frame or superview leads through updateSight() to frameChanged(), so a
 * subclass hears of either once the element is placed. Hiding and showing go through showOrHide(),
 * which leaves the focus move and the announcement to the run loop. The screen is reached through
 * services(); when that is null, only the display changes.
 */
#include "platform/web/ElementBacking.h"

#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/web/Dom.h"
#include "platform/web/Screen.h"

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
    // Dropped first, so an event set off by removing the element finds no handler that would reach
    // into a half-destroyed backing.
    m_listeners.clear();
    m_element.call<void>("remove");
    if (!m_description.isUndefined())
        m_description.call<void>("remove");
}

// The cast is unchecked: the view's backing must be an ElementBacking.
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
        // Touching edges count as outside: with bounds from 0 to 320, a frame that starts at x =
        // 320 is out, one at 319 is in.
        const auto outside = [&b](const Rect& f) {
            return f.maxX() <= b.minX() || f.minX() >= b.maxX() || f.maxY() <= b.minY()
                || f.minY() >= b.maxY();
        };
        // Either rectangle inside is enough, so a view stays visible while its picture still
        // slides in or out.
        inSight = !outside(view().frame()) || !outside(presentationFrame());
    }
    if (inSight != m_inSight) {
        m_inSight = inSight;
        // "inherit" rather than "visible", which would show the element even inside a hidden
        // ancestor.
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

void ElementBacking::setHidden(bool hidden) { showOrHide(hidden, "block"); }

void ElementBacking::showOrHide(bool hidden, const char* display)
{
    // Read before the display changes below: hiding what is hidden must not pass the focus on, nor
    // showing what is shown announce it again.
    const bool wasHidden = m_element["style"]["display"].as<std::string>() == "none";
    auto* screen = static_cast<Screen*>(services());
    const bool hidesFocus
        = screen && hidden && !wasHidden && m_element.call<bool>("contains", focusedElement());
    std::vector<val> stopsBefore;
    val place = val::undefined();
    if (hidesFocus) {
        // Taken while the element is still displayed: once hidden it is no Tab stop and its
        // rectangle is empty, so passFocusOn() could find neither its place nor its successor.
        stopsBefore = screen->focusKeeper().frontmostTabStops();
        place = m_element.call<val>("getBoundingClientRect");
    }
    setStyle(m_element, "display", hidden ? "none" : display);
    if (!screen)
        return;
    // Once the event that hid it is done: what it showed meanwhile (a control at the same place)
    // is there to take the focus over.
    if (hidesFocus)
        screen->runLoop().performAfterDelay(0.0, view(), [this, place, stopsBefore] {
            if (ViewServices* s = services())
                static_cast<Screen*>(s)->focusKeeper().passFocusOn(m_element, place, stopsBefore);
        });
    // A status is announced once the event that showed it is done, after whatever that event did
    // to the keyboard focus: the reader speaks the focus first, then the status.
    if (!hidden && wasHidden && (view().accessibilityTraits() & AccessibilityTraitStatus))
        screen->runLoop().performAfterDelay(0.0, view(), [this] {
            ViewServices* s = services();
            // The view may have been hidden again before this call runs.
            if (s && m_element["style"]["display"].as<std::string>() != "none")
                s->announce(view().accessibilityLabel());
        });
}

void ElementBacking::setBackgroundColor(const Color& color)
{
    setStyle(m_element, "background-color", cssColor(color));
}

void ElementBacking::setEnabled(bool enabled)
{
    setOrRemoveAttribute(element(), "aria-disabled", enabled ? "" : "true");
}

void ElementBacking::accessibilityChanged()
{
    const val target = accessibleElement();
    setOrRemoveAttribute(target, "aria-label", view().accessibilityLabel());
    setDescription(target, view().accessibilityHint());
}

void ElementBacking::setDescription(const val& target, const std::string& text)
{
    // Only the reference and the text go; the description element stays for the next hint.
    if (text.empty()) {
        target.call<void>("removeAttribute", std::string("aria-describedby"));
        if (!m_description.isUndefined())
            m_description.set("textContent", std::string());
        return;
    }
    if (m_description.isUndefined()) {
        // Shared by all backings, so that no two descriptions get the same id.
        static unsigned next = 0;
        m_description = createElement("div");
        setAttribute(m_description, "id", "description-" + std::to_string(++next));
        m_description.set("hidden", true);
        document()["body"].call<void>("appendChild", m_description);
    }
    m_description.set("textContent", text);
    setAttribute(target, "aria-describedby", m_description["id"].as<std::string>());
}

void ElementBacking::listen(const std::string& type, DomListener::Handler handler)
{
    m_listeners.push_back(std::make_unique<DomListener>(m_element, type, std::move(handler)));
}

} // namespace platform
