// The linear component: properties and their rules, validation, human-readable text, sizing and
// the layout that the painter adapter draws.

#include "LinearRender.h"
#include "barcode/Barcode1D.h"
#include "markup/StoredText.h"

#include <gtest/gtest.h>
#include <random>

using namespace quill::barcode;

namespace {

// Fixed text metrics, so layout positions can be checked exactly.
class FixedMeasure : public TStTextMeasure {
public:
    // Each text line is 0.1 high, so the layout tests take th = 0.1: with a height of 1 the bars
    // get 1 − 1.25 × 0.1 = 0.875.
    double TextHeight() const override { return 0.1; }
    // Each byte is 0.05 wide, so a one-digit glyph such as the leading "0" of UPC-A is 0.05 wide,
    // and its x is exactly the left edge minus 0.05.
    double TextWidth(std::string_view text) const override { return 0.05 * static_cast<double>(text.size()); }
};

// The type, code and add-on are set between BeginLoad and EndLoad, so the setters in between are
// taken together and the symbol is built once from all three.
std::unique_ptr<TStBarCode> make(TStBarCodeType type, std::string_view code, std::string_view addOn = {}) {
    auto bc = std::make_unique<TStBarCode>();
    bc->BeginLoad();
    bc->SetBarCodeType(type);
    bc->SetCode(code);
    bc->SetSupplementalCode(addOn);
    bc->EndLoad();
    return bc;
}

// Joins the glyph characters in layout order, so a test can check which digits went to which group
// with one string.
std::string glyphText(const TStBarLayout& l) {
    std::string s;
    for (const auto& g : l.glyphs)
        s += g.ch;
    return s;
}

} // namespace

// A freshly made component is UPC-A with a twelve-digit default code, and it is already encoded
// without any setter being called.
TEST(LinearComponent, Defaults) {
    TStBarCode bc;
    EXPECT_EQ(bc.BarCodeType(), bcUPC_A);
    EXPECT_EQ(bc.Code(), "123456789012");
    EXPECT_TRUE(bc.AddCheckChar());
    EXPECT_DOUBLE_EQ(bc.BarWidth(), 0.012);
    EXPECT_DOUBLE_EQ(bc.BarToSpaceRatio(), 1.0);
    EXPECT_EQ(bc.BarNarrowToWideRatio(), 2);
    EXPECT_FALSE(bc.BearerBars());
    EXPECT_TRUE(bc.TallGuardBars());
    EXPECT_TRUE(bc.ShowCode());
    EXPECT_EQ(bc.ShowCodeAlign(), csCenter);
    EXPECT_FALSE(bc.ShowGuardChars());
    EXPECT_EQ(bc.SupplementalCode(), "");
    EXPECT_FALSE(bc.ExtendedSyntax());
    EXPECT_EQ(bc.Code128Subset(), csCodeA);
    EXPECT_EQ(bc.BarColor(), 0u);
    EXPECT_EQ(bc.Color(), 0xFFFFFFu);
    EXPECT_EQ(bc.Font(), (TStBarFont{"Arial", 9.0, 0}));
    // The default code is built at once: 95 modules of UPC-A.
    EXPECT_EQ(bc.ModulePattern().size(), 95u);
}

