#pragma once

// A small, strict reader of the XML an interface file is written in, into a tree of elements. It
// takes what such a file holds and refuses the rest: an optional XML declaration (version 1.x,
// UTF-8), one root element, elements with attributes in either quote, character data, the five
// named entities (&lt; &gt; &amp; &apos; &quot;) and character references, CDATA sections and
// comments. A document type declaration, a processing instruction, another encoding, bytes that are
// not UTF-8 and anything not well-formed are refused, with the line and column at fault. The input's
// size and its elements' nesting are bounded, so that no input makes the tree, or the stack that
// walks it, grow without end.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Where in the input: lines and columns from 1, a column counting characters (not bytes); a
// carriage return, with or without a line feed after it, ends a line as a line feed does.
struct XmlPosition {
    int line = 1;
    int column = 1;
    friend bool operator==(const XmlPosition&, const XmlPosition&) = default;
};

// "line 3, column 14: <why>", the form every fault found in a file takes.
std::string atPosition(const XmlPosition& position, const std::string& why);

class XmlError : public std::runtime_error {
public:
    XmlError(const XmlPosition& position, const std::string& why)
        : std::runtime_error(atPosition(position, why))
        , m_position(position)
        , m_why(why)
    {
    }
    const XmlPosition& position() const { return m_position; }
    const std::string& why() const { return m_why; }

private:
    XmlPosition m_position;
    std::string m_why;
};

struct XmlElement {
    std::string name;
    // In document order, values with their references replaced and their white space (tab, line
    // end) made spaces, as XML normalizes an attribute.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The character data directly inside (CDATA sections included), in order, its line ends made
    // line feeds; what child elements hold is theirs.
    std::string text;
    std::vector<XmlElement> children;
    // Where its start tag begins (its '<').
    XmlPosition position;

    // The attribute's value; nullptr when the element has no such attribute.
    const std::string* attribute(std::string_view name) const;
};

// The largest input read, in bytes, and the deepest nesting of elements (the root at depth 1).
inline constexpr std::size_t xmlLargestInput = std::size_t {1} << 20;
inline constexpr int xmlDeepestNesting = 256;

// The document's root element. Throws XmlError.
XmlElement readXml(std::string_view contents);

} // namespace platform
