/*
 * Tests for the barcode shape, covering how markup settings reach the symbol, how angle, value,
 * resize and bar-type changes refit its rectangle, markup round trips, and whether rendered
 * symbols can be read back. makeBarcode builds a shape from a markup fragment centred on the
 * origin. render600 moves that shape onto a canvas of its own, draws it, saves a PNG and returns a
 * grey image. decode hands that image to ZXing. The three are chained as
 * decode(render600(makeBarcode(...))), and each test keeps its own canvas.
 */
#include "draw/BarcodeShape.h"
#include "ShapeTestSupport.h"

#include <QDir>
#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;
using namespace quill::barcode;

namespace {

// extraProperty is appended straight after the BarType attribute, so it must begin with a space.
// items become child elements of BarcodeProperty, which is how the supplementary and MaxiCode
// carrier items are passed.
std::unique_ptr<TxBarcode> makeBarcode(TBaseCanvas& canvas, const std::string& barType,
                                       const std::string& value, double w = 2, double h = 1,
                                       const std::string& extraProperty = {}, const std::string& items = {}) {
    const std::string more = "<DataProperty DataValue='" + value + "' DataExpression='' DataOrigin='0'/>" +
                             "<BarcodeProperty BarType='" + barType + "'" + extraProperty + ">" + items +
                             "</BarcodeProperty>";
    // The requested w by h rectangle is centred on the origin, but most families then refit it to
    // their symbol, so later code reads Bounds rather than w and h.
    return make<TxBarcode>(canvas, "Barcode", -w / 2, -h / 2, w / 2, h / 2, more);
}

// The label drawn for printing through the canvas's DrawTo at 600 dpi: the barcode alone on a frame
// with a white margin around it, as 8-bit grey.
QImage render600(std::unique_ptr<TxBarcode> shape) {
    constexpr double dpi = 600, margin = 0.3;
    TBaseCanvas canvas;
    // The frame size is multiplied by dpi below, so it is in inches. For a 2.5-inch symbol the
    // frame is 3.1 inches wide, which gives 1860 pixels.
    const QSizeF frame(shape->Bounds.width() + 2 * margin, shape->Bounds.height() + 2 * margin);
    canvas.SetLabelFrame(0, frame, 0, 2, QSizeF(0, 0), 0);
    const QPointF centre = shape->Bounds.center();
    // Puts the centre of the bounds back on the origin, because value changes and refits can leave
    // it elsewhere.
    shape->MoveBy(static_cast<float>(-centre.x()), static_cast<float>(-centre.y()));
    // Read before the move, since shape is empty once it has been handed to the canvas.
    const auto type = shape->BarType;
    // The shape was built against the caller's canvas, so it is repointed before this canvas takes
    // ownership of it.
    shape->Canvas = &canvas;
    canvas.AppendShape(std::move(shape));
    QImage img(static_cast<int>(frame.width() * dpi), static_cast<int>(frame.height() * dpi),
               QImage::Format_RGB32);
    // Converts dots per inch to dots per metre and rounds: 600 / 0.0254 = 23622.05, stored as
    // 23622.
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    {
        // The painter lives in its own scope so it has finished with the image before the image is
        // saved and converted.
        QPainter p(&img);
        canvas.DrawTo(p, QPointF(0, 0), 1);
    }
    QDir().mkpath(QUILL_TEST_OUTPUT);
    img.save(QString(QUILL_TEST_OUTPUT) + "/barcode-shape-" + QString::number(type) + ".png");
    // Grey8 is one byte per pixel, which is what the Lum view in decode expects.
    return img.convertToFormat(QImage::Format_Grayscale8);
}

std::string decode(const QImage& grey, ZXing::BarcodeFormat format) {
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    // With this setting an EAN or UPC add-on is read when one is present, and a plain symbol still
    // decodes without one.
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    // The stride comes from bytesPerLine because QImage pads each scanline to a 32-bit boundary,
    // which can be wider than width().
    ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // A failed read returns a marker string instead of an empty one, so a failing EXPECT_EQ shows
    // clearly that nothing was read.
    return r.isValid() ? ZXing::TextUtfEncoding::ToUtf8(r.text()) : std::string("<unread>");
}

} // namespace

