// QR Code and Data Matrix as components of the symbol table: made by the table's factory, drawn
// through the painter adapter and read back by zxing-cpp; GS1 data, settings and refusals.

#define ZX_USE_UTF8
#include "barcode/DataMatrixBarcode.h"
#include "barcode/QrCodeBarcode.h"
#include "barcode/SymbolPainter.h"

#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quill::barcode;

namespace {

// Holds what zxing-cpp reports for one decoded symbol: the raw content bytes, the symbology
// identifier and the error-correction level as a string, so a test can check all three from one
// read.
struct Read {
    std::string bytes;
    std::string identifier; // "]Q1", "]d2", ...
    std::string ecLevel;
};

// Paints the component into a rectangle of the given size (inches) through the adapter, as the
// canvas does, and reads the picture back.
std::optional<Read> paintAndRead(TStBarcodeComponent& c, ZXing::BarcodeFormat format, float width = 1.0f,
                                 float height = 1.0f, double dpi = 300) {
    // A white border of 0.2 inch on every side gives the reader a quiet zone; with the defaults
    // the image is (1 + 2 * 0.2) * 300 = 420 pixels square.
    const float margin = 0.2f;
    QImage image(static_cast<int>((width + 2 * margin) * dpi), static_cast<int>((height + 2 * margin) * dpi),
                 QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Scaling by dpi lets the adapter and the component work in inches while the painter
        // writes pixels.
        painter.scale(dpi, dpi);
        PaintComponent(painter, c, margin, margin, width, height, QBrush(Qt::black));
    }
    // Limiting the hints to one format means a read can only succeed as the symbology under test.
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    // The grayscale image is handed over as a luminance view with its own row stride, because
    // bytesPerLine can be larger than the pixel width.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // An unreadable picture gives nullopt, which the callers turn into a failed ASSERT_TRUE.
    if (!r.isValid()) return std::nullopt;
    const auto& b = r.bytes();
    return Read{std::string(b.begin(), b.end()), r.symbologyIdentifier(), r.ecLevel()};
}

// Every type other than bcQRCode maps to DataMatrix, so this only fits the two matrix symbologies
// used in these tests.
ZXing::BarcodeFormat formatOf(TStBarCodeType t) {
    return t == bcQRCode ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::DataMatrix;
}

} // namespace

TEST(MatrixSymbols, TableRowsMakeComponentsThatScan) {
    const std::string data = "Quillmark 2D, 0123456789 abc";
    for (TStBarCodeType type : {bcQRCode, bcDataMatrix}) {
        const SymbologyInfo& info = symbologyInfo(type);
        SCOPED_TRACE(std::string(info.displayName));
        EXPECT_FALSE(info.linear);
        // The component is built by the table row's factory rather than a constructor, so this
        // checks that each row makes the class for its own type.
        std::unique_ptr<TStBarcodeComponent> c = info.make(type);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Symbology(), type);
        c->SetCode(data);
        // A wide rectangle: the modules stay square, so the symbol is as tall as it is wide.
        const TSymbolGeometry& g = c->Draw(0, 0, 2.0f, 1.0f, *MakeTextMeasure(TStBarFont{}));
        ASSERT_FALSE(g.rects.empty());
        // The far right and bottom edges over all module rectangles give the extent of the drawn
        // symbol.
        float right = 0, bottom = 0;
        for (const auto& r : g.rects) {
            right = std::max(right, r.x + r.width);
            bottom = std::max(bottom, r.y + r.height);
            // Every rectangle must share the first one's height, so all module rows are the same
            // size.
            EXPECT_FLOAT_EQ(r.height, g.rects.front().height);
        }
        // Equal extents show square modules, and the symbol stops at the 1-inch height even though
        // 2 inches of width were offered.
        EXPECT_NEAR(right, bottom, 1e-4);
        EXPECT_NEAR(bottom, 1.0f, 1e-4);
        // Reading back inside the same 2 by 1 inch rectangle shows that the adapter paints what
        // Draw measured.
        const auto read = paintAndRead(*c, formatOf(type), 2.0f, 1.0f);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, data);
    }
    // Markup names match regardless of case, as the lower-case and upper-case spellings show.
    EXPECT_EQ(symbologyFromMarkupName("qrcode"), bcQRCode);
    EXPECT_EQ(symbologyFromMarkupName("DATAMATRIX"), bcDataMatrix);
    EXPECT_EQ(symbologyInfo(bcQRCode).displayName, "QR Code");
    EXPECT_EQ(symbologyInfo(bcDataMatrix).displayName, "Data Matrix");
}

TEST(MatrixSymbols, QrSettingsReachTheSymbol) {
    struct Case {
        TStQrEccLevel ecc;
        int version;
        const char* zxingLevel;
    };
    // A version of 0 leaves the choice to the encoder; only the nonzero versions are checked to be
    // kept as given.
    for (const Case& k :
         {Case{qrEccL, 0, "L"}, Case{qrEccM, 5, "M"}, Case{qrEccQ, 0, "Q"}, Case{qrEccH, 10, "H"}}) {
        SCOPED_TRACE(k.zxingLevel);
        TStQrCodeBarcode qr;
        qr.SetEccLevel(k.ecc);
        qr.SetVersion(k.version);
        qr.SetCode("HELLO QR 1234");
        if (k.version > 0) {
            EXPECT_EQ(qr.EncodedVersion(), k.version);
            // A QR version v is 17 + 4v modules wide, so version 5 gives 37 and version 10 gives
            // 57.
            EXPECT_EQ(qr.MatrixWidth(), 17 + 4 * k.version);
        }
        // At 300 dpi, 1.2 inches is 360 pixels, which gives the 57-module version 10 matrix about
        // 6 pixels per module.
        const auto read = paintAndRead(qr, ZXing::BarcodeFormat::QRCode, 1.2f, 1.2f);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, "HELLO QR 1234");
        // The level that zxing reads must be the level that was set, so the setting reaches the
        // encoded symbol and is not lost on the way.
        EXPECT_EQ(read->ecLevel, k.zxingLevel);
    }
    TStQrCodeBarcode qr;
    // 41 is above the largest QR version, 40; the refused setter must leave the version at its
    // earlier value of 0.
    EXPECT_THROW(qr.SetVersion(41), E2DBarcodeError);
    EXPECT_EQ(qr.Version(), 0);
}

