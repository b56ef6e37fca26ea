#pragma once

// Small helpers for the page's DOM, through embind's emscripten::val. Only the web backend
// includes this.

#include "platform/Color.h"

#include <emscripten/val.h>

#include <string>

namespace platform {

emscripten::val document();
emscripten::val createElement(const char* tag);
void setStyle(const emscripten::val& element, const char* property, const std::string& value);
void setAttribute(const emscripten::val& element, const char* name, const std::string& value);
// Sets the attribute unless it has that value already: a write of the same value still makes the
// browser work the element out anew (a range input places its thumb again).
void setChangedAttribute(const emscripten::val& element, const char* name, const std::string& value);
// Sets the attribute, or takes it away when `value` is empty.
void setOrRemoveAttribute(const emscripten::val& element, const char* name, const std::string& value);
// Whether the element is rendered: it and everything around it shown (a box of its own), and,
// with `visibilityProperty`, not made invisible by CSS visibility. What Element.checkVisibility
// answers, from what every browser has (Safari before 17.4 lacks that method).
bool isRendered(const emscripten::val& element, bool visibilityProperty = false);
// A length in points as CSS pixels: on the page a point is a CSS pixel.
std::string cssPixels(double points);
// "rgba(r, g, b, a)", the components rounded to 8 bits as the desktop's colours are.
std::string cssColor(const Color& color);
// One line on the browser's console.
void consoleLog(const std::string& line);

} // namespace platform
