#include "CanvasTestSupport.h"
#include "draw/ui/Ruler.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

bool isSilver(QRgb c) {
    return qRed(c) == 192 && qGreen(c) == 192 && qBlue(c) == 192;
}
bool isWhite(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}
bool isDark(QRgb c) {
    return qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) < 160;
}

} // namespace

using CanvasSurface = CanvasFixture;

TEST_F(CanvasSurface, ScreenMappingAtTheDefaultOrigin) {
    // Control pixel (1, 1) is label point (-3, -3); the frame's top-left corner is at (145, 193).
    EXPECT_EQ(canvas.ScreenToLabel(1, 1), QPointF(-3, -3));
    EXPECT_EQ(canvas.LabelToScreen(QPointF(-1.5, -1)), QPointF(145, 193));
    EXPECT_EQ(canvas.ScreenToLabel(145, 193), QPointF(-1.5, -1));
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 3);
    EXPECT_FLOAT_EQ(canvas.FrameHeight, 2);

    // The painted image (shown one pixel in) has the frame's top edge there: the anti-aliased
    // one-pixel line straddles image rows 191 and 192, silver above, white label below.
    QImage image;
    ASSERT_TRUE(canvas.Paint(image));
    EXPECT_EQ(image.size(), QSize(685, 402));
    const int x = 288; // label x 0
    EXPECT_TRUE(isSilver(image.pixel(x, 189)));
    EXPECT_TRUE(isDark(image.pixel(x, 191)) || isDark(image.pixel(x, 192)));
    EXPECT_TRUE(isWhite(image.pixel(x, 194)));
    // The black one-pixel edge of the image and the silver outside it.
    EXPECT_EQ(image.pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(684, 100), qRgb(0, 0, 0));
    EXPECT_TRUE(isSilver(image.pixel(50, 100)));
}

TEST_F(CanvasSurface, CenterViewPutsTheFrameCentreInTheMiddle) {
    canvas.CenterView();
    EXPECT_DOUBLE_EQ(canvas.Origin.x(), -3.484375);
    EXPECT_NEAR(canvas.Origin.y(), -2.0104167, 1e-7);
    EXPECT_EQ(canvas.LabelToScreen(QPointF(0, 0)), QPointF(335.5, 194));
}

TEST_F(CanvasSurface, ScreenToLabelRoundsToAThousandth) {
    for (double origin : {0.12345, 0.12349}) {
        SCOPED_TRACE(origin);
        canvas.SetOriginX(origin);
        EXPECT_DOUBLE_EQ(canvas.ScreenToLabel(1, 1).x(), 0.123);
    }
}

