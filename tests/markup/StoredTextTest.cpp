/*
 * Exercises the conversions between field values and stored text. Floats are written in a
 * 15-significant-digit general format and read back by strict readers that throw EConvertError on
 * bad or out-of-range text. Also covered: font style sets, lenient hex, Windows-1252 with '?' for
 * characters it lacks, line splitting that accepts CR LF, LF or a lone CR, blank trimming of space
 * and control characters, line-break escapes, and attribute look-alikes.
 */
#include "markup/StoredText.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace quill::markup;

// Up to 15 significant digits, and an exponent written as E with no plus sign or leading zeros.
// 1234567890123456.0 has 16 digits, so it rounds to 1.23456789012346E15. 0.00001 stays plain,
// while 1e-6 switches to exponent form.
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
        // Relative tolerance of 1e-14, since 15 digits drop the rest; for the value 0 the bound is
        // 0, so that case must read back exactly.
        EXPECT_NEAR(TextToFloat(c.text), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(StoredText, StrictReadersNameTheBadText) {
    // Refused: a comma as decimal mark, empty text, a bare or partial exponent, a lone dot, two
    // dots, hex, nan and inf.
    for (const char* bad : {"1,5", "", "abc", "1e", ".", "1.2.3", "0x10", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TextToFloat(bad), EConvertError);
    }
    EXPECT_THROW(TextToInt("1.0"), EConvertError);
    EXPECT_THROW(TextToInt("99999999999"), EConvertError);
    EXPECT_EQ(TextToInt("-42"), -42);
    // TextToByte keeps the low byte: 257 reads as 1 instead of throwing, unlike TextToInt on a
    // value beyond int range.
    EXPECT_EQ(TextToByte("257"), 1);
    // Booleans read as -1/0 or true/false in any case; true is written as -1.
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
    // Names are written in a fixed order whatever bits are set, so Italic|Bold still gives fsBold
    // first, and 15 gives all four names.
    EXPECT_EQ(FontStyleToText(fsItalic | fsBold), "[fsBold,fsItalic]");
    EXPECT_EQ(FontStyleToText(15), "[fsBold,fsItalic,fsUnderline,fsStrikeOut]");
    // Reading ignores case and blanks around commas, and brackets are optional.
    EXPECT_EQ(TextToFontStyle("[FSBOLD, fsstrikeout]"), fsBold | fsStrikeOut);
    EXPECT_EQ(TextToFontStyle("fsItalic"), fsItalic);
    EXPECT_EQ(TextToFontStyle("[]"), 0);
    EXPECT_THROW(TextToFontStyle("[fsHeavy]"), EConvertError);
}

TEST(StoredText, HexIsLenientOnRead) {
    // Written upper case; read in either case. A pair that is not hex gives byte 0 ("ZZ"), and an
    // odd last digit becomes a byte of its own ("4" gives 0x04).
    EXPECT_EQ(BytesToHex(std::string("\x00\xff\x10", 3)), "00FF10");
    EXPECT_EQ(HexToBytes("00ff10"), std::string("\x00\xff\x10", 3));
    EXPECT_EQ(HexToBytes("ZZ41"), std::string("\x00"
                                              "A",
                                              2));
    EXPECT_EQ(HexToBytes("414"), std::string("A\x04", 2));
}

TEST(StoredText, Windows1252WithQuestionMarks) {
    // The euro sign and the em dash exist in Windows-1252 and come back on read; the CJK character
    // does not exist there, so it is stored as '?' and stays '?'.
    const QString text = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 \u4e2d");
    const std::string stored = ToStoredText(text);
    EXPECT_EQ(stored, std::string("Caf\xe9 \x80"
                                  "5 \x97 ?"));
    EXPECT_EQ(FromStoredText(stored), QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 ?"));
    // A byte with no Windows-1252 character reads as the code point of the same number.
    EXPECT_EQ(FromStoredText("\x81"), QString(QChar(0x81)));
}

namespace {

using Lines = std::vector<std::string_view>;

} // namespace

// A line ends at CR LF, LF or a lone CR, so LF then CR is two breaks. A break with nothing after
// it opens no further line, and empty text has no lines. Stored lines always end with CR LF.
TEST(StoredText, LinesEndAtCrLfLfOrALoneCr) {
    struct Case {
        const char* name;
        std::string_view text;
        Lines lines;
        std::string_view stored; // TextToStoredLines
    } cases[] = {
        {"empty text", "", {}, ""},
        {"no line break", "a", {"a"}, "a\r\n"},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"LF", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"lone CR", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
        {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"empty lines stay, a final empty line is not a line",
         "\r\n\nx\n\n",
         {"", "", "x", ""},
         "\r\n\r\nx\r\n\r\n"},
        {"only a line break", "\r", {""}, "\r\n"},
        {"blanks belong to the line", " a \t\r\n", {" a \t"}, " a \t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.text), c.lines);
        EXPECT_EQ(TextToStoredLines(c.text), c.stored);
        // StoredLinesToText joins the lines with CR LF but adds none after the last, so it equals
        // the stored form minus its final two bytes.
        const std::string_view joined = c.stored.substr(0, c.stored.empty() ? 0 : c.stored.size() - 2);
        EXPECT_EQ(StoredLinesToText(c.text), joined);
        // The reader gives the same lines, each with the offset of its first byte.
        TLineReader reader(c.text);
        std::size_t n = 0;
        while (!reader.AtEnd()) {
            const std::size_t at = reader.Pos();
            const std::string_view line = reader.Next();
            ASSERT_LT(n, c.lines.size());
            EXPECT_EQ(line, c.lines[n++]);
            // Each line is a view into the source, starting at the offset Pos() gave before
            // Next().
            EXPECT_EQ(line.data(), c.text.data() + at);
        }
        EXPECT_EQ(n, c.lines.size());
        // Past the end, Next keeps returning an empty view.
        EXPECT_EQ(reader.Next(), "");
    }
}

// Blanks are bytes 0 to 0x20; 0x7F and the no-break space 0xA0 count as text, so they survive
// trimming.
TEST(StoredText, BlanksAreTheSpaceAndTheControlCharacters) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"spaces", "  a b  ", "a b"},
        {"tabs and line breaks", "\t\r\nname\t\n", "name"},
        {"every control character", "\x01\x1f\x7f x \x0b\x0c", "\x7f x"},
        {"NUL", "\0x\0"sv, "x"},
        {"no-break space is text", "\xA0x\xA0", "\xA0x\xA0"},
        {"inner blanks stay", "a\t\tb", "a\t\tb"},
        {"only blanks", " \t\r\n\x01", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
        EXPECT_EQ(IsBlank(c.text), c.trimmed.empty());
        // The same blanks in text already made readable.
        EXPECT_EQ(TrimBlanks(FromStoredText(c.text)), FromStoredText(c.trimmed));
        EXPECT_EQ(IsBlank(FromStoredText(c.text)), c.trimmed.empty());
    }
    // A literal is taken as stored text.
    EXPECT_EQ(TrimBlanks(" a "), std::string_view("a"));
    EXPECT_TRUE(IsBlank("\t "));
    // Numbers are read with the same blanks around them.
    EXPECT_EQ(TextToInt("\t42\r\n"), 42);
    EXPECT_EQ(TextToFloat("\x01 1.5 "), 1.5);
    EXPECT_EQ(TextToFontStyle("\t[ fsBold ,\tfsItalic ]"), fsBold | fsItalic);
    // The no-break space is not a blank, so it stays in front of the digits and the conversion
    // fails.
    EXPECT_THROW(TextToInt("\xA0"
                           "42"),
                 EConvertError);

    EXPECT_TRUE(SameTextNoCase("TAG-qty", "tag-QTY"));
    // Case folding covers only A to Z, and trailing blanks make strings differ.
    EXPECT_FALSE(SameTextNoCase("\xC4", "\xE4")); // only ASCII letters fold
    EXPECT_FALSE(SameTextNoCase("a", "a "));
}

TEST(StoredText, HexDigitsInEitherCase) {
    const std::string_view digits = "0123456789abcdef";
    // Tries every byte value: 0-9 give 0-9, a-f and A-F give 10-15, and every other byte gives -1.
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const std::size_t at = digits.find(lower);
        EXPECT_EQ(HexDigitValue(c), at == std::string_view::npos ? -1 : static_cast<int>(at)) << i;
    }
}

