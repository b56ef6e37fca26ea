#include "platform/core/ViewSettings.h"

#include "platform/core/FormWidget.h"
#include "platform/core/ViewBacking.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cmath>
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

// The faults of the frame the form gives.
void frameFaults(const FormWidget& widget, std::vector<std::string>& faults)
{
    const FormValue* geometry = widget.value("geometry");
    const auto* r = geometry ? std::get_if<FormRect>(geometry) : nullptr;
    if (!r)
        return;
    constexpr int largest = ViewSettings::largestExtent;
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    if (!within(r->width, 1, largest) || !within(r->height, 1, largest))
        faults.push_back(
            format("view '%s' has the size %d × %d; a view's width and height are from 1 to %d points",
                widget.name.c_str(), r->width, r->height, largest));
    if (!within(r->x, -largest, largest) || !within(r->y, -largest, largest))
        faults.push_back(format("view '%s' lies at %d, %d; a view's x and y are from -%d to %d points",
            widget.name.c_str(), r->x, r->y, largest, largest));
}

// The faults of a slider's range: each value a number a float holds, the minimum below the
// maximum.
void rangeFaults(const FormWidget& widget, const ViewSettings& s, std::vector<std::string>& faults)
{
    bool numbers = true;
    for (const char* name : {"minimumValue", "maximumValue", "initialValue"}) {
        const FormValue* value = widget.value(name);
        if (!value)
            continue;
        const std::string said
            = std::string("the ") + name + " '" + formText(*value) + "' of slider '" + widget.name + "' is ";
        if (!formIsNumber(*value))
            faults.push_back(said + "not a number");
        else if (!std::isfinite(formFloat(*value)))
            faults.push_back(said + "too large");
        else
            continue;
        numbers = false;
    }
    if (!numbers || s.minimumValue < s.maximumValue)
        return;
    // As the file writes it; the value the slider takes when the file gives none.
    const auto shown = [&](const char* name, float taken) {
        const FormValue* value = widget.value(name);
        return value ? formText(*value) : formText(static_cast<double>(taken)) + " (the default)";
    };
    faults.push_back("slider '" + widget.name + "' has the minimumValue "
        + shown("minimumValue", s.minimumValue) + ", not below its maximumValue "
        + shown("maximumValue", s.maximumValue));
}

} // namespace

std::vector<std::string> ViewSettings::faults(const FormWidget& widget, bool slider)
{
    std::vector<std::string> found;
    frameFaults(widget, found);
    if (slider)
        rangeFaults(widget, of(widget, false), found);
    return found;
}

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
    if (const auto size = widget.number("fontSize"); size && *size > 0.0f)
        s.fontSize = size;
    return s;
}

void ViewSettings::applyTo(View& view) const
{
    if (backgroundColor)
        view.setBackgroundColor(*backgroundColor);
    // Before anything that a screen reader hears of, which makes it read the view by its traits
    // from then on.
    if (addedTraits)
        view.setAccessibilityTraits(view.accessibilityTraits() | *addedTraits);
    if (accessibilityLabel)
        view.setAccessibilityLabel(*accessibilityLabel);
    if (accessibilityHint)
        view.setAccessibilityHint(*accessibilityHint);
    if (screen)
        view.backing().setScreen(true);
}

} // namespace platform
