#include "markup/Attributes.h"

#include <gtest/gtest.h>

using namespace quill::markup;

TEST(Attributes, AMissingAttributeLeavesTheField) {
    TXMLParser doc;
    doc.Parse("<Root><Item Text=' caf\xE9 ' Count='300' Size='1.5' On='-1' Bad='x'/></Root>");
    const TXMLNode* item = ChildOf(&doc, "Item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ChildOf(nullptr, "Item"), nullptr);

    std::string text = "old";
    EXPECT_TRUE(ReadAttribute(item, "Text", text));
    EXPECT_EQ(text, " caf\xE9 ");
    EXPECT_TRUE(ReadTrimmedAttribute(item, "Text", text));
    EXPECT_EQ(text, "caf\xE9");
    QString readable;
    EXPECT_TRUE(ReadAttribute(item, "Text", readable));
    EXPECT_EQ(readable, QString::fromUtf8(" caf\u00e9 "));
    EXPECT_EQ(AttributeText(item, "Text"), readable);

    int count = 0;
    std::uint8_t byte = 0;
    float size = 0;
    double exact = 0;
    bool on = false;
    EXPECT_TRUE(ReadAttribute(item, "Count", count));
    EXPECT_TRUE(ReadAttribute(item, "Count", byte));
    EXPECT_TRUE(ReadAttribute(item, "Size", size));
    EXPECT_TRUE(ReadAttribute(item, "Size", exact));
    EXPECT_TRUE(ReadAttribute(item, "On", on));
    EXPECT_EQ(count, 300);
    EXPECT_EQ(byte, 300 & 0xFF);
    EXPECT_EQ(size, 1.5f);
    EXPECT_EQ(exact, 1.5);
    EXPECT_TRUE(on);

    // Missing attribute or node: false, the field as it was.
    EXPECT_FALSE(ReadAttribute(item, "Other", count));
    EXPECT_FALSE(ReadAttribute(nullptr, "Count", text));
    EXPECT_FALSE(ReadTrimmedAttribute(item, "Other", text));
    EXPECT_EQ(count, 300);
    EXPECT_EQ(text, "caf\xE9");
    EXPECT_TRUE(AttributeText(item, "Other").isEmpty());
    EXPECT_TRUE(AttributeText(nullptr, "Text").isEmpty());

    // A value that does not convert throws and changes nothing.
    EXPECT_THROW(ReadAttribute(item, "Bad", count), EConvertError);
    EXPECT_THROW(ReadAttribute(item, "Bad", on), EConvertError);
    EXPECT_EQ(count, 300);
    EXPECT_TRUE(on);
}

TEST(Attributes, TextAttributesReadBackExactlyWhateverTheyHold) {
    // The attribute form cannot hold '>' or both kinds of quote; such a value also goes into a
    // child element, and an older reader still finds a look-alike in the attribute.
    const std::string values[] = {
        "Price > 10", "5' 3\" tall",     "a>b'c\"d", "<b>",  "  blanks kept  ",
        "x ]]> y",    "line\r\nbreak >", "",         "it's", "plain",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        TXMLParser doc;
        doc.SetName("Shape");
        TXMLNode* property = doc.AddChild("DataProperty");
        AddTextAttribute(property, "DataValue", value);
        property->AddAttribute("DataOrigin", "0");
        doc.AddChild("Above")->AddAttribute("Kept", "yes");

        TXMLParser back;
        back.Parse(doc.ToText());
        EXPECT_EQ(back.LastError(), "");
        QString read;
        ASSERT_TRUE(ReadTextAttribute(ChildOf(&back, "DataProperty"), "DataValue", read));
        EXPECT_EQ(read, FromStoredText(value));
        EXPECT_EQ(ChildOf(&back, "DataProperty")->GetAttribute("DataOrigin"), "0");
        EXPECT_EQ(ChildOf(&back, "Above")->GetAttribute("Kept"), "yes");
        // What an older reader sees: the attribute, looking like the value.
        const std::string& standIn = ChildOf(&back, "DataProperty")->GetAttribute("DataValue");
        EXPECT_EQ(standIn.size(), value.size());
        EXPECT_EQ(AttributeCanHold(value), standIn == value);
    }
}
