#pragma once

#include "platform/core/FormWidget.h"

#include <string_view>

namespace platform {

// Reads a Designer form's XML with the browser's DOMParser into the form's tree: the top-level
// widget, its properties of the kinds the loader knows (strings, enumerations and sets, booleans,
// numbers, rectangles, colours) and its children. Throws std::runtime_error saying what is wrong.
FormWidget readForm(std::string_view contents);

} // namespace platform
