#include "markup/StoredText.h"

#include <gtest/gtest.h>

using namespace quill::markup;

TEST(StoredText, FloatsInFifteenDigitGeneralFormat) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-1.25, "-1.25"},
        {static_cast<double>(0.0104f), "0.0104000000283122"},
        {1e-6, "1E-6"},
        {2.5e-7, "2.5E-7"},
        {1.5e16, "1.5E16"},
        {0.00001, "0.00001"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {100, "100"},
        {0.1, "0.1"},
        {-0.5, "-0.5"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToText(c.value), c.text);
        EXPECT_NEAR(TextToFloat(c.text), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(StoredText, StrictReadersNameTheBadText) {
    for (const char* bad : {"1,5", "", "abc", "1e", ".", "1.2.3", "0x10", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TextToFloat(bad), EConvertError);
    }
    EXPECT_THROW(TextToInt("1.0"), EConvertError);
    EXPECT_THROW(TextToInt("99999999999"), EConvertError);
    EXPECT_EQ(TextToInt("-42"), -42);
    EXPECT_EQ(TextToByte("257"), 1);
    EXPECT_EQ(TextToBool("-1"), true);
    EXPECT_EQ(TextToBool("0"), false);
    EXPECT_EQ(TextToBool("tRuE"), true);
    EXPECT_EQ(TextToBool("FALSE"), false);
    EXPECT_THROW(TextToBool("yes"), EConvertError);
    EXPECT_EQ(BoolToText(true), "-1");
}

TEST(StoredText, FontStyles) {
    EXPECT_EQ(FontStyleToText(0), "[]");
    EXPECT_EQ(FontStyleToText(fsBold), "[fsBold]");
    EXPECT_EQ(FontStyleToText(fsItalic | fsBold), "[fsBold,fsItalic]");
    EXPECT_EQ(FontStyleToText(15), "[fsBold,fsItalic,fsUnderline,fsStrikeOut]");
    EXPECT_EQ(TextToFontStyle("[FSBOLD, fsstrikeout]"), fsBold | fsStrikeOut);
    EXPECT_EQ(TextToFontStyle("fsItalic"), fsItalic);
    EXPECT_EQ(TextToFontStyle("[]"), 0);
    EXPECT_THROW(TextToFontStyle("[fsHeavy]"), EConvertError);
}

TEST(StoredText, HexIsLenientOnRead) {
    EXPECT_EQ(BytesToHex(std::string("\x00\xff\x10", 3)), "00FF10");
    EXPECT_EQ(HexToBytes("00ff10"), std::string("\x00\xff\x10", 3));
    EXPECT_EQ(HexToBytes("ZZ41"), std::string("\x00"
                                              "A",
                                              2));
    EXPECT_EQ(HexToBytes("414"), std::string("A\x04", 2));
}

TEST(StoredText, Windows1252WithQuestionMarks) {
    const QString text = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 \u4e2d");
    const std::string stored = ToStoredText(text);
    EXPECT_EQ(stored, std::string("Caf\xe9 \x80"
                                  "5 \x97 ?"));
    EXPECT_EQ(FromStoredText(stored), QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 ?"));
    EXPECT_EQ(FromStoredText("\x81"), QString(QChar(0x81)));
}