TEST_F(CanvasSurface, DesignPointsCountFromTheFrameCorner) {
    struct Case {
        TDesignUnit unit;
        QPoint pixel;
        QPointF expected;
    } cases[] = {
        {duCM, {145, 193}, {0, 0}},   {duCM, {433, 385}, {7.62, 5.08}}, {duInch, {433, 385}, {3, 2}},
        {duInch, {1, 1}, {-1.5, -2}}, {duMM, {145, 193}, {0, 0}},       {duMM, {433, 385}, {76.2, 50.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x() << "," << c.pixel.y() << " unit " << int(c.unit));
        canvas.SetDesignUnit(c.unit);
        const QPointF d = canvas.ScreenToDesignPoint(c.pixel.x(), c.pixel.y());
        EXPECT_NEAR(d.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.expected.y(), 1e-9);
    }
}

TEST_F(CanvasSurface, ViewScaleIgnoresNonPositiveValuesAndMovesTheRulers) {
    SignalCount rulers(&canvas, &TBaseCanvas::RulersChanged);
    SignalCount repaints(&canvas, &TBaseCanvas::RepaintRequested);
    canvas.SetViewScale(-1);
    canvas.SetViewScale(0);
    EXPECT_EQ(canvas.ViewScale, 1.0f);
    EXPECT_EQ(rulers.count(), 0);
    EXPECT_EQ(repaints.count(), 0);
    canvas.SetViewScale(2);
    EXPECT_EQ(canvas.ViewScale, 2.0f);
    EXPECT_EQ(rulers.count(), 1);
    EXPECT_EQ(repaints.count(), 1);

    // Rulers read 0 at the frame's top-left corner, in design units.
    canvas.SetViewScale(1);
    canvas.SetDesignUnit(duInch);
    EXPECT_DOUBLE_EQ(canvas.RulerPixelsPerUnit(), 96);
    EXPECT_DOUBLE_EQ(canvas.RulerStartX(), -1.5); // pixel 1 is label x -3, the frame starts at -1.5
    EXPECT_DOUBLE_EQ(canvas.RulerStartY(), -2);
    canvas.SetDesignUnit(duCM);
    EXPECT_NEAR(canvas.RulerPixelsPerUnit(), 96 * 0.3937, 1e-9);
    EXPECT_NEAR(canvas.RulerStartX(), -1.5 * 2.54, 1e-9);
    EXPECT_EQ(canvas.RulerCaption(), QStringLiteral(" cm"));
    EXPECT_EQ(canvas.RulerMajorStep(), 1);
    // Millimetres: numbered every 10 mm.
    canvas.SetDesignUnit(duMM);
    EXPECT_NEAR(canvas.RulerPixelsPerUnit(), 96 / 25.4, 1e-9);
    EXPECT_NEAR(canvas.RulerStartX(), -1.5 * 25.4, 1e-9);
    EXPECT_NEAR(canvas.RulerStartY(), -2 * 25.4, 1e-9);
    EXPECT_EQ(canvas.RulerCaption(), QStringLiteral(" mm"));
    EXPECT_EQ(canvas.RulerMajorStep(), 10);
    // A number that names no unit changes nothing; stored numbers read back the same way.
    canvas.SetDesignUnit(static_cast<TDesignUnit>(7));
    EXPECT_EQ(canvas.DesignUnit(), duMM);
    EXPECT_EQ(DesignUnitFromInt(2), duMM);
    EXPECT_EQ(DesignUnitFromInt(0), duInch);
    EXPECT_EQ(DesignUnitFromInt(3, duInch), duInch);
    EXPECT_EQ(DesignUnitFromInt(-1), duCM);
    EXPECT_DOUBLE_EQ(UnitFactor(duMM), 25.4);

    // While hidden the rulers are not updated.
    canvas.SetShowRuler(false);
    const int before = rulers.count();
    canvas.SetViewScale(3);
    EXPECT_EQ(rulers.count(), before);
}

TEST_F(CanvasSurface, FrameMarkupAndShape) {
    // Ratio 0: the plain rectangle, starting at the top-left corner.
    canvas.SetLabelFrame(0, QSizeF(3, 2), 0, 2, QSizeF(0, 0), 0);
    EXPECT_EQ(canvas.FrameText(), "<Frame>\r\n"
                                  "<OutsideFigurePnts>\r\n"
                                  "<P0 X='-1.5' Y='-1' Typ='0'/>\r\n"
                                  "<P1 X='1.5' Y='-1' Typ='1'/>\r\n"
                                  "<P2 X='1.5' Y='1' Typ='1'/>\r\n"
                                  "<P3 X='-1.5' Y='1' Typ='129'/>\r\n"
                                  "</OutsideFigurePnts>\r\n"
                                  "</Frame>");
    EXPECT_TRUE(canvas.FrameRegion.contains(QPointF(-1.49, -0.99)));

    // Ratio 0.5 on 3 x 2: corner arcs of diameter 1, the figure starting half a diameter in.
    canvas.SetLabelFrame(0, QSizeF(3, 2), 0.5f, 2, QSizeF(0, 0), 0);
    EXPECT_EQ(canvas.FrameText().rfind("<Frame>\r\n<OutsideFigurePnts>\r\n<P0 X='-1' Y='-1' Typ='0'/>", 0),
              0u);
    EXPECT_EQ(canvas.FrameBounds, QRectF(-1.5, -1, 3, 2));
    EXPECT_FALSE(canvas.FrameRegion.contains(QPointF(1.45, -0.95))); // cut off by the arc
    EXPECT_TRUE(canvas.FrameRegion.contains(QPointF(1.0, -0.95)));   // on the arc's top
    EXPECT_TRUE(canvas.FrameRegion.contains(QPointF(1.3, -0.7)));    // inside the arc

    // A hole: excluded from the region, added to the outline.
    canvas.SetLabelFrame(1, QSizeF(3, 2), 0, 1, QSizeF(1, 1), 0);
    EXPECT_NE(canvas.FrameText().find("<InsideFigures>\r\n<F1>\r\n<P0 "), std::string::npos);
    EXPECT_FALSE(canvas.FrameRegion.contains(QPointF(0, 0)));
    EXPECT_TRUE(canvas.FrameRegion.contains(QPointF(0.8, 0)));
    EXPECT_FALSE(canvas.FrameRegion.contains(QPointF(1.45, -0.95))); // outside the ellipse

    // An inner figure as wide as the outer one is not built, whatever its height; neither is
    // an inner figure 2, nor anything for an outer figure 2.
    for (auto [inner, size] : {std::pair{0, QSizeF(3, 0.5)}, std::pair{2, QSizeF(1, 1)}}) {
        canvas.SetLabelFrame(0, QSizeF(3, 2), 0, inner, size, 0);
        EXPECT_EQ(canvas.FrameText().find("InsideFigures"), std::string::npos);
        EXPECT_TRUE(canvas.FrameRegion.contains(QPointF(0, 0)));
    }
    const std::string before = canvas.FrameText();
    canvas.SetLabelFrame(2, QSizeF(1, 1), 0, 2, QSizeF(0, 0), 0);
    EXPECT_EQ(canvas.FrameText(), before);
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 3);
}

