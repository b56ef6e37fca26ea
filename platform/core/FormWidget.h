#pragma once

// An interface file's form as a tree of plain values: what the reader makes of the file
// (FormReader.h) and what the loader then connects.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct FormRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const FormRect&, const FormRect&) = default;
};

// 8-bit components, as the file writes them.
struct FormColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    friend bool operator==(const FormColor&, const FormColor&) = default;
};

// One or more keys of an enumeration or a set, as written: "Qt::AlignRight|Qt::AlignVCenter".
// Only the widget that takes the value knows what they mean.
struct FormEnumeration {
    std::string keys;
    friend bool operator==(const FormEnumeration&, const FormEnumeration&) = default;
};

// A property's value: a string, a boolean, a whole or a real number, a rectangle, a colour or
// enumeration keys.
using FormValue = std::variant<std::string, bool, int, double, FormRect, FormColor, FormEnumeration>;

// A value as the loader reads it, whatever its kind, with the conversions a widget property makes:
// its text (empty for a rectangle), whether it is true (nothing for a rectangle or a colour), and
// its number (the leading number of a text, 0 for what is no number).
std::string formText(const FormValue& value);
std::optional<bool> formBool(const FormValue& value);
float formFloat(const FormValue& value);
// Whether the value is a number as written: a whole or real number (not NaN), or a text that holds
// one decimal number ("-2", "0.5", "1e3") with nothing but blanks around it.
bool formIsNumber(const FormValue& value);

struct FormProperty {
    std::string name;
    // A property the widget's class declares; otherwise (stdset="0") a dynamic property.
    bool declared = true;
    FormValue value;
};

struct FormWidget {
    std::string className;
    std::string name;
    std::vector<FormProperty> properties;
    std::vector<FormWidget> children;

    // The value of the property `name`; the last one where the form gives it twice, as the last
    // one written to a widget is the one it keeps. nullptr when the form does not give it.
    const FormValue* value(std::string_view name) const;
    // The property's text, truth or number, as formText, formBool and formFloat read them.
    std::optional<std::string> text(std::string_view name) const;
    bool isTrue(std::string_view name) const;
    std::optional<float> number(std::string_view name) const;
};

} // namespace platform
