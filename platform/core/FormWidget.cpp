/*
 * Converts form values between kinds and looks up a widget's properties by name. formText(),
 * formBool() and formFloat() each visit the variant with one overload per kind, and formIsNumber()
 * applies a strict syntax check to text. The FormWidget accessors all go through value(), then
 * apply the matching conversion, so a missing property is handled in one place per accessor.
 */
#include "platform/core/FormWidget.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace platform {

namespace {

// The shortest text that reads back as `d`, in the C locale's "%g" form.
std::string shortestText(double d)
{
    std::string text;
    // Tries more digits until the text reads back as the same double. 0.25 gives "0.2" at one
    // digit, which differs, then "0.25" at two. Seventeen significant digits are enough for every
    // finite double, so the loop needs no further fallback.
    for (int precision = 1; precision <= 17; ++precision) {
        text = format("%.*g", precision, d);
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        double back = 0.0;
        if (in >> back && back == d)
            break;
    }
    return text;
}

// "#rrggbb", or "#aarrggbb" for a colour that is not opaque.
std::string colorName(const FormColor& c)
{
    // Alpha goes first when it is written: red at alpha 128 gives "#80ff0000", while opaque red
    // gives "#ff0000".
    return c.alpha == 255 ? format("#%02x%02x%02x", c.red, c.green, c.blue)
                          : format("#%02x%02x%02x%02x", c.alpha, c.red, c.green, c.blue);
}

bool textIsTrue(std::string text)
{
    // The lambda takes unsigned char because tolower() is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // Everything but empty text, "0" and "false" in any case is true, so "no" and "0.0" are true
    // too. Blanks are not trimmed.
    return !text.empty() && text != "0" && text != "false";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number and nothing else, blanks aside: [+-] digits [. digits] [e [+-] digits], with a
// digit before or after the point.
bool textIsNumber(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // pos and end close in on the text between the blanks; from here on nothing at or beyond end
    // is read.
    size_t pos = 0;
    size_t end = text.size();
    while (pos < end && blank(text[pos]))
        ++pos;
    while (end > pos && blank(text[end - 1]))
        --end;
    // Moves `at` past a run of digits and returns its length, so a caller can tell an empty run
    // from a real one.
    const auto digitsFrom = [&](size_t& at) {
        const size_t start = at;
        while (at < end && isDigit(text[at]))
            ++at;
        return at - start;
    };
    if (pos < end && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    size_t digits = digitsFrom(pos);
    if (pos < end && text[pos] == '.') {
        ++pos;
        // Digits on both sides of the point are counted together, so ".5" and "5." pass but "."
        // alone does not.
        digits += digitsFrom(pos);
    }
    if (digits == 0)
        return false;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < end && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        // An exponent mark must be followed by digits: "1e3" and "1e-3" pass, "1e" and "1e+" do
        // not.
        if (digitsFrom(pos) == 0)
            return false;
    }
    // Whatever the grammar did not consume makes the text no number, as in "1 2" or "0x10", where
    // pos stops early.
    return pos == end;
}

} // namespace

std::string formText(const FormValue& value)
{
    // Each kind needs its own exact overload: bool, int and double convert to one another, so
    // dropping one could silently send its values to another.
    struct {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int n) const { return std::to_string(n); }
        std::string operator()(double d) const { return shortestText(d); }
        std::string operator()(const FormRect&) const { return {}; }
        std::string operator()(const FormColor& c) const { return colorName(c); }
        std::string operator()(const FormEnumeration& e) const { return e.keys; }
    } text;
    return std::visit(text, value);
}

std::optional<bool> formBool(const FormValue& value)
{
    // nullopt means the kind has no truth value, which differs from false; isTrue() later folds
    // the two together.
    struct {
        std::optional<bool> operator()(const std::string& s) const { return textIsTrue(s); }
        std::optional<bool> operator()(bool b) const { return b; }
        std::optional<bool> operator()(int n) const { return n != 0; }
        std::optional<bool> operator()(double d) const { return d != 0.0; }
        std::optional<bool> operator()(const FormRect&) const { return std::nullopt; }
        std::optional<bool> operator()(const FormColor&) const { return std::nullopt; }
        std::optional<bool> operator()(const FormEnumeration& e) const { return textIsTrue(e.keys); }
    } truth;
    return std::visit(truth, value);
}

float formFloat(const FormValue& value)
{
    // Enumeration keys are read like any other text, and a boolean becomes 1 or 0.
    struct {
        float operator()(const std::string& s) const { return floatValue(s); }
        float operator()(bool b) const { return b ? 1.0f : 0.0f; }
        float operator()(int n) const { return static_cast<float>(n); }
        float operator()(double d) const { return static_cast<float>(d); }
        float operator()(const FormRect&) const { return 0.0f; }
        float operator()(const FormColor&) const { return 0.0f; }
        float operator()(const FormEnumeration& e) const { return floatValue(e.keys); }
    } number;
    return std::visit(number, value);
}

// Stricter than formFloat(): a boolean is not a number here although formFloat() gives it 1 or 0,
// and neither are enumeration keys, even if they consist of digits.
bool formIsNumber(const FormValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return textIsNumber(*text);
    if (const auto* d = std::get_if<double>(&value))
        return !std::isnan(*d);
    return std::holds_alternative<int>(value);
}

const FormValue* FormWidget::value(std::string_view name) const
{
    // Searches from the back, so the later of two properties with the same name is found first.
    // The pointer refers into `properties` and is invalid once that vector reallocates.
    const auto found = std::find_if(
        properties.rbegin(), properties.rend(), [name](const FormProperty& p) { return p.name == name; });
    return found == properties.rend() ? nullptr : &found->value;
}

std::optional<std::string> FormWidget::text(std::string_view name) const
{
    const FormValue* v = value(name);
    // nullopt stands for a property the form does not give; one that is present but has no text,
    // such as a rectangle, yields an empty string.
    return v ? std::optional<std::string>(formText(*v)) : std::nullopt;
}

bool FormWidget::isTrue(std::string_view name) const
{
    const FormValue* v = value(name);
    // A missing property, a rectangle and a colour all count as false.
    return v && formBool(*v).value_or(false);
}

std::optional<float> FormWidget::number(std::string_view name) const
{
    const FormValue* v = value(name);
    // A property that is present but holds no number gives 0, not nullopt; formIsNumber() on the
    // value tells the two cases apart.
    return v ? std::optional<float>(formFloat(*v)) : std::nullopt;
}

} // namespace platform