// OnChange counts notifications. The widths −1 and 0 are out of range, and 0.012 equals the
// default, so none of them notifies.
TEST(LinearComponent, SetterRules) {
    TStBarCode bc;
    int changes = 0;
    bc.OnChange = [&] { ++changes; };

    bc.SetBarWidth(-1);
    bc.SetBarWidth(0);
    bc.SetBarWidth(0.012);
    EXPECT_EQ(changes, 0) << "unchanged or out-of-range widths are ignored";
    bc.SetBarWidth(0.02);
    EXPECT_EQ(changes, 1);

    // ShowCode follows ShowCodeAlign: csNone hides the text, and any other alignment shows it.
    bc.SetShowCodeAlign(csNone);
    EXPECT_FALSE(bc.ShowCode());
    bc.SetShowCodeAlign(csRight);
    EXPECT_TRUE(bc.ShowCode());

    // Code 39 keeps its text upper case.
    bc.SetBarCodeType(bcCode39);
    bc.SetCode("abc-1");
    EXPECT_EQ(bc.Code(), "ABC-1");
    // Codabar keeps its text lower case, start and stop letters included.
    bc.SetBarCodeType(bcCodabar);
    bc.SetCode("A123B");
    EXPECT_EQ(bc.Code(), "a123b");

    struct AddOnCase {
        const char* given;
        const char* kept;
    };
    // An add-on keeps 2 or 5 digits. The examples: "123" and "1234" are cut to "12", "1234567" is
    // cut to "12345", and a single digit is dropped altogether.
    for (const AddOnCase& c : {AddOnCase{"123", "12"}, AddOnCase{"1234", "12"}, AddOnCase{"1234567", "12345"},
                               AddOnCase{"1", ""}, AddOnCase{"12", "12"}, AddOnCase{"", ""}}) {
        SCOPED_TRACE(c.given);
        bc.SetSupplementalCode(c.given);
        EXPECT_EQ(bc.SupplementalCode(), c.kept);
    }

    // The ratio of bars to spaces is fixed at 1 for the symbologies that define it so.
    bc.BeginLoad();
    // The current code "a123b" cannot be encoded as EAN-13 (changing the type alone raises, as
    // shown below), so the type and the code change together inside a load.
    bc.SetBarCodeType(bcEAN_13);
    bc.SetCode("400638133393");
    bc.EndLoad();
    // EAN-13 takes a bar-to-space ratio of 2. Switching to Code 128 resets it to 1, and later
    // attempts to set it are ignored.
    bc.SetBarToSpaceRatio(2);
    EXPECT_DOUBLE_EQ(bc.BarToSpaceRatio(), 2.0);
    bc.SetBarCodeType(bcCode128);
    EXPECT_DOUBLE_EQ(bc.BarToSpaceRatio(), 1.0);
    bc.SetBarToSpaceRatio(2);
    EXPECT_DOUBLE_EQ(bc.BarToSpaceRatio(), 1.0);

    // A narrow-to-wide ratio of 1 is refused, and the previous 2 stays.
    bc.SetBarNarrowToWideRatio(1);
    EXPECT_EQ(bc.BarNarrowToWideRatio(), 2) << "a wide element must be wider than a narrow one";
}

// '#' is not in Code 39, and the exception carries only the generic text "Barcode Error".
TEST(LinearComponent, EncodingErrorsRaiseFromSetters) {
    TStBarCode bc;
    bc.SetBarCodeType(bcCode39);
    try {
        bc.SetCode("ABC#");
        FAIL() << "no exception";
    } catch (const E1DBarcodeError& e) {
        EXPECT_STREQ(e.what(), "Barcode Error");
    }
    // The text is kept although it could not be encoded.
    EXPECT_EQ(bc.Code(), "ABC#");
    // A '*' inside the data would end the symbol early for a scanner.
    EXPECT_THROW(bc.SetCode("AB*C"), E1DBarcodeError);
    // Stars at both ends are the symbol's own start and stop characters, not data, so this code
    // encodes.
    EXPECT_NO_THROW(bc.SetCode("*ABC*"));
    // Changing the symbology rebuilds too, so a code it cannot take raises from that setter.
    EXPECT_THROW(bc.SetBarCodeType(bcEAN_13), quill::markup::EConvertError);
    // The type change took effect despite the raise. This code is read as EAN-13 digits, and the
    // message names 'X', the first character that is not a digit.
    try {
        bc.SetCode("12345X");
        FAIL() << "no exception";
    } catch (const quill::markup::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'X' is not a valid integer value");
    }
    // More than 255 digits is the range error, as for the other symbologies.
    for (const TStBarCodeType type : {bcEAN_13, bcEAN_8, bcUPC_A, bcUPC_E}) {
        TStBarCode ean;
        ean.SetBarCodeType(type);
        EXPECT_THROW(ean.SetCode(std::string(256, '1')), std::out_of_range) << int(type);
        EXPECT_NO_THROW(ean.SetCode(std::string(255, '1'))) << int(type);
    }
    // 300 letters raise std::out_of_range from SetCode, while IsValidBarcodeText reports the same
    // text as vrBadCharacter (see the Validation cases).
    bc.SetBarCodeType(bcCode128);
    EXPECT_THROW(bc.SetCode(std::string(300, 'A')), std::out_of_range);
    // An empty code builds nothing and measures nothing, without raising.
    bc.SetCode("");
    EXPECT_EQ(bc.Elements().Count(), 0);
    EXPECT_EQ(bc.GetSymbolWidth(), 0.0f);
    EXPECT_TRUE(bc.Layout(0, 0, 1, 1, FixedMeasure()).bars.empty());
}

