/*
 * Drives the property panel against the canvas supplied by the shared canvas fixture. It checks
 * that panel edits reach the current shape and that showing a shape writes nothing back to it.
 * SetUp connects the panel to the canvas and sets a factor of 2.54 with a cm label, so each box
 * shows canvas units times 2.54. Shapes are added from markup and become the canvas's current
 * shape, which the panel follows. Widgets are found by object name and edited through their own
 * setters, clicks or key events, and the resulting shape fields, modified flag and signals are
 * compared with worked values.
 */
#include "app/PropertyPanel.h"
#include "app/PanelWidgets.h"
#include "draw/BarcodeShape.h"
#include "draw/CanvasTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace quill::draw;
using quill::app::TColorSwatch;
using quill::app::TPropertyPanel;
using quill::draw::test::shapeMarkup;

namespace {

class PropertyPanel : public quill::draw::test::CanvasFixture {
protected:
    TPropertyPanel panel;

    void SetUp() override {
        CanvasFixture::SetUp();
        panel.SetCanvas(&canvas);
        // Factor 2.54 per canvas unit: a shape 1 unit wide shows 2.54 in the width box.
        panel.SetUnit(2.54, QStringLiteral("cm"));
    }

    template <class T = QDoubleSpinBox> T* control(const char* name) {
        T* w = panel.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QDoubleSpinBox* box(const char* name) { return control<QDoubleSpinBox>(name); }

    // Adds a shape of the given kind from markup built around the bounds l, t, r, b, plus the
    // optional extra and more markup. It returns the canvas's current shape, which the tests treat
    // as the shape just added.
    TBaseShape* add(int kind, const char* element, double l, double t, double r, double b,
                    const std::string& extra = {}, const std::string& more = {}) {
        EXPECT_TRUE(canvas.AddShapeFromMarkup(kind, shapeMarkup(element, l, t, r, b, extra, more)));
        return canvas.CurrentShape();
    }
    // A barcode 2 by 1 units centred on the origin, with a data value and bar type given in its
    // markup.
    TBaseShape* addBarcode() {
        return add(skBarcode, "Barcode", -1, -0.5, 1, 0.5, {},
                   "<DataProperty DataValue='12345' DataExpression='' DataOrigin='0'/>"
                   "<BarcodeProperty BarType='CODE39'></BarcodeProperty>");
    }
    // A click on the label point, through the canvas's own mouse handling.
    void clickAt(double x, double y) {
        // Runs queued events so that any panel update following the selection change has happened
        // before the test reads the widgets.
        click(x, y);
        QApplication::processEvents();
    }
};

// Sends a left-button press 5 pixels in from the widget's top-left corner, with the matching
// global position.
void pressOn(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(PropertyPanel, WidthInCentimetresScalesUprightAndRotatedShapes) {
    for (int angle : {0, 30}) {
        SCOPED_TRACE(angle);
        canvas.Clear();
        TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
        // Setting the angle box rotates the current shape, here the one just added.
        if (angle != 0) box("SEDT_ShapeAngle")->setValue(angle);
        ASSERT_EQ(s->Angle, angle);
        panel.FillFromShape(s);
        const double w0 = s->VisualWidth(), h0 = s->VisualHeight();
        if (angle == 0) EXPECT_DOUBLE_EQ(box("SEDT_ShapeWid")->value(), 2.54);
        // The width-height link image shows only for a rotated shape, where a width edit also
        // scales the height.
        EXPECT_EQ(!control<QWidget>("IMG_WHLink")->isHidden(), angle != 0);

        // Asks for twice the visible width in cm, rounded to thousandths; for the upright shape
        // that is 2 × 1 × 2.54 = 5.08.
        box("SEDT_ShapeWid")->setValue(std::round(w0 * 2 * 2.54 * 1000) / 1000);
        EXPECT_NEAR(s->VisualWidth(), 2 * w0, 1e-3);
        // Upright, only the width doubles; at 30 degrees the height doubles with it.
        EXPECT_NEAR(s->VisualHeight(), angle == 0 ? h0 : 2 * h0, 1e-3);
        // Height, X and Y follow the edit.
        EXPECT_NEAR(box("SEDT_ShapeHet")->value(), s->VisualHeight() * 2.54, 1e-6);
        EXPECT_NEAR(box("SEDT_ShapeX")->value(), s->VisualLeft() * 2.54, 1e-6);
        EXPECT_NEAR(box("SEDT_ShapeY")->value(), s->VisualTop() * 2.54, 1e-6);
        EXPECT_TRUE(canvas.Modified());

        // Zero is no size: ignored.
        canvas.SetModified(false);
        box("SEDT_ShapeHet")->setValue(0);
        EXPECT_NEAR(s->VisualWidth(), 2 * w0, 1e-3);
        EXPECT_FALSE(canvas.Modified());
    }
}

TEST_F(PropertyPanel, PositionEditsMoveTheShapeAndANudgeShowsTheNewPosition) {
    // Gives the canvas a label of size 2.5 by 1.5, which positions are then measured against.
    canvas.SetLabelFrame(0, QSizeF(2.5, 1.5), 0, 2, QSizeF(), 0);
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
    // With that label, the new shape's left edge sits 0.75 units in, which shows as 1.905 cm.
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeX")->value(), 0.75 * 2.54);
    box("SEDT_ShapeX")->setValue(1.27);
    box("SEDT_ShapeY")->setValue(0.254);
    // 1.27 cm and 0.254 cm divided by 2.54 give 0.5 and 0.1 units.
    EXPECT_NEAR(s->VisualLeft(), 0.5, 1e-4);
    EXPECT_NEAR(s->VisualTop(), 0.1, 1e-4);

    // The arrow keys go through the canvas, not the panel, so the following checks show that the
    // boxes refresh from the moved shape.
    canvas.KeyDown(Qt::Key_Right, Qt::NoModifier);
    canvas.KeyDown(Qt::Key_Down, Qt::NoModifier);
    EXPECT_NEAR(s->VisualLeft(), 0.5 + kNudge, 1e-4);
    // The boxes hold cm values rounded to thousandths, so the expected value is rounded the same
    // way.
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeX")->value(), std::round(s->VisualLeft() * 2.54 * 1000) / 1000);
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeY")->value(), std::round(s->VisualTop() * 2.54 * 1000) / 1000);
}

TEST_F(PropertyPanel, FillStyleItemsAndBrushModes) {
    struct Case {
        int item, mode;
    };
    // Combo item i sets brush mode i + 1, except item 0, which sets mode 0; items 1 and 53 are the
    // first and last past it.
    for (Case c : {Case{1, 2}, Case{53, 54}, Case{0, 0}}) {
        canvas.Clear();
        TBaseShape* a = add(skRectangle, "Rectangle", -1, -0.5, -0.2, 0.5);
        control<QComboBox>("CBX_Fill")->setCurrentIndex(c.item);
        EXPECT_EQ(a->BrushMode, c.mode);
        // Another shape shows its own style; clicking the first again shows the item again.
        TBaseShape* b = add(skEllipse, "Ellipse", 0.2, -0.5, 1, 0.5);
        // Picks a mode different from a's so that the combo has to change when b is shown.
        b->SetBrushMode(c.mode == 2 ? 5 : 2);
        panel.FillFromShape(b);
        EXPECT_NE(control<QComboBox>("CBX_Fill")->currentIndex(), c.item);
        // A point inside a, which spans -1 to -0.2 across.
        clickAt(-0.6, 0);
        ASSERT_EQ(canvas.CurrentShape(), a);
        EXPECT_EQ(control<QComboBox>("CBX_Fill")->currentIndex(), c.item);
    }
    // Mode 1 (no fill) shows as "Solid" too.
    TBaseShape* s = canvas.CurrentShape();
    s->SetBrushMode(1);
    panel.FillFromShape(s);
    EXPECT_EQ(control<QComboBox>("CBX_Fill")->currentIndex(), 0);
}

TEST_F(PropertyPanel, AlphaBarEditsTheFrontSwatchsOpacity) {
    struct Case {
        int percent, alpha;
    };
    TBaseShape* other = add(skRectangle, "Rectangle", 0.6, -0.25, 1, 0.25);
    other->SetBrushAlphaPercent(50);
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
    auto* alpha = control<QSlider>("TB_Alpha");
    // Percent becomes alpha out of 255: 40 × 255 / 100 = 102, 100 gives 255 and 0 gives 0.
    for (Case c : {Case{40, 102}, Case{100, 255}, Case{0, 0}}) {
        alpha->setValue(c.percent);
        EXPECT_EQ(s->BrushAlpha, c.alpha);
        // The bar edits the fill swatch, which is at the front at first, so the pen stays opaque.
        EXPECT_EQ(s->PenAlpha, 255);
        panel.FillFromShape(other);
        // Showing the other shape moves the bar to its 50 percent, so the next check passes only
        // if the fill reads the value back from s.
        EXPECT_EQ(alpha->value(), 50);
        panel.FillFromShape(s); // the next fill shows the stored opacity again
        EXPECT_EQ(alpha->value(), c.percent);
    }
    // The border swatch comes to the front on a click and the bar then edits the pen.
    s->SetPenAlphaPercent(100);
    auto* back = control<TColorSwatch>("CP_Back");
    // The press brings the border swatch to the front, and the bar then shows the pen's 100
    // percent.
    pressOn(back);
    EXPECT_EQ(alpha->value(), 100);
    alpha->setValue(40);
    EXPECT_EQ(s->PenAlpha, 102);
    // The swatch's own opacity follows the bar too.
    EXPECT_EQ(back->Opacity(), 40);
    panel.FillFromShape(s);
    EXPECT_EQ(alpha->value(), 40);
}

TEST_F(PropertyPanel, ColourEditsReachTheShapeAsWindowsColours) {
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
    control<TColorSwatch>("CP_Fore")->SetColor(QColor(0x12, 0x34, 0x56));
    // Colours are stored with red in the low byte and blue in the third: red 0x12, green 0x34 and
    // blue 0x56 give 0x563412.
    EXPECT_EQ(s->BrushColor, 0x563412u);
    control<TColorSwatch>("CP_Back")->SetColor(QColor(0xff, 0, 0));
    EXPECT_EQ(s->PenColor, 0x0000ffu);
    // The picker edits the front swatch (the fill at first): the left edge of the area is hue 0,
    // its top full saturation, at the luminance shown.
    s->SetBrushColor(0x808080);
    panel.FillFromShape(s);
    auto* picker = control<quill::app::THslPicker>("CL_Picker");
    picker->resize(200, 96);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), picker->mapToGlobal(QPointF(0, 0)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    EXPECT_EQ(picker->Hue(), 0);
    EXPECT_EQ(picker->Saturation(), 255);
    const QColor picked = picker->Color();
    // Hue 0 at full saturation is red, so the red channel dominates.
    EXPECT_GT(picked.red(), 250);
    // The picked colour is packed the same way as the swatch colours above.
    EXPECT_EQ(s->BrushColor,
              static_cast<std::uint32_t>(picked.red() | picked.green() << 8 | picked.blue() << 16));
    // Only the front swatch, the fill, changed; the pen keeps the red set earlier.
    EXPECT_EQ(s->PenColor, 0x0000ffu);
    EXPECT_TRUE(picker->HintAt(QPoint(0, 0)).startsWith(QStringLiteral("H: 0 S: 255\nHex: FF")));
    // Near the right edge, at x 195 of a 200-pixel width, the picker hints luminance instead of
    // hue and saturation.
    EXPECT_TRUE(picker->HintAt(QPoint(195, 50)).startsWith(QStringLiteral("Luminance: ")));
}

TEST_F(PropertyPanel, FillingSetsNothingOnTheShape) {
    // Values the panel shows rounded, so a fill that wrote them back would move or change it.
    TBaseShape* s = add(skSquarePolygon, "SuqarePolygon", -0.51234, -0.43217, 0.49876, 0.41234);
    s->SetAngle(30);
    s->SetBrushMode(7);
    s->SetPenMode(3);
    s->SetBrushAlphaPercent(40);
    s->SetLineWidth(0.05f);
    canvas.SetModified(false);
    // Counts ShapeChanged signals from the canvas.
    quill::draw::test::SignalCount changes(&canvas, &TBaseCanvas::ShapeChanged);
    control<QComboBox>("CBX_Fill")->setCurrentIndex(20); // leave something for the fill to change
    control<QSlider>("TB_Alpha")->setValue(90);
    // The two edits above wrote to the shape, so its mode is restored and its alpha assigned
    // without a setter before the baseline is taken.
    s->SetBrushMode(7);
    s->BrushAlpha = 100; // 39 % on the bar, which is 99
    canvas.SetModified(false);
    const int changesBefore = changes.count();
    // The full markup is the baseline, so any field the fill wrote back would show as a
    // difference.
    const std::string before = s->MarkupText();

    panel.FillFromShape(s);
    EXPECT_EQ(changes.count(), changesBefore);
    EXPECT_FALSE(canvas.Modified());
    EXPECT_EQ(s->MarkupText(), before);
    // and it showed the shape
    EXPECT_EQ(control<QComboBox>("CBX_Fill")->currentIndex(), 6);
    EXPECT_EQ(control<QComboBox>("CBX_Border")->currentIndex(), 3);
    EXPECT_EQ(control<QSlider>("TB_Alpha")->value(), 39);
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeAngle")->value(), 30);
    // A line width of 0.05 units times 2.54 is 0.127 cm.
    EXPECT_DOUBLE_EQ(box("SEDT_BorderWid")->value(), 0.127);
}

TEST_F(PropertyPanel, CornerRatioAndPolygonBoxesFollowTheKind) {
    struct Case {
        int kind;
        const char* element;
        bool cornerRatio, polygon;
    };
    // The corner ratio boxes show only for rectangles and the polygon boxes only for square
    // polygons; ellipses and lines show neither.
    for (Case c :
         {Case{skRectangle, "Rectangle", true, false}, Case{skSquarePolygon, "SuqarePolygon", false, true},
          Case{skEllipse, "Ellipse", false, false}, Case{skLine, "Line", false, false}}) {
        SCOPED_TRACE(c.element);
        add(c.kind, c.element, -0.5, -0.5, 0.5, 0.5);
        for (const char* name : {"SEDT_ShapeCR", "LAB_ShapeCR"})
            EXPECT_EQ(!control<QWidget>(name)->isHidden(), c.cornerRatio) << name;
        for (const char* name : {"SEDT_SPSegments", "LAB_SPSegments", "SEDT_SPRatio", "LAB_SPRatio"})
            EXPECT_EQ(!control<QWidget>(name)->isHidden(), c.polygon) << name;
    }
    // The boxes edit the shape of their kind only.
    auto* polygon = static_cast<TSquarePolygon*>(add(skSquarePolygon, "SuqarePolygon", -0.5, -0.5, 0.5, 0.5));
    control<QSpinBox>("SEDT_SPSegments")->setValue(7);
    box("SEDT_SPRatio")->setValue(0.25);
    EXPECT_EQ(polygon->Segments, 7);
    EXPECT_FLOAT_EQ(polygon->Ratio, 0.25f);
    auto* rectangle = static_cast<TRectangle*>(add(skRectangle, "Rectangle", -0.5, -0.5, 0.5, 0.5));
    box("SEDT_ShapeCR")->setValue(0.3);
    EXPECT_FLOAT_EQ(rectangle->CornerRoundRatio, 0.3f);
    // The rectangle is current now, so this checks that filling from the polygon shows the
    // polygon's own values.
    panel.FillFromShape(polygon);
    EXPECT_DOUBLE_EQ(box("SEDT_SPRatio")->value(), 0.25);
    EXPECT_EQ(control<QSpinBox>("SEDT_SPSegments")->value(), 7);
}

TEST_F(PropertyPanel, BarcodeAnglesStepInQuarterTurns) {
    TBaseShape* rect = add(skRectangle, "Rectangle", -0.5, -0.5, 0.5, 0.5);
    // For a shape that is not a barcode, the angle box steps by 5 degrees.
    box("SEDT_ShapeAngle")->stepBy(1);
    EXPECT_EQ(rect->Angle, 5);

    TBaseShape* barcode = addBarcode();
    ASSERT_EQ(barcode->Kind, skBarcode);
    // A barcode switches the step to 90, so three steps reach 90, 180 and 270.
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeAngle")->singleStep(), 90);
    for (int turn = 1; turn <= 3; ++turn) {
        box("SEDT_ShapeAngle")->stepBy(1);
        EXPECT_EQ(barcode->Angle, 90 * turn);
    }
    panel.FillFromShape(rect);
    // Showing a non-barcode again puts the step back to 5.
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeAngle")->singleStep(), 5);
}

TEST_F(PropertyPanel, LineWidthAndStyleEdits) {
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.5, 0.5, 0.5);
    // 0.254 cm over 2.54 is 0.1 units.
    box("SEDT_BorderWid")->setValue(0.254);
    EXPECT_FLOAT_EQ(s->LineWidth, 0.1f);
    control<QComboBox>("CBX_Border")->setCurrentIndex(4);
    EXPECT_EQ(s->PenMode, 4);

    // A line's width edit keeps it running from the top-left to the bottom-right of its bounds.
    TBaseShape* line = add(skLine, "Line", 0.5, -0.5, -0.5, 0.5);
    // The line was added running from right to left; 5.08 cm is 2 units wide.
    box("SEDT_ShapeWid")->setValue(5.08);
    EXPECT_NEAR(line->VisualWidth(), 2, 1e-3);
    EXPECT_FLOAT_EQ(line->Left, static_cast<float>(line->Bounds.left()));
    EXPECT_FLOAT_EQ(line->Top, static_cast<float>(line->Bounds.top()));
    EXPECT_FLOAT_EQ(line->Right, static_cast<float>(line->Bounds.right()));
    EXPECT_FLOAT_EQ(line->Bottom, static_cast<float>(line->Bounds.bottom()));
}

TEST_F(PropertyPanel, EditsWithoutACurrentShapeDoNothing) {
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.5, 0.5, 0.5);
    const std::string before = s->MarkupText();
    // With nothing selected there is no current shape for any edit to reach.
    canvas.DeselectAll();
    ASSERT_EQ(canvas.CurrentShape(), nullptr);
    canvas.SetModified(false);
    box("SEDT_ShapeWid")->setValue(7);
    box("SEDT_ShapeX")->setValue(3);
    box("SEDT_ShapeAngle")->setValue(45);
    control<QComboBox>("CBX_Fill")->setCurrentIndex(9);
    control<QSlider>("TB_Alpha")->setValue(10);
    EXPECT_EQ(s->MarkupText(), before);
    EXPECT_FALSE(canvas.Modified());

