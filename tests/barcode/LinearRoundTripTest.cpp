// Every symbol we draw is read back by zxing-cpp, an independent decoder, at two module widths.
// zxing checks the check characters itself (Code 39 when asked), so a wrong table entry or a
// wrong check digit makes the read fail.

#define ZX_USE_UTF8
#include "LinearRender.h"

#include "markup/StoredText.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace quill::barcode;

namespace {

struct Case {
    TStBarCodeType type;
    std::string data;     // stored text (Windows-1252 bytes)
    std::string expected; // what the decoder reports
    std::string addOn = {};
    bool addCheckChar = true;
    int wideRatio = 2;
    std::string identifier = {}; // expected symbology identifier, when it matters
};

ZXing::BarcodeFormat formatOf(TStBarCodeType t) {
    using F = ZXing::BarcodeFormat;
    switch (t) {
    case bcUPC_A:
        return F::UPCA;
    case bcUPC_E:
        return F::UPCE;
    case bcEAN_8:
        return F::EAN8;
    case bcEAN_13:
        return F::EAN13;
    case bcInterleaved2of5:
        return F::ITF;
    case bcCodabar:
        return F::Codabar;
    case bcCode39:
        return F::Code39;
    case bcCode93:
        return F::Code93;
    default:
        return F::Code128;
    }
}

ZXing::Result decode(const QImage& image, const Case& c) {
    ZXing::DecodeHints hints;
    hints.setFormats(formatOf(c.type));
    hints.setTryHarder(true);
    hints.setReturnCodabarStartEnd(true);
    // Full-ASCII reading would take the signs $ / + % as shift characters.
    hints.setTryCode39ExtendedMode(c.expected.find_first_of("$/+%") == std::string::npos);
    hints.setValidateCode39CheckSum(c.type == bcCode39 && c.addCheckChar);
    hints.setValidateITFCheckSum(c.type == bcInterleaved2of5 && c.addCheckChar);
    hints.setEanAddOnSymbol(c.addOn.empty() ? ZXing::EanAddOnSymbol::Ignore : ZXing::EanAddOnSymbol::Require);
    ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(image.bytesPerLine()));
    return ZXing::ReadBarcode(view, hints);
}

void expectRoundTrip(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (int modulePixels : {2, 3}) {
            SCOPED_TRACE(SymbologyName(c.type) + " '" + c.data + "' add-on '" + c.addOn + "' at " +
                         std::to_string(modulePixels) + " px per module");
            TStBarCode bc;
            bc.BeginLoad();
            bc.SetBarCodeType(c.type);
            bc.SetCode(c.data);
            bc.SetSupplementalCode(c.addOn);
            bc.SetAddCheckChar(c.addCheckChar);
            bc.SetBarNarrowToWideRatio(c.wideRatio);
            bc.EndLoad();
            ASSERT_GT(bc.Elements().Count(), 0);
            const QImage image = test_support::RenderSymbol(bc, modulePixels);
            const ZXing::Result r = decode(image, c);
            ASSERT_TRUE(r.isValid()) << "not decoded";
            EXPECT_EQ(r.text(), quill::markup::FromStoredText(c.expected).toStdString());
            if (!c.identifier.empty()) {
                EXPECT_EQ(r.symbologyIdentifier(), c.identifier);
            }
        }
    }
}

} // namespace

TEST(LinearRoundTrip, EanAndUpc) {
    expectRoundTrip({
        {bcUPC_A, "03600029145", "036000291452"},                // check digit computed
        {bcUPC_A, "036000291452", "036000291452"},               // check digit given
        {bcUPC_A, "03600029145", "036000291452 12", "12"},       // 2-digit add-on
        {bcUPC_A, "03600029145", "036000291452 52495", "52495"}, // 5-digit add-on
        {bcUPC_E, "123456", "01234565"},                         // expands to 01234500006
        {bcUPC_E, "042100", "00421001"},                         // expands to 00400000210
        {bcUPC_E, "123456", "01234565 07", "07"},
        {bcEAN_8, "9638507", "96385074"},
        {bcEAN_8, "96385074", "96385074 99", "99"},
        {bcEAN_13, "400638133393", "4006381333931"},
        {bcEAN_13, "0012345678905", "0012345678905"}, // first digit 0: all set A
        {bcEAN_13, "978020137962", "9780201379624 90000", "90000"},
        {bcEAN_13, "590123412345", "5901234123457 53", "53"},
    });
}