// Worked check digit for UPC-A "03600029145": the odd-position digits 0+6+0+2+1+5 = 14, times 3
// gives 42; the even-position digits 3+0+0+9+4 = 16; 58 needs 2 to reach 60. So "…452" is valid
// and "…453" is a bad check character. Eleven digits are valid because the check digit is added.
TEST(LinearComponent, Validation) {
    struct Case {
        TStBarCodeType type;
        std::string text;
        ValidationResult expected;
    };
    const std::vector<Case> cases = {
        {bcUPC_A, "03600029145", vrValid},
        {bcUPC_A, "036000291452", vrValid},
        {bcUPC_A, "036000291453", vrBadCheckChar},
        {bcUPC_A, "12345", vrBadLength},
        {bcUPC_A, "0360002914520", vrBadLength},
        {bcUPC_A, "0360002914A", vrBadCharacter},
        {bcUPC_A, "", vrBadLength},
        {bcUPC_E, "123456", vrValid},
        {bcUPC_E, "12345", vrBadLength},
        {bcUPC_E, "12345-", vrBadCharacter},
        {bcEAN_8, "9638507", vrValid},
        {bcEAN_8, "96385074", vrValid},
        {bcEAN_8, "96385075", vrBadCheckChar},
        {bcEAN_8, "963850", vrBadLength},
        {bcEAN_13, "400638133393", vrValid},
        {bcEAN_13, "4006381333931", vrValid},
        {bcEAN_13, "4006381333932", vrBadCheckChar},
        {bcEAN_13, "40063813339", vrBadLength},
        {bcEAN_13, "40063813339 ", vrBadCharacter},
        {bcInterleaved2of5, "12345", vrValid},
        {bcInterleaved2of5, "12 45", vrBadCharacter},
        {bcCodabar, "A0123456789-$:/.+B", vrValid},
        {bcCodabar, "c12d", vrValid},
        {bcCodabar, "e12f", vrBadCharacter},
        {bcCode11, "123-45", vrValid},
        {bcCode11, "123.45", vrBadCharacter},
        {bcCode39, "*abc-123*", vrValid},
        {bcCode39, "AB*C", vrBadCharacter},
        {bcCode39, "AB#", vrBadCharacter},
        {bcCode93, "Hello, World!", vrValid},
        {bcCode93, "caf\xE9", vrBadCharacter},
        {bcCode128,
         "\xC1"
         "0104012345678901",
         vrValid},
        {bcCode128, "caf\xE9", vrBadCharacter},
        {bcCode128, std::string(300, 'A'), vrBadCharacter},
        {bcPDF417, "anything", vrValid},
    };
    // The symbology name and the text label each case, so a failing row can be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(SymbologyName(c.type) + " '" + c.text + "'");
        EXPECT_EQ(IsValidBarcodeText(c.type, c.text), c.expected);
    }
}

