#include "platform/core/ViewSettings.h"

#include "platform/core/FormWidget.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// A widget holds sizes from 0 to 16777215: the form's rectangle, so bounded.
Rect frameOf(const FormRect& r)
{
    constexpr int largest = 16777215;
    return {static_cast<float>(r.x), static_cast<float>(r.y),
        static_cast<float>(std::clamp(r.width, 0, largest)),
        static_cast<float>(std::clamp(r.height, 0, largest))};
}

// Each component over 255 in double, then as a float: the same value as the widgets' colours give,
// which widen it to 16 bits first (v·257 / 65535 is the same fraction, and so the same double).
Color colorOf(const FormValue& value)
{
    const auto* c = std::get_if<FormColor>(&value);
    if (!c)
        return Color::blackColor(); // what a widget makes of a colour it cannot read
    const auto component = [](int v) { return static_cast<float>(v / 255.0); };
    return {component(c->red), component(c->green), component(c->blue), component(c->alpha)};
}

AccessibilityTraits traitsNamed(const std::string& words)
{
    // Separated by blanks only: a tab or a line break is part of a word, which names no trait.
    AccessibilityTraits traits = AccessibilityTraitNone;
    size_t start = 0;
    while (start <= words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos)
            end = words.size();
        const std::string_view word = std::string_view(words).substr(start, end - start);
        if (word == "header")
            traits |= AccessibilityTraitHeader;
        else if (word == "status")
            traits |= AccessibilityTraitStatus;
        start = end + 1;
    }
    return traits;
}

} // namespace

bool ViewSettings::disables(const FormWidget& widget)
{
    const FormValue* enabled = widget.value("enabled");
    return enabled && formBool(*enabled) == false;
}

ViewSettings ViewSettings::of(const FormWidget& widget, bool insideDisabled)
{
    ViewSettings s;
    s.hidden = widget.isTrue("hidden");
    if (const FormValue* geometry = widget.value("geometry"))
        if (const auto* rect = std::get_if<FormRect>(geometry))
            s.frame = frameOf(*rect);
    if (const FormValue* background = widget.value("backgroundColor"))
        s.backgroundColor = colorOf(*background);
    if (const auto words = widget.text("accessibilityTraits"))
        s.addedTraits = traitsNamed(*words);
    s.accessibilityLabel = widget.text("accessibilityLabel");
    s.accessibilityHint = widget.text("accessibilityHint");
    s.screen = widget.isTrue("screen");
    s.enabled = !insideDisabled && !disables(widget);
    s.minimumValue = widget.number("minimumValue").value_or(0.0f);
    s.maximumValue = widget.number("maximumValue").value_or(1.0f);
    s.initialValue = widget.number("initialValue");
    s.title = widget.text("title").value_or(std::string());
    return s;
}

} // namespace platform
