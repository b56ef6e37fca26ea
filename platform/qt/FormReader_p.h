#pragma once

// Sets the properties a Designer form gives (read by the core's readForm) on widgets. Only the
// platform layer and its tests include this.

#include "platform/core/FormReader.h"
#include "platform/core/FormWidget.h"

#include <vector>

class QWidget;

namespace platform {

// Sets the properties on `widget`, in order: an enumeration's keys (or a string) become its value,
// and a property the widget's class does not declare is set as a dynamic property.
void applyFormProperties(QWidget& widget, const std::vector<FormProperty>& properties);

} // namespace platform
