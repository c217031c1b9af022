/*
 * Exercises TXMLParser::Parse on malformed input, on text, quotes and CDATA, on repeated attribute
 * names and on very large inputs. When parsing stops early, the tree read so far stays in the
 * document. LastError then holds the message, " near " with up to 50 characters of source, "Error
 * position=" and the tree written out. The large cases check that 100,000 nested or sibling
 * elements, 200,000 unclosed levels and a million attributes all parse, with the error text
 * bounded in size.
 */
#include "markup/Markup.h"

#include <gtest/gtest.h>

using quill::markup::TXMLNode;
using quill::markup::TXMLParser;

namespace {

// Keeps only the message part of LastError, so cases can compare it without the context and tree
// that follow; if " near " is absent, find gives npos and substr keeps the whole text.
std::string errorMessage(const TXMLParser& doc) {
    return doc.LastError().substr(0, doc.LastError().find(" near "));
}

} // namespace

// The second Canvas is an opening tag, so it becomes an empty child of the root rather than
// closing it; parsing then fails at the trailing CRLF, but both children stay.
TEST(MarkupReader, UnclosedTrailingCanvasKeepsTree) {
    TXMLParser doc;
    doc.Parse("<Canvas><Shapes></Shapes><Canvas>\r\n");
    EXPECT_EQ(doc.Name(), "Canvas");
    ASSERT_EQ(doc.ChildCount(), 2);
    EXPECT_EQ(doc.ChildAt(0)->Name(), "Shapes");
    EXPECT_EQ(doc.ChildAt(1)->Name(), "Canvas");
    EXPECT_EQ(doc.ChildAt(1)->ChildCount(), 0);
    EXPECT_EQ(errorMessage(doc), "Expected < when parsing text");
    EXPECT_NE(doc.LastError().find("\r\nError position="), std::string::npos);
}

// The name in a closing tag is not matched against the open element: </X> closes B just as </B>
// does, and no error is recorded.
TEST(MarkupReader, ClosingTagNamesAreNotChecked) {
    TXMLParser a, b;
    a.Parse("<A><B></X></A>");
    b.Parse("<A><B></B></A>");
    EXPECT_EQ(a.LastError(), "");
    EXPECT_EQ(a.ToText(), b.ToText());
    // Written layout: CRLF between lines, two spaces of indent per level, and an element with no
    // text or children self-closed.
    EXPECT_EQ(a.ToText(), "<A>\r\n  <B/>\r\n</A>");
}

struct ErrorCase {
    const char* text;
    const char* message;
    const char* rootName;
    std::vector<std::pair<std::string, std::string>> rootAttributes;
};

