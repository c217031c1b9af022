// Encoder vectors: the worked examples of the symbology standards and their usual references,
// with module strings assembled from the standards' character tables written out here.

#include "barcode/Barcode1D.h"
#include "barcode/LinearEncoders.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zint.h>

using namespace quill::barcode;
namespace linear = quill::barcode::linear;

namespace {

std::string patternOf(TStBarCodeType type, std::string_view code, std::string_view addOn = {},
                      bool addCheckChar = true, int wideRatio = 2) {
    TStBarCode bc;
    bc.BeginLoad();
    bc.SetBarCodeType(type);
    bc.SetCode(code);
    bc.SetSupplementalCode(addOn);
    bc.SetAddCheckChar(addCheckChar);
    bc.SetBarNarrowToWideRatio(wideRatio);
    bc.EndLoad();
    return bc.ModulePattern();
}

// ISO/IEC 15420 number sets, written out again for the vectors.
const char* const kSetA[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                             "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kSetB[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                             "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kSetC[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                             "1001110", "1010000", "1000100", "1001000", "1110100"};

std::string digitsIn(std::string_view digits, std::string_view sets) {
    std::string s;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        s += sets[i] == 'A' || sets[i] == 'O'   ? kSetA[d]
             : sets[i] == 'B' || sets[i] == 'E' ? kSetB[d]
                                                : kSetC[d];
    }
    return s;
}

} // namespace

