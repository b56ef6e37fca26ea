// The XML reader that interface files are read with, from the rules of XML 1.0: what a
// well-formed document gives, and each thing it refuses with the line and column at fault.

#include "platform/core/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::XmlElement;
using platform::XmlError;
using platform::XmlPosition;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Runs documents through readXml, which either returns the root XmlElement with its tree or throws
// an XmlError holding a position and a reason. One table holds documents that must be read and
// what their root must contain, another holds documents that must be refused and where. Between
// them a small tree is checked for order, text and positions, and the last test builds inputs
// right at and just past the limits on nesting and size. Lines and columns count from 1
// throughout.
TEST(XmlReader, AWellFormedDocumentGivesItsElementsAttributesAndText)
{
    struct Case {
        const char* name;
        std::string input;
        std::string root;
        Attributes attributes;
        std::string text;
    };
    const Case cases[] = {
        {"an empty element", "<a/>", "a", {}, ""},
        {"a byte order mark and a full XML declaration",
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\n<a></a >", "a", {},
            ""},
        {"attributes in either quote, each holding the other", "<a x=\"it's\" y = 'say \"hi\"'/>", "a",
            {{"x", "it's"}, {"y", "say \"hi\""}}, ""},
        {"white space in an attribute made spaces, a referenced line feed kept",
            "<a x=\"1\t2\r\n3\r4\n5&#10;6\"/>", "a", {{"x", "1 2 3 4 5\n6"}}, ""},
        {"the five named entities", "<a q=\"&quot;&apos;\">&lt;&gt;&amp;&apos;&quot;</a>", "a",
            {{"q", "\"'"}}, "<>&'\""},
        {"decimal and hexadecimal character references, to one and to four UTF-8 bytes",
            "<a>&#65;&#x42;&#x1F600;&#xe9;</a>", "a", {}, "AB\xF0\x9F\x98\x80\xC3\xA9"},
        {"a CDATA section's characters as they are", "<a>1<![CDATA[<b>&amp;]]b]]>2</a>", "a", {},
            "1<b>&amp;]]b2"},
        {"comments before, inside and after the root", "<!-- before --><a>x<!-- - in - -->y</a>\n<!---->\n",
            "a", {}, "xy"},
        {"line ends in text made line feeds", "<a>1\r\n2\r3\n4</a>", "a", {}, "1\n2\n3\n4"},
        {"'>' alone in text", "<a>1 > 0</a>", "a", {}, "1 > 0"},
        {"names and text beyond ASCII", "<\xC3\xA9l \xC3\xBC=\"\xE2\x88\x92\">\xC3\x9F</\xC3\xA9l>",
            "\xC3\xA9l", {{"\xC3\xBC", "\xE2\x88\x92"}}, "\xC3\x9F"},
        {"names with the punctuation XML allows", "<_a:b-c.d e.f-g=\"\"/>", "_a:b-c.d", {{"e.f-g", ""}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const XmlElement root = platform::readXml(c.input);
            EXPECT_EQ(root.name, c.root);
            EXPECT_EQ(root.attributes, c.attributes);
            EXPECT_EQ(root.text, c.text);
            EXPECT_TRUE(root.children.empty());
        } catch (const XmlError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(XmlReader, ChildrenComeInDocumentOrderEachWithItsStartTagsPlace)
{
    const XmlElement root = platform::readXml("<a>\n  <b k=\"1\">one</b>\r\n\t<c/><d>two<e/>three</d>\n</a>");
    ASSERT_EQ(root.children.size(), 3u);
    // Three pieces joined: "\n  " before b, "\n\t" before c with the CR LF made one line feed, and
    // "\n" after d. Nothing marks where a child stood.
    EXPECT_EQ(root.text, "\n  \n\t\n") << "the white space between the children is the root's";
    EXPECT_EQ(root.position, (XmlPosition {1, 1}));
    const XmlElement& b = root.children[0];
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.position, (XmlPosition {2, 3}));
    // attribute() gives a pointer that is null for a name the element lacks, so this must stop the
    // test before the next line dereferences it.
    ASSERT_NE(b.attribute("k"), nullptr);
    EXPECT_EQ(*b.attribute("k"), "1");
    // "one" is b's text, which must not be found as an attribute.
    EXPECT_EQ(b.attribute("one"), nullptr);
    EXPECT_EQ(b.text, "one");
    EXPECT_EQ(root.children[1].position, (XmlPosition {3, 2})) << "a tab is one column";
    const XmlElement& d = root.children[2];
    EXPECT_EQ(d.position, (XmlPosition {3, 6}));
    EXPECT_EQ(d.text, "twothree") << "the text on either side of a child";
    ASSERT_EQ(d.children.size(), 1u);
    EXPECT_EQ(d.children[0].name, "e");
}

TEST(XmlReader, WhatIsNotWellFormedOrNotAFormsXmlIsRefusedWhereItIs)
{
    // Each input has one expected place and reason, so the first fault the reader meets must be
    // the one named in the row.
    struct Case {
        const char* name;
        std::string input;
        XmlPosition at;
        const char* why; // a part of the reason
    };
    // A reference to a character or entity that is not allowed is placed at its ampersand, but a
    // malformed one where reading stopped: "&#x;" starts at column 4 and is refused at 7, where a
    // digit was due. Something left open at the end is placed just past the last character: "<a>"
    // gives column 4. The NUL row passes its length, 3 + 1 + 4 = 8, because a string built from
    // the bare literal would end at the NUL and leave only "<a>".
    const Case cases[] = {
        {"nothing", "", {1, 1}, "no element"},
        {"only white space and a comment", " \n<!-- -->\n", {3, 1}, "no element"},
        {"a picture's bytes", "\x89PNG\r\n", {1, 1}, "not UTF-8"},
        {"a lead byte without its continuation", "<a>\xC3\x28</a>", {1, 4}, "not UTF-8"},
        {"an overlong encoding", "<a>\xC0\xAF</a>", {1, 4}, "not UTF-8"},
        {"an encoded surrogate", "<a>\xED\xA0\x80</a>", {1, 4}, "not UTF-8"},
        {"a character cut short by the end", "<a>\xE2\x82", {1, 4}, "UTF-8"},
        {"a control character", std::string("<a>\x01</a>"), {1, 4}, "U+0001"},
        {"a NUL", std::string("<a>\0</a>", 8), {1, 4}, "U+0000"},
        {"a reference to NUL", "<a>&#0;</a>", {1, 4}, "does not allow"},
        {"a reference to a surrogate", "<a>&#xD800;</a>", {1, 4}, "does not allow"},
        {"a reference past the last code point", "<a>&#x110000;</a>", {1, 4}, "does not allow"},
        {"a reference without digits", "<a>&#x;</a>", {1, 7}, "digits"},
        {"a hexadecimal reference with an upper-case X", "<a>&#X43;</a>", {1, 6}, "digits"},
        {"an entity no document type declares", "<a>&nbsp;</a>", {1, 4}, "&nbsp;"},
        {"a reference left open", "<a>&amp</a>", {1, 8}, "';'"},
        {"a bare ampersand", "<a>a & b</a>", {1, 7}, "entity"},
        {"columns count characters, not bytes", "<a>\xC3\xA9\xC3\xA9&bad;</a>", {1, 6}, "&bad;"},
        {"an end tag that closes another element", "<a>x<b></a>", {1, 8}, "</a>"},
        {"an element left open at the end", "<a>", {1, 4}, "<a>"},
        {"line ends counted as one each: LF, CR LF, CR", "<a>\n\r\n\r<b>", {4, 4}, "<b>"},
        {"an attribute given twice", "<a x=\"1\" x=\"2\"/>", {1, 10}, "'x' twice"},
        {"an attribute value without quotes", "<a x=1/>", {1, 6}, "quoted"},
        {"'<' in an attribute value", "<a x=\"<\"/>", {1, 7}, "'<'"},
        {"attributes without space between them", "<a x=\"1\"y=\"2\"/>", {1, 9}, "attribute"},
        {"an attribute without its value", "<a x/>", {1, 5}, "'='"},
        {"a start tag cut off by the next tag", "<a>\n<b x=\"1\"\n</a>", {3, 1}, "'<'"},
        {"a start tag cut off by the end", "<a x=\"1\"", {1, 9}, "end of the document"},
        {"an attribute value cut off by the end", "<a x=\"1", {1, 8}, "attribute value"},
        {"a name that starts with a digit", "<1a/>", {1, 2}, "name"},
        {"a document type declaration", "<!DOCTYPE a []><a/>", {1, 1}, "document type"},
        {"a document type declaration inside", "<a><!DOCTYPE a></a>", {1, 4}, "document type"},
        {"a processing instruction before the root", "<?style x?><a/>", {1, 1}, "processing instruction"},
        {"a processing instruction inside", "<a><?pi?></a>", {1, 4}, "processing instruction"},
        {"an XML declaration after white space", " <?xml version=\"1.0\"?><a/>", {1, 2}, "not at the start"},
        {"an XML declaration after the root", "<a/>\n<?xml version=\"1.0\"?>", {2, 1}, "not at the start"},
        {"an XML declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>", {1, 6}, "version"},
        {"an XML version other than 1.x", "<?xml version=\"2.0\"?><a/>", {1, 15}, "version"},
        {"an encoding other than UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", {1, 30},
            "ISO-8859-1"},
        {"a standalone declaration neither yes nor no", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
            {1, 32}, "standalone"},
        {"an XML declaration left open", "<?xml version=\"1.0\"<a/>", {1, 20}, "'?>'"},
        {"markup that is no comment or CDATA section", "<a><!ELEMENT a ANY></a>", {1, 4}, "'<!'"},
        {"a CDATA section outside the root", "<![CDATA[x]]><a/>", {1, 1}, "'<!'"},
        {"text before the root", "text<a/>", {1, 1}, "before the root"},
        {"text after the root", "<a/>text", {1, 5}, "after the root"},
        {"a second root", "<a/>\n<b/>", {2, 1}, "second root"},
        {"']]>' in text", "<a>x]]>y</a>", {1, 5}, "']]>'"},
        {"'--' inside a comment", "<a><!-- a -- b --></a>", {1, 11}, "'--'"},
        {"a comment that ends in '--->'", "<a><!-- a ---></a>", {1, 11}, "'--'"},
        {"a comment left open", "<a><!-- a", {1, 10}, "comment"},
        {"a CDATA section left open", "<a><![CDATA[x</a>", {1, 18}, "CDATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped: reaching the next line at all means that the document was
            // accepted, and the failure there keeps the row from passing unnoticed.
            platform::readXml(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.position(), c.at) << e.what();
            // Only a part of the reason is compared, so its wording can change as long as that
            // part stays.
            EXPECT_NE(e.why().find(c.why), std::string::npos) << e.what();
            const std::string where
                = "line " + std::to_string(c.at.line) + ", column " + std::to_string(c.at.column) + ": ";
            EXPECT_EQ(std::string(e.what()), where + e.why());
        }
    }
}

// Gives one chain of elements, each the only child of the one before: nested(2) is
// "<e><e></e></e>". A depth of 0 gives an empty string, which readXml refuses.
std::string nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<e>";
    for (int i = 0; i < depth; ++i)
        xml += "</e>";
    return xml;
}

TEST(XmlReader, NestingAndSizeAreBounded)
{
    const int deepest = platform::xmlDeepestNesting;
    const XmlElement* e = nullptr;
    const XmlElement root = platform::readXml(nested(deepest));
    // The root counts as level 1, so a document of one element has depth 1.
    int depth = 1;
    // Follows first children only, which is enough because nested() gives each element at most
    // one. The pointer refers into root, which has to stay alive during the walk.
    for (e = &root; !e->children.empty(); e = &e->children[0])
        ++depth;
    EXPECT_EQ(depth, deepest) << "as deep as the bound";

    try {
        // With a bound of 2, the third start tag would be the one refused, at column 3 * 2 + 1 =
        // 7.
        platform::readXml(nested(deepest + 1));
        ADD_FAILURE() << "one deeper than the bound accepted";
    } catch (const XmlError& e) {
        // The start tag one too deep: each "<e>" before it is three columns.
        EXPECT_EQ(e.position(), (XmlPosition {1, 3 * deepest + 1})) << e.what();
        // The reason has to name the bound itself, so whoever reads it learns how deep a file may
        // go.
        EXPECT_NE(e.why().find(std::to_string(deepest)), std::string::npos) << e.what();
    }
    // Far deeper still is refused the same way, with no more memory or stack than the bound takes.
    EXPECT_THROW(platform::readXml(nested(100000)), XmlError);

    // The tags take 3 + 4 = 7 bytes, so the text fills the rest and the whole input is exactly
    // xmlLargestInput bytes long.
    std::string largest = "<a>" + std::string(platform::xmlLargestInput - 7, 'x') + "</a>";
    EXPECT_EQ(platform::readXml(largest).text.size(), platform::xmlLargestInput - 7);
    // Goes in right after "<a>", as more text. The document stays well-formed, so its size is the
    // only reason left to refuse it.
    largest.insert(3, "x");
    try {
        platform::readXml(largest);
        ADD_FAILURE() << "one byte over the bound accepted";
    } catch (const XmlError& e) {
        // A document that is too large is refused at its start, not at the byte that passes the
        // bound.
        EXPECT_EQ(e.position(), (XmlPosition {1, 1}));
        EXPECT_NE(e.why().find("larger"), std::string::npos) << e.what();
    }
}

} // namespace
