// Painting reads the label and never writes it: whatever is drawn, wherever and at whatever zoom,
// the shapes, the view and the modified flag stay as they were. Handles are the canvas's layer on
// screen and never reach a printed label.

#include "CanvasTestSupport.h"
#include "draw/BarcodeShape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

std::string dataProperty(const std::string& value) {
    return "<DataProperty DataValue='" + value + "' DataExpression='' DataOrigin='0'/>";
}

std::string barcodeMore(const std::string& type, const std::string& value) {
    return dataProperty(value) + "<BarcodeProperty BarType='" + type + "'/>";
}

struct KindCase {
    const char* name;
    int kind;
    std::string markup;
};

// One shape of every kind (a line, the rectangle-like kinds, text in both styles, the picture and
// a barcode of each drawing family), all inside the default 3 x 2 in frame.
std::vector<KindCase> everyKind() {
    return {
        {"line", skLine, shapeMarkup("Line", -1, -0.5, 0.5, 0.25, " LineWidth='0.03'")},
        {"rectangle", skRectangle,
         shapeMarkup("Rectangle", -1, -0.5, 0.5, 0.5, " BrushColor='255' Angle='20'",
                     "<AdditionalProperty CornerRoundRatio='0.2'/>")},
        {"hatched ellipse", skEllipse, shapeMarkup("Ellipse", -1, -0.5, 0.5, 0.5, " BrushMode='14'")},
        {"star", skSquarePolygon,
         shapeMarkup("SuqarePolygon", -0.75, -0.75, 0.75, 0.75, " BrushColor='65280'",
                     "<AdditionalProperty Segments='6' Ratio='0.4'/>")},
        {"text on one line", skText,
         shapeMarkup("Text", -1, -0.5, 0.5, 0, " BrushColor='0'", dataProperty("Label 42"))},
        {"paragraph text", skText,
         shapeMarkup("Text", -1, -0.5, 0.5, 0.5, " BrushColor='0'",
                     dataProperty("Several words wrapped in the box") + "<TextProperty DrawStyle='1'/>")},
        {"picture", skPicture, shapeMarkup("Picture", -1, -0.75, 0.5, 0.5)},
        {"code 128", skBarcode,
         shapeMarkup("Barcode", -1, -0.5, 1, 0.5, {}, barcodeMore("CODE128", "AB-12"))},
        {"pdf417", skBarcode,
         shapeMarkup("Barcode", -1, -0.5, 0.5, 0.5, {}, barcodeMore("PDF417", "PDF 417"))},
        {"maxicode", skBarcode,
         shapeMarkup("Barcode", -1, -0.9, 0.5, 0.5, {}, barcodeMore("MAXICODE", "MAXI"))},
    };
}

// Everything painting could be tempted to write.
struct Snapshot {
    std::vector<std::string> markup;
    std::vector<QRectF> bounds;
    std::vector<std::array<float, 4>> corners;
    std::vector<int> angles;
    float viewScale;
    QPointF origin;
    bool modified;
    bool printing;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(TBaseCanvas& canvas) {
    Snapshot s;
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        TBaseShape* shape = canvas.ShapeAt(i);
        s.markup.push_back(shape->MarkupText());
        s.bounds.push_back(shape->Bounds);
        s.corners.push_back({shape->Left, shape->Top, shape->Right, shape->Bottom});
        s.angles.push_back(shape->Angle);
    }
    s.viewScale = canvas.ViewScale;
    s.origin = canvas.Origin;
    s.modified = canvas.Modified();
    s.printing = canvas.Printing;
    return s;
}

QImage page(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

bool isHandleBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

} // namespace

using CanvasPainting = CanvasFixture;