// The enum values 0 to 11 follow this order of names. Lookup ignores case ("code128"), and an
// unknown or empty name falls back to UPC-A.
TEST(LinearComponent, Names) {
    const char* names[] = {"UPCA",   "UPCE",   "EAN8",   "EAN13",   "INTER25", "CODEBAR",
                           "CODE11", "CODE39", "CODE93", "CODE128", "PDF417",  "MAXICODE"};
    for (int i = 0; i < 12; ++i) {
        const auto t = static_cast<TStBarCodeType>(i);
        EXPECT_EQ(SymbologyName(t), names[i]);
        EXPECT_EQ(SymbologyFromName(names[i]), t);
    }
    EXPECT_EQ(SymbologyFromName("code128"), bcCode128);
    EXPECT_EQ(SymbologyFromName("QR"), bcUPC_A);
    EXPECT_EQ(SymbologyFromName(""), bcUPC_A);
}

// A UPC-A code shorter than eleven digits is shown padded with zeros. Twelve given digits are
// shown as typed, even with a wrong check digit.
TEST(LinearComponent, DisplayText) {
    struct Case {
        TStBarCodeType type;
        std::string code;
        std::string expected;
        bool guardChars = false;
        bool extended = false;
        bool addCheckChar = true;
    };
    const std::vector<Case> cases = {
        {bcUPC_A, "03600029145", "036000291452"},
        {bcUPC_A, "036000291459", "036000291459"},
        {bcUPC_A, "12345", "123450000000"},
        {bcUPC_E, "1234", "123400"},
        {bcEAN_8, "9638507", "96385074"},
        {bcEAN_13, "400638133393", "4006381333931"},
        {bcInterleaved2of5, "1234567", "1234567"},
        {bcInterleaved2of5, "123456", "0123456"},
        {bcInterleaved2of5, "12345", "012345", false, false, false},
        {bcCodabar, "a1234b", "1234"},
        {bcCodabar, "a1234b", "a1234b", true},
        {bcCode39, "ABC", "ABC"},
        {bcCode39, "ABC", "*ABC*", true},
        {bcCode39, "*ABC", "*ABC*", true},
        {bcCode11, "123-45", "123-45"},
        {bcCode93, "A\tB", "A B"},
        {bcCode128, "A\tB", "A B"},
        {bcCode128, "a\\Bc\\\\d", "a\\Bc\\\\d"},
        {bcCode128, "a\\Bc\\\\d\\x", "a  c \\d\\x", false, true},
    };
    // For Interleaved 2 of 5 the digits pair up. "123456" plus its check character makes 7, so a
    // leading 0 is shown. With AddCheckChar off, "12345" alone is odd and also gets the 0. The
    // check character itself is never shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(SymbologyName(c.type) + " '" + c.code + "'");
        TStBarCode bc;
        bc.BeginLoad();
        bc.SetBarCodeType(c.type);
        bc.SetCode(c.code);
        bc.SetShowGuardChars(c.guardChars);
        bc.SetExtendedSyntax(c.extended);
        bc.SetAddCheckChar(c.addCheckChar);
        bc.EndLoad();
        EXPECT_EQ(bc.DisplayText(), c.expected);
    }
}

// At ratio 1, 95 modules × 0.012 give 1.14.
TEST(LinearComponent, WidthAndFit) {
    auto bc = make(bcEAN_13, "400638133393");
    // 95 modules: 59 bar modules... whatever the split, the width is modules x BarWidth at ratio 1.
    EXPECT_NEAR(bc->GetSymbolWidth(), 95 * 0.012, 1e-6);
    int barModules = 0, spaceModules = 0;
    for (const TStBarData& d : bc->Elements())
        ((d.Kind & ekSpace) ? spaceModules : barModules) += d.Modules;
    // At ratio 2, each space module counts half.
    bc->SetBarToSpaceRatio(2);
    EXPECT_NEAR(bc->GetSymbolWidth(), (barModules + spaceModules / 2.0) * 0.012, 1e-6);

    // A target width of 0 is ignored. Fitting to twice the width doubles BarWidth from 0.012 to
    // 0.024.
    bc->FitToWidth(0);
    EXPECT_DOUBLE_EQ(bc->BarWidth(), 0.012);
    bc->FitToWidth(2 * bc->GetSymbolWidth());
    EXPECT_NEAR(bc->BarWidth(), 0.024, 1e-7);

    // The main symbol is 95 modules, followed by a 7-module gap and 47 modules for a five-digit
    // add-on.
    auto withAddOn = make(bcUPC_A, "03600029145", "52495");
    EXPECT_NEAR(withAddOn->GetSymbolWidth(), (95 + 7 + 47) * 0.012, 1e-6);
}