    // Nor without a canvas.
    TPropertyPanel alone;
    // Passes if setting a value on a panel with no canvas returns without failing.
    alone.findChild<QDoubleSpinBox*>(QStringLiteral("SEDT_ShapeWid"))->setValue(3);
}

TEST_F(PropertyPanel, AlignNeedsTwoSelectedAndArrangeTwoShapes) {
    TBaseShape* a = add(skRectangle, "Rectangle", -1, -0.5, -0.5, 0);
    // Bottom moves the current shape to index 0 of the canvas, so with one shape the index stays
    // 0.
    control<QToolButton>("BTN_ProBar_Bottom")->click(); // one shape: nothing to arrange
    EXPECT_EQ(canvas.IndexOf(a), 0);
    TBaseShape* b = add(skRectangle, "Rectangle", 0, 0, 0.5, 0.5);
    control<QToolButton>("BTN_ProBar_AL")->click(); // one selected: nothing to align
    EXPECT_NE(a->VisualLeft(), b->VisualLeft());
    a->Selected = true;
    b->Selected = true;
    control<QToolButton>("BTN_ProBar_AL")->click();
    // With both shapes selected, their left edges match.
    EXPECT_FLOAT_EQ(a->VisualLeft(), b->VisualLeft());
    ASSERT_EQ(canvas.CurrentShape(), b);
    control<QToolButton>("BTN_ProBar_Bottom")->click();
    // b, the current shape, has moved to index 0.
    EXPECT_EQ(canvas.IndexOf(b), 0);
}

TEST_F(PropertyPanel, CaptionsUnitsAndAccessibleNames) {
    // With a factor of 1, widths show in canvas units, and the section caption carries the unit
    // name.
    panel.SetUnit(1, QStringLiteral("Inch"));
    EXPECT_EQ(panel.findChild<quill::app::TPanelSection*>(QStringLiteral("SPNL_Size"))->Caption(),
              QStringLiteral("Size   ( Inch )"));
    TBaseShape* s = add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(box("SEDT_ShapeWid")->value(), 1);
    // Whole values show without trailing zeros, and with this unit up to eight decimals are kept.
    EXPECT_EQ(box("SEDT_ShapeWid")->text(), QStringLiteral("1"));
    box("SEDT_ShapeWid")->setValue(1.23456789012);
    EXPECT_EQ(box("SEDT_ShapeWid")->text(), QStringLiteral("1.23456789"));
    (void)s;
    // There are 54 fill items, so the last one, item 53, maps to brush mode 54.
    EXPECT_EQ(control<QComboBox>("CBX_Fill")->count(), 54);
    EXPECT_EQ(control<QComboBox>("CBX_Fill")->itemText(53), QStringLiteral("53"));
    EXPECT_EQ(control<QComboBox>("CBX_Border")->itemText(3), QStringLiteral("DashDot"));
    EXPECT_EQ(control<QWidget>("CP_Fore")->toolTip(), QStringLiteral("Fill Color"));
    EXPECT_EQ(control<QWidget>("CP_Back")->toolTip(), QStringLiteral("Border Color"));
    // Every widget whose name has one of these prefixes needs a non-empty accessible name.
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        if (w->objectName().startsWith(QLatin1String("BTN_")) ||
            w->objectName().startsWith(QLatin1String("SEDT_")) ||
            w->objectName().startsWith(QLatin1String("CBX_")) ||
            w->objectName().startsWith(QLatin1String("CP_")) ||
            w->objectName().startsWith(QLatin1String("CL_")) ||
            w->objectName().startsWith(QLatin1String("TB_")))
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

TEST_F(PropertyPanel, MorePropertiesFollowsTheShape) {
    std::vector<bool> reported;
    QObject::connect(&panel, &TPropertyPanel::MorePropertiesEnabled,
                     [&](bool on) { reported.push_back(on); });
    // The rectangle reports false and the barcode true; only the first and last reports are
    // checked, since the panel may report more than once per shape.
    add(skRectangle, "Rectangle", -0.5, -0.25, 0.5, 0.25);
    addBarcode();
    ASSERT_GE(reported.size(), 2u);
    EXPECT_FALSE(reported.front());
    EXPECT_TRUE(reported.back());
}
