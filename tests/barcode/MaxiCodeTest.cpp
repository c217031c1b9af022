// MaxiCode: code sets, carrier message, error correction, fixed geometry, and decoder round trips.

#include "Barcode2DTest.h"

#include "barcode/MaxiCodeBarcode.h"
#include "barcode/MaxiCodeTables.h"
#include "barcode/ReedSolomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace quill::barcode;

namespace {

// Copies up to n leading message codewords; an n larger than the message is capped at its size, so
// a short message then fails on length instead of reading past the end.
std::vector<int> messageStart(const TStMaxiCodeBarcode& b, std::size_t n) {
    auto m = b.MessageCodewords();
    return {m.begin(), m.begin() + std::min(n, m.size())};
}

// Runs f and returns the what() text of a thrown E2DBarcodeError, or "(no error)" when nothing is
// thrown, so refusals can be compared with EXPECT_EQ; other exceptions pass through.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E2DBarcodeError& e) {
        return e.what();
    }
    return "(no error)";
}

// Decodes through the shared test2d helper; a failed read gives "(unreadable)", which none of the
// expected texts equal.
std::string decodedText(TStMaxiCodeBarcode& b) {
    const auto d = test2d::decode(b, ZXing::BarcodeFormat::MaxiCode);
    return d ? d->bytes : std::string("(unreadable)");
}

} // namespace

TEST(MaxiCodeEncode, MessageCodewords) {
    struct Case {
        const char* name;
        std::string code;
        std::vector<int> expected; // first message codewords
    };
    // Each list is the start of the message. Example: "AZ09 " gives A=1, Z=26, 0=48, 9=57,
    // space=32 and then 33, the set A pad that fills an empty code. The ECI cases show the
    // multi-codeword forms: 100 = 1*64 + 36 is sent as 32|1 and 36, and 999999 = 3*262144 +
    // 52*4096 + 8*64 + 63 is sent as 56|3, 52, 8, 63.
    const Case cases[] = {
        {"set A letters and digits", "AZ09 ", {1, 26, 48, 57, 32, 33}},
        {"exclamation mark comes from set B", "A!A", {1, 59, 53, 1, 33}},
        {"set B punctuation values", "ab,./:", {63, 1, 2, 48, 49, 50, 51, 33}},
        {"shift back to A from B", "abCd", {63, 1, 2, 59, 3, 4}},
        {"latch back to A from B", "abCD", {63, 1, 2, 63, 3, 4}},
        {"set C shift and latch",
         "A\xc0"
         "A\xc1\xc2",
         {1, 60, 0, 1, 60, 60, 1, 2, 58, 33}},
        {"set D latch ends with latch A", "\xe0\xe1", {61, 61, 0, 1, 58, 33}},
        {"set E pads with its own pad", "\x01\x02", {62, 62, 1, 2, 28, 28}},
        {"set E shift",
         "A\x01"
         "A",
         {1, 62, 1, 1}},
        {"space inside set C", "\xc0\xc1 \xc2", {60, 60, 0, 1, 59, 2, 58}},
        {"escapes", "\\065\\x42\\FS\\GS\\RS\\NS\\C12\\\\", {1, 2, 28, 29, 30, 31, 12, 63, 43}},
        {"escape EOT", "A\\EOT", {1, 62, 62, 4, 28}},
        {"ECI below 32", "\\E000003A", {27, 3, 1}},
        {"ECI below 1024", "\\E000100A", {27, 33, 36, 1}},
        {"ECI below 32768", "\\E020000A", {27, 52, 56, 32, 1}},
        {"ECI up to 999999", "\\E999999A", {27, 59, 52, 8, 63, 1}},
        {"backslash E without a number is a backslash", "\\Exyz", {59, 43, 5, 63, 24, 25, 26}},
        {"backslash F without S is a backslash", "\\F", {59, 43, 6}},
    };
    // Each case starts from a new barcode, so a code set latched in one case cannot carry into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStMaxiCodeBarcode b;
        b.SetCode(c.code);
        EXPECT_EQ(messageStart(b, c.expected.size()), c.expected);
    }
}

// With no code, all 145 message codewords are the set A pad 33, and the low bits of the first
// symbol codeword hold mode 4, the default.
TEST(MaxiCodeEncode, EmptyCodeIsAllPad) {
    TStMaxiCodeBarcode b;
    const auto m = b.MessageCodewords();
    ASSERT_EQ(m.size(), 145u);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](int v) { return v == 33; }));
    EXPECT_EQ(b.SymbolCodewords()[0], 4);
}

