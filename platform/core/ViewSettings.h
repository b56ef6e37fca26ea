#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/View.h"

#include <optional>
#include <string>
#include <vector>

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
    // A button's or a text field's text size, in points; without one, the platform's.
    std::optional<float> fontSize;

    // `widget`'s settings; `insideDisabled` when a view it lies in is disabled.
    static ViewSettings of(const FormWidget& widget, bool insideDisabled);
    // Whether the form disables the widget itself.
    static bool disables(const FormWidget& widget);

    // Gives `view` what the settings say of any view, whatever its class: its background, its
    // traits and what a screen reader hears of it, whether it is a screen of its own. Its place
    // (hidden, frame) is given apart, before its subviews are added.
    void applyTo(View& view) const;

    // The largest width or height a view may have, and the farthest its corner may lie from its
    // superview's, in points: over twenty times the phone-sized screen's 320 × 480 and past the widest
    // screens made (7680 pixels), so no layout needs more; a larger frame is a slip of the file's
    // (a digit too many) that would cost the memory of a picture that large.
    static constexpr int largestExtent = 10000;
    // What `widget` gives that the program cannot work with, one text for each fault, naming the
    // view and the value: a frame whose width or height is not from 1 to largestExtent or whose
    // corner lies farther; for a `slider`, a value of its range that is no number or too large
    // for one, or a minimum that is not below the maximum. Empty when there is none.
    static std::vector<std::string> faults(const FormWidget& widget, bool slider);
};

} // namespace platform
