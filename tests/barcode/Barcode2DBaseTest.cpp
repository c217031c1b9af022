// The shared behaviour of the 2D components: transactional setters, stored-only properties, and the
// QPainter surface that paints their geometry.

#include "barcode/Barcode2D.h"
#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"
#include "barcode/SymbolPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <random>
#include <string>

using namespace quill::barcode;

namespace {

// Runs f and returns the message of the E2DBarcodeError it throws, or "(no error)" when it returns
// normally; other exception types pass through to the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E2DBarcodeError& e) {
        return e.what();
    }
    return "(no error)";
}

// Puts everything painted into one vector: rectangles, then each hexagon's corners from the shared
// hexagon width and height, then rings; two paints compare equal only if every coordinate matches
// in this order.
std::vector<float> flatten(const T2DGeometry& g) {
    std::vector<float> v;
    for (const auto& r : g.rects)
        v.insert(v.end(), {r.x, r.y, r.width, r.height});
    for (const auto& h : g.hexagons)
        for (const auto& p : h.corners(g.hexagonWidth, g.hexagonHeight))
            v.insert(v.end(), {p.x, p.y});
    for (const auto& r : g.rings)
        v.insert(v.end(), {r.x, r.y, r.width, r.height});
    return v;
}

// A factory for one component and a code its symbology refuses as too large: 2000 letters for
// PDF417, 85 for MaxiCode.
struct Component {
    const char* name;
    std::function<std::unique_ptr<TStCustom2DBarcode>()> make;
    std::string tooLarge;
};

const Component kComponents[] = {
    {"PDF417", [] { return std::make_unique<TStPDF417Barcode>(); }, std::string(2000, 'x')},
    {"MaxiCode", [] { return std::make_unique<TStMaxiCodeBarcode>(); }, std::string(85, 'A')},
};

} // namespace

TEST(Barcode2DBase, DefaultsOfTheBase) {
    TStPDF417Barcode p;
    EXPECT_EQ(p.Code(), "");
    EXPECT_FLOAT_EQ(p.BarWidth(), 0.0208f);
    EXPECT_FLOAT_EQ(p.BarHeight(), 0.0832f);
    EXPECT_EQ(p.BarHeightToWidth(), 0);
    EXPECT_FALSE(p.RelativeBarHeight());
    EXPECT_FLOAT_EQ(p.QuietZone(), 8.0f);
    EXPECT_EQ(p.CaptionLayout(), tlBottom);
    EXPECT_TRUE(p.ExtendedSyntax());
    EXPECT_EQ(p.Color(), 0u);
    TStMaxiCodeBarcode m;
    EXPECT_EQ(m.BarWidth(), 0.0f);
    EXPECT_EQ(m.BarHeight(), 0.0f);
    EXPECT_EQ(m.Mode(), cmMode4);
    EXPECT_EQ(m.CarrierPostalCode(), "000000000");
    EXPECT_TRUE(m.AutoScale());
}

TEST(Barcode2DBase, FailingChangeIsUndone) {
    for (const Component& c : kComponents) {
        SCOPED_TRACE(c.name);
        auto b = c.make();
        b->SetCode("KEEP ME");
        // Geometry is only read after a paint, so the symbol is painted once before the failing
        // change and again after it.
        b->PaintToRect(0, 0, 1, 1);
        const auto before = flatten(b->Geometry());
        // The thrown message is a bare "Error"; the reason is kept in LastErrorDetail, and the old
        // code and symbol stay in force.
        EXPECT_EQ(messageOf([&] { b->SetCode(c.tooLarge); }), "Error");
        EXPECT_EQ(b->LastErrorDetail(), "Code too large for barcode");
        EXPECT_EQ(b->Code(), "KEEP ME");
        b->PaintToRect(0, 0, 1, 1);
        EXPECT_EQ(flatten(b->Geometry()), before);

        EXPECT_EQ(messageOf([&] { b->SetQuietZone(-1); }), "Invalid Quiet Zone");
        EXPECT_FLOAT_EQ(b->QuietZone(), 8.0f);
        // Zero is accepted as a quiet zone even though -1 throws and leaves the default 8 in
        // place.
        b->SetQuietZone(0);
        EXPECT_FLOAT_EQ(b->QuietZone(), 0.0f);
        EXPECT_EQ(messageOf([&] { b->SetBarHeightToWidth(-1); }), "BarHeightToWidth cannot be less than one");
    }
}

TEST(Barcode2DBase, StoredOnlyPropertiesDoNotChangeTheSymbol) {
    for (const Component& c : kComponents) {
        SCOPED_TRACE(c.name);
        auto b = c.make();
        b->SetCode("CAPTION");
        b->PaintToRect(0.1f, 0.2f, 1, 1);
        const auto before = flatten(b->Geometry());
        // Each of the four setters below asks for a repaint yet changes nothing in the geometry
        // painted at the same rect; the quiet zone counts among them here.
        const int repaints = b->RepaintCount();
        b->SetCaption("A caption");
        b->SetCaptionLayout(tlTop);
        b->SetColor(0x0000ff);
        b->SetQuietZone(2);
        EXPECT_GT(b->RepaintCount(), repaints);
        b->PaintToRect(0.1f, 0.2f, 1, 1);
        EXPECT_EQ(flatten(b->Geometry()), before);
        // An unchanged value does nothing at all.
        const int now = b->RepaintCount();
        // Setting the caption it already has must not even ask for a repaint.
        b->SetCaption("A caption");
        EXPECT_EQ(b->RepaintCount(), now);
    }
}