// With H = 1: barH = 0.875 and ext = min(0.0875, 0.025) = 0.025. The glyph order puts the
// number-system digit "0" first, then the check digit "2", then the left and right groups of five.
TEST(LinearComponent, UpcALayout) {
    auto bc = make(bcUPC_A, "03600029145");
    const FixedMeasure m;
    const float L = 1, T = 2, W = 2, H = 1;
    const TStBarLayout l = bc->Layout(L, T, W, H, m);
    const double th = 0.1, barH = H - 1.25 * th, ext = std::min(0.1 * barH, th / 4);
    const double wMain = 95 * 0.012;

    ASSERT_EQ(glyphText(l), "0"
                            "2"
                            "36000"
                            "29145");
    // 2 + 0.875 + 0.1 = 2.975 is the baseline shared by every glyph.
    const double baseline = T + barH + th;
    EXPECT_NEAR(l.glyphs[0].x, L - 0.05, 1e-9);  // ends at the symbol's left edge
    EXPECT_NEAR(l.glyphs[1].x, L + wMain, 1e-9); // starts at its right edge
    for (const auto& g : l.glyphs)
        EXPECT_NEAR(g.baseline, baseline, 1e-9);
    // The left group starts after the first bar of digit 1 (set A of 0: 0001101, its first bar
    // the 4th module, 3 guard modules before it) and ends after the first bar of the centre guard.
    EXPECT_NEAR(l.glyphs[2].x, L + (3 + 4) * 0.012, 1e-9);
    // The left group ends after 3 guard modules, 42 modules of six digits, and the 2 modules up to
    // the end of the first bar of the centre guard. The five digits advance by 0.95 of a fifth of
    // that span.
    const double leftEnd = L + (3 + 42 + 2) * 0.012;
    EXPECT_NEAR(l.glyphs[3].x - l.glyphs[2].x, 0.95 * (leftEnd - l.glyphs[2].x) / 5, 1e-9);
    // The right group: after the first bar of digit 7 (set C of 2: 1101100), up to the first bar
    // of the end guard.
    const double rightStart = L + (3 + 42 + 5 + 1) * 0.012, rightEnd = L + (3 + 42 + 5 + 42 + 1) * 0.012;
    EXPECT_NEAR(l.glyphs[7].x, rightStart, 1e-9);
    EXPECT_NEAR(l.glyphs[8].x - l.glyphs[7].x, 0.95 * (rightEnd - rightStart) / 5, 1e-9);
    // UPC-A text is placed as single glyphs only, never as a text line.
    EXPECT_TRUE(l.lines.empty());

    // Guard bars reach below the others by twice the guard extension.
    ASSERT_FALSE(l.bars.empty());
    // The first bar is the start guard, so it is 0.875 + 0.05 = 0.925 high.
    EXPECT_NEAR(l.bars.front().h, barH + 2 * ext, 1e-9);
    bool sawDigitBar = false;
    for (const auto& r : l.bars)
        sawDigitBar = sawDigitBar || std::abs(r.h - barH) < 1e-9;
    EXPECT_TRUE(sawDigitBar);
}

