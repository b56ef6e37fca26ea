#pragma once

// Reads a Qt Designer form into the form's tree, with Qt's XML stream reader, and sets the
// properties it gives on widgets. Only the platform layer and its tests include this.

#include "platform/core/FormWidget.h"

#include <QByteArray>

#include <vector>

class QWidget;

namespace platform {

// The form's top-level widget. The values read are strings, booleans, numbers, rectangles,
// colours and enumeration keys; a property of any other kind is passed over. Throws
// std::runtime_error, with the line at fault, for contents that are not such a form.
FormWidget readForm(const QByteArray& contents);

// Sets the properties on `widget`, in order: an enumeration's keys (or a string) become its value,
// and a property the widget's class does not declare is set as a dynamic property.
void applyFormProperties(QWidget& widget, const std::vector<FormProperty>& properties);

} // namespace platform
