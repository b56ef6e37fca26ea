#pragma once

// Reads a Qt Designer form (an interface file's XML, read with XmlReader) into the form's tree.

#include "platform/core/FormWidget.h"

#include <string>
#include <string_view>

namespace platform {

// The form's top-level widget: the first <widget> of its <ui>, with its properties of the kinds
// read here (strings, enumerations and sets, booleans, whole and real numbers, rectangles,
// colours; any other kind is passed over) and its child widgets, in document order. Throws
// std::runtime_error, "line L, column C: <why>", for contents that are not such a form.
FormWidget readForm(std::string_view contents);

// The same for the interface file `shownName`: throws InterfaceError naming it.
FormWidget readInterfaceForm(std::string_view contents, const std::string& shownName);

} // namespace platform