TEST(MaxiCodeEncode, Capacity) {
    TStMaxiCodeBarcode b;
    // 84 set A letters fill mode 4 exactly; 85 is refused and the earlier code is kept.
    b.SetCode(std::string(84, 'A'));
    EXPECT_EQ(messageOf([&] { b.SetCode(std::string(85, 'A')); }), "Error");
    EXPECT_EQ(b.Code(), std::string(84, 'A'));
    // The code is shortened first because mode 5 holds only 68, so switching to it with 84 letters
    // set would be refused.
    b.SetCode(std::string(68, 'A'));
    b.SetMode(cmMode5);
    EXPECT_EQ(messageOf([&] { b.SetCode(std::string(84, 'A')); }), "Error");
    EXPECT_EQ(messageOf([&] { b.SetCode(std::string(69, 'A')); }), "Error");
    EXPECT_EQ(b.Code(), std::string(68, 'A'));
    // A mode whose capacity the current code exceeds is refused too.
    b.SetMode(cmMode4);
    // With 80 letters in mode 4, the switch to mode 5 fails on capacity, and the mode stays 4.
    b.SetCode(std::string(80, 'A'));
    EXPECT_EQ(messageOf([&] { b.SetMode(cmMode5); }), "Error");
    EXPECT_EQ(b.Mode(), cmMode4);
}

TEST(MaxiCodeEncode, CarrierMessage) {
    TStMaxiCodeBarcode b;
    // In modes 2 and 3 the indicator follows the postal code: letters give 3 and all digits give
    // 2, whichever of the two modes was set.
    b.SetMode(cmMode2);
    b.SetCarrierPostalCode("ABC123");
    EXPECT_EQ(b.SymbolCodewords()[0] & 15, 3);
    b.SetCarrierPostalCode("12345");
    EXPECT_EQ(b.SymbolCodewords()[0] & 15, 2);
    b.SetMode(cmMode3);
    EXPECT_EQ(b.SymbolCodewords()[0] & 15, 2);

    // Mode 2 fields worked by hand: P = 12345 (0b11_000000_111001), length 5, country 840, class 1.
    b.SetCarrierCountryCode(840);
    b.SetCarrierServiceClass(1);
    const auto cw = b.SymbolCodewords();
    // Fields are packed six bits per codeword, low bits first. The mode takes the low 4 bits of
    // cw0. The 30-bit postal value starts at bit 4 (12345 >> 2 = 3086, & 63 = 14; 12345 >> 8 =
    // 48). The 6-bit length 5 follows, split as 1 and 1. Then comes the 10-bit country 840 (840 >>
    // 2 = 210 & 63; 840 >> 8 = 3), and the 10-bit service class starts at bit 2 of cw8.
    const std::vector<int> expected = {2 | (1 << 4), 14,           48, 0, 0, 0 | (1 << 4), 1,
                                       210 & 63,     3 | (1 << 2), 0};
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 10), expected);

    // Ten digits are refused; the detail goes to LastErrorDetail, and the earlier postal code
    // "12345" is kept.
    EXPECT_EQ(messageOf([&] { b.SetCarrierPostalCode("9999999999"); }), "Error");
    EXPECT_EQ(b.LastErrorDetail(), "Invalid Postal Code");
    EXPECT_EQ(b.CarrierPostalCode(), "12345");

    // Carrier settings do not touch the symbol of modes 4 to 6.
    TStMaxiCodeBarcode m4;
    m4.SetCode("SAME");
    // The codewords are copied before the carrier setters run, so the comparison sees any change
    // those setters would make.
    const std::vector<int> before(m4.SymbolCodewords().begin(), m4.SymbolCodewords().end());
    m4.SetCarrierPostalCode("X");
    m4.SetCarrierCountryCode(7);
    EXPECT_EQ(std::vector<int>(m4.SymbolCodewords().begin(), m4.SymbolCodewords().end()), before);
}