TEST(MatrixSymbols, DataMatrixFixedSizeIsKept) {
    TStDataMatrixBarcode dm;
    // The fixed 32 by 32 size must be kept even though "DM 42" would fit a smaller symbol.
    dm.SetSymbolSize(32, 32);
    dm.SetCode("DM 42");
    EXPECT_EQ(dm.MatrixWidth(), 32);
    EXPECT_EQ(dm.MatrixHeight(), 32);
    const auto read = paintAndRead(dm, ZXing::BarcodeFormat::DataMatrix);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "DM 42");
    // 33 by 33 is not a Data Matrix size, and a zero dimension paired with a nonzero one is
    // refused as well; after both refusals the rows are still 32.
    EXPECT_THROW(dm.SetSymbolSize(33, 33), E2DBarcodeError);
    EXPECT_THROW(dm.SetSymbolSize(10, 0), E2DBarcodeError);
    EXPECT_EQ(dm.Rows(), 32);
    // Setting 0 by 0 switches back to automatic sizing.
    dm.SetSymbolSize(0, 0);
    EXPECT_EQ(dm.MatrixWidth(), 12); // back to the smallest that holds it
}

TEST(MatrixSymbols, Gs1DataScansWithItsIdentifier) {
    // The typed form writes application identifiers in brackets. The element string drops the
    // brackets and puts a GS (0x1D) only after the variable-length (10) field, because (01) has a
    // fixed length and (17) comes last.
    const std::string typed = "(01)09501101530003(10)ABC123(17)270101";
    const std::string elementString = std::string("0109501101530003") + "10ABC123\x1D" + "17270101";
    struct Case {
        TStBarCodeType type;
        const char* identifier;
    };
    // ]Q3 and ]d2 are the identifiers that readers report for GS1 QR Code and GS1 Data Matrix, so
    // matching them shows the GS1 mode was encoded.
    for (const Case& k : {Case{bcQRCode, "]Q3"}, Case{bcDataMatrix, "]d2"}}) {
        SCOPED_TRACE(k.identifier);
        std::unique_ptr<TStBarcodeComponent> c = MakeComponent(k.type);
        // SetGs1 belongs to the shared matrix base class, so the factory's result is cast to reach
        // it.
        dynamic_cast<TStMatrixBarcode&>(*c).SetGs1(true);
        c->SetCode(typed);
        const auto read = paintAndRead(*c, formatOf(k.type));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->identifier, k.identifier);
        EXPECT_EQ(read->bytes, elementString);
    }
}

TEST(MatrixSymbols, RefusalsCarryTheirReason) {
    // A malformed GS1 text: the reader's own reason.
    for (TStBarCodeType type : {bcQRCode, bcDataMatrix}) {
        std::unique_ptr<TStBarcodeComponent> c = MakeComponent(type);
        dynamic_cast<TStMatrixBarcode&>(*c).SetGs1(true);
        // The last digit of the GTIN is changed from 3 to 4, so its check digit fails; Validate
        // reports vrBadCheckChar without throwing.
        const TValidation v = c->Validate("(01)09501101530004");
        EXPECT_EQ(v.kind, vrBadCheckChar);
        EXPECT_FALSE(v.message.empty());
        try {
            // SetCode must throw, and its reason must carry the same message that Validate
            // returned.
            c->SetCode("(01)09501101530004");
            ADD_FAILURE() << "a wrong check digit was taken";
        } catch (const E2DBarcodeError& e) {
            EXPECT_EQ(e.Reason().message, v.message);
        }
        // The refused text is not stored, so a fresh component's code stays empty.
        EXPECT_EQ(c->Code(), "");
    }
    // Data too long for a fixed version or size: the encoder's reason, and the code is kept.
    TStQrCodeBarcode qr;
    qr.SetVersion(1);
    // A code that fits version 1 is set first, so the later refusal can be seen to keep it.
    qr.SetCode("SHORT");
    try {
        qr.SetCode(std::string(100, 'A'));
        ADD_FAILURE() << "too much data for version 1 was taken";
    } catch (const E2DBarcodeError& e) {
        // what() gives only the generic "Error"; the kind and the detail are in Reason().
        EXPECT_EQ(std::string(e.what()), "Error");
        EXPECT_EQ(e.Reason().kind, vrBadLength);
        EXPECT_FALSE(e.Reason().message.empty());
    }
    EXPECT_EQ(qr.Code(), "SHORT");
    // Validate reports the same length refusal without touching the stored code.
    EXPECT_EQ(qr.Validate(std::string(100, 'A')).kind, vrBadLength);

    TStDataMatrixBarcode dm;
    // A 10 by 10 Data Matrix holds very little, so this sentence is reported as too long.
    dm.SetSymbolSize(10, 10);
    const TValidation v = dm.Validate("this is far too long for ten by ten");
    EXPECT_EQ(v.kind, vrBadLength);
    EXPECT_FALSE(v.message.empty());
}