TEST(LinearEncoder, EanUpcModuleStrings) {
    struct Case {
        TStBarCodeType type;
        const char* code;
        const char* addOn;
        std::string expected;
        const char* source;
    };
    const std::string upcA =
        "101" + digitsIn("036000", "AAAAAA") + "01010" + digitsIn("291452", "CCCCCC") + "101";
    const std::vector<Case> cases = {
        {bcUPC_A, "03600029145", "", upcA, "GS1 UPC-A example 036000291452, check digit computed"},
        {bcUPC_A, "036000291452", "", upcA, "the same number with its check digit given"},
        // A wrong check digit is encoded as given; only validation reports it.
        {bcUPC_A, "036000291459", "",
         "101" + digitsIn("036000", "AAAAAA") + "01010" + digitsIn("291459", "CCCCCC") + "101",
         "wrong check"},
        // Short codes are encoded as if padded with zeros (check digit 0: no 12th digit).
        {bcUPC_A, "12345", "",
         "101" + digitsIn("123450", "AAAAAA") + "01010" + digitsIn("000000", "CCCCCC") + "101", "padding"},
        // UPC-E 123456 stands for 01234500006, check digit 5: parity row EOOEEO.
        {bcUPC_E, "123456", "", "101" + digitsIn("123456", "EOOEEO") + "010101", "zero-suppression rules"},
        {bcEAN_8, "9638507", "",
         "101" + digitsIn("9638", "AAAA") + "01010" + digitsIn("5074", "CCCC") + "101",
         "EAN-8 example 96385074"},
        // First digit 4 selects row ABAABB for digits 2 to 7.
        {bcEAN_13, "400638133393", "",
         "101" + digitsIn("006381", "ABAABB") + "01010" + digitsIn("333931", "CCCCCC") + "101",
         "EAN-13 example 4006381333931"},
        {bcEAN_13, "0012345678905", "",
         "101" + digitsIn("012345", "AAAAAA") + "01010" + digitsIn("678905", "CCCCCC") + "101",
         "first digit 0: set A throughout"},
        // 52495: (3 x 14 + 9 x 11) mod 10 = 1, row EOEOO.
        {bcEAN_13, "0012345678905", "52495",
         "101" + digitsIn("012345", "AAAAAA") + "01010" + digitsIn("678905", "CCCCCC") + "101" + "0000000" +
             "1011" + digitsIn("5", "E") + "01" + digitsIn("2", "O") + "01" + digitsIn("4", "E") + "01" +
             digitsIn("9", "O") + "01" + digitsIn("5", "O"),
         "5-digit add-on"},
        // 2-digit add-on 12: 12 mod 4 = 0, row OO.
        {bcEAN_8, "96385074", "12",
         "101" + digitsIn("9638", "AAAA") + "01010" + digitsIn("5074", "CCCC") + "101" + "0000000" + "1011" +
             digitsIn("1", "O") + "01" + digitsIn("2", "O"),
         "2-digit add-on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.source);
        EXPECT_EQ(patternOf(c.type, c.code, c.addOn), c.expected);
    }
}

TEST(LinearEncoder, EanUpcHelpers) {
    EXPECT_EQ(linear::UpcEExpansion("123456"), "01234500006");
    EXPECT_EQ(linear::UpcEExpansion("042100"), "00400000210");
    EXPECT_EQ(linear::UpcEExpansion("123453"), "01230000045");
    EXPECT_EQ(linear::UpcEExpansion("123454"), "01234000005");
    EXPECT_EQ(linear::UpcEExpansion("12345"), "00000000000");
    EXPECT_EQ(linear::EanCheckDigit("01234500006"), 5);
    EXPECT_EQ(linear::EanCheckDigit("400638133393"), 1);
    EXPECT_EQ(linear::EanCheckDigit("9638507"), 4);
    EXPECT_EQ(linear::EanCheckDigit("1234567"), 0); // also the Interleaved 2 of 5 example
}

TEST(LinearEncoder, EanElementKinds) {
    TStBarCode bc;
    bc.SetBarCodeType(bcEAN_8);
    bc.SetCode("96385074");
    bc.SetSupplementalCode("12");
    const auto& e = bc.Elements();
    // Start guard: bar, space, bar, all guard elements.
    EXPECT_EQ(e[0], (TStBarData{1, ekBar | ekGuard}));
    EXPECT_EQ(e[1], (TStBarData{1, ekSpace | ekGuard}));
    EXPECT_EQ(e[2], (TStBarData{1, ekBar | ekGuard}));
    // First digit 9 (set A 0001011): plain digit elements.
    EXPECT_EQ(e[3], (TStBarData{1, ekSpace}));
    EXPECT_EQ(e[6], (TStBarData{1, ekBar}));
    // The gap keeps its flag on its spaces; the add-on bars are add-on bars.
    int gaps = 0, addOnBars = 0, addOnSpaces = 0;
    for (const TStBarData& d : e) {
        gaps += d.Kind == (ekSpace | ekGap);
        addOnBars += d.Kind == (ekAddOnBar | ekAddOn);
        addOnSpaces += d.Kind == (ekSpace | ekAddOn);
        EXPECT_NE(d.Kind & 8, 8);
    }
    EXPECT_EQ(gaps, 7);
    EXPECT_EQ(addOnBars + addOnSpaces, 4 + 7 + 2 + 7);
}

TEST(LinearEncoder, Code39) {
    // Code 39 rows, ISO/IEC 16388 table, as narrow (1) / wide (2) modules plus the gap.
    auto row = [](std::string_view wide) {
        std::string s;
        for (std::size_t i = 0; i < wide.size(); ++i)
            s.append(wide[i] == '1' ? 2 : 1, i % 2 == 0 ? '1' : '0');
        return s + "0";
    };
    const std::string star = row("010010100"), C = row("101001000"), O = row("100010010"),
                      D = row("000011001"), E = row("100011000"), three = row("101100000"),
                      nine = row("001100100"), W = row("111000000");
    // CODE39: values 12 24 13 14 3 9, sum 75, check 75 mod 43 = 32 ('W').
    EXPECT_EQ(linear::Code39CheckValue("CODE39"), 32);
    EXPECT_EQ(patternOf(bcCode39, "CODE39"), star + C + O + D + E + three + nine + W + star);
    EXPECT_EQ(patternOf(bcCode39, "code39"), patternOf(bcCode39, "CODE39"));
    EXPECT_EQ(patternOf(bcCode39, "*ABC*"), patternOf(bcCode39, "ABC"));
    EXPECT_EQ(patternOf(bcCode39, "*ABC*", {}, false), patternOf(bcCode39, "ABC", {}, false));
    // Wide stays two modules whatever the narrow-to-wide ratio says.
    EXPECT_EQ(patternOf(bcCode39, "CODE39", {}, true, 3), patternOf(bcCode39, "CODE39"));
}

TEST(LinearEncoder, Code93Values) {
    struct Case {
        std::string text;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"a", {46, 10}},                  // (+)A
        {"+", {41}},                      // '+' itself
        {"!", {45, 10}},                  // (/)A
        {":", {45, 35}},                  // (/)Z
        {std::string(1, '\0'), {44, 30}}, // (%)U
        {"\x7f", {44, 29}},               // (%)T
        {"@`", {44, 31, 44, 32}},         // (%)V (%)W
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linear::Code93Values(c.text).ToVector(), c.values);
    }
    // The usual published example TEST93 takes the check characters '+' and '6':
    // values 29 14 28 29 9 3; C = 3*1+9*2+29*3+28*4+14*5+29*6 = 464 mod 47 = 41 ('+');
    // K = 41*1+3*2+9*3+29*4+28*5+14*6+29*7 = 617 mod 47 = 6.
    EXPECT_EQ(linear::Code93CheckValues(linear::Code93Values("TEST93")), (std::array<int, 2>{41, 6}));
    EXPECT_THROW(linear::Code93Values("\xE9"), E1DBarcodeError);
}