TEST(MaxiCodeEncode, PlacementOfModes) {
    struct Case {
        TStMaxiCodeMode mode;
        int indicator;
        bool primaryHoldsMessage;
    };
    // Modes 4 to 6 start the message in the primary codewords; mode 2 fills them with carrier
    // data, so its message begins at codeword 20.
    const Case cases[] = {{cmMode4, 4, true}, {cmMode5, 5, true}, {cmMode6, 6, true}, {cmMode2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        TStMaxiCodeBarcode b;
        b.SetMode(c.mode);
        b.SetCode("ABCDEFGHIJKL");
        const auto cw = b.SymbolCodewords();
        EXPECT_EQ(cw[0] & 15, c.indicator);
        // With set A letters A=1 to I=9 in cw1 to cw9, cw10 to cw19 are the primary's check
        // codewords, and the message continues with J=10 at cw20.
        if (c.primaryHoldsMessage) {
            EXPECT_EQ(cw[1], 1);
            EXPECT_EQ(cw[9], 9);
            EXPECT_EQ(cw[20], 10);
        } else {
            EXPECT_EQ(cw[20], 1);
        }
    }
}

// The primary block is 10 data and 10 check codewords. The secondary block is split into two
// interleaved halves, each with its own checks: 84 data and 40 checks in modes 2, 4 and 6, and 68
// and 56 in mode 5, so both layouts fill 124 codewords.
TEST(MaxiCodeErrorCorrection, PrimaryAndBothSecondaryHalvesSatisfyTheCode) {
    for (TStMaxiCodeMode mode : {cmMode2, cmMode4, cmMode5, cmMode6}) {
        SCOPED_TRACE(int(mode));
        TStMaxiCodeBarcode b;
        b.SetMode(mode);
        b.SetCode("Error correction \xc0\xe9 check 0123456789");
        const auto cw = b.SymbolCodewords();
        const std::vector<std::uint8_t> primary(cw.begin(), cw.begin() + 20);
        for (int s : maxirs::syndromes(primary, 10))
            EXPECT_EQ(s, 0);
        const int data = mode == cmMode5 ? 68 : 84;
        const int checks = mode == cmMode5 ? 28 : 20;
        // Half 0 takes the even offsets and half 1 the odd ones, first across the data region and
        // then across the check region that starts at 20 + data.
        for (int half = 0; half < 2; ++half) {
            std::vector<std::uint8_t> seq;
            for (int i = 0; i < data / 2; ++i)
                seq.push_back(cw[20 + 2 * i + half]);
            for (int i = 0; i < checks; ++i)
                seq.push_back(cw[20 + data + 2 * i + half]);
            for (int s : maxirs::syndromes(seq, checks))
                EXPECT_EQ(s, 0);
        }
    }
}

TEST(MaxiCodeErrorCorrection, AnyCheckCountSatisfiesTheCode) {
    // The register runs in machine words below 32 check codewords and byte-wise above.
    std::vector<std::uint8_t> data;
    // The values stay below 64 to match 6-bit MaxiCode codewords; the formula only gives a varied,
    // repeatable sequence.
    for (int i = 0; i < 50; ++i)
        data.push_back(static_cast<std::uint8_t>((i * 37 + 11) % 64));
    // The counts lie on both sides of 32 (31, 32, 40, 62), so both ways of running the register
    // are exercised.
    for (int k : {1, 7, 10, 20, 28, 31, 32, 40, 62}) {
        SCOPED_TRACE(k);
        std::vector<std::uint8_t> seq = data;
        const auto check = maxirs::checkCodewords(data, k);
        // checkCodewords must return exactly k values, and appending them to the data must give
        // all-zero syndromes.
        ASSERT_EQ(check.size(), std::size_t(k));
        seq.insert(seq.end(), check.begin(), check.end());
        for (int s : maxirs::syndromes(seq, k))
            EXPECT_EQ(s, 0);
    }
}

TEST(MaxiCodeTables, ModuleMapUsesEveryBitOnce) {
    // A positive map entry names which of bits 1 to 864 (144 six-bit codewords) lands on that
    // position, a negative one a fixed dark module, and zero an unused position; index 0 of uses
    // stays unused so bit numbers index it directly.
    std::vector<int> uses(865, 0);
    int dark = 0;
    for (const auto& row : maxicode::kModuleMap)
        for (int v : row) {
            if (v > 0)
                ++uses[v];
            else if (v < 0)
                ++dark;
        }
    // Each bit must appear exactly once, so every codeword bit has its own module and no module is
    // shared.
    for (int b = 1; b <= 864; ++b)
        ASSERT_EQ(uses[b], 1) << b;
    EXPECT_EQ(dark, 13); // orientation modules and the fixed pair at the top right
    // Odd rows are half a module shorter: their last position is never used.
    for (int r = 1; r < maxicode::kRows; r += 2)
        EXPECT_EQ(maxicode::kModuleMap[r][29], 0) << r;
}

TEST(MaxiCodeTables, CodeSetsAgreeWithTheCharacterIndex) {
    std::set<int> covered;
    for (int set = 0; set < 5; ++set)
        for (int v = 0; v < 64; ++v) {
            // kCodeSets maps a set and a value to a character, with negative entries unused;
            // kCharValues must then give that character a value in the same set.
            const int c = maxicode::kCodeSets[set][v];
            if (c < 0) continue;
            covered.insert(c);
            EXPECT_GE(maxicode::kCharValues.value[c][set], 0);
        }
    // Every 8-bit character can be coded.
    EXPECT_EQ(covered.size(), 256u);
}

TEST(MaxiCodeGeometry, FixedSizeAndShape) {
    TStMaxiCodeBarcode b;
    // The symbol has a fixed size of about 1.056 by 0.910 inch, whatever the code.
    EXPECT_NEAR(b.BarCodeWidth(), 1.0558648, 1e-6);
    EXPECT_NEAR(b.BarCodeHeight(), 0.9098223, 1e-6);
    b.SetCode("GEOMETRY");
    // The rectangle only places the symbol at (0.5, 0.25); the 2 by 2 inch size does not scale it,
    // as the fixed hexagon size below shows.
    b.PaintToRect(0.5f, 0.25f, 2, 2);
    const T2DGeometry g = b.Geometry();
    int dark = 0;
    for (const auto& row : b.ModuleRows())
        dark += static_cast<int>(std::count(row.begin(), row.end(), true));
    // There is one hexagon per dark module; light modules are not drawn.
    EXPECT_EQ(g.hexagons.size(), std::size_t(dark));
    // Module (0, 0) is always a data position; every dark module sits on the hexagonal grid.
    EXPECT_FLOAT_EQ(g.hexagonWidth, 0.0346185172f);
    EXPECT_FLOAT_EQ(g.hexagonHeight, 0.0330844483f);
    for (const auto& h : g.hexagons) {
        // Rows are spaced by the hexagon height times sqrt(3)/2 and start half a hexagon height
        // below the top, so a whole-number result puts the centre on a row.
        const double row = (h.cy - 0.25 - 0.0330844483 / 2) / (0.0330844483 * 0.8660254);
        ASSERT_NEAR(row, std::round(row), 1e-3);
        // Odd rows are shifted right by half a hexagon width, so the column check subtracts 0.5
        // there.
        const double offset = (int(std::lround(row)) % 2) ? 0.5 : 0.0;
        const double col = (h.cx - 0.5) / 0.0346185172 - 0.5 - offset;
        ASSERT_NEAR(col, std::round(col), 1e-3);
    }
    ASSERT_EQ(g.rings.size(), 3u);
    EXPECT_NEAR(g.ringPenWidth, 0.0346185172 - 0.0055140747, 1e-7);
    // All three rings share a centre 14.5 hexagon widths right of the left edge.
    const float cx = 0.5f + 14.5f * 0.0346185172f;
    for (const auto& r : g.rings)
        EXPECT_NEAR(r.x + r.width / 2, cx, 1e-5);
    // The first ring is 8 hexagon widths across.
    EXPECT_NEAR(g.rings[0].width, 8 * 0.0346185172, 1e-5);

    // Size properties are kept but change nothing that is drawn.
    b.SetBarWidth(1);
    b.SetBarHeight(1);
    b.SetHorPixelsPerMM(12);
    b.PaintToRect(0.5f, 0.25f, 2, 2);
    ASSERT_EQ(b.Geometry().hexagons.size(), g.hexagons.size());
    for (std::size_t i = 0; i < g.hexagons.size(); ++i)
        EXPECT_EQ(b.Geometry().hexagons[i].cx, g.hexagons[i].cx);
    EXPECT_NEAR(b.BarCodeWidth(), 1.0558648, 1e-6);
}

TEST(MaxiCodeProperties, AutoScaleChecks) {
    TStMaxiCodeBarcode b;
    // Turning AutoScale off needs a horizontal size first; the refusal throws "Error", keeps
    // AutoScale on and leaves the reason in LastErrorDetail.
    EXPECT_EQ(messageOf([&] { b.SetAutoScale(false); }), "Error");
    EXPECT_EQ(b.LastErrorDetail(), "Horizontal size needs to be specified");
    EXPECT_TRUE(b.AutoScale());
    b.SetHorPixelsPerMM(8);
    b.SetVerPixelsPerMM(8);
    b.SetAutoScale(false);
    EXPECT_FALSE(b.AutoScale());
    // With AutoScale off, the pixel setters throw the detail itself and refuse 0.
    EXPECT_EQ(messageOf([&] { b.SetHorPixelsPerMM(0); }), "Horizontal size needs to be specified");
    EXPECT_EQ(messageOf([&] { b.SetVerPixelsPerMM(0); }), "Vertical size needs to be specified");
    b.SetBarWidth(0.03f);
    // A bar width also counts as a horizontal size, so once it is set the pixel size can go to 0;
    // after that, a bar width of 0 is refused and 0.03 stays.
    b.SetHorPixelsPerMM(0);
    EXPECT_EQ(messageOf([&] { b.SetBarWidth(0); }), "Horizontal size needs to be specified");
    EXPECT_FLOAT_EQ(b.BarWidth(), 0.03f);
}

TEST(MaxiCodeDecode, ModesAndCodeSets) {
    struct Case {
        const char* name;
        TStMaxiCodeMode mode;
        std::string code;
        std::string expected; // zxing's content bytes
    };
    const Case cases[] = {
        {"mode 4 upper case", cmMode4, "HELLO WORLD 2026", "HELLO WORLD 2026"},
        {"mode 4 set B", cmMode4, "mixed Case, with punctuation: {x} ~y @z!",
         "mixed Case, with punctuation: {x} ~y @z!"},
        {"mode 4 sets C and D", cmMode4, "\xc0\xc9\xd6 \xe0\xe9\xf6\xff", "\xc0\xc9\xd6 \xe0\xe9\xf6\xff"},
        {"mode 4 set E", cmMode4,
         "A\x01\x02\x1f"
         "B\xa2\xa9\xae",
         "A\x01\x02\x1f"
         "B\xa2\xa9\xae"},
        {"mode 4 all sets", cmMode4, "Abc\xc4\xe4\x07\xb5 ;[]", "Abc\xc4\xe4\x07\xb5 ;[]"},
        {"mode 4 empty", cmMode4, "", ""},
        {"mode 4 full", cmMode4, std::string(84, 'Q'), std::string(84, 'Q')},
        {"mode 5", cmMode5, "Enhanced error correction", "Enhanced error correction"},
        {"mode 6", cmMode6, "Reader programming", "Reader programming"},
        {"escapes", cmMode4, "\\065\\FS\\x42",
         "A\x1c"
         "B"},
    };
    // Each case encodes and then decodes through zxing, so code-set switching must round-trip to
    // the same content bytes; "mode 4 full" uses all 84 positions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStMaxiCodeBarcode b;
        b.SetMode(c.mode);
        b.SetCode(c.code);
        EXPECT_EQ(decodedText(b), c.expected);
    }
}

