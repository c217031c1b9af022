// The symbol interface shared by every family: the table's rows make their components, validation
// says what is wrong and where, the exceptions carry that reason, and one painter adapter draws
// linear and 2D geometry alike.

#include "barcode/Barcode1D.h"
#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"
#include "barcode/SymbolPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quill::barcode;

// Tests the symbology table and the components it makes. Each kSymbologies row must produce a
// component whose type, info, linear class, text font and module width agree with that row, and
// whose markup name maps back to the type. Linear rows are also probed: the ratio, check-character
// and narrow-to-wide settings must change the symbol exactly as the row's flags say. Validation
// cases check kind, zero-based position and offending character, with messages counting from one.
// The exceptions carry that reason while their what() text stays fixed. A final test paints a
// linear and a 2D component through PaintComponent and requires the ink to lie within
// PaintedBounds.
TEST(SymbologyTable, EveryRowMakesItsComponent) {
    for (const SymbologyInfo& info : kSymbologies) {
        SCOPED_TRACE(std::string(info.markupName));
        const std::unique_ptr<TStBarcodeComponent> c = MakeComponent(info.type);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Symbology(), info.type);
        EXPECT_EQ(&c->Info(), &info);
        EXPECT_EQ(dynamic_cast<TStBarCode*>(c.get()) != nullptr, info.linear);
        EXPECT_EQ(c->TextFont() != nullptr, info.humanReadable);
        // MaxiCode has one fixed size; its module width setting stays 0.
        EXPECT_EQ(c->ModuleWidth() > 0, info.type != bcMaxiCode);
        EXPECT_EQ(symbologyFromMarkupName(info.markupName), info.type);
    }
    // The value one past the last row gives no component.
    EXPECT_FALSE(MakeComponent(static_cast<TStBarCodeType>(kSymbologies.size())));
}

TEST(SymbologyTable, CapabilitiesMatchTheComponents) {
    for (const SymbologyInfo& info : kSymbologies) {
        if (!info.linear) continue;
        SCOPED_TRACE(std::string(info.markupName));
        const std::unique_ptr<TStBarcodeComponent> made = MakeComponent(info.type);
        // The previous test ties info.linear to being a TStBarCode, so the reference cast of a
        // linear row's component does not throw.
        auto& bc = dynamic_cast<TStBarCode&>(*made);
        // Symbologies of unit ratio refuse any other ratio.
        bc.SetBarToSpaceRatio(2.0);
        EXPECT_EQ(bc.BarToSpaceRatio() == 1.0, info.unitRatio);
        // A check character that can be switched off changes the symbol when it is.
        bc.SetCode(info.type <= bcEAN_13    ? "123456"
                   : info.type == bcGS1_128 ? "(01)09501101530003"
                                            : "12345");
        const std::string with = bc.ModulePattern();
        bc.SetAddCheckChar(false);
        EXPECT_EQ(bc.ModulePattern() != with, info.optionalCheckChar);
        // The narrow-to-wide ratio changes the symbol only where it is a setting.
        bc.SetBarNarrowToWideRatio(3);
        const std::string wider = bc.ModulePattern();
        bc.SetBarNarrowToWideRatio(2);
        EXPECT_EQ(bc.ModulePattern() != wider, info.wideToNarrow);
    }
    // Only the four UPC and EAN rows support add-ons, listed by markup name in table order and
    // joined by comma and space.
    EXPECT_EQ(markupNamesWhere([](const SymbologyInfo& s) { return s.supportsAddOn; }),
              "UPCA, UPCE, EAN8, EAN13");
}

TEST(Validation, ReasonsAcrossSymbologies) {
    struct Case {
        TStBarCodeType type;
        std::string text;
        ValidationResult kind;
        int position;
        char character;
    };
    // Position is the zero-based index of the offending character, or -1 when the fault is the
    // length, or for Code 128 of 300 letters; a wrong check character is reported at its own index
    // with that character.
    const std::vector<Case> cases = {
        {bcUPC_A, "036000291452", vrValid, -1, 0},
        {bcUPC_A, "036000291453", vrBadCheckChar, 11, '3'},
        {bcUPC_A, "12345", vrBadLength, -1, 0},
        {bcUPC_A, "0360002914A", vrBadCharacter, 10, 'A'},
        {bcUPC_E, "12345-", vrBadCharacter, 5, '-'},
        {bcUPC_E, "1234567", vrBadLength, -1, 0},
        {bcEAN_8, "96385075", vrBadCheckChar, 7, '5'},
        {bcEAN_13, "4006381333932", vrBadCheckChar, 12, '2'},
        {bcEAN_13, " 00638133393", vrBadCharacter, 0, ' '},
        {bcInterleaved2of5, "12 45", vrBadCharacter, 2, ' '},
        {bcCodabar, "e12f", vrBadCharacter, 0, 'e'},
        {bcCode11, "123.45", vrBadCharacter, 3, '.'},
        {bcCode39, "AB*C", vrBadCharacter, 2, '*'},
        {bcCode39, "ab#", vrBadCharacter, 2, '#'},
        {bcCode39, "*AB*", vrValid, -1, 0},
        {bcCode93, "caf\xE9", vrBadCharacter, 3, '\xE9'},
        {bcCode128, "\xE9t\xE9", vrBadCharacter, 0, '\xE9'},
        {bcCode128, std::string(300, 'A'), vrBadCharacter, -1, 0},
        {bcPDF417, "anything", vrValid, -1, 0},
        {bcPDF417, "A\\G12x456", vrBadCharacter, 1, '\\'},
        {bcPDF417, std::string(3000, '\x01'), vrBadLength, -1, 0},
        {bcMaxiCode, "AB\\300", vrBadCharacter, 2, '\\'},
        {bcMaxiCode, std::string(200, 'A'), vrBadLength, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SymbologyName(c.type) + " '" + c.text.substr(0, 20) + "'");
        const TValidation v = ValidateBarcodeText(c.type, c.text);
        EXPECT_EQ(v.kind, c.kind) << v.message;
        EXPECT_EQ(v.position, c.position);
        EXPECT_EQ(v.character, c.character);
        // A message is present exactly when the text is not valid.
        EXPECT_EQ(v.message.empty(), c.kind == vrValid);
        // IsValidBarcodeText must give the same kind as the full validation.
        EXPECT_EQ(IsValidBarcodeText(c.type, c.text), c.kind);
    }
    // The message names the character and counts positions from one.
    EXPECT_EQ(ValidateBarcodeText(bcCode39, "AB#").message, "'#' at position 3 cannot be encoded");
    EXPECT_EQ(ValidateBarcodeText(bcEAN_8, "96385075").message,
              "check character '5' at position 8 should be '4'");
    // DescribeValidation puts the kind before the message and writes a byte above 0x7F as hex.
    EXPECT_EQ(DescribeValidation(ValidateBarcodeText(bcCode93, "caf\xE9")),
              "bad character: character 0xE9 at position 4 cannot be encoded");
}