TEST(LinearEncoder, Code93WeightsRestart) {
    // 25 values of 1: C weights 1..20 then 1..5 -> (210 + 15) mod 47; K weights 2..15, 1..11 plus C.
    std::string ones(25, '1');
    const auto v = linear::Code93Values(ones);
    const int c = (210 + 15) % 47;
    const int k = (c + (119 + 66)) % 47; // 2+..+15 = 119, 1+..+11 = 66
    EXPECT_EQ(linear::Code93CheckValues(v), (std::array<int, 2>{c, k}));
}

TEST(LinearEncoder, Code128Values) {
    struct Case {
        std::string text;
        std::vector<int> values; // start, data, check (computed by hand)
    };
    const std::vector<Case> cases = {
        {"12", {105, 12, 14}},
        {"1234", {105, 12, 34, 82}},
        {"123", {104, 17, 18, 19, 8}},
        {"123456", {104, 99, 12, 34, 56, 38}},
        {"12345", {104, 17, 99, 23, 45, 53}},
        {"AB12cd", {104, 33, 34, 17, 18, 67, 68, 41}},
        {"a\tb", {104, 65, 98, 73, 66, 24}},             // Shift for one control character
        {"a\t\tb", {104, 65, 101, 73, 73, 100, 66, 27}}, // Code A for two, Code B back
        {"\xC1"
         "01",
         {104, 102, 16, 17, 83}},                             // FNC1
        {"\x80", {103, 64, 64}},                              // NUL of subset A
        {"\x01\xC4", {103, 65, 101, (103 + 65 + 202) % 103}}, // FNC4 in A
        {"x\xC2\xC3\xC4", {104, 88, 97, 96, 100, (104 + 88 + 194 + 288 + 400) % 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linear::Code128Values(c.text).ToVector(), c.values);
    }
}

TEST(LinearEncoder, Code128Limits) {
    // Bytes above 127 other than the special ones have no Code 128 character.
    EXPECT_THROW(linear::Code128Values("caf\xE9"), E1DBarcodeError);
    EXPECT_THROW(linear::Code128Values("\x81"), E1DBarcodeError);
    // 253 data values plus start and check fit; one more does not.
    EXPECT_NO_THROW(linear::Code128Values(std::string(253, 'A')));
    EXPECT_THROW(linear::Code128Values(std::string(254, 'A')), std::out_of_range);
}

TEST(LinearEncoder, TwoWidthSymbologies) {
    // Interleaved 2 of 5: 1234567 + check 0 needs no leading zero, pairs 12 34 56 70.
    EXPECT_EQ(patternOf(bcInterleaved2of5, "1234567"), patternOf(bcInterleaved2of5, "12345670", {}, false));
    EXPECT_EQ(linear::I25Digits("123456", true), "0123456");
    EXPECT_EQ(linear::I25Digits("12345", false), "012345");
    EXPECT_EQ(linear::I25Digits("1234", false), "1234");
    // "12" alone (ISO/IEC 16390 table: 1 = 10001 bars, 2 = 01001 spaces).
    EXPECT_EQ(patternOf(bcInterleaved2of5, "12", {}, false),
              "1010" // start
              "11"
              "0"
              "1"
              "00"
              "1"
              "0"
              "1"
              "0"
              "11"
              "00" // bars W n n n W, spaces n W n n W
              "11"
              "0"
              "1"); // stop
    // Codabar a1234b: start a, stop b, one narrow space between characters.
    auto codabar = [](std::string_view wide) {
        std::string s;
        for (std::size_t i = 0; i < wide.size(); ++i)
            s.append(wide[i] == '1' ? 2 : 1, i % 2 == 0 ? '1' : '0');
        return s;
    };
    EXPECT_EQ(patternOf(bcCodabar, "a1b"),
              codabar("0011010") + "0" + codabar("0000110") + "0" + codabar("0101001"));
    // Code 11: start/stop 00110, a narrow space after every character.
    auto code11 = [&](std::string_view wide) { return codabar(wide) + "0"; };
    EXPECT_EQ(patternOf(bcCode11, "1-", {}, false),
              code11("00110") + code11("10001") + code11("00100") + codabar("00110"));
}

TEST(LinearEncoder, WideRatioThree) {
    struct Case {
        TStBarCodeType type;
        const char* code;
        bool widensToThree;
    };
    for (const Case& c : {Case{bcInterleaved2of5, "123456", true}, Case{bcCodabar, "a123b", true},
                          Case{bcCode11, "123-45", true}, Case{bcCode39, "ABC", false}}) {
        SCOPED_TRACE(SymbologyName(c.type));
        TStBarCode bc;
        bc.BeginLoad();
        bc.SetBarCodeType(c.type);
        bc.SetCode(c.code);
        bc.SetBarNarrowToWideRatio(3);
        bc.EndLoad();
        int two = 0, three = 0;
        for (const TStBarData& d : bc.Elements()) {
            two += d.Modules == 2;
            three += d.Modules == 3;
        }
        EXPECT_EQ(three > 0, c.widensToThree);
        EXPECT_EQ(two > 0, !c.widensToThree);
    }
}

TEST(LinearEncoder, Code11CheckCharacters) {
    auto values = [](std::string_view s) {
        linear::SymbolValues v;
        for (char c : s)
            v.Push(c == '-' ? 10 : c - '0');
        return v;
    };
    // The usual published example: 123-45 takes C = 5 and K = 2, although it is shorter than 10.
    EXPECT_EQ(linear::Code11CheckValues(values("123-45")), (std::array<int, 2>{5, 2}));
    // More lengths against zint, an independent encoder, which shows both check characters in its
    // human-readable text; its default is the same C and K pair.
    for (const char* data : {"0", "123-45", "1234567890", "12345678901", "-----", "98765432109876543210-"}) {
        SCOPED_TRACE(data);
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_CODE11;
        ASSERT_LT(
            ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data), static_cast<int>(strlen(data))),
            ZINT_ERROR);
        const std::string zintText(reinterpret_cast<const char*>(z->text));
        ZBarcode_Delete(z);
        const auto [c, k] = linear::Code11CheckValues(values(data));
        auto ch = [](int v) { return v == 10 ? '-' : static_cast<char>('0' + v); };
        EXPECT_EQ(zintText, std::string(data) + ch(c) + ch(k));
    }
    // And the symbol carries them: 123-45 with checks equals 123-4552 without.
    EXPECT_EQ(patternOf(bcCode11, "123-45"), patternOf(bcCode11, "123-4552", {}, false));
}