// CR is written as a tab and LF as a backspace. On reading, only a backspace marks the text as
// escaped, and only then do tabs turn back into CRs. A lone CR therefore reads back as a tab, and
// a real tab beside an LF reads back as a CR.
TEST(StoredText, Escapes) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view escaped;
        std::string_view readBack;
    } cases[] = {
        {"no line break: left alone", "a\tb", "a\tb", "a\tb"},
        {"CR LF", "one\r\ntwo", "one\t\btwo", "one\r\ntwo"},
        {"lone LF", "one\ntwo", "one\btwo", "one\ntwo"},
        // Without an LF nothing marks the text as escaped: the CR stays a tab.
        {"lone CR", "one\rtwo", "one\ttwo", "one\ttwo"},
        // A tab beside a line break reads back as a CR.
        {"tab and LF", "a\tb\nc", "a\tb\bc", "a\rb\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeLineBreaks(c.text), c.escaped);
        EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.readBack);
    }
    // The apostrophe and angle brackets become single-byte look-alikes, so the length stays the
    // same. The double quote and ampersand are left as they are.
    EXPECT_EQ(AttributeLookAlikes("it's <b>"), "it\x92s \x8B"
                                               "b\x9B");
    EXPECT_EQ(AttributeLookAlikes("\"&"), "\"&");
}

