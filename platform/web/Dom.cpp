/*
 * Turns C++ strings, lengths and colours into calls on the page's DOM through emscripten::val
 * handles. Nothing is kept between calls: the page's globals are looked up each time. The
 * conditional attribute setters write through setAttribute, and the two formatters return text
 * that can be passed to setStyle as a value.
 */
#include "platform/web/Dom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

using emscripten::val;

val document() { return val::global("document"); }

// The tag is wrapped in std::string because embind refuses raw pointers as arguments.
val createElement(const char* tag) { return document().call<val>("createElement", std::string(tag)); }

void setStyle(const val& element, const char* property, const std::string& value)
{
    // setProperty takes the dashed CSS name ("font-size"), not the camel-case one.
    element["style"].call<void>("setProperty", std::string(property), value);
}

void setAttribute(const val& element, const char* name, const std::string& value)
{
    element.call<void>("setAttribute", std::string(name), value);
}

void setChangedAttribute(const val& element, const char* name, const std::string& value)
{
    // getAttribute gives null for an absent attribute, so null is tested before the conversion to
    // a string.
    const val held = element.call<val>("getAttribute", std::string(name));
    if (held.isNull() || held.as<std::string>() != value)
        setAttribute(element, name, value);
}

void setOrRemoveAttribute(const val& element, const char* name, const std::string& value)
{
    if (value.empty())
        element.call<void>("removeAttribute", std::string(name));
    else
        setAttribute(element, name, value);
}

bool isRendered(const val& element, bool visibilityProperty)
{
    // An element with no box, or inside one with display none, has no client rectangles.
    if (element.call<val>("getClientRects")["length"].as<int>() == 0)
        return false;
    // Visibility is inherited, so the element's computed value also reflects a hidden ancestor.
    return !visibilityProperty
        || val::global("getComputedStyle")(element)["visibility"].as<std::string>() == "visible";
}

std::string cssPixels(double points)
{
    // Written with "." whatever the locale; the C library's is "C" in the browser.
    char text[32];
    std::snprintf(text, sizeof text, "%.3fpx", points);
    return text;
}

std::string cssColor(const Color& color)
{
    // Clamped before scaling, so 1.2 gives 255; 0.5 gives 127.5, which rounds to 128.
    const auto byte
        = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %.4f)", byte(color.red), byte(color.green),
        byte(color.blue), static_cast<double>(std::clamp(color.alpha, 0.0f, 1.0f)));
    return text;
}

void consoleLog(const std::string& line) { val::global("console").call<void>("log", line); }

} // namespace platform