TEST(BarcodeShape, QuarterTurnsByDivisionByEighty) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "CODE39", "12345");
    // The pairs match truncating in / 80 toward zero and multiplying by 90. For example, 330 gives
    // 4 quarter turns, which is 360 with no wrap to 0, and -100 gives -1, which is -90.
    for (auto [in, out] : {std::pair{85, 90}, {79, 0}, {330, 360}, {-50, 0}, {160, 180}, {-100, -90}}) {
        b->SetAngle(in);
        EXPECT_EQ(b->Angle, out) << in;
    }
}

TEST(BarcodeShape, ValueChangesRefitAroundTheCentre) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "CODE39", "12345");
    const QRectF before = b->Bounds;
    // A linear shape fits its width to the symbol, not to the requested 2.
    EXPECT_NEAR(before.width(), b->Linear().GetSymbolWidth(), 1e-5);
    b->SetDataValue("ABC-123");
    // The longer code widens the shape about the same centre x and leaves the height alone.
    EXPECT_NEAR(b->Bounds.center().x(), before.center().x(), 1e-4);
    EXPECT_GT(b->Bounds.width(), before.width());
    EXPECT_NEAR(b->Bounds.height(), before.height(), 1e-6);
    const QRectF accepted = b->Bounds;
    // '#' cannot be encoded: the text is stored, the symbol keeps its last code.
    b->SetDataValue("abc#");
    EXPECT_EQ(b->DataValue, "abc#");
    EXPECT_EQ(b->Linear().Code(), "ABC-123");
    EXPECT_NEAR(b->Bounds.width(), accepted.width(), 1e-5);
}

TEST(BarcodeShape, ResizingALinearSymbolChangesTheModuleWidth) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "CODE128", "QUILL-42");
    const double module = b->BarWidth;
    const QRectF r = b->Bounds;
    // Stretching to twice the width doubles the module width, and the bounds then snap back to the
    // symbol's new width.
    b->SetFigureRect(r.topLeft(), QPointF(r.x() + 2 * r.width(), r.bottom()));
    EXPECT_NEAR(b->BarWidth, 2 * module, 1e-6);
    EXPECT_NEAR(b->Bounds.width(), b->Linear().GetSymbolWidth(), 1e-5);
    // Lower than the human-readable text: refused.
    const QRectF kept = b->Bounds;
    b->SetFigureRect(kept.topLeft(), QPointF(kept.right(), kept.top() + 0.01));
    EXPECT_EQ(b->Bounds, kept);
}

TEST(BarcodeShape, MaxiCodeHasOneSizeAndPdf417KeepsItsRectangleOnSwitch) {
    TBaseCanvas canvas;
    auto m = makeBarcode(canvas, "MAXICODE", "HELLO", 3, 3);
    // Both the requested 3 by 3 and the later 5 by 5 end up at the same MaxiCode size.
    EXPECT_NEAR(m->Bounds.width(), 1.0385555, 1e-6);
    EXPECT_NEAR(m->Bounds.height(), 0.959449, 1e-6);
    m->SetFigureRect(QPointF(0, 0), QPointF(5, 5));
    EXPECT_NEAR(m->Bounds.width(), 1.0385555, 1e-6);

    auto c = makeBarcode(canvas, "CODE128", "ABC");
    const QRectF r = c->Bounds;
    c->SetBarType(bcPDF417);
    // Changing the type alone keeps the old rectangle. Only the data change that follows refits it
    // to the PDF417 symbol.
    EXPECT_EQ(c->Bounds, r);
    c->SetDataValue("now a PDF417 value");
    EXPECT_NEAR(c->Bounds.width(), c->Pdf417().BarCodeWidth(), 1e-6);
    EXPECT_NEAR(c->Bounds.height(), c->Pdf417().BarCodeHeight(), 1e-6);
}

