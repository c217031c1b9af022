/*
 * Renders shapes built from stored markup into 96 dpi images, a PDF and an SVG, then checks chosen
 * pixels or the output text for fills, rounded corners, rotation, polygons, hatch brushes, pen
 * scaling, handles and print clipping. The local render helper moves the canvas origin so the
 * image centre is the label origin. It draws each shape without handles and saves a PNG under
 * QUILL_TEST_OUTPUT so a person can look at it. The pixel probes take positions in inches from the
 * image's top-left corner and multiply them by 96.
 */
#include "ShapeTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// Paints shapes printing-style (no handles) into a white 96 dpi image whose centre is the
// label origin, and keeps the picture in the test output folder for a person to look at.
QImage render(TBaseCanvas& canvas, std::initializer_list<TBaseShape*> shapes, int w, int h,
              const char* name) {
    QImage img = whiteImage(w, h);
    // With w = 288 the origin is -1.5 in, so label x = 0 lands at 1.5 in, which is pixel 144; the
    // probes below work in these image inches.
    canvas.Origin = QPointF(-w / 2.0 / 96.0, -h / 2.0 / 96.0);
    for (TBaseShape* s : shapes) {
        s->Selected = s->Focused = false;
        // A new painter for each shape ends at the close of each pass, so the image is finished
        // before the next shape is drawn and before the save.
        QPainter p(&img);
        s->Draw(p, canvas.ScreenContext());
    }
    QDir().mkpath(QUILL_TEST_OUTPUT);
    img.save(QString(QUILL_TEST_OUTPUT) + "/" + name + ".png");
    return img;
}

bool dark(const QImage& img, double xIn, double yIn) {
    // Inches are scaled by 96 and truncated, so 0.53 in becomes pixel 50.
    const QColor c = img.pixelColor(static_cast<int>(xIn * 96), static_cast<int>(yIn * 96));
    return c.lightness() < 128;
}

int darkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    // Both bounds are inclusive, so QRect(96, 0, 1, 96) reads one column of 96 pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y).lightness() < 128;
    return n;
}

} // namespace

TEST(ShapePaint, RoundedRectangleEllipseStarTriangle) {
    TBaseCanvas canvas;
    const std::string black = " BrushColor='0'";
    auto rr = make<TRectangle>(canvas, "Rectangle", -1, -0.5, 1, 0.5,
                               "<AdditionalProperty CornerRoundRatio='0.5'/>", black);
    // The rectangle covers image x 0.5 to 2.5 in and y 0.5 to 1.5 in, and the top-left corner arc
    // is centred at (0.75, 0.75). So (0.53, 0.53), about 0.31 in away, lies outside the arc, and
    // (0.6, 0.75), 0.15 in away, lies inside it.
    QImage img = render(canvas, {rr.get()}, 288, 192, "rounded-rectangle");
    // Centre filled; the corner cut away by an arc of radius 0.25 in.
    EXPECT_TRUE(dark(img, 1.5, 1.0));
    EXPECT_FALSE(dark(img, 0.53, 0.53));
    EXPECT_TRUE(dark(img, 0.6, 0.75));

    // A 2 x 1 in ellipse turned by 90 degrees stands 1 in wide and 2 in high.
    auto el = make<TEllipse>(canvas, "Ellipse", -1, -0.5, 1, 0.5, {}, black + " Angle='90'");
    // The ellipse is centred at (1.5, 1.5) with half-width 0.5 and half-height 1 after turning, so
    // a point 0.9 in above the centre is filled and a point 0.9 in left of it is not.
    img = render(canvas, {el.get()}, 288, 288, "ellipse-rotated-90");
    EXPECT_TRUE(dark(img, 1.5, 0.6));
    EXPECT_FALSE(dark(img, 0.6, 1.5));
    EXPECT_TRUE(dark(img, 1.1, 1.5));

    // With no Segments property the polygon draws as a five-pointed star spanning image 0.25 to
    // 1.75 in.
    auto star = make<TSquarePolygon>(canvas, "SuqarePolygon", -0.75, -0.75, 0.75, 0.75, {}, black);
    img = render(canvas, {star.get()}, 192, 192, "star-five-points");
    EXPECT_TRUE(dark(img, 1.0, 0.3));    // upper arm
    EXPECT_FALSE(dark(img, 0.45, 0.45)); // between two arms
    EXPECT_TRUE(dark(img, 1.0, 1.0));

    auto tri = make<TSquarePolygon>(canvas, "SuqarePolygon", -0.75, -0.75, 0.75, 0.75,
                                    "<AdditionalProperty Segments='3'/>", black);
    img = render(canvas, {tri.get()}, 192, 192, "triangle");
    EXPECT_TRUE(dark(img, 1.0, 0.35));
    EXPECT_FALSE(dark(img, 0.4, 0.35));
    EXPECT_TRUE(dark(img, 0.35, 1.7));
}