// With an add-on, the check digit "2" moves into the right group, and the add-on digits "12" take
// glyph slots 1 and 2.
TEST(LinearComponent, AddOnLayout) {
    auto bc = make(bcUPC_A, "03600029145", "12");
    const FixedMeasure m;
    const TStBarLayout l = bc->Layout(0, 0, 2, 1, m);
    // The check digit joins the right group; the add-on digits are spread over the add-on.
    EXPECT_EQ(glyphText(l), "0"
                            "12"
                            "36000"
                            "291452");
    // Here q = 0.875 / 4 = 0.21875. The first add-on digit starts at module 102 (x = 1.224), with
    // its baseline at 0.30875.
    const double th = 0.1, barH = 1 - 1.25 * th, q = barH / 4;
    EXPECT_NEAR(l.glyphs[1].x, (95 + 7) * 0.012, 1e-9);
    EXPECT_NEAR(l.glyphs[1].baseline, q + 0.9 * th, 1e-9);
    // Add-on bars start below the add-on text.
    const auto& last = l.bars.back();
    EXPECT_NEAR(last.y, q + th, 1e-9);
    EXPECT_NEAR(last.h, barH - q - th, 1e-9);
}

// With the text hidden, every bar, the add-on bars included, runs from y = 0 over the full height
// of 1.
TEST(LinearComponent, HiddenTextUsesFullHeight) {
    auto bc = make(bcUPC_A, "03600029145", "12");
    bc->SetShowCodeAlign(csNone);
    const TStBarLayout l = bc->Layout(0, 0, 2, 1, FixedMeasure());
    EXPECT_TRUE(l.glyphs.empty());
    EXPECT_TRUE(l.lines.empty());
    for (const auto& r : l.bars) {
        EXPECT_DOUBLE_EQ(r.y, 0);
        EXPECT_DOUBLE_EQ(r.h, 1);
    }
}

// For a symbology without digit groups, the text is one line aligned as set. It sits at barH + ext
// = 0.9 and spans the symbol's width.
TEST(LinearComponent, TextLineAndGuards) {
    auto bc = make(bcInterleaved2of5, "1234567");
    bc->SetShowCodeAlign(csRight);
    const TStBarLayout l = bc->Layout(0, 0, 2, 1, FixedMeasure());
    const double th = 0.1, barH = 1 - 1.25 * th, ext = std::min(0.1 * barH, th / 4);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].text, "1234567");
    EXPECT_EQ(l.lines[0].align, csRight);
    EXPECT_NEAR(l.lines[0].y, barH + ext, 1e-9);
    EXPECT_NEAR(l.lines[0].w, bc->GetSymbolWidth(), 1e-6);
    // The start and stop bars carry the guard flag and are drawn tall.
    EXPECT_NEAR(l.bars.front().h, barH + 2 * ext, 1e-9);
    EXPECT_NEAR(l.bars.back().h, barH + 2 * ext, 1e-9);

    // With bearer bars, d = 3 × 0.012 = 0.036. The first rectangle is the top bearer, starting one
    // bar width left of the symbol; the second is the bottom bearer at barH − d. The symbol's bars
    // run between them, from d, with a height of barH − 2d.
    bc->SetTallGuardBars(false);
    bc->SetBearerBars(true);
    const TStBarLayout b = bc->Layout(0, 0, 2, 1, FixedMeasure());
    const double d = 3 * bc->BarWidth();
    ASSERT_GE(b.bars.size(), 3u);
    EXPECT_NEAR(b.bars[0].x, -bc->BarWidth(), 1e-9);
    EXPECT_NEAR(b.bars[0].h, d, 1e-9);
    EXPECT_NEAR(b.bars[1].y, d + barH - 2 * d, 1e-9);
    EXPECT_NEAR(b.bars[2].y, d, 1e-9);
    EXPECT_NEAR(b.bars[2].h, barH - 2 * d, 1e-9);
}

