/*
 * Checks the text TXMLNode writes for every node form: attributes in the order they were added,
 * plain text, CDATA, nested children, and the declaration that only a node without a parent
 * carries. Also checks child lookup, parent and document links, and tree editing.
 */
#include "markup/Markup.h"

#include <gtest/gtest.h>

using quill::markup::TXMLNode;
using quill::markup::TXMLParser;

// Text containing '<' is written as CDATA, and a value holding an apostrophe is written in double
// quotes; the rest uses single quotes.
TEST(MarkupWriter, LayoutOfEveryNodeForm) {
    TXMLParser doc;
    doc.SetName("Root");
    doc.AddAttribute("a", "1");
    doc.AddAttribute("a", "dup"); // AddAttribute always appends
    TXMLNode* child = doc.AddChild("Child");
    child->SetText("plain");
    TXMLNode* cdata = doc.AddChild("Data");
    cdata->SetText("a<b");
    TXMLNode* inner = doc.AddChild("Inner");
    inner->AddChild("Leaf")->SetAttribute("q", "it's");
    EXPECT_EQ(doc.ToText(), "<Root a='1' a='dup'>\r\n"
                            "  <Child>plain</Child>\r\n"
                            "  <Data><![CDATA[a<b]]></Data>\r\n"
                            "  <Inner>\r\n"
                            "    <Leaf q=\"it's\"/>\r\n"
                            "  </Inner>\r\n"
                            "</Root>");
}

// For a parsed root without a declaration, NodeToText writes a default one with version 1.0 and
// ISO-8859-1. A parsed declaration is written back with its own values.
TEST(MarkupWriter, DeclarationOnlyForParentlessNode) {
    TXMLParser doc;
    doc.Parse("<A><B x='1'/></A>");
    EXPECT_EQ(doc.NodeToText(doc),
              "<?xml version='1.0' encoding='ISO-8859-1' ?>\r\n<A>\r\n  <B x='1'/>\r\n</A>");
    // A child has a parent, so it gets no declaration and no trailing CRLF.
    EXPECT_EQ(doc.NodeToText(*doc.ChildAt(0)), "<B x='1'/>");
    doc.Parse("<?xml version='2.5' encoding='windows-1252'?><A/>");
    EXPECT_EQ(doc.NodeToText(doc), "<?xml version='2.5' encoding='windows-1252' ?>\r\n<A/>");
}

// FindChild returns the first B, which has no k. ChildAt gives nullptr below 0 and at or past the
// count. RemoveChildren leaves the root self-closed, and Prefix is the part of the name before the
// colon.
TEST(MarkupWriter, ChildrenAndTreeEditing) {
    TXMLParser doc;
    doc.Parse("<A><B/><C/><B k='2'/></A>");
    EXPECT_EQ(doc.FindChild("B")->HasAttribute("k"), false);
    EXPECT_EQ(doc.ChildAt(3), nullptr);
    EXPECT_EQ(doc.ChildAt(-1), nullptr);
    EXPECT_EQ(doc.ChildAt(1)->Parent(), &doc);
    EXPECT_EQ(doc.ChildAt(1)->Document(), &doc);
    doc.RemoveChildren();
    EXPECT_EQ(doc.ToText(), "<A/>");
    doc.SetName("ns:Tag");
    EXPECT_EQ(doc.Prefix(), "ns");
}