// Each case breaks at a different point, and whatever came before the break is kept: in the first
// case x and y are read, z=3 has no quote, so only two attributes stand. In the second and third
// cases, the '>' inside the quoted value ends the tag scan, so the value never closes and no
// attribute is kept.
TEST(MarkupReader, ErrorsKeepThePartialTree) {
    const std::vector<ErrorCase> cases = {
        {"<A x='1' y='2' z=3/>",
         "missing value delimiter when parsing attributes",
         "A",
         {{"x", "1"}, {"y", "2"}}},
        {"<A v='a>b'/>", "Expected closing ' when parsing attributes", "A", {}},
        {"<A v=\"a>b\"/>", "Expected closing \" when parsing attributes", "A", {}},
        {"<A x='1' junk/>", "missing = when parsing attributes", "A", {{"x", "1"}}},
        {"no tags at all", "Missing <", "", {}},
        {"<A", "Missing >", "", {}},
        {"<?xml version='1.0' <A/>", "Missing ?> in xml declaration.", "", {}},
        {"<A><![CDATA[abc", "Expected ]]> when parsing CDATA section", "A", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TXMLParser doc;
        doc.Parse(c.text);
        EXPECT_EQ(errorMessage(doc), c.message);
        EXPECT_EQ(doc.Name(), c.rootName);
        // ASSERT rather than EXPECT, because the loop below indexes rootAttributes by the
        // document's count.
        ASSERT_EQ(doc.AttributeCount(), static_cast<int>(c.rootAttributes.size()));
        for (int i = 0; i < doc.AttributeCount(); ++i) {
            EXPECT_EQ(doc.AttributeAt(i).Name, c.rootAttributes[static_cast<std::size_t>(i)].first);
            EXPECT_EQ(doc.AttributeAt(i).Value, c.rootAttributes[static_cast<std::size_t>(i)].second);
        }
    }
}

TEST(MarkupReader, ErrorTextLayout) {
    // The child's text never finds a '<' (error at 1-based position 20): the message, 50 characters
    // of the source from the start (the position is not past 20), the position, the tree so far.
    TXMLParser doc;
    const std::string source = "<Root a='1'><Child>0123456789012345678901234567890123456789";
    doc.Parse(source);
    EXPECT_EQ(doc.LastError(), "Expected < when parsing text near " + source.substr(0, 50) +
                                   "\r\nError position=20\r\n<Root a='1'>\r\n  <Child/>\r\n</Root>");

    // Further in, the context starts 20 characters before the error position.
    const std::string longer = std::string(100, ' ') + "<A b=c/>";
    // Worked number: the error is at 1-based position 109, so the context begins 20 earlier at
    // 1-based 89, which is 0-based offset 88. The tree written after it is the element read so
    // far, without its attribute.
    doc.Parse(longer);
    EXPECT_EQ(doc.LastError(), "missing value delimiter when parsing attributes near " +
                                   longer.substr(88, 50) + "\r\nError position=109\r\n<A/>");
}

TEST(MarkupReader, TextAndQuotes) {
    TXMLParser doc;
    // Only the text before the first child becomes Text, with outer blanks trimmed; "tail" after
    // the child is not part of it.
    doc.Parse("<A>  text  <B/>tail</A>");
    EXPECT_EQ(doc.Text(), "text");
    EXPECT_EQ(doc.ChildCount(), 1);

    // Attribute values are kept raw, so "&amp;" is not decoded. On writing, a value that contains
    // an apostrophe is put in double quotes and any other value in single quotes.
    doc.Parse("<A v=\"it's\" w='a&amp;b'/>");
    EXPECT_EQ(doc.GetAttribute("v"), "it's");
    EXPECT_EQ(doc.GetAttribute("w"), "a&amp;b");
    EXPECT_EQ(doc.ToText(), "<A v=\"it's\" w='a&amp;b'/>");

    // The declaration is kept apart from the root element and its attributes can be read back from
    // it.
    doc.Parse("<?xml version='1.0'?><A/>");
    EXPECT_EQ(doc.Declaration().GetAttribute("version"), "1.0");
    EXPECT_EQ(doc.Name(), "A");
    EXPECT_EQ(doc.LastError(), "");

    // CDATA content is trimmed like plain text (" x<y " becomes "x<y"). IsCData makes the writer
    // put it back in a CDATA section on the element's own line.
    doc.Parse("<A><![CDATA[ x<y ]]><B/></A>");
    EXPECT_EQ(doc.Text(), "x<y");
    EXPECT_TRUE(doc.IsCData());
    EXPECT_EQ(doc.ToText(), "<A><![CDATA[x<y]]>\r\n  <B/>\r\n</A>");
}

TEST(MarkupReader, AttributeValuesKeptExactlyAndDuplicatesReplaced) {
    TXMLParser doc;
    // Blanks and the CRLF inside a quoted value are kept. The second x replaces the first in
    // place, so there are two attributes. y counts as present although empty, and names are
    // matched with case.
    doc.Parse("<A  x='a  b\r\nc'  \t x='second' y=''/>");
    ASSERT_EQ(doc.AttributeCount(), 2);
    EXPECT_EQ(doc.GetAttribute("x"), "second");
    EXPECT_TRUE(doc.HasAttribute("y"));
    EXPECT_FALSE(doc.HasAttribute("X"));
}

TEST(MarkupReader, HundredThousandElementsNestedOrSiblings) {
    constexpr int n = 100000;
    std::string nested, siblings = "<R>";
    for (int i = 0; i < n; ++i)
        nested += "<E>";
    for (int i = 0; i < n; ++i)
        nested += "</E>";
    for (int i = 0; i < n; ++i)
        siblings += "<E i='" + std::to_string(i) + "'/>";
    siblings += "</R>";

    TXMLParser doc;
    doc.Parse(nested);
    EXPECT_EQ(doc.LastError(), "");
    int depth = 0;
    // Follows the single-child chain from the root. The root is itself the first E, so n nested
    // elements give a depth of n - 1.
    for (const TXMLNode* node = &doc; node->ChildCount() == 1; node = node->ChildAt(0))
        ++depth;
    EXPECT_EQ(depth, n - 1);

    doc.Parse(siblings);
    EXPECT_EQ(doc.LastError(), "");
    ASSERT_EQ(doc.ChildCount(), n);
    EXPECT_EQ(doc.ChildAt(n - 1)->GetAttribute("i"), "99999");
    // FindChild with true returns the first match among the siblings, here ChildAt(0).
    EXPECT_EQ(doc.FindChild("E", true), doc.ChildAt(0));
    const std::string text = doc.ToText();
    TXMLParser again;
    again.Parse(text);
    // Writing the parsed siblings, reading them back and writing again gives the same text.
    EXPECT_EQ(again.ToText(), text);
}

TEST(MarkupReader, DeepTreeWritesAndReadsBack) {
    // Indentation makes written depth quadratic in size, so the write round trip uses a
    // depth that stays small on disk but would still overflow a naive recursive writer.
    constexpr int n = 3000;
    std::string nested;
    for (int i = 0; i < n; ++i)
        nested += "<E>";
    TXMLParser doc;
    doc.Parse(nested + "x</E>");
    const std::string text = doc.ToText();
    TXMLParser again;
    again.Parse(text);
    EXPECT_EQ(again.LastError(), "");
    EXPECT_EQ(again.ToText(), text);
}

// The break comes at the end of the text, where 200,000 elements are still open; the Shapes branch
// read before the <a> run must still be reachable.
TEST(MarkupReader, DeepDocumentsKeepTheirTreeAndABoundedErrorText) {
    // 200,000 unclosed levels: the error text would be the whole indented tree, whose size grows
    // with the square of the depth. It is cut, and the tree before the break stays.
    const int depth = 200'000;
    std::string text = "<Canvas><Shapes><Rectangle><Figure Left='1'/></Rectangle>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    TXMLParser doc;
    doc.Parse(text);
    EXPECT_NE(doc.LastError(), "");
    EXPECT_LT(doc.LastError().size(), 10'000u);
    EXPECT_GT(doc.ErrorPosition(), 0u);
    const TXMLNode* shapes = doc.FindChild("Shapes");
    ASSERT_NE(shapes, nullptr);
    ASSERT_NE(shapes->FindChild("Rectangle"), nullptr);
    EXPECT_EQ(shapes->FindChild("Rectangle")->FindChild("Figure")->GetAttribute("Left"), "1");
}

TEST(MarkupReader, AMillionAttributesReadInOnePass) {
    // A name given twice keeps its first place and its last value.
    std::string text = "<A";
    const int count = 1'000'000;
    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
    text += " n0='again'/>";
    TXMLParser doc;
    doc.Parse(text);
    EXPECT_EQ(doc.LastError(), "");
    // The repeated n0 replaces the first value, so the count stays at exactly one million.
    ASSERT_EQ(doc.AttributeCount(), count);
    EXPECT_EQ(doc.AttributeAt(0).Name, "n0");
    EXPECT_EQ(doc.AttributeAt(0).Value, "again");
    EXPECT_EQ(doc.AttributeAt(count - 1).Value, std::to_string(count - 1));
}