TEST_F(CanvasSurface, FrameLoadCentresTheView) {
    canvas.SetLabelFrame(0, QSizeF(4, 1), 0.1f, 2, QSizeF(0, 0), 0);
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 4);
    EXPECT_FLOAT_EQ(canvas.FrameHeight, 1);
    EXPECT_EQ(canvas.LabelToScreen(QPointF(0, 0)), QPointF(335.5, 194));
}

TEST_F(CanvasSurface, DrawToPlacesTheFrameCornerAndRestoresTheView) {
    // A filled black rectangle covering the frame's left half and running out beyond its edge.
    addRect(-2.5, -1, 0, 1, " BrushColor='0'");
    canvas.SetViewScale(2);
    const QPointF origin = canvas.Origin;

    QImage page(400, 300, QImage::Format_ARGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        canvas.DrawTo(p, QPointF(0.5, 0.5), 0); // scale 0 draws at 1
    }
    EXPECT_EQ(canvas.Origin, origin);
    EXPECT_EQ(canvas.ViewScale, 2.0f);
    EXPECT_FALSE(canvas.Printing);

    // The frame occupies pixels 48..336 x 48..240; the shape's left half is black inside it.
    EXPECT_TRUE(isDark(page.pixel(100, 144)));
    EXPECT_TRUE(isDark(page.pixel(180, 144)));
    EXPECT_TRUE(isWhite(page.pixel(200, 144))); // right half of the frame
    EXPECT_TRUE(isWhite(page.pixel(30, 144)));  // clipped: outside the frame
    // No handles while printing: the selected shape's top-right handle would cover this pixel.
    EXPECT_TRUE(isWhite(page.pixel(193, 46)));
}

TEST_F(CanvasSurface, ShapesAndHandlesArePaintedInListOrder) {
    addRect(-1, -0.5, 0, 0.5, " BrushColor='255'");          // red
    addRect(-0.5, -0.5, 0.5, 0.5, " BrushColor='16711680'"); // blue, on top
    QImage image;
    ASSERT_TRUE(canvas.Paint(image));
    const QPoint overlap = px(-0.25, 0) - QPoint(1, 1);
    EXPECT_EQ(qBlue(image.pixel(overlap)), 255);
    EXPECT_EQ(qRed(image.pixel(overlap)), 0);
    const QPoint redOnly = px(-0.75, 0) - QPoint(1, 1);
    EXPECT_EQ(qRed(image.pixel(redOnly)), 255);
}