TEST(Validation, ExceptionsCarryTheReason) {
    // SetCode validates, and on bad text it throws rather than storing the code.
    TStBarCode bc;
    bc.SetBarCodeType(bcCode93);
    try {
        bc.SetCode("OK\xE9");
        FAIL() << "no exception";
    } catch (const E1DBarcodeError& e) {
        // what() gives only a fixed text; the details are in Reason().
        EXPECT_STREQ(e.what(), "Barcode Error");
        EXPECT_EQ(e.Reason().kind, vrBadCharacter);
        EXPECT_EQ(e.Reason().position, 2);
        EXPECT_EQ(e.Reason().character, '\xE9');
    }

    TStMaxiCodeBarcode maxi;
    maxi.SetCode("FIRST");
    try {
        maxi.SetCode(std::string(200, 'A'));
        FAIL() << "no exception";
    } catch (const E2DBarcodeError& e) {
        EXPECT_STREQ(e.what(), "Error"); // the setter's message stays what the user is shown
        EXPECT_EQ(e.Reason().kind, vrBadLength);
    }
    // A refused code leaves the earlier value in place.
    EXPECT_EQ(maxi.Code(), "FIRST");

    TStPDF417Barcode pdf;
    try {
        // A bad column count is a setting error, so its reason is vrOtherError rather than a
        // character or length kind.
        pdf.SetNumColumns(31);
        FAIL() << "no exception";
    } catch (const E2DBarcodeError& e) {
        EXPECT_STREQ(e.what(), "Invalid Number of columns");
        EXPECT_EQ(e.Reason().kind, vrOtherError);
    }
}

TEST(SymbolPainter, OneAdapterDrawsBothFamilies) {
    // A linear and a 2D component through the same entry point, side by side in one picture:
    // both leave ink where their geometry says, and nothing elsewhere.
    TStBarCode linear;
    linear.SetBarCodeType(bcCode128);
    linear.SetCode("ADAPTER");
    linear.SetShowCodeAlign(csNone);
    TStPDF417Barcode pdf;
    // The small bar width and height keep the PDF417 symbol inside the 3 by 1.5 unit picture.
    pdf.SetBarWidth(0.01f);
    pdf.SetBarHeight(0.03f);
    pdf.SetCode("ADAPTER");
    std::vector<TStBarcodeComponent*> components = {&linear, &pdf};
    for (TStBarcodeComponent* c : components) {
        SCOPED_TRACE(std::string(c->Info().markupName));
        QImage image(600, 300, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        // One unit becomes 200 pixels, so the 600 by 300 image spans 3 by 1.5 units, and each
        // pixel centre maps back as (x + 0.5) / 200.
        painter.scale(200, 200);
        const float width = static_cast<float>(c->SymbolWidth());
        PaintComponent(painter, *c, 0.1f, 0.1f, width, 0.5f, QBrush(Qt::black));
        painter.end();
        const QRectF bounds = PaintedBounds(*c, 0.1f, 0.1f, width, 0.5f);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool ink = qGray(image.pixel(x, y)) < 128;
                const QPointF centre((x + 0.5) / 200, (y + 0.5) / 200);
                if (ink) {
                    // Ink may reach 0.01 units, two pixels, past the reported bounds to allow for
                    // pixel rounding.
                    ASSERT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(centre)) << x << "," << y;
                    ++inside;
                }
            }
        // More than 500 dark pixels show that something was drawn, not merely that nothing lies
        // outside the bounds.
        EXPECT_GT(inside, 500);
        // The reported bounds must be as wide as requested, within 0.011 units, about two pixels.
        EXPECT_NEAR(bounds.width(), width, 0.011);
    }
}
