/*
 * Turns a form's XML text into a tree of widgets by walking the document the browser parsed.
 * readForm checks the root and hands the first top-level widget to readWidget, which calls itself
 * for nested widgets and gives each property to readProperty; valueOf then chooses the reading by
 * the value's tag. Whatever is malformed ends in fail, whose exception leaves the whole read, so a
 * caller gets a complete tree or none. Elements of other kinds are passed over without an error.
 */
#include "platform/web/FormReader.h"

#include <emscripten/val.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

using emscripten::val;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// In an XML document tagName keeps the case of the source, which the lower-case comparisons below
// rely on; in an HTML one it would be in capitals.
std::string tagOf(const val& element) { return element["tagName"].as<std::string>(); }

// A missing attribute and an empty one both come back as an empty string; hasAttribute tells them
// apart.
std::string attribute(const val& element, const char* name)
{
    const val value = element.call<val>("getAttribute", std::string(name));
    return value.isNull() ? std::string() : value.as<std::string>();
}

bool hasAttribute(const val& element, const char* name)
{
    return element.call<bool>("hasAttribute", std::string(name));
}

std::vector<val> childElements(const val& element)
{
    std::vector<val> children;
    const val list = element["children"];
    const int count = list["length"].as<int>();
    for (int i = 0; i < count; ++i)
        children.push_back(list[i]);
    return children;
}

// Child elements are refused because textContent would join their text into the value. Spaces are
// kept: the callers that need them gone use trimmed.
std::string textOf(const val& element)
{
    if (!childElements(element).empty())
        fail("an unexpected <" + tagOf(childElements(element)[0]) + "> in a <" + tagOf(element) + ">");
    return element["textContent"].as<std::string>();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int integer(const std::string& text)
{
    const std::string t = trimmed(text);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would make a good
    // number fail.
    errno = 0;
    const long n = std::strtol(t.c_str(), &end, 10);
    // Empty text needs its own test, since strtol then returns 0 with `end` on the terminator. The
    // explicit bounds matter where long is wider than int: 3000000000 would pass there without
    // ERANGE.
    if (t.empty() || *end != '\0' || errno == ERANGE || n < -2147483647L - 1 || n > 2147483647L)
        fail("a malformed number");
    return static_cast<int>(n);
}

// The named integer fields of a compound value such as <rect>, each once.
std::vector<int> fields(const val& element, const std::vector<std::string>& names)
{
    // Values follow the order of `names`, not the document's: for a rect, a <height> that comes
    // first still lands in values[3].
    std::vector<int> values(names.size(), 0);
    std::vector<bool> seen(names.size(), false);
    for (const val& child : childElements(element)) {
        size_t i = 0;
        while (i < names.size() && names[i] != tagOf(child))
            ++i;
        // Either no name matched or this field has already been read.
        if (i == names.size() || seen[i])
            fail("an unexpected <" + tagOf(child) + "> in a <" + tagOf(element) + ">");
        seen[i] = true;
        values[i] = integer(textOf(child));
    }
    for (bool s : seen)
        if (!s)
            fail("a <" + tagOf(element) + "> that lacks a field");
    return values;
}

// The value element `element`; nothing for a kind not read here.
std::optional<FormValue> valueOf(const val& element)
{
    const std::string kind = tagOf(element);
    if (kind == "string" || kind == "cstring")
        return FormValue(textOf(element));
    if (kind == "enum" || kind == "set")
        return FormValue(FormEnumeration {textOf(element)});
    if (kind == "bool") {
        const std::string t = trimmed(textOf(element));
        if (t != "true" && t != "false")
            fail("a boolean that is neither true nor false");
        return FormValue(t == "true");
    }
    if (kind == "number")
        return FormValue(integer(textOf(element)));
    if (kind == "double") {
        const std::string t = trimmed(textOf(element));
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        if (t.empty() || *end != '\0')
            fail("a malformed number");
        return FormValue(d);
    }
    if (kind == "rect") {
        const auto f = fields(element, {"x", "y", "width", "height"});
        return FormValue(FormRect {f[0], f[1], f[2], f[3]});
    }
    if (kind == "color") {
        // A missing alpha means opaque, 255; one that is present but empty fails in integer.
        const int alpha = hasAttribute(element, "alpha") ? integer(attribute(element, "alpha")) : 255;
        const auto f = fields(element, {"red", "green", "blue"});
        for (int c : {f[0], f[1], f[2], alpha})
            if (c < 0 || c > 255)
                fail("a colour component outside 0 to 255");
        return FormValue(FormColor {f[0], f[1], f[2], alpha});
    }
    return std::nullopt;
}

void readProperty(const val& element, FormWidget& widget)
{
    FormProperty p;
    p.name = attribute(element, "name");
    // True unless stdset is exactly "0", so also when the attribute is missing.
    p.declared = attribute(element, "stdset") != "0";
    if (p.name.empty())
        fail("a property without a name");
    // The first child with a readable kind gives the value. When there is none, the property is
    // left out of the widget.
    for (const val& child : childElements(element)) {
        if (auto value = valueOf(child)) {
            p.value = std::move(*value);
            // `p` is moved from here, so the loop must not go on to another child.
            widget.properties.push_back(std::move(p));
            return;
        }
    }
}

FormWidget readWidget(const val& element)
{
    FormWidget w;
    w.className = attribute(element, "class");
    w.name = attribute(element, "name");
    if (w.className.empty())
        fail("a widget without a class");
    for (const val& child : childElements(element)) {
        const std::string tag = tagOf(child);
        if (tag == "widget")
            w.children.push_back(readWidget(child));
        else if (tag == "property")
            readProperty(child, w);
    }
    return w;
}

} // namespace

FormWidget readForm(std::string_view contents)
{
    const val parser = val::global("DOMParser").new_();
    const val xml
        = parser.call<val>("parseFromString", std::string(contents), std::string("application/xml"));
    // A document the parser could not read holds its complaint instead.
    const val errors = xml.call<val>("getElementsByTagName", std::string("parsererror"));
    if (errors["length"].as<int>() > 0)
        fail("not well-formed XML: " + trimmed(errors[0]["textContent"].as<std::string>()));
    const val root = xml["documentElement"];
    if (root.isNull() || tagOf(root) != "ui")
        fail("it is not a Designer form (no <ui> element)");
    // Only the first widget directly under the root is read.
    for (const val& child : childElements(root))
        if (tagOf(child) == "widget")
            return readWidget(child);
    fail("the form holds no widget");
}

} // namespace platform
