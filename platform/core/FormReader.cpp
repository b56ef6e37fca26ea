/*
 * Turns the XML of a form into a tree of FormWidget values in one recursive walk. readForm() finds
 * the top widget, readWidget() descends through child widgets and hands each property to
 * readProperty(), and valueOf() converts the property's value element by its tag name. Unknown
 * kinds are skipped, but a malformed value of a known kind ends the whole read through fail(),
 * which puts the element's position into the error. readInterfaceForm() wraps that error with the
 * file's name.
 */
#include "platform/core/FormReader.h"

#include "platform/core/InterfaceError.h"
#include "platform/core/XmlReader.h"

#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// Being noreturn, it lets callers that return a value end on a call to it.
[[noreturn]] void fail(const XmlElement& element, const std::string& why)
{
    throw std::runtime_error(atPosition(element.position, why));
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is all blanks gives an empty string; without this return, substr() would be asked
    // to start at npos and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A value element's text: it holds no element.
const std::string& textOf(const XmlElement& element)
{
    // The error is placed at the offending child, not at the value element, so the reported line
    // and column point to what has to go.
    if (!element.children.empty())
        fail(element.children[0],
            "an unexpected <" + element.children[0].name + "> in a <" + element.name + ">");
    return element.text;
}

// [+-] digits, blanks around it, within an int.
int integer(const XmlElement& element, const std::string& text)
{
    const std::string t = trimmed(text);
    // `at` is 1 when there is a sign and 0 otherwise, so it also marks where the digits must
    // begin.
    size_t at = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    const bool negative = at == 1 && t[0] == '-';
    long long n = 0;
    const size_t digitsFrom = at;
    // The loop stops once n passes 2147483648, which keeps n far from overflowing a long long. For
    // "99999999999" it stops after ten digits, and the one left over makes the check below fail.
    for (; at < t.size() && t[at] >= '0' && t[at] <= '9' && n <= 2147483648LL; ++at)
        n = n * 10 + (t[at] - '0');
    // Rejects a lone sign or empty text, anything after the digits, and values outside an int. The
    // negative limit is one larger, so "-2147483648" is accepted while "2147483648" is not.
    if (at == digitsFrom || at != t.size() || n > (negative ? 2147483648LL : 2147483647LL))
        fail(element, "a malformed number");
    // Negated while still a long long, because 2147483648 itself does not fit in an int.
    return static_cast<int>(negative ? -n : n);
}

// A decimal number, read with "." whatever the locale.
double real(const XmlElement& element)
{
    const std::string t = trimmed(textOf(element));
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    double d = 0.0;
    // Both tests are needed: the stream alone would read "1.5x" as 1.5 and ignore the rest, while
    // the syntax check alone would let through a number too large for a double, such as "1e999".
    if (!formIsNumber(FormValue(t)) || !(in >> d))
        fail(element, "a malformed number");
    return d;
}

// The named integer fields of a compound value such as <rect>, each once.
std::vector<int> fields(const XmlElement& element, const std::vector<std::string_view>& names)
{
    // Values come back in the order of `names`, whatever order the document uses, so callers can
    // index the result by position.
    std::vector<int> values(names.size(), 0);
    std::vector<bool> seen(names.size(), false);
    for (const XmlElement& child : element.children) {
        size_t i = 0;
        while (i < names.size() && names[i] != child.name)
            ++i;
        // i equals names.size() when the child's name is not in the list; a field given twice is
        // refused as well, rather than letting the later one win.
        if (i == names.size() || seen[i])
            fail(child, "an unexpected <" + child.name + "> in a <" + element.name + ">");
        seen[i] = true;
        values[i] = integer(child, textOf(child));
    }
    for (bool s : seen)
        if (!s)
            fail(element, "a <" + element.name + "> that lacks a field");
    return values;
}

// The value element `element`; nothing for a kind not read here.
std::optional<FormValue> valueOf(const XmlElement& element)
{
    // An empty result means the tag is not a kind handled here, so the caller may try the next
    // child; a known kind with bad content throws instead.
    const std::string& kind = element.name;
    if (kind == "string" || kind == "cstring")
        return FormValue(textOf(element));
    // The keys are kept as untrimmed text; nothing here checks that they exist.
    if (kind == "enum" || kind == "set")
        return FormValue(FormEnumeration {textOf(element)});
    if (kind == "bool") {
        const std::string t = trimmed(textOf(element));
        if (t != "true" && t != "false")
            fail(element, "a boolean that is neither true nor false");
        return FormValue(t == "true");
    }
    if (kind == "number")
        return FormValue(integer(element, textOf(element)));
    if (kind == "double")
        return FormValue(real(element));
    if (kind == "rect") {
        const auto f = fields(element, {"x", "y", "width", "height"});
        return FormValue(FormRect {f[0], f[1], f[2], f[3]});
    }
    if (kind == "color") {
        // Alpha is an attribute of the element, unlike the three other components, which are child
        // elements. Without it the colour is opaque.
        const std::string* alphaText = element.attribute("alpha");
        const int alpha = alphaText ? integer(element, *alphaText) : 255;
        const auto f = fields(element, {"red", "green", "blue"});
        // integer() accepts any int, so the component range has to be enforced here.
        for (int c : {f[0], f[1], f[2], alpha})
            if (c < 0 || c > 255)
                fail(element, "a colour component outside 0 to 255");
        return FormValue(FormColor {f[0], f[1], f[2], alpha});
    }
    return std::nullopt;
}

std::string attribute(const XmlElement& element, std::string_view name)
{
    const std::string* value = element.attribute(name);
    return value ? *value : std::string();
}

// The first value of a kind read here is the property's; one with none is passed over.
void readProperty(const XmlElement& element, FormWidget& widget)
{
    FormProperty p;
    p.name = attribute(element, "name");
    // Only the exact text "0" makes a property dynamic; a missing attribute reads as empty and
    // leaves it declared.
    p.declared = attribute(element, "stdset") != "0";
    if (p.name.empty())
        fail(element, "a property without a name");
    // If no child yields a value, the loop runs out and the property is not added, so looking it
    // up later finds nothing.
    for (const XmlElement& child : element.children) {
        if (auto value = valueOf(child)) {
            p.value = std::move(*value);
            widget.properties.push_back(std::move(p));
            return;
        }
    }
}

// Nested no deeper than the XML reader lets elements be.
FormWidget readWidget(const XmlElement& element)
{
    FormWidget w;
    w.className = attribute(element, "class");
    w.name = attribute(element, "name");
    if (w.className.empty())
        fail(element, "a widget without a class");
    // Children other than widgets and properties are skipped along with everything inside them, so
    // a widget nested in one of those is not found.
    for (const XmlElement& child : element.children) {
        if (child.name == "widget")
            w.children.push_back(readWidget(child));
        else if (child.name == "property")
            readProperty(child, w);
    }
    return w;
}

} // namespace

FormWidget readForm(std::string_view contents)
{
    const XmlElement root = readXml(contents);
    if (root.name != "ui")
        fail(root, "it is not a Designer form (no <ui> element)");
    // Only direct children of the root are looked at, and the first widget wins; any later sibling
    // is ignored.
    for (const XmlElement& child : root.children)
        if (child.name == "widget")
            return readWidget(child);
    fail(root, "the form holds no widget");
}

FormWidget readInterfaceForm(std::string_view contents, const std::string& shownName)
{
    // The caught text already holds the line and column, so the new error only has to add the name
    // to show.
    try {
        return readForm(contents);
    } catch (const std::runtime_error& e) {
        throw InterfaceError(InterfaceError::inFile(shownName, e.what()));
    }
}

} // namespace platform