// The image is read 30 pixels in from the left edge, which the test takes as the quiet zone. Each
// module is 3 pixels, and all 3 must agree. Both sides of the symbol must be light.
TEST(LinearComponent, PaintedBarsFollowTheModules) {
    // Painting at 3 pixels per module: the middle row of the image is the module pattern.
    auto bc = make(bcCode128, "Quill-128");
    bc->SetShowCodeAlign(csNone);
    const QImage image = test_support::RenderSymbol(*bc, 3);
    const std::string pattern = bc->ModulePattern();
    const int y = image.height() / 2, quiet = 30;
    std::string row;
    for (int x = quiet; x < quiet + 3 * static_cast<int>(pattern.size()); x += 3) {
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(qGray(image.pixel(x + k, y)) < 128, qGray(image.pixel(x, y)) < 128)
                << "ragged edge at " << x;
        row += qGray(image.pixel(x, y)) < 128 ? '1' : '0';
    }
    EXPECT_EQ(row, pattern);
    EXPECT_GT(qGray(image.pixel(quiet - 1, y)), 128);
    EXPECT_GT(qGray(image.pixel(quiet + 3 * static_cast<int>(pattern.size()), y)), 128);
}

// AddModules reads each character as a module width: '0' becomes a one-module space and keeps the
// flags except ekAddOnBar, while other digits become bars with all the given flags. AddWidths
// alternates bar and space, and AddNarrowWide maps '0' to 1 and '1' to 3. Each call starts again
// with a bar.
TEST(LinearComponent, PatternRoutines) {
    TStBarCodeInfo info;
    info.AddModules("1031", ekAddOnBar | ekGap | ekGuard);
    info.AddWidths("213");
    info.AddNarrowWide("01", 3);
    const std::vector<TStBarData> expected = {{1, ekAddOnBar | ekGap | ekGuard},
                                              {1, ekSpace | ekGap | ekGuard},
                                              {3, ekAddOnBar | ekGap | ekGuard},
                                              {1, ekAddOnBar | ekGap | ekGuard},
                                              {2, ekBar},
                                              {1, ekSpace},
                                              {3, ekBar},
                                              {1, ekBar},
                                              {3, ekSpace}};
    ASSERT_EQ(info.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < info.Count(); ++i)
        EXPECT_EQ(info[i], expected[static_cast<std::size_t>(i)]) << i;
}

// The fixed seed makes every run draw the same texts, so a failure can be reproduced.
TEST(LinearComponent, ValidationAgreesWithTheEncoders) {
    // Random texts over every linear symbology: validation never raises, a text it accepts always
    // encodes, and a text it refuses for its characters never encodes.
    std::mt19937 random(20240611);
    const std::string alphabet = "0123456789ABCDabcdXYZxyz-$:/.+%* \t\\\x01\x1F\x7F\x80\xC1\xC4\xE9";
    for (int t = bcUPC_A; t <= bcCode128; ++t) {
        const auto type = static_cast<TStBarCodeType>(t);
        SCOPED_TRACE(SymbologyName(type));
        for (int n = 0; n < 400; ++n) {
            std::string text(random() % 24, ' ');
            for (char& c : text)
                c = alphabet[random() % alphabet.size()];
            const ValidationResult r = IsValidBarcodeText(type, text);
            TStBarCode bc;
            bc.SetBarCodeType(type);
            // Both exception types count as a refusal; any other exception fails the test.
            bool encoded = true;
            try {
                bc.SetCode(text);
            } catch (const E1DBarcodeError&) {
                encoded = false;
            } catch (const quill::markup::EConvertError&) {
                encoded = false;
            }
            // A length or check fault may still encode, since the encoder adds or pads where it
            // can.
            if (r == vrValid || r == vrBadLength || r == vrBadCheckChar) {
                EXPECT_TRUE(encoded) << "'" << text << "' validated as " << r;
            }
            // An empty text encodes without raising, so it is left out of the refusal rule.
            if (r == vrBadCharacter) {
                EXPECT_FALSE(encoded && !text.empty()) << "'" << text << "'";
            }
        }
    }
}
