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