TEST(Barcode2DBase, RelativeHeightFollowsThePixelHeight) {
    TStPDF417Barcode b;
    b.SetCode("RELATIVE");
    // With relative height on, the bar code height follows the pixel height of 75; switching back
    // restores the height it had before.
    b.SetPixelSize(200, 75);
    const float absolute = b.BarCodeHeight();
    b.SetRelativeBarHeight(true);
    EXPECT_FLOAT_EQ(b.BarCodeHeight(), 75.0f);
    b.SetRelativeBarHeight(false);
    EXPECT_FLOAT_EQ(b.BarCodeHeight(), absolute);
}

TEST(Barcode2DPainter, BarsLandOnExactPixels) {
    // At 100 dots per inch a 0.02 inch module is 2 pixels, a 0.05 inch row 5 pixels.
    TStPDF417Barcode b;
    b.SetNumColumns(2);
    b.SetBarWidth(0.02f);
    b.SetBarHeight(0.05f);
    b.SetCode("EDGES");
    // ModuleRows gives, per row, which modules are dark; it is read before painting and used as
    // the expected picture.
    const auto rows = b.ModuleRows();
    QImage image(400, 200, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // One painter unit becomes 100 pixels, so the symbol placed at (0.1, 0.2) starts at pixel
        // (10, 20) and module m of row r covers x from 10 + 2m and y from 20 + 5r.
        painter.scale(100, 100);
        TQt2DSurface surface(painter, QBrush(Qt::black), QPen(Qt::black));
        b.SetSurface(&surface);
        b.PaintToRect(0.1f, 0.2f, b.BarCodeWidth(), b.BarCodeHeight());
        // The surface is cleared before the painter is destroyed at the end of the block, which
        // also finishes painting before the pixels are read.
        b.SetSurface(nullptr);
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t m = 0; m < rows[r].size(); ++m)
            for (int dy = 0; dy < 5; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 10 + int(m) * 2 + dx, y = 20 + int(r) * 5 + dy;
                    // A pixel must be dark (gray below 128) exactly where its module is set and
                    // light where it is not.
                    ASSERT_EQ(qGray(image.pixel(x, y)) < 128, bool(rows[r][m]))
                        << "row " << r << " module " << m << " pixel " << x << "," << y;
                }
    // Nothing outside the symbol.
    for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(qGray(image.pixel(x, 19)), 255);
}

TEST(Barcode2DPainter, MaxiCodeRestoresThePainter) {
    TStMaxiCodeBarcode b;
    b.SetCode("PAINTER");
    QImage image(400, 400, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(300, 300);
    const QPen pen(Qt::black, 0.5);
    TQt2DSurface surface(painter, QBrush(Qt::black), pen);
    // Pen width and antialiasing are set on the painter itself beforehand so the checks below can
    // see that PaintToRect gives them back unchanged.
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    b.SetSurface(&surface);
    b.PaintToRect(0.1f, 0.1f, 1, 1);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_DOUBLE_EQ(painter.pen().widthF(), 0.5);
    // Painting is ended before the pixels are read.
    painter.end();
    // The finder centre is light, its inner ring dark.
    const double cx = 0.1 + 14.5 * TStMaxiCodeBarcode::kModuleWidth;
    const double cy = 0.1 + 16.5 * 0.8660254 * TStMaxiCodeBarcode::kModuleHeight;
    EXPECT_GT(qGray(image.pixel(int(cx * 300), int(cy * 300))), 200);
    EXPECT_LT(qGray(image.pixel(int((cx + TStMaxiCodeBarcode::kModuleWidth) * 300), int(cy * 300))), 100);
}

TEST(Barcode2DBase, EscapesAreReadWhateverExtendedSyntaxSays) {
    TStPDF417Barcode p;
    p.SetCode("A\\065\\x42");
    // Codewords are captured with extended syntax on and compared after turning it off, so escapes
    // must be read the same either way, for both symbologies.
    const std::vector<int> pdfBefore(p.Codewords().begin(), p.Codewords().end());
    p.SetExtendedSyntax(false);
    EXPECT_EQ(std::vector<int>(p.Codewords().begin(), p.Codewords().end()), pdfBefore);

    TStMaxiCodeBarcode m;
    m.SetCode("A\\065\\FS");
    const std::vector<int> maxiBefore(m.SymbolCodewords().begin(), m.SymbolCodewords().end());
    m.SetExtendedSyntax(false);
    EXPECT_EQ(std::vector<int>(m.SymbolCodewords().begin(), m.SymbolCodewords().end()), maxiBefore);
    EXPECT_EQ(m.MessageCodewords()[1], 1); // \065 is an A
    EXPECT_EQ(m.MessageCodewords()[2], 28);
}

TEST(Barcode2DBase, ArbitraryInputIsEncodedOrRefusedNeverCrashes) {
    // Random texts rich in escapes and their letters, truncated escapes at the end included.
    const std::string alphabet = "\\\\\\CcGgXxEeFfNnSsOoTt0123456789aZ;\x01\xe9\xff ";
    // The fixed seed gives the same 3000 strings on every run; lengths run from 0 to 59, so the
    // empty code is tried too.
    std::mt19937 rng(2026);
    for (int i = 0; i < 3000; ++i) {
        std::string code(rng() % 60, ' ');
        for (char& ch : code)
            ch = alphabet[rng() % alphabet.size()];
        for (const Component& c : kComponents) {
            auto b = c.make();
            // An accepted code must be kept verbatim and paint without error; any exception other
            // than E2DBarcodeError, or a crash, fails the test.
            try {
                b->SetCode(code);
                EXPECT_EQ(b->Code(), code);
                b->PaintToRect(0, 0, 1, 1);
            } catch (const E2DBarcodeError&) {
                // a clear refusal is fine
            }
        }
    }
}