TEST(BarcodeShape, UsesDatasheetPerFamily) {
    TBaseCanvas canvas;
    auto ean = makeBarcode(canvas, "EAN13", "590123412345", 2, 1, {},
                           "<SuppCdeData Value='12' Expression='AddOn' Origin='1'/>");
    // The main value is constant, but the add-on item's Origin='1' is enough to make the shape use
    // the datasheet.
    EXPECT_EQ(ean->DataOrigin, doConstant);
    EXPECT_TRUE(ean->UsesDatasheet());
    EXPECT_EQ(ean->AddOnItem.AllowedOrigins, 0xB); // fixed, column or asked when printing
    EXPECT_EQ(ean->Linear().SupplementalCode(), "12");

    auto maxi = makeBarcode(canvas, "MAXICODE", "X", 1, 1, " MaxiMode='0'",
                            "<MaxiPstData Value='' Expression='Zip' Origin='1'/>");
    EXPECT_TRUE(maxi->UsesDatasheet());
    auto pdf =
        makeBarcode(canvas, "PDF417", "X", 1, 1, {}, "<SuppCdeData Value='' Expression='A' Origin='1'/>");
    // PDF417 ignores a SuppCdeData item, so its column origin does not count.
    EXPECT_FALSE(pdf->UsesDatasheet());
}

TEST(BarcodeShape, MarkupRoundTripsForEveryFamily) {
    TBaseCanvas canvas;
    struct Case {
        const char* type;
        const char* value;
        const char* property;
        const char* items;
    } cases[] = {
        {"EAN13", "590123412345",
         " ShowCodeAlign='0' TallGuardBars='0' FontName='Tahoma' FontSize='11' FontStyle='[fsBold]'",
         "<SuppCdeData Value='12345' Expression='' Origin='0'/>"},
        {"code128", "Quill 1", " BearerBars='-1' AddCheckChar='0'", ""},
        {"PDF417", "PDF417 text", " EccLevel='3' Columns='6' Truncated='-1' BarHeight='0.05'", ""},
        {"MAXICODE", "MaxiCode text", " MaxiMode='2'",
         "<MaxiPstData Value='12345' Expression='' Origin='0'/><MaxiSevData Value='840' Expression='' "
         "Origin='0'/>"
         "<MaxiCtyData Value='1' Expression='' Origin='0'/>"},
        {"QR", "12345678901", "", ""},
        {"QRCODE", "QR text", " QrEcc='H' QrVersion='7' Gs1='0'", ""},
        {"DATAMATRIX", "(01)09501101530003", " DmRows='24' DmColumns='24' Gs1='-1'", ""},
        {"GS1-128", "(01)09501101530003(17)270101", "", ""},
    };
    // Each case writes markup, parses it back, and requires identical markup and bounds. The
    // lower-case "code128" case shows that type names are matched regardless of case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = makeBarcode(canvas, c.type, c.value, 2, 1, c.property, c.items);
        const std::string text = b->MarkupText();
        auto again = CreateShapeFromMarkup(text, &canvas);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Kind, skBarcode);
        EXPECT_EQ(again->MarkupText(), text);
        EXPECT_EQ(static_cast<TxBarcode*>(again.get())->Bounds, b->Bounds);
    }
    EXPECT_EQ(makeBarcode(canvas, "code128", "A")->BarType, bcCode128);
    // The short name "QR" loads as UPC-A, not as a QR Code, which is why its case value has eleven
    // digits.
    EXPECT_EQ(makeBarcode(canvas, "QR", "12345678901")->BarType, bcUPC_A);
    auto pdf = makeBarcode(canvas, "PDF417", "x", 2, 1, " EccLevel='3' Columns='6' Truncated='-1'");
    EXPECT_EQ(pdf->Pdf417().NumColumns(), 6);
    EXPECT_TRUE(pdf->Pdf417().Truncated());
    const std::string written = pdf->MarkupText();
    // The PDF417 markup is written with the canonical upper-case type name and without any
    // supplementary-code item.
    EXPECT_NE(written.find("<BarcodeProperty BarType='PDF417' BarWidth='"), std::string::npos);
    EXPECT_EQ(written.find("SuppCdeData"), std::string::npos);
}

