// PDF417 symbols rendered through the QPainter surface and read back by zxing-cpp.

#include "Barcode2DTest.h"

#include "barcode/Pdf417Barcode.h"

#include <gtest/gtest.h>

#include <string>

using namespace quill::barcode;

namespace {

// Returns bytes 128 to 255 in order, to exercise byte compaction of the upper half.
std::string allHighBytes() {
    std::string s;
    for (int c = 128; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

// Returns n digits following (7i + 3) mod 10: 3, 0, 7, 4, 1 and so on. Neighbours differ by 7 mod
// 10, so a run never repeats a digit twice in a row.
std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + (i * 7 + 3) % 10);
    return s;
}

// Holds one read-back case; zero columns and rows and ecAuto leave those choices to the encoder.
struct Case {
    const char* name;
    std::string code;
    std::string expected; // empty: same as code
    int columns = 0;
    int rows = 0;
    TStPDF417ECCLevels level = ecAuto;
    bool truncated = false;
};

void expectReads(const Case& c) {
    SCOPED_TRACE(c.name);
    TStPDF417Barcode b;
    // Fixed module sizes of 0.01 by 0.03 inch paint every case at the same scale.
    b.SetBarWidth(0.01f);
    b.SetBarHeight(0.03f);
    b.SetNumColumns(c.columns);
    b.SetNumRows(c.rows);
    b.SetECCLevel(c.level);
    b.SetTruncated(c.truncated);
    b.SetCode(c.code);
    const auto decoded = test2d::decode(b, ZXing::BarcodeFormat::PDF417);
    ASSERT_TRUE(decoded.has_value()) << "zxing could not read the symbol";
    // An empty expected means the code itself must come back; only the escape case differs.
    EXPECT_EQ(decoded->bytes, c.expected.empty() ? c.code : c.expected);
}

} // namespace

TEST(Pdf417Decode, CompactionModes) {
    // Digit runs of 13 and 14 sit on either side of the switch to numeric compaction, and byte
    // runs of 6, 7, 11 and 12 cover both full and partial six-byte groups.
    const Case cases[] = {
        {"numeric run of 13", digits(13), ""},
        {"numeric run of 14", digits(14), ""},
        {"numeric run of 45", digits(45), ""},
        {"numeric run of 130", digits(130), ""},
        {"numeric runs inside text", "Order " + digits(20) + " shipped " + digits(14) + ".", ""},
        {"text with all four submodes", "Hello World; mixed: 12+3=15 & [x] {y} ~z 'q' \"r\" a@b.c #1", ""},
        {"text with shifts both ways", "aBcDeF gHiJ a;b;c A;B;C a1b2 ;;;x", ""},
        {"control characters of text", "line one\r\nline two\tcolumn", ""},
        {"bytes 128 to 255", allHighBytes(), ""},
        {"byte run of 6", "\x81\x82\x83\x84\x85\x86", ""},
        {"byte run of 12", "\x01\x02\x03\x04\x05\x06\xf1\xf2\xf3\xf4\xf5\xf6", ""},
        {"byte run of 7", "\x81\x82\x83\x84\x85\x86\x87", ""},
        {"byte run of 11 then text", "\x01\x02\x03\x04\x05\x06\xf1\xf2\xf3\xf4\xf5TEXT RUN", ""},
        {"single byte inside text", "caf\xe9 au lait", ""},
        {"mixed everything",
         "ID:" + digits(16) + "\x02\x03 Name=M\xfcller;" + allHighBytes().substr(0, 9) + "END", ""},
        {"single character", "Z", ""},
        {"escapes become their characters", "A\\065\\x42\\\\C", "AAB\\C"},
    };
    for (const Case& c : cases)
        expectReads(c);
}

TEST(Pdf417Decode, EveryErrorCorrectionLevel) {
    const std::string text = "Every level 0 to 8 must read back: " + digits(30);
    for (int level = 0; level <= 8; ++level) {
        Case c{"level", text, ""};
        c.level = static_cast<TStPDF417ECCLevels>(ecLevel0 + level);
        // Levels 7 and 8 add 256 and 512 check codewords, so 20 columns hold down the row count;
        // lower levels use 6 columns.
        c.columns = level >= 7 ? 20 : 6;
        SCOPED_TRACE(level);
        expectReads(c);
    }
}

TEST(Pdf417Decode, FixedLayoutsAndTruncation) {
    const std::string text = "Fixed columns and rows, PDF417";
    // The fixed layouts range from 1 column to 30, the largest that the column setter accepts.
    Case c1{"one column", text, ""};
    c1.columns = 1;
    Case c2{"thirty columns", text, ""};
    c2.columns = 30;
    Case c3{"rows only", text, ""};
    c3.rows = 12;
    Case c4{"columns and rows", text, ""};
    c4.columns = 5;
    c4.rows = 9;
    Case c5{"truncated", text, ""};
    c5.truncated = true;
    c5.columns = 3;
    Case c6{"truncated with bytes", allHighBytes(), ""};
    c6.truncated = true;
    for (const Case& c : {c1, c2, c3, c4, c5, c6})
        expectReads(c);
}

TEST(Pdf417Decode, ReportedLevelMatches) {
    TStPDF417Barcode b;
    b.SetECCLevel(ecLevel5);
    b.SetCode("level five");
    const auto decoded = test2d::decode(b, ZXing::BarcodeFormat::PDF417);
    ASSERT_TRUE(decoded.has_value());
    // zxing reports the PDF417 level as the decimal string "5".
    EXPECT_EQ(decoded->ecLevel, "5");
}