TEST_F(CanvasPainting, PaintingAtAnyScaleLeavesTheLabelAndTheViewAlone) {
    for (const KindCase& c : everyKind())
        ASSERT_TRUE(canvas.AddShapeFromMarkup(c.kind, c.markup)) << c.name;
    canvas.SetModified(false);
    const Snapshot before = snapshot(canvas);
    SignalCount modified(&canvas, &TBaseCanvas::ModifiedChanged);
    SignalCount changed(&canvas, &TBaseCanvas::ShapeChanged);
    SignalCount repaint(&canvas, &TBaseCanvas::RepaintRequested);

    QImage screen;
    for (double scale : {0.5, 1.0, 2.5}) {
        ASSERT_TRUE(canvas.Paint(screen));
        QImage printed = page(600, 400);
        {
            QPainter p(&printed);
            canvas.DrawTo(p, QPointF(0.1, 0.1), static_cast<float>(scale));
            TPaintContext zoomed = canvas.ScreenContext();
            zoomed.Scale = scale;
            for (int i = 0; i < canvas.ShapeCount(); ++i)
                canvas.ShapeAt(i)->Draw(p, zoomed);
            canvas.DrawHandles(p, zoomed);
        }
        EXPECT_TRUE(snapshot(canvas) == before) << "scale " << scale;
    }
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(repaint.count(), 0);
}

TEST_F(CanvasPainting, DrawIsTheSameOnScreenAndInPrintAndHandlesStayOnScreen) {
    for (const KindCase& c : everyKind()) {
        SCOPED_TRACE(c.name);
        canvas.Clear();
        canvas.SetLabelFrame(0, QSizeF(3.0, 2.0), 0.1f, 2, QSizeF(0, 0), 0);
        canvas.SetControlSize(QSize(685, 402));
        ASSERT_TRUE(canvas.AddShapeFromMarkup(c.kind, c.markup));
        TBaseShape* shape = canvas.ShapeAt(0);
        ASSERT_TRUE(shape->Selected && shape->Focused);

        // The same zoom and place, once as the screen sees it and once printing through a frame
        // that holds the whole shape: the shape's own drawing does not depend on which.
        const TPaintContext screen = canvas.ScreenContext();
        TPaintContext print = screen;
        print.Printing = true;
        print.FrameRegion = QPainterPath();
        print.FrameRegion.addRect(QRectF(-3, -3, 6, 6));
        QImage a = page(685, 402), b = page(685, 402);
        {
            QPainter p(&a);
            shape->Draw(p, screen);
        }
        {
            QPainter p(&b);
            shape->Draw(p, print);
        }
        EXPECT_TRUE(a == b);

        // The first handle: a line's start point, otherwise the top-left corner of the figure.
        const QPointF handle =
            shape->Kind == skLine ? QPointF(shape->Left, shape->Top) : shape->HandlePoints()[0];
        const QPoint at = (screen.Map(handle) * canvas.PixelsPerInch).toPoint();
        QImage shown;
        ASSERT_TRUE(canvas.Paint(shown));
        EXPECT_TRUE(isHandleBlue(shown.pixel(at))) << at.x() << "," << at.y();

        // Printing the label puts the frame's corner at (0, 0): the handle would be at the shape's
        // place relative to that corner, and nothing there is handle blue.
        QImage printed = page(400, 300);
        {
            QPainter p(&printed);
            canvas.DrawTo(p, QPointF(0, 0), 1);
        }
        const QPoint printedAt =
            (canvas.PrintContext(QPointF(0, 0), 1).Map(handle) * canvas.PixelsPerInch).toPoint();
        EXPECT_FALSE(isHandleBlue(printed.pixel(printedAt)));
    }
}

TEST_F(CanvasPainting, PrintingAtAZoomClipsToTheZoomedFrame) {
    // A black rectangle larger than the 3 x 2 in frame, drawn at twice the size: the clip follows
    // the frame to 6 x 4 in, rather than staying at the unzoomed 3 x 2.
    addRect(-2, -1.5, 2, 1.5, " BrushColor='0'");
    QImage printed = page(700, 500);
    {
        QPainter p(&printed);
        canvas.DrawTo(p, QPointF(0.5, 0.5), 2);
    }
    auto dark = [&](double xIn, double yIn) {
        return qGray(printed.pixel(int(xIn * 96), int(yIn * 96))) < 100;
    };
    EXPECT_TRUE(dark(0.6, 0.6));  // just inside the zoomed frame's top-left corner region
    EXPECT_TRUE(dark(6.3, 4.3));  // near its bottom-right corner, far outside an unzoomed clip
    EXPECT_FALSE(dark(0.4, 2.5)); // left of the frame
    EXPECT_FALSE(dark(6.6, 2.5)); // right of the frame
}
