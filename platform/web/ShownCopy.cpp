#include "platform/web/ShownCopy.h"

#include "platform/web/Dom.h"

#include <string>

namespace platform {

using emscripten::val;

ShownCopy::ShownCopy(val control)
    : m_control(std::move(control))
{
}

ShownCopy::~ShownCopy()
{
    if (!m_copy.isUndefined())
        m_copy.call<void>("remove");
}

void ShownCopy::show(const std::function<void(val&)>& set)
{
    if (m_copy.isUndefined()) {
        m_copy = m_control.call<val>("cloneNode", false);
        for (const char* name : {"data-name", "id", "aria-label", "aria-description", "aria-valuetext"})
            m_copy.call<void>("removeAttribute", std::string(name));
        setAttribute(m_copy, "aria-hidden", "true");
        setAttribute(m_copy, "inert", "");
        setAttribute(m_copy, "tabindex", "-1");
    }
    // As the control is placed and styled now, wherever it has gone since; copied again only when
    // that has changed (a sweep shows the copy at every tick).
    setStyle(m_control, "opacity", "0");
    const std::string style = m_control["style"]["cssText"].as<std::string>();
    if (style != m_copiedStyle) {
        m_copy["style"].set("cssText", style);
        setStyle(m_copy, "pointer-events", "none");
        setStyle(m_copy, "opacity", "");
        m_copiedStyle = style;
    }
    const val parent = m_control["parentNode"];
    if (!parent.isNull() && !(m_copy["parentNode"] == parent))
        parent.call<void>("insertBefore", m_copy, m_control["nextSibling"]);
    setStyle(
        m_copy, "outline", m_control.call<bool>("matches", std::string(":focus-visible")) ? "auto" : "none");
    set(m_copy);
}

void ShownCopy::hide()
{
    if (m_copy.isUndefined() || m_copiedStyle.empty())
        return;
    // Kept for the next time, out of sight: a sweep shows it again at its next tick.
    setStyle(m_copy, "display", "none");
    m_copiedStyle.clear();
    m_control["style"].call<void>("removeProperty", std::string("opacity"));
}

} // namespace platform