TEST_F(CanvasSurface, AddShapeFromMarkupAndClear) {
    SignalCount modified(&canvas, &TBaseCanvas::ModifiedChanged);
    EXPECT_FALSE(canvas.AddShapeFromMarkup(0, shapeMarkup("Rectangle", 0, 0, 1, 1)));
    EXPECT_EQ(canvas.ShapeCount(), 0);
    EXPECT_FALSE(canvas.Modified());

    addRect(0, 0, 1, 1);
    TBaseShape* e = nullptr;
    ASSERT_TRUE(canvas.AddShapeFromMarkup(skEllipse, shapeMarkup("Ellipse", 0, 0, 1, 1)));
    e = canvas.ShapeAt(1);
    EXPECT_EQ(canvas.CurrentIndex, 1);
    EXPECT_EQ(canvas.CurrentShape(), e);
    EXPECT_EQ(e->ListIndex, 1);
    EXPECT_EQ(canvas.SelectedCount(), 1);
    EXPECT_TRUE(canvas.Modified());
    EXPECT_FALSE(canvas.HasBoundShapes());
    // A text with a fixed value is bindable but not bound; one taking a column is.
    ASSERT_TRUE(canvas.AddShapeFromMarkup(
        skText, shapeMarkup("Text", 0, 0, 1, 1, {},
                            "<DataProperty DataValue='A' DataExpression='' DataOrigin='0'/>")));
    EXPECT_FALSE(canvas.HasBoundShapes());
    ASSERT_TRUE(canvas.AddShapeFromMarkup(
        skText, shapeMarkup("Text", 0, 0, 1, 1, {},
                            "<DataProperty DataValue='A' DataExpression='Name' DataOrigin='1'/>")));
    EXPECT_TRUE(canvas.HasBoundShapes());
    canvas.DeleteSelection();
    canvas.ShapeAt(2)->Selected = true;
    canvas.DeleteSelection();
    EXPECT_FALSE(canvas.HasBoundShapes());
    ASSERT_EQ(canvas.ShapeCount(), 2);
    EXPECT_EQ(canvas.ShapeAt(-1), nullptr);
    EXPECT_EQ(canvas.ShapeAt(2), nullptr);

    canvas.SetViewScale(3);
    canvas.SetCreateTool(skRectangle);
    canvas.Clear();
    EXPECT_EQ(canvas.ShapeCount(), 0);
    EXPECT_EQ(canvas.CurrentIndex, -1);
    EXPECT_EQ(canvas.ViewScale, 1.0f);
    EXPECT_EQ(canvas.Origin, QPointF(-3, -3));
    EXPECT_EQ(canvas.CreateTool(), 0);
    EXPECT_TRUE(canvas.FrameText().empty());
    // The old frame stays until the next SetLabelFrame.
    EXPECT_FLOAT_EQ(canvas.FrameWidth, 3);
}

TEST_F(CanvasSurface, MeasureTextGivesInches) {
    const QFont font("Arial", 72);
    const QRectF r = canvas.MeasureText(font, QStringLiteral("Hg"), QRectF(), QPointF(0.5, 0.25));
    EXPECT_EQ(r.topLeft(), QPointF(0.5, 0.25));
    // One line of 72 pt text is roughly an inch high.
    EXPECT_GT(r.height(), 0.8);
    EXPECT_LT(r.height(), 1.5);
    EXPECT_GT(r.width(), 0.5);
    const QRectF boxed =
        canvas.MeasureText(font, QStringLiteral("Hg Hg Hg Hg"), QRectF(1, 1, 1.2, 5), QPointF());
    EXPECT_EQ(boxed.topLeft(), QPointF(1, 1));
    EXPECT_GT(boxed.height(), r.height() * 1.5); // wrapped onto several lines
}

TEST(Ruler, MillimetresAreNumberedEveryTenWithATickEachMillimetre) {
    // 96 pixels per inch at zoom 1; the ruler reads -2 mm at its first pixel.
    const double ppu = 96 / 25.4;
    const std::vector<TRulerTick> ticks = TRuler::Ticks(-2, ppu, 10, 200);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.front().Position, kRulerThickness);
    int numbered = 0;
    for (const TRulerTick& t : ticks) {
        // Tick k millimetres from 0 sits at (k + 2) * ppu pixels.
        const double mm = t.Position / ppu - 2;
        const long long whole = std::llround(mm);
        EXPECT_NEAR(mm, static_cast<double>(whole), 0.5 / ppu);
        const int inDecade = static_cast<int>(((whole % 10) + 10) % 10);
        EXPECT_EQ(t.Kind, inDecade == 0 ? tkBig : inDecade == 5 ? tkMiddle : tkSmall) << whole;
        if (t.Kind == tkBig) {
            EXPECT_EQ(t.Number, QString::number(whole)) << whole;
            ++numbered;
        } else {
            EXPECT_TRUE(t.Number.isEmpty());
        }
    }
    EXPECT_EQ(numbered, 5); // 10 to 50 within 200 pixels; 0 lies under the other ruler
    // Inches keep one number per unit.
    const std::vector<TRulerTick> inches = TRuler::Ticks(0, 96, 1, 300);
    ASSERT_GE(inches.size(), 2u);
    EXPECT_EQ(inches[0].Position, 19); // 0.2 in: 0 and 0.1 lie under the other ruler
    int bigs = 0;
    for (const TRulerTick& t : inches)
        bigs += t.Kind == tkBig;
    EXPECT_EQ(bigs, 3); // 1, 2 and 3 in (0 lies under the other ruler)
}