TEST(ShapePaint, BrushModesSolidHatchAndNone) {
    TBaseCanvas canvas;
    auto paintMode = [&](int mode) {
        auto r = make<TRectangle>(canvas, "Rectangle", -0.5, -0.5, 0.5, 0.5, {},
                                  " BrushColor='0' BrushMode='" + std::to_string(mode) + "'");
        return render(canvas, {r.get()}, 128, 128, ("brush-mode-" + std::to_string(mode)).c_str());
    };
    // The 1 in square covers pixels 16 to 112 of the 128 px image, so this 48 px block keeps clear
    // of the outline.
    const QRect inside(40, 40, 48, 48);
    EXPECT_EQ(paintMode(0), paintMode(1));
    EXPECT_EQ(darkPixels(paintMode(0), inside), inside.width() * inside.height());
    EXPECT_EQ(darkPixels(paintMode(60), inside), 0);
    // Hatch 12 (50 percent) covers half the pixels, hatch 0 (horizontal) one row in eight.
    EXPECT_EQ(darkPixels(paintMode(2 + 12), inside), inside.width() * inside.height() / 2);
    EXPECT_EQ(darkPixels(paintMode(2 + 0), inside), inside.width() * inside.height() / 8);
}

TEST(ShapePaint, HatchSwatchesAllFiftyThree) {
    // Every hatch style, each in its own swatch, as one picture a person can check.
    TBaseCanvas canvas;
    constexpr int cols = 9, cell = 48;
    QImage sheet = whiteImage(cols * cell, 6 * cell);
    QPainter p(&sheet);
    // BrushMode is the hatch style plus 2. Each swatch is a 48 px (0.5 in) cell with a 0.05 in
    // margin, and the 9 x 6 sheet has room for 54 cells.
    for (int style = 0; style < kHatchStyleCount; ++style) {
        // For example, style 10 sits in column 1, row 1, at (0.5, 0.5) in.
        const double x = (style % cols) * cell / 96.0, y = (style / cols) * cell / 96.0;
        canvas.Origin = QPointF(0, 0);
        auto r = make<TRectangle>(canvas, "Rectangle", x + 0.05, y + 0.05, x + 0.45, y + 0.45, {},
                                  " BrushColor='8388608' BrushMode='" + std::to_string(style + 2) + "'");
        r->Selected = r->Focused = false;
        r->Draw(p, canvas.ScreenContext());
        const std::uint8_t* pattern = HatchPattern(style);
        ASSERT_NE(pattern, nullptr);
        // The loop counts set bits over the pattern's 8 rows; a total between 1 and 63 means the
        // pattern is neither blank nor solid.
        int bits = 0;
        for (int row = 0; row < 8; ++row)
            bits += __builtin_popcount(pattern[row]);
        EXPECT_GT(bits, 0) << style;
        EXPECT_LT(bits, 64) << style;
    }
    p.end();
    QDir().mkpath(QUILL_TEST_OUTPUT);
    sheet.save(QString(QUILL_TEST_OUTPUT) + "/hatch-swatches.png");
    EXPECT_EQ(HatchPattern(53), nullptr);
}

