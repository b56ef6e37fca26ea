/*
 * Turns the text of an XML document into a tree of XmlElement, or throws an XmlError with the
 * place of the first fault. The Parser goes through the input once: document() takes the optional
 * byte order mark and declaration, then the root element with all it holds, with only white space
 * and comments allowed around it. peek() looks at the next character without moving, and take()
 * moves the offset and the line and column together. The other methods consume input through these
 * two, so each character is checked as UTF-8 and as one that XML allows before it is used.
 */
#include "platform/core/XmlReader.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// Past the input's last character.
constexpr char32_t endOfInput = 0xFFFFFFFF;

// Leaves out the control characters other than tab, line feed and carriage return, the surrogates,
// and U+FFFE and U+FFFF. endOfInput is outside these ranges too.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isSpace(char32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

// The colon is a plain name character here, so a prefix stays part of the name: "a:b" is one name,
// with no namespace looked up.
bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29. `c` must be a real
// character: endOfInput would come out as four meaningless bytes, so callers test for it first.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A character as a fault names it.
std::string shown(char32_t c)
{
    if (c == endOfInput)
        return "the end of the document";
    // A space or a control character would be invisible between quotes, so it is named by its
    // number: a space is U+0020.
    if (c > 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    return format("U+%04X", static_cast<unsigned>(c));
}

// Holds a view of the input and where the reader is in it. It is cheap to copy, which
// declaration() uses to step back. Any fault ends the parse by an exception, so no method returns
// a half-read result to go on with.
class Parser {
public:
    explicit Parser(std::string_view input)
        : m_input(input)
    {
    }

    XmlElement document()
    {
        // Tested before anything is read, so the time and memory spent on a document are bounded
        // by this limit.
        if (m_input.size() > xmlLargestInput)
            fail(format("a document larger than %zu bytes", xmlLargestInput));
        // Only a mark at the very start is passed over; one further on is an ordinary character,
        // and outside the root element counts as text.
        if (peek() == 0xFEFF)
            take();
        // The declaration must come before any white space or comment. One found later reaches
        // markup(), which refuses it.
        if (atDeclaration())
            declaration();
        miscellany("before its root element");
        if (peek() != '<')
            fail(peek() == endOfInput ? "the document holds no element" : "text before the root element");
        XmlElement root;
        content(root);
        miscellany("after its root element");
        // Nothing may be left over: without this test, whatever follows the root element would be
        // dropped in silence.
        if (peek() != endOfInput)
            fail(peek() == '<' ? "a second root element" : "text after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw XmlError(m_position, why); }
    [[noreturn]] void failAt(const XmlPosition& position, const std::string& why) const
    {
        throw XmlError(position, why);
    }

    // The character at the reader, checked: UTF-8 and a character XML allows.
    char32_t peek() const
    {
        size_t length = 0;
        return decode(length);
    }

    // Decodes one UTF-8 character without moving and sets `length` to the bytes it takes. At the
    // end of the input it returns endOfInput and leaves `length` alone. E2 82 AC, for example,
    // gives 2, then 0x82, then 0x20AC.
    char32_t decode(size_t& length) const
    {
        if (m_at >= m_input.size())
            return endOfInput;
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(m_input[m_at + i]); };
        const unsigned char b0 = byte(0);
        char32_t c = 0;
        // The range allowed for the second byte, narrowed below for some first bytes. After E0 or
        // F0 it shuts out characters written longer than needed, after ED the surrogates, and
        // after F4 anything past U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b0 < 0x80) {
            length = 1;
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            c = b0 & 0x0F;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            c = b0 & 0x07;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            fail(format("a byte that is not UTF-8 (0x%02X)", b0));
        }
        // Must come before the loop, which reads `length` bytes without looking at the end again.
        if (m_at + length > m_input.size())
            fail("a character cut short by the end of the document (not UTF-8)");
        for (size_t i = 1; i < length; ++i) {
            const unsigned char b = byte(i);
            if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
                fail(format("a byte that is not UTF-8 (0x%02X)", b));
            c = (c << 6) | (b & 0x3F);
        }
        if (!isXmlChar(c))
            fail("the character " + shown(c) + ", which XML does not allow");
        return c;
    }

    // Moves past the character at the reader and returns it; a line end (CR LF, CR or LF) comes
    // back as one line feed.
    char32_t take()
    {
        size_t length = 0;
        char32_t c = decode(length);
        // At the end nothing moves, so a loop that calls take() has to test for endOfInput itself
        // or it would never stop.
        if (c == endOfInput)
            return c;
        m_at += length;
        // CR LF is two bytes but one line end; counting both would put every later fault a line
        // too far down.
        if (c == '\r') {
            if (m_at < m_input.size() && m_input[m_at] == '\n')
                ++m_at;
            c = '\n';
        }
        if (c == '\n') {
            ++m_position.line;
            m_position.column = 1;
        } else {
            // The column counts characters, not bytes: after a two-byte letter it is one further
            // on.
            ++m_position.column;
        }
        return c;
    }

    // m_at never goes past the input's size, as substr needs; at the end it gives an empty piece,
    // which equals no non-empty `s`.
    bool startsWith(std::string_view s) const { return m_input.substr(m_at).substr(0, s.size()) == s; }

    // "<?xml" and a space: the XML declaration (a target that only starts with "xml" is a
    // processing instruction's).
    bool atDeclaration() const
    {
        return startsWith("<?xml") && m_at + 5 < m_input.size()
            && isSpace(static_cast<unsigned char>(m_input[m_at + 5]));
    }

    // Moves past `s` (plain ASCII) when the input goes on with it.
    bool skip(std::string_view s)
    {
        if (!startsWith(s))
            return false;
        // Goes through take() rather than adding to m_at, so that the column keeps up. Each ASCII
        // character is one byte, so s.size() calls cover `s`.
        for (size_t i = 0; i < s.size(); ++i)
            take();
        return true;
    }

    // `what` is the wording for the fault, not the text looked for.
    void expect(std::string_view s, const char* what)
    {
        if (!skip(s))
            fail(std::string("expected ") + what + ", found " + shown(peek()));
    }

    // Tells whether there was any white space, which matters where XML demands some, as before an
    // attribute.
    bool spaces()
    {
        bool any = false;
        while (isSpace(peek())) {
            take();
            any = true;
        }
        return any;
    }

    std::string name(const char* what)
    {
        if (!isNameStart(peek()))
            fail(std::string("expected ") + what + ", found " + shown(peek()));
        std::string n;
        // endOfInput is no name character, so the loop also stops at the end of the document.
        while (isNameChar(peek()))
            appendUtf8(n, take());
        return n;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the last two optional.
    void declaration()
    {
        expect("<?xml", "'<?xml'");
        std::string version;
        std::string encoding;
        XmlPosition valueAt;
        const auto pseudoAttribute = [&](const char* key, std::string& value) {
            // Spaces are consumed before the key can be tested. When another key or "?>" follows,
            // the whole reader goes back, offset and position alike, and the next call finds those
            // spaces again.
            const Parser mark = *this;
            if (!spaces() || !skip(key)) {
                *this = mark;
                return false;
            }
            spaces();
            expect("=", "'='");
            spaces();
            const char32_t quote = peek();
            if (quote != '"' && quote != '\'')
                fail("expected a quoted value, found " + shown(quote));
            // Faults found in the value once it has been read are reported at its opening quote,
            // not at the place reached by then.
            valueAt = m_position;
            take();
            // Stopping at '?' and '<' puts the fault for a forgotten quote near the declaration
            // instead of far into the document.
            while (peek() != quote && peek() != endOfInput && peek() != '?' && peek() != '<')
                appendUtf8(value, take());
            if (peek() != quote)
                fail("expected the closing quote, found " + shown(peek()));
            take();
            return true;
        };
        if (!pseudoAttribute("version", version))
            fail("an XML declaration without its version");
        // At least one digit must follow "1.", so "1.0" and "1.1" pass while "1." and "2.0" do
        // not.
        if (version.size() < 3 || version.compare(0, 2, "1.") != 0
            || !std::all_of(version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; }))
            failAt(valueAt, "an XML version other than 1.x (\"" + version + "\")");
        if (pseudoAttribute("encoding", encoding)) {
            // Compared without regard to case, so "utf-8" passes; the fault still quotes the
            // encoding as written.
            std::string upper = encoding;
            std::transform(
                upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
            if (upper != "UTF-8")
                failAt(valueAt, "an encoding other than UTF-8 (\"" + encoding + "\")");
        }
        std::string standalone;
        if (pseudoAttribute("standalone", standalone) && standalone != "yes" && standalone != "no")
            failAt(valueAt, "a standalone declaration neither yes nor no");
        spaces();
        // The three are tried in a fixed order, so an encoding written after standalone is still
        // unread here and ends in this fault.
        expect("?>", "'?>' closing the XML declaration");
    }

    // White space and comments; any other markup outside the root element is refused.
    void miscellany(const char* where)
    {
        // Goes round again only after a comment, since markup() throws and anything else returns
        // to the caller, which judges what comes next.
        for (;;) {
            spaces();
            if (startsWith("<!--"))
                comment();
            else if (startsWith("<!") || startsWith("<?"))
                markup(std::string(where));
            else
                return;
        }
    }

    // Markup that starts with "<!" or "<?" and is neither a comment nor (inside an element) a
    // CDATA section: a form holds none.
    [[noreturn]] void markup(const std::string& where)
    {
        if (startsWith("<!DOCTYPE"))
            fail("a document type declaration, which a form does not hold");
        // Asked before the general "<?" test, which would match as well and call a misplaced
        // declaration a processing instruction.
        if (atDeclaration())
            fail("an XML declaration " + where + ", not at the start of the document");
        if (startsWith("<?"))
            fail("a processing instruction, which a form does not hold");
        fail("markup ('<!') that is neither a comment nor a CDATA section");
    }

    // <!-- ... -->, which holds no "--".
    void comment()
    {
        expect("<!--", "'<!--'");
        for (;;) {
            if (startsWith("--")) {
                // "--->" is refused as well: at its first two dashes the text goes on with "-",
                // not ">".
                if (!startsWith("-->"))
                    fail("'--' inside a comment");
                skip("-->");
                return;
            }
            // take() and not a plain search for the end, so that characters inside a comment are
            // checked and its lines counted.
            if (take() == endOfInput)
                fail("the document ends inside a comment");
        }
    }

    // <![CDATA[ ... ]]>: its characters as they are.
    void cdata(std::string& text)
    {
        expect("<![CDATA[", "'<![CDATA['");
        // The end is looked for at each character, so "]]]>" leaves one "]" in the text. An '&' or
        // '<' in here has no special meaning.
        while (!skip("]]>")) {
            const char32_t c = take();
            if (c == endOfInput)
                fail("the document ends inside a CDATA section");
            appendUtf8(text, c);
        }
    }

    // &name; or &#decimal; or &#xhex; at the reader, appended to `out`.
    void reference(std::string& out)
    {
        const XmlPosition at = m_position;
        expect("&", "'&'");
        if (skip("#")) {
            // Only a small "x" marks hexadecimal, though the digits may be of either case.
            // "&#x41;" is 4 · 16 + 1 = 65, the letter A.
            const bool hex = skip("x");
            const int base = hex ? 16 : 10;
            char32_t value = 0;
            int digits = 0;
            for (;; ++digits) {
                const char32_t c = peek();
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = static_cast<int>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = static_cast<int>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = static_cast<int>(c - 'A' + 10);
                // Whatever is no digit ends the number, the end of the document included; expect()
                // below then wants the semicolon.
                if (digit < 0)
                    break;
                take();
                // Past the last code point it stays there: only whether it is one matters.
                value = std::min<char32_t>(value * base + static_cast<char32_t>(digit), 0x110000);
            }
            if (digits == 0)
                fail(std::string("expected ") + (hex ? "hexadecimal" : "decimal")
                    + " digits in a character reference, found " + shown(peek()));
            expect(";", "';' ending a character reference");
            // Catches the capped 0x110000, and also zero, surrogates and forbidden control
            // characters written as numbers.
            if (!isXmlChar(value))
                failAt(at, "a character reference to a character XML does not allow");
            appendUtf8(out, value);
            return;
        }
        const std::string entity = name("an entity's name after '&'");
        expect(";", "';' ending an entity reference");
        // The five entities XML defines by itself. With document type declarations refused, a
        // document has no means to add others.
        static const std::pair<const char*, char> named[]
            = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [n, c] : named) {
            if (entity == n) {
                out += c;
                return;
            }
        }
        failAt(at, "an unknown entity &" + entity + ";");
    }

    // An attribute's value in either quote, normalized.
    std::string attributeValue()
    {
        const char32_t quote = peek();
        if (quote != '"' && quote != '\'')
            fail("expected a quoted attribute value, found " + shown(quote));
        take();
        std::string value;
        for (;;) {
            // The closing quote is tested first, and only the quote that opened the value closes
            // it: "it's" in double quotes keeps its apostrophe.
            const char32_t c = peek();
            if (c == quote) {
                take();
                return value;
            }
            if (c == endOfInput)
                fail("the document ends inside an attribute value");
            if (c == '<')
                fail("'<' inside an attribute value");
            if (c == '&')
                reference(value);
            else
                appendUtf8(value, isSpace(take()) ? U' ' : c);
        }
    }

    // The start tag at the reader into `element`; true when it closes itself ("/>").
    bool startTag(XmlElement& element)
    {
        element.position = m_position;
        expect("<", "'<'");
        element.name = name("an element's name after '<'");
        for (;;) {
            const bool spaced = spaces();
            if (skip(">"))
                return false;
            if (skip("/>"))
                return true;
            // White space is needed before each attribute but not before the end of the tag: <a
            // b="1"c="2"> is refused, <a b="1"/> is not.
            if (!spaced || !isNameStart(peek()))
                fail("expected '>', '/>' or an attribute, found " + shown(peek()));
            const XmlPosition at = m_position;
            std::string key = name("an attribute's name");
            // Checked before the value is read, so the fault points at the second name.
            for (const auto& attribute : element.attributes)
                if (attribute.first == key)
                    failAt(at, "the attribute '" + key + "' twice in <" + element.name + ">");
            spaces();
            expect("=", "'=' after an attribute's name");
            spaces();
            // std::move only marks the key here; it is moved from inside emplace_back, after
            // attributeValue() has returned.
            element.attributes.emplace_back(std::move(key), attributeValue());
        }
    }

    // The element at the reader, and all it holds, into `root`. The open elements are a list of
    // their own, not the call stack: only the list grows with the nesting, and it is bounded.
    void content(XmlElement& root)
    {
        // The elements whose end tag is still to come, the innermost last. Text and children go to
        // the last one, and each is popped by its own end tag.
        std::vector<XmlElement*> open;
        if (startTag(root))
            return;
        open.push_back(&root);
        while (!open.empty()) {
            XmlElement& element = *open.back();
            const char32_t c = peek();
            // The end is ruled out first, so each turn of the loop consumes something or throws.
            if (c == endOfInput) {
                fail("the document ends before <" + element.name + "> is closed");
            } else if (startsWith("</")) {
                const XmlPosition at = m_position;
                skip("</");
                const std::string closing = name("an element's name after '</'");
                spaces();
                expect(">", "'>' ending an end tag");
                // Both names were built by name(), so they compare byte for byte, case included.
                // The fault points at the start of the end tag.
                if (closing != element.name)
                    failAt(at, "the end tag </" + closing + "> where </" + element.name + "> belongs");
                // When this pops the root the loop ends, with the reader just behind the root's
                // end tag.
                open.pop_back();
            } else if (startsWith("<!--")) {
                comment();
            } else if (startsWith("<![CDATA[")) {
                // CDATA, references and plain characters all add to the same text, so
                // <a>x<b/>y</a> has the text "xy" and keeps no trace of where the child stood.
                cdata(element.text);
            } else if (startsWith("<!") || startsWith("<?")) {
                // Has to come after the tests for a comment and for CDATA, which also start with
                // "<!".
                markup("inside an element");
            } else if (c == '<') {
                // The root counts as one: with a limit of 3, a child of the root's child is
                // accepted and an element inside it is refused, even one that closes itself.
                if (open.size() >= static_cast<size_t>(xmlDeepestNesting))
                    fail(format("elements nested deeper than %d", xmlDeepestNesting));
                // Adding a child may move its earlier siblings in memory, but those are closed and
                // off the list by now, so no pointer in `open` is left dangling.
                XmlElement& child = element.children.emplace_back();
                if (!startTag(child))
                    open.push_back(&child);
            } else if (c == '&') {
                reference(element.text);
            } else {
                // XML allows "]]>" in text only when its '>' is written as a reference.
                if (startsWith("]]>"))
                    fail("']]>' in character data");
                appendUtf8(element.text, take());
            }
        }
    }

    std::string_view m_input;
    size_t m_at = 0;
    XmlPosition m_position;
};

} // namespace

std::string atPosition(const XmlPosition& position, const std::string& why)
{
    return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) + ": "
        + why;
}

// Null means the attribute is absent, unlike one given as "", which yields an empty string. The
// pointer leads into this element, so it lasts only as long as the element and its attributes stay
// unchanged.
const std::string* XmlElement::attribute(std::string_view name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// The parser looks at `contents` without copying them, so they must stay alive and unchanged until
// this returns.
XmlElement readXml(std::string_view contents) { return Parser(contents).document(); }

} // namespace platform