TEST(BarcodeShape, MatrixSettingsReachTheSymbolAndOlderFilesKeepDefaults) {
    TBaseCanvas canvas;
    auto qr = makeBarcode(canvas, "QRCODE", "QR text", 1, 1, " QrEcc='Q' QrVersion='6'");
    ASSERT_EQ(qr->BarType, bcQRCode);
    // A reference dynamic_cast throws std::bad_cast if the component is of another family, so a
    // wrong type fails the test at this point.
    auto& q = dynamic_cast<TStQrCodeBarcode&>(qr->Component());
    EXPECT_EQ(q.EccLevel(), qrEccQ);
    EXPECT_EQ(q.EncodedVersion(), 6);
    auto dm =
        makeBarcode(canvas, "DATAMATRIX", "(01)09501101530003", 1, 1, " DmRows='20' DmColumns='20' Gs1='-1'");
    auto& d = dynamic_cast<TStDataMatrixBarcode&>(dm->Component());
    EXPECT_TRUE(d.Gs1());
    EXPECT_EQ(d.MatrixWidth(), 20);
    // A file without the attributes: automatic size and version, level M, no GS1.
    auto plain = makeBarcode(canvas, "QRCODE", "plain", 1, 1);
    EXPECT_EQ(plain->QrEcc, qrEccM);
    EXPECT_EQ(plain->QrVersion, 0);
    EXPECT_FALSE(plain->Gs1);
    // The square symbol fills the smaller side of a wide rectangle and reads back.
    auto wide = makeBarcode(canvas, "QRCODE", "wide QR", 2, 1);
    // Unlike the linear families, the QR shape keeps its full 2-inch width.
    EXPECT_EQ(wide->Bounds.width(), 2);
    EXPECT_EQ(decode(render600(std::move(wide)), ZXing::BarcodeFormat::QRCode), "wide QR");
    EXPECT_EQ(decode(render600(makeBarcode(canvas, "DATAMATRIX", "DM shape", 1, 1)),
                     ZXing::BarcodeFormat::DataMatrix),
              "DM shape");
    // A switch to GS1-128 with digits keeps the value and draws nothing until a GS1 value comes.
    auto lin = makeBarcode(canvas, "CODE128", "12345");
    // The switch keeps the digits as the stored value even though they are not a GS1 value.
    lin->SetBarType(bcGS1_128);
    EXPECT_EQ(lin->BarType, bcGS1_128);
    EXPECT_EQ(lin->DataValue, "12345");
}