TEST(ShapePaint, PenWidthScalesWithZoomAndHandlesDoNot) {
    TBaseCanvas canvas;
    auto line = make<TLine>(canvas, "Line", -0.5, 0, 0.5, 0, {}, " LineWidth='0.0625'");
    line->Selected = line->Focused = false;
    QImage img = render(canvas, {line.get()}, 192, 96, "line-zoom-1");
    // LineWidth 0.0625 in at 96 dpi is 6 px, which shows up as six dark pixels in the centre
    // column.
    EXPECT_EQ(darkPixels(img, QRect(96, 0, 1, 96)), 6);

    // Handles of a focused rectangle are 1/16 in squares at any zoom.
    canvas.ViewScale = 3;
    auto r =
        make<TRectangle>(canvas, "Rectangle", -0.25, -0.25, 0.25, 0.25, {}, " BrushMode='60' PenAlpha='0'");
    QImage h = whiteImage(288, 288);
    canvas.Origin = QPointF(-1.5, -1.5);
    {
        QPainter p(&h);
        r->Draw(p, canvas.ScreenContext());
        r->DrawHandles(p, canvas.ScreenContext());
    }
    // Top-left handle at screen (1.5 - 0.75) in = 72 px, 6 px square, filled blue.
    EXPECT_EQ(h.pixelColor(72, 72), QColor(0, 0, 255));
    // This pixel lies 8 px below the corner, outside the 6 px handle, so it stays white.
    EXPECT_EQ(h.pixelColor(72, 80), QColor(Qt::white));
}

TEST(ShapePaint, PrintingClipsToTheFrameAndDrawsNoHandles) {
    TBaseCanvas canvas;
    TPaintContext print;
    print.Printing = true;
    // The label origin sits 1 in from the image corner, so the frame covers pixels 48 to 143 and
    // the 2 x 2 in rectangle is cut down to it.
    print.FrameRegion.addRect(QRectF(-0.5, -0.5, 1, 1));
    print.Origin = QPointF(-1, -1);
    auto r = make<TRectangle>(canvas, "Rectangle", -1, -1, 1, 1, {}, " BrushColor='0'");
    QImage img = whiteImage(192, 192);
    {
        QPainter p(&img);
        r->Draw(p, print);
    }
    EXPECT_TRUE(dark(img, 1.0, 1.0));
    // 0.25 in lies left of the frame's 0.5 in edge, so printing leaves it white.
    EXPECT_FALSE(dark(img, 0.25, 1.0));
}

TEST(ShapePaint, SameDrawingOnPdf) {
    TBaseCanvas canvas;
    const QString path = QString(QUILL_TEST_OUTPUT) + "/shapes.pdf";
    QDir().mkpath(QUILL_TEST_OUTPUT);
    {
        // The writer and painter are destroyed at the end of this block, which finishes the file
        // before it is read below.
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        QPainter p(&pdf);
        auto star = make<TSquarePolygon>(canvas, "SuqarePolygon", 0.5, 0.5, 2, 2, {}, " BrushMode='20'");
        star->Draw(p, canvas.ScreenContext());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_GT(f.size(), 500);
}

TEST(ShapePaint, SameDrawingOnSvgAtItsResolution) {
    TBaseCanvas canvas;
    canvas.FrameRegion = QPainterPath();
    QByteArray svg;
    QBuffer buffer(&svg);
    {
        QSvgGenerator gen;
        gen.setOutputDevice(&buffer);
        gen.setResolution(300);
        gen.setSize(QSize(600, 600));
        QPainter p(&gen);
        auto r = make<TRectangle>(canvas, "Rectangle", 0.5, 0.5, 1.5, 1.0, {}, " BrushColor='255'");
        r->Selected = r->Focused = false;
        r->Draw(p, canvas.ScreenContext());
    }
    // Vectors stay in inches under a transform of 300 units per inch.
    EXPECT_TRUE(svg.contains("fill=\"#ff0000\""));
    EXPECT_TRUE(svg.contains("transform=\"matrix(300,0,0,300,0,0)\""));
    EXPECT_TRUE(svg.contains("d=\"M0.5,0.5 L1.5,0.5 L1.5,1 L0.5,1 L0.5,0.5\"")) << svg.toStdString();
}