TEST(LinearRoundTrip, Interleaved2of5) {
    expectRoundTrip({
        {bcInterleaved2of5, "1234567", "12345670"},         // odd length + check: no zero
        {bcInterleaved2of5, "123456", "01234565"},          // even length + check: leading zero
        {bcInterleaved2of5, "12345", "012345", {}, false},  // odd without check: leading zero
        {bcInterleaved2of5, "123456", "123456", {}, false}, // even without check
        {bcInterleaved2of5, "00123456789", "001234567895", {}, true, 3},
    });
}

TEST(LinearRoundTrip, Codabar) {
    expectRoundTrip({
        {bcCodabar, "a1234b", "A1234B"},
        {bcCodabar, "C0123456789-$:/.+D", "C0123456789-$:/.+D"},
        {bcCodabar, "d31117013206375a", "D31117013206375A", {}, true, 3},
    });
}

TEST(LinearRoundTrip, Code39) {
    expectRoundTrip({
        {bcCode39, "CODE39", "CODE39"}, // check value 32 ('W') verified
        {bcCode39, "*ABC*", "ABC"},
        {bcCode39, "abc-123", "ABC-123"}, // upper-cased on assignment
        {bcCode39, "0123456789 -.$/+%", "0123456789 -.$/+%", {}, false},
        {bcCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {bcCode39, "+H+E+L+L+O/A", "hello!"},      // full ASCII by shift pairs
        {bcCode39, "WIDE3", "WIDE3", {}, true, 3}, // wide stays 2 modules
    });
}

TEST(LinearRoundTrip, Code93) {
    std::string allAscii;
    for (int c = 1; c < 128; ++c)
        allAscii += static_cast<char>(c);
    expectRoundTrip({
        {bcCode93, "CODE93", "CODE93"},
        {bcCode93, "Hello, World!", "Hello, World!"}, // full ASCII pairs
        {bcCode93, "a+b", "a+b"},
        {bcCode93, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"}, // C weights wrap
        {bcCode93, "0123456789-. $/+%", "0123456789-. $/+%"},
        {bcCode93, allAscii.substr(0, 40), allAscii.substr(0, 40)},
        {bcCode93, allAscii.substr(40, 50), allAscii.substr(40, 50)},
        {bcCode93, allAscii.substr(90), allAscii.substr(90)},
        {bcCode93, std::string("A\0B", 3), std::string("A\0B", 3)}, // NUL as (%)U
    });
}

TEST(LinearRoundTrip, Code128) {
    std::string printable, pairs;
    for (int c = 32; c < 127; ++c)
        printable += static_cast<char>(c);
    for (int i = 0; i < 100; ++i)
        pairs += std::to_string(i / 10) + std::to_string(i % 10);
    expectRoundTrip({
        {bcCode128, "12", "12"},         // starts in C
        {bcCode128, "1234", "1234"},     // starts in C
        {bcCode128, "123", "123"},       // stays in B
        {bcCode128, "123456", "123456"}, // B, then Code C
        {bcCode128, "12345", "12345"},   // odd run: 1 in B, then C
        {bcCode128, "AB12cd", "AB12cd"},
        {bcCode128, "AB1234567cd", "AB1234567cd"}, // C in the middle and back to B
        {bcCode128, "a\tb", "a\tb"},               // Shift into A for one control character
        {bcCode128,
         "\x01\x02"
         "AB",
         "\x01\x02"
         "AB"},                                  // start A
        {bcCode128, "x\x01\x02y", "x\x01\x02y"}, // Code A for two control characters, Code B back
        {bcCode128,
         "\x01"
         "a\x02",
         "\x01"
         "a\x02"}, // Shift into B from A
        {bcCode128,
         "\x80"
         "A",
         std::string("\0A", 2)}, // 0x80 is NUL of subset A
        {bcCode128, printable, printable},
        {bcCode128, pairs, pairs},
        {bcCode128,
         "\xC1"
         "0104012345678901",
         "0104012345678901",
         {},
         true,
         2,
         "]C1"}, // FNC1 first
        {bcCode128,
         "\xC1"
         "10ABC\xC1"
         "21XYZ",
         "10ABC\x1D"
         "21XYZ",
         {},
         true,
         2,
         "]C1"},
    });
}