TEST(MaxiCodeDecode, CarrierData) {
    struct Case {
        const char* name;
        std::string postal;
        int country, service;
        std::string code;
        std::string expected;
    };
    // zxing returns the carrier fields ahead of the message, each followed by GS (0x1D): the
    // postal code, a three-digit country and a three-digit service class, so 56 becomes "056" and
    // 12 becomes "012". The alphanumeric postal code comes back padded with a space to six
    // characters.
    const Case cases[] = {
        {"numeric postal code", "152382802", 840, 1, "Parcel",
         "152382802\x1d"
         "840\x1d"
         "001\x1d"
         "Parcel"},
        {"short numeric postal code", "1234", 276, 12, "X",
         "1234\x1d"
         "276\x1d"
         "012\x1d"
         "X"},
        {"alphanumeric postal code", "B1050", 56, 327, "Colis",
         "B1050 \x1d"
         "056\x1d"
         "327\x1d"
         "Colis"},
        {"without secondary data", "902101234", 840, 999, "",
         "902101234\x1d"
         "840\x1d"
         "999\x1d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStMaxiCodeBarcode b;
        b.SetMode(cmMode2);
        b.SetCarrierPostalCode(c.postal);
        b.SetCarrierCountryCode(c.country);
        b.SetCarrierServiceClass(c.service);
        b.SetCode(c.code);
        const auto d = test2d::decode(b, ZXing::BarcodeFormat::MaxiCode);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->text, c.expected);
        // The reported level is the mode: 2 for an all-digit postal code and 3 otherwise.
        EXPECT_EQ(d->ecLevel, (c.postal.find_first_not_of("0123456789") == std::string::npos) ? "2" : "3");
    }
}

TEST(MaxiCodeEncode, SignedEciIsOutOfRange) {
    // A sign after \E, or after lower-case \e, is refused instead of being read as a number, and
    // the earlier code "A" is kept.
    for (const char* code : {"\\E-00001A", "\\E+00003A", "x\\e-99999"}) {
        SCOPED_TRACE(code);
        TStMaxiCodeBarcode b;
        b.SetCode("A");
        EXPECT_THROW(b.SetCode(code), E2DBarcodeError);
        EXPECT_EQ(b.LastErrorDetail(), "GLI value out of range");
        EXPECT_EQ(b.Code(), "A");
    }
}