TEST(BarcodeShape, KeepsTheChosenBarColour) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "CODE39", "RED", 2, 1);
    // The colour is stored with red in the low byte, as the pure-red pixel check below confirms.
    b->SetBrushColor(0x0000FF); // red
    QImage img = whiteImage(300, 150);
    // Shifts the view so the shape, which is centred on the origin, falls inside the 300 by 150
    // image. Row 60 then crosses the bars.
    canvas.Origin = QPointF(-1.5, -0.75);
    {
        QPainter p(&img);
        b->Draw(p, canvas.ScreenContext());
    }
    EXPECT_EQ(b->BrushColor, 0x0000FFu);
    bool red = false;
    // Scans row 60 and stops at the first pixel that is exactly pure red. Anti-aliased edges do
    // not count.
    for (int x = 0; x < img.width() && !red; ++x)
        red = img.pixelColor(x, 60) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(BarcodeShape, SymbolsDrawnAt600DpiDecode) {
    TBaseCanvas canvas;
    using F = ZXing::BarcodeFormat;
    struct Case {
        const char* type;
        const char* value;
        F format;
        const char* expected;
    } cases[] = {
        {"UPCA", "01234567890", F::UPCA, "012345678905"},
        {"UPCE", "123456", F::UPCE, "01234565"},
        {"EAN8", "1234567", F::EAN8, "12345670"},
        {"EAN13", "590123412345", F::EAN13, "5901234123457"},
        {"INTER25", "123456", F::ITF, nullptr},
        {"CODEBAR", "A123456B", F::Codabar, nullptr},
        {"CODE39", "QUILL-39", F::Code39, nullptr},
        {"CODE93", "QUILL-93", F::Code93, "QUILL-93"},
        {"CODE128", "Quill 128", F::Code128, "Quill 128"},
        {"PDF417", "Shipping record 0042", F::PDF417, "Shipping record 0042"},
        {"MAXICODE", "MAXICODE LABEL 12345", F::MaxiCode, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each symbol is asked for at 2.5 by 1, then rendered and decoded with only its own format
        // enabled.
        const std::string text = decode(render600(makeBarcode(canvas, c.type, c.value, 2.5, 1)), c.format);
        if (c.expected)
            EXPECT_EQ(text, c.expected);
        else
            EXPECT_NE(text.find(std::string(c.value).substr(1, 5)), std::string::npos) << text;
    }
}

TEST(BarcodeShape, MaxiCodeCarrierItemsReachTheSymbol) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "MAXICODE", "PARCEL", 1, 1, " MaxiMode='0'",
                         "<MaxiPstData Value='152382802' Expression='' Origin='0'/>"
                         "<MaxiSevData Value='001' Expression='' Origin='0'/>"
                         "<MaxiCtyData Value='840' Expression='' Origin='0'/>");
    EXPECT_EQ(b->MaxiCode().CarrierPostalCode(), "152382802");
    EXPECT_EQ(b->MaxiCode().CarrierCountryCode(), 840);
    // The service item "001" arrives as the number 1, and the country item "840" as 840.
    EXPECT_EQ(b->MaxiCode().CarrierServiceClass(), 1);
    const std::string text = decode(render600(std::move(b)), ZXing::BarcodeFormat::MaxiCode);
    // The carrier fields are checked as substrings because the decoded text carries them together
    // with the message.
    EXPECT_NE(text.find("152382802"), std::string::npos) << text;
    EXPECT_NE(text.find("840"), std::string::npos) << text;
}

TEST(BarcodeShape, OneComponentPerFamilyKeepsEachFamilysWidthAcrossSwitches) {
    TBaseCanvas canvas;
    auto b = makeBarcode(canvas, "CODE128", "SWITCH", 2, 1);
    b->SetBarWidth(0.015);
    const double linearWidth = b->Linear().BarWidth();
    EXPECT_NEAR(linearWidth, 0.015, 1e-6);

    b->SetBarType(bcPDF417);
    // After the switch the active component is the PDF417 object itself. Asking for the linear one
    // throws.
    EXPECT_EQ(&b->Component(), &b->Pdf417());
    EXPECT_THROW(b->Linear(), std::logic_error);
    // The 0.015 set on the linear family does not carry over. PDF417 starts from its own width.
    EXPECT_NEAR(b->Pdf417().BarWidth(), 0.0208, 1e-6); // the family's own default
    EXPECT_EQ(b->Pdf417().Code(), "SWITCH");           // the value, not a stale code
    EXPECT_EQ(b->Pdf417().NumColumns(), 4);
    b->SetBarWidth(0.01);

    b->SetBarType(bcCode39);
    // Going back to a linear family, even Code 39 instead of Code 128, restores the 0.015 width,
    // so all linear types share one component.
    EXPECT_NEAR(b->Linear().BarWidth(), linearWidth, 1e-9);
    EXPECT_EQ(b->Linear().Code(), "SWITCH");
    EXPECT_TRUE(b->Linear().AddCheckChar());
    b->SetBarType(bcPDF417);
    EXPECT_NEAR(b->Pdf417().BarWidth(), 0.01, 1e-6);
    // BarWidthOf reports the width of whichever family is active, here the 0.01 set on PDF417
    // earlier.
    EXPECT_NEAR(b->BarWidthOf(), 0.01, 1e-6);
}
