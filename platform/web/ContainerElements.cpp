#include "platform/web/ContainerElements.h"

#include "platform/View.h"
#include "platform/web/Dom.h"

namespace platform {
namespace {

using emscripten::val;

// The ARIA role for the traits, as the desktop's reader is given a role for them; none for an
// element that is only text, which is read by its text.
const char* roleFor(AccessibilityTraits traits)
{
    if (traits & AccessibilityTraitButton)
        return "button";
    if (traits & AccessibilityTraitImage)
        return "img";
    if (traits & AccessibilityTraitAdjustable)
        return "slider";
    if (traits & AccessibilityTraitHeader)
        return "heading";
    if (traits & AccessibilityTraitStatus)
        return "status";
    return nullptr;
}

} // namespace

ContainerElements::ContainerElements(View& view, val host, bool tabStop)
    : m_tabStop(tabStop)
{
    // A reader in a document keeps letter keys and arrows for its own moves through the page
    // (browse mode), where a container that takes keys of its own needs them. Its elements lie in
    // an application region, inside which NVDA and JAWS pass the keys on to the page, and in a
    // tool bar there, which Orca passes them to (it gives an application region's keys to the
    // page only once it is passing keys on already); Tab still leaves both.
    val holder = host;
    if (tabStop) {
        setAttribute(host, "role", "application");
        m_group = createElement("div");
        setAttribute(m_group, "role", "toolbar");
        // Not pointer-events none, which its elements would inherit (see below).
        setStyle(m_group, "position", "absolute");
        setStyle(m_group, "left", "0");
        setStyle(m_group, "top", "0");
        setStyle(m_group, "width", "100%");
        setStyle(m_group, "height", "100%");
        host.call<void>("appendChild", m_group);
        holder = m_group;
        m_host = host;
    }
    const long count = view.accessibilityElementCount();
    for (long i = 0; i < count; ++i) {
        const auto* element = dynamic_cast<AccessibilityElement*>(view.accessibilityElementAtIndex(i));
        val node = createElement("div");
        setStyle(node, "position", "absolute");
        setStyle(node, "box-sizing", "border-box");
        // The picture shows the element and the view's own ring marks its focus. The pointer's
        // events reach the view through it (not past it: an element the pointer passes by,
        // pointer-events none, is one that Firefox tells a reader is not showing).
        setStyle(node, "outline", "none");
        setStyle(node, "user-select", "none");
        Rect frame;
        if (element) {
            const char* role = roleFor(element->accessibilityTraits());
            if (role) {
                setAttribute(node, "role", role);
                setOrRemoveAttribute(node, "aria-label", element->accessibilityLabel());
            } else {
                // Read as its text, which is not seen: the picture under it shows it.
                node.set("textContent", element->accessibilityLabel());
                setStyle(node, "color", "transparent");
                setStyle(node, "overflow", "hidden");
            }
            frame = element->accessibilityFrame();
        }
        setAttribute(node, "data-element", std::to_string(i));
        holder.call<void>("appendChild", node);
        m_nodes.push_back(node);
        m_frames.push_back(frame);
    }
    setCurrent(0);
}

ContainerElements::~ContainerElements()
{
    for (val& node : m_nodes)
        node.call<void>("remove");
    if (m_tabStop) {
        m_group.call<void>("remove");
        m_host.call<void>("removeAttribute", std::string("role"));
    }
}

void ContainerElements::place(const Point& origin)
{
    m_origin = origin;
    for (int i = 0; i < count(); ++i) {
        const Rect f = frameInView(i);
        setStyle(m_nodes[i], "left", cssPixels(f.minX()));
        setStyle(m_nodes[i], "top", cssPixels(f.minY()));
        setStyle(m_nodes[i], "width", cssPixels(f.width()));
        setStyle(m_nodes[i], "height", cssPixels(f.height()));
    }
}

Rect ContainerElements::frameInView(int index) const
{
    const Rect& f = m_frames[static_cast<size_t>(index)];
    return {f.minX() - m_origin.x, f.minY() - m_origin.y, f.width(), f.height()};
}

int ContainerElements::indexOf(const val& target) const
{
    for (int i = 0; i < count(); ++i)
        if (m_nodes[i] == target)
            return i;
    return -1;
}

void ContainerElements::setCurrent(int index)
{
    m_current = index;
    for (int i = 0; i < count(); ++i) {
        if (m_tabStop)
            setAttribute(m_nodes[i], "tabindex", i == index ? "0" : "-1");
        else
            m_nodes[i].call<void>("removeAttribute", std::string("tabindex"));
    }
}

void ContainerElements::focus(int index)
{
    if (index < 0 || index >= count() || !m_tabStop)
        return;
    setCurrent(index);
    m_nodes[index].call<void>("focus");
}

bool ContainerElements::hasFocus() const { return indexOf(document()["activeElement"]) >= 0; }

} // namespace platform