// Too large is refused and too small reads as 0. TextToSingle also refuses values beyond float
// range that TextToFloat accepts, such as 1e39.
TEST(StoredText, NumbersOutOfRangeAreConversionErrors) {
    // Beyond double range, beyond single range for a single-precision field: refused, never
    // infinity and never 0. Too small for the type reads as 0.
    const char* tooLarge[] = {"1e400", "1E999", "-1e400", "1E+99999999999999999999"};
    for (const char* text : tooLarge) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TextToFloat(text), EConvertError);
        EXPECT_THROW(TextToSingle(text), EConvertError);
    }
    for (const char* text : {"1e39", "-3.5E38"}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(TextToFloat(text));
        EXPECT_THROW(TextToSingle(text), EConvertError);
    }
    // Underflow and a zero mantissa with a huge exponent both read as 0 without throwing.
    EXPECT_EQ(TextToFloat("1e-400"), 0);
    EXPECT_EQ(TextToFloat("0.000e500"), 0);
    EXPECT_EQ(TextToSingle("1e-50"), 0);
    EXPECT_EQ(TextToSingle("3.4e38"), 3.4e38f);

    // Whatever a field holds is written as something the reader takes back.
    const double values[] = {
        std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),       std::numeric_limits<float>::denorm_min()};
    // FloatToText must turn even infinities, NaN and float extremes into text that TextToSingle
    // accepts.
    for (const double v : values) {
        SCOPED_TRACE(v);
        const std::string text = FloatToText(v);
        EXPECT_NO_THROW(TextToSingle(text)) << text;
    }
    // NaN is written as "0", and -infinity is written as text that reads back as minus the largest
    // float.
    EXPECT_EQ(FloatToText(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(TextToSingle(FloatToText(-std::numeric_limits<double>::infinity())),
              -std::numeric_limits<float>::max());
}
