#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <optional>
#include <string>

namespace platform {

struct FormWidget;

// What an interface file says of one of its views, read from the form: the backend gives it to the
// view through the view's own API, each setting to the views whose class has it.
struct ViewSettings {
    bool hidden = false;
    // The form's geometry; without one the view keeps the frame it was made with.
    std::optional<Rect> frame;
    std::optional<Color> backgroundColor;
    // Traits named in the form ("header", "status"), added to those of the view's class.
    std::optional<AccessibilityTraits> addedTraits;
    std::optional<std::string> accessibilityLabel;
    std::optional<std::string> accessibilityHint;
    // A view that is a screen of its own: the keyboard focus moves into it when it comes to the
    // front, and what it covers leaves the focus chain.
    bool screen = false;
    // A control: false when it, or a view it lies in, is disabled in the form.
    bool enabled = true;
    // A slider: its range and where it starts (at its minimum when the form does not say).
    float minimumValue = 0.0f;
    float maximumValue = 1.0f;
    std::optional<float> initialValue;
    // A navigation bar.
    std::string title;

    // `widget`'s settings; `insideDisabled` when a view it lies in is disabled.
    static ViewSettings of(const FormWidget& widget, bool insideDisabled);
    // Whether the form disables the widget itself.
    static bool disables(const FormWidget& widget);
};

} // namespace platform
