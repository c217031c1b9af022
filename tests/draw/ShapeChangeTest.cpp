// Every edit of something the markup keeps goes one way: the project becomes modified, the canvas
// tells its listeners which shape changed, and the label repaints. The canvas also announces
// selection changes, and a deletion or cut can be reverted with the shapes whole.

#include "CanvasTestSupport.h"
#include "draw/BarcodeShape.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;
using namespace quill::barcode;

namespace {

// Wraps a value as a DataProperty element with an empty expression and origin 0, the data part
// that the text and barcode markup here carry.
std::string dataProperty(const std::string& value) {
    return "<DataProperty DataValue='" + value + "' DataExpression='' DataOrigin='0'/>";
}

// Builds barcode markup over a fixed -1,-0.5 to 1,0.5 figure with the given BarType name and data
// value. Cases that touch settings of one symbology, such as guard bars or error correction, start
// from a barcode of that type.
std::string barcode(const std::string& type, const std::string& value) {
    return shapeMarkup("Barcode", -1, -0.5, 1, 0.5, {},
                       dataProperty(value) + "<BarcodeProperty BarType='" + type + "'/>");
}

// Adapts a lambda that takes a concrete shape type to the table's common TBaseShape* signature by
// static_cast. It is only correct when the case's kind and markup create a T.
template <class T> std::function<void(TBaseShape*)> on(std::function<void(T*)> f) {
    return [f](TBaseShape* s) { f(static_cast<T*>(s)); };
}

// Makes a TCustomData with the given Latin-1 value. The origin defaults to doConstant, and the
// MaxiCode item cases pass doDatasheet instead.
TCustomData item(const char* value, std::uint8_t origin = doConstant) {
    TCustomData d;
    d.Value = QString::fromLatin1(value);
    d.Origin = origin;
    return d;
}

// Encodes a 3 by 3 PNG of one colour as picture data; the picture data case relies on a new image
// changing the stored markup.
QByteArray pngOf(const QColor& colour) {
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

using ShapeChange = CanvasFixture;

TEST_F(ShapeChange, EverySetterOfAStoredPropertyMarksTheProjectAndAnnouncesTheShape) {
    // Every shape spans -1,-0.5 to 1,0.5. The text shape also gets BrushColor 0, and the polygon
    // uses the element name SuqarePolygon with kind skSquarePolygon.
    const std::string rect = shapeMarkup("Rectangle", -1, -0.5, 1, 0.5);
    const std::string ellipse = shapeMarkup("Ellipse", -1, -0.5, 1, 0.5);
    const std::string star = shapeMarkup("SuqarePolygon", -1, -0.5, 1, 0.5);
    const std::string line = shapeMarkup("Line", -1, -0.5, 1, 0.5);
    const std::string text = shapeMarkup("Text", -1, -0.5, 1, 0.5, " BrushColor='0'", dataProperty("Text"));
    const std::string picture = shapeMarkup("Picture", -1, -0.5, 1, 0.5);
    struct Case {
        const char* name;
        int kind;
        std::string markup;
        std::function<void(TBaseShape*)> edit;
    };
    // Each case names a setter, the kind and markup that create the shape it needs, and the edit
    // itself. Each edited value differs from what the markup holds, which the loop checks by
    // comparing MarkupText before and after.
    const std::vector<Case> cases = {
        {"line width", skLine, line, [](TBaseShape* s) { s->SetLineWidth(0.05f); }},
        {"pen colour", skEllipse, ellipse, [](TBaseShape* s) { s->SetPenColor(255); }},
        {"brush colour", skRectangle, rect, [](TBaseShape* s) { s->SetBrushColor(255); }},
        {"pen opacity", skRectangle, rect, [](TBaseShape* s) { s->SetPenAlphaPercent(50); }},
        {"brush opacity", skRectangle, rect, [](TBaseShape* s) { s->SetBrushAlphaPercent(50); }},
        {"brush mode", skRectangle, rect, [](TBaseShape* s) { s->SetBrushMode(20); }},
        {"pen mode", skRectangle, rect, [](TBaseShape* s) { s->SetPenMode(2); }},
        {"angle", skRectangle, rect, [](TBaseShape* s) { s->SetAngle(30); }},
        {"figure", skRectangle, rect, [](TBaseShape* s) { s->SetFigureRect(QPointF(0, 0), QPointF(1, 1)); }},
        {"move", skLine, line, [](TBaseShape* s) { s->MoveBy(0.25f, 0); }},
        {"visual width", skEllipse, ellipse, [](TBaseShape* s) { s->SetVisualWidth(1.5f); }},
        {"corner ratio", skRectangle, rect,
         on<TRectangle>([](TRectangle* r) { r->SetCornerRoundRatio(0.3f); })},
        {"segments", skSquarePolygon, star, on<TSquarePolygon>([](TSquarePolygon* p) { p->SetSegments(7); })},
        {"polygon ratio", skSquarePolygon, star,
         on<TSquarePolygon>([](TSquarePolygon* p) { p->SetRatio(0.25f); })},
        {"text value", skText, text, on<TText>([](TText* t) { t->SetDataValue("Other"); })},
        {"text expression", skText, text, on<TText>([](TText* t) { t->SetDataExpression("Column"); })},
        {"text origin", skText, text, on<TText>([](TText* t) { t->SetDataOrigin(doDatasheet); })},
        {"text style", skText, text, on<TText>([](TText* t) { t->SetDrawStyle(1); })},
        {"horizontal alignment", skText, text, on<TText>([](TText* t) { t->SetHAlignment(2); })},
        {"vertical alignment", skText, text, on<TText>([](TText* t) { t->SetVAlignment(1); })},
        {"text font", skText, text, on<TText>([](TText* t) {
             TShapeFont f = t->Font;
             f.Size = 20;
             t->SetFont(f);
         })},
        {"picture transparency", skPicture, picture,
         on<TxPicture>([](TxPicture* p) { p->SetTransparent(false); })},
        {"picture data", skPicture, picture,
         on<TxPicture>([](TxPicture* p) { p->SetPictureData(pngOf(Qt::red)); })},
        {"picture expression", skPicture, picture,
         on<TxPicture>([](TxPicture* p) { p->SetDataExpression("Pic"); })},
        {"picture origin", skPicture, picture,
         on<TxPicture>([](TxPicture* p) { p->SetDataOrigin(doDatasheet); })},
        {"barcode value", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetDataValue("123456"); })},
        {"barcode angle", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetAngle(90); })},
        {"bar type", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetBarType(bcPDF417); })},
        {"bar width", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetBarWidth(0.02); })},
        {"barcode font", skBarcode, barcode("CODE39", "123"), on<TxBarcode>([](TxBarcode* b) {
             TShapeFont f = b->Font;
             f.Name = "Courier";
             b->SetBarcodeFont(f);
         })},
        {"check character", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetAddCheckChar(false); })},
        {"guard bars", skBarcode, barcode("EAN13", "590123412345"),
         on<TxBarcode>([](TxBarcode* b) { b->SetTallGuardBars(false); })},
        {"bearer bars", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetBearerBars(true); })},
        {"text alignment", skBarcode, barcode("CODE39", "123"),
         on<TxBarcode>([](TxBarcode* b) { b->SetShowCodeAlign(csLeft); })},
        {"add-on", skBarcode, barcode("EAN13", "590123412345"),
         on<TxBarcode>([](TxBarcode* b) { b->SetAddOnItem(item("12")); })},
        {"error correction", skBarcode, barcode("PDF417", "PDF"),
         on<TxBarcode>([](TxBarcode* b) { b->SetEccLevel(4); })},
        {"columns", skBarcode, barcode("PDF417", "PDF"),
         on<TxBarcode>([](TxBarcode* b) { b->SetColumns(6); })},
        {"truncated", skBarcode, barcode("PDF417", "PDF"),
         on<TxBarcode>([](TxBarcode* b) { b->SetTruncated(true); })},
        {"row height", skBarcode, barcode("PDF417", "PDF"),
         on<TxBarcode>([](TxBarcode* b) { b->SetBarHeight(0.05f); })},
        {"maxicode mode", skBarcode, barcode("MAXICODE", "MAXI"),
         on<TxBarcode>([](TxBarcode* b) { b->SetMaxiMode(cmMode5); })},
        {"postal item", skBarcode, barcode("MAXICODE", "MAXI"),
         on<TxBarcode>([](TxBarcode* b) { b->SetMaxiPostalItem(item("Zip", doDatasheet)); })},
        {"service item", skBarcode, barcode("MAXICODE", "MAXI"),
         on<TxBarcode>([](TxBarcode* b) { b->SetMaxiServiceItem(item("Class", doDatasheet)); })},
        {"country item", skBarcode, barcode("MAXICODE", "MAXI"),
         on<TxBarcode>([](TxBarcode* b) { b->SetMaxiCountryItem(item("Land", doDatasheet)); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first leaves the new shape alone at index 0, so ShapeAt(0) is the shape the
        // case built.
        canvas.Clear();
        ASSERT_TRUE(canvas.AddShapeFromMarkup(c.kind, c.markup));
        TBaseShape* shape = canvas.ShapeAt(0);
        const std::string before = shape->MarkupText();
        // Cleared after the shape is added, so that Modified afterwards can only come from the
        // edit.
        canvas.SetModified(false);
        std::vector<TBaseShape*> announced;
        // The lambda captures locals by reference. Tying the connection to this per-iteration
        // context object disconnects it when the iteration ends, before announced goes out of
        // scope.
        QObject context;
        QObject::connect(&canvas, &TBaseCanvas::ShapeChanged, &context,
                         [&](TBaseShape* s) { announced.push_back(s); });
        SignalCount repaint(&canvas, &TBaseCanvas::RepaintRequested);
        c.edit(shape);
        EXPECT_TRUE(canvas.Modified());
        EXPECT_NE(shape->MarkupText(), before);
        // Several announcements are allowed, but there must be at least one and each must name the
        // edited shape.
        ASSERT_FALSE(announced.empty());
        EXPECT_TRUE(
            std::all_of(announced.begin(), announced.end(), [&](TBaseShape* s) { return s == shape; }));
        EXPECT_GT(repaint.count(), 0);
    }
}

TEST_F(ShapeChange, TheShadowIsNotStoredSoItRepaintsWithoutMarking) {
    ASSERT_TRUE(
        canvas.AddShapeFromMarkup(skText, shapeMarkup("Text", -1, -0.5, 1, 0.5, {}, dataProperty("T"))));
    auto* text = static_cast<TText*>(canvas.ShapeAt(0));
    canvas.SetModified(false);
    // SetShadow must announce the shape exactly once yet leave the project unmodified, since the
    // shadow is not part of the markup.
    SignalCount changed(&canvas, &TBaseCanvas::ShapeChanged);
    text->SetShadow(true);
    EXPECT_FALSE(canvas.Modified());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShapeChange, ValuesMergedWhilePrintingChangeQuietly) {
    ASSERT_TRUE(
        canvas.AddShapeFromMarkup(skText, shapeMarkup("Text", -1, -0.5, 1, 0.5, {}, dataProperty("T"))));
    auto* text = static_cast<TText*>(canvas.ShapeAt(0));
    canvas.SetModified(false);
    SignalCount changed(&canvas, &TBaseCanvas::ShapeChanged);
    // Printing is on only around the merge of a row value. While it is set, SetDataValue stores
    // the value but neither marks the project nor announces the shape.
    canvas.Printing = true;
    text->SetDataValue("Row 1");
    canvas.Printing = false;
    EXPECT_FALSE(canvas.Modified());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(text->DataValue, "Row 1");
}

TEST_F(ShapeChange, SelectionChangesAreAnnouncedOnce) {
    // Counts rise one step at a time: adding each shape changes the selection, a click on what is
    // already the sole selection does not, and shift adds b.
    SignalCount selection(&canvas, &TBaseCanvas::SelectionChanged);
    TBaseShape* a = addRect(-1, -1, 0, 0);
    EXPECT_EQ(selection.count(), 1); // the new shape is selected and current
    TBaseShape* b = addRect(0.5, 0.5, 1, 1);
    EXPECT_EQ(selection.count(), 2);
    click(-0.5, -0.5); // a becomes the selection
    EXPECT_TRUE(a->Selected && !b->Selected);
    EXPECT_EQ(selection.count(), 3);
    click(-0.5, -0.5); // nothing changes
    EXPECT_EQ(selection.count(), 3);
    click(0.75, 0.75, Qt::ShiftModifier); // b joins
    EXPECT_EQ(selection.count(), 4);
    // (2, 1.5) lies outside both rectangles, which end at x 0 and 1, so the click clears the
    // selection.
    click(2, 1.5); // empty canvas: nothing selected
    EXPECT_EQ(selection.count(), 5);
    // The band from -1.2 to 1.2 encloses both rectangles.
    drag(-1.2, -1.2, 1.2, 1.2); // rubber band over both
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_EQ(selection.count(), 6);
    // Deleting announces one selection change, and undo announces another because the shapes
    // return selected.
    canvas.DeleteSelection();
    EXPECT_EQ(selection.count(), 7);
    canvas.UndoList().Undo(); // both come back, still selected
    EXPECT_EQ(selection.count(), 8);
    EXPECT_EQ(canvas.SelectedCount(), 2);
}

TEST_F(ShapeChange, UndoingADeletionOrCutBringsTheShapesBackWhole) {
    // Four different kinds, including a picture with image data and a text with a value, so the
    // restored state covers type-specific contents.
    ASSERT_TRUE(canvas.AddShapeFromMarkup(skBarcode, barcode("CODE128", "WHOLE-1")));
    ASSERT_TRUE(canvas.AddShapeFromMarkup(skRectangle, shapeMarkup("Rectangle", 0.5, 0.5, 1, 0.9)));
    ASSERT_TRUE(canvas.AddShapeFromMarkup(skPicture, shapeMarkup("Picture", -1.4, 0.1, -0.6, 0.9)));
    // Picture data is set after adding, so it enters the canvas state captured below rather than
    // the markup the shape was built from.
    static_cast<TxPicture*>(canvas.ShapeAt(2))->SetPictureData(pngOf(Qt::darkGreen));
    ASSERT_TRUE(canvas.AddShapeFromMarkup(
        skText, shapeMarkup("Text", -0.5, 0.5, 0.4, 0.9, {}, dataProperty("Kept"))));
    // The stream text and an unselected painted image of the four shapes are the references each
    // undo must reproduce.
    const std::string whole = canvas.CanvasStreamText();
    QImage before;
    canvas.DeselectAll();
    ASSERT_TRUE(canvas.Paint(before));

    // Delete runs first and cut second; the second pass starts from the state the first pass
    // restored.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "delete");
        // Selects the barcode, picture and text, leaving only the rectangle at index 1.
        for (int i : {0, 2, 3})
            canvas.ShapeAt(i)->Selected = true;
        // Kept to check that undo reinserts this very object at index 0, not a new one.
        const TBaseShape* barcodeShape = canvas.ShapeAt(0);
        if (cut)
            canvas.CutSelection();
        else
            canvas.DeleteSelection();
        ASSERT_EQ(canvas.ShapeCount(), 1);
        // The newest undo entry, at UndoPosition, carries the operation's name.
        EXPECT_EQ(canvas.UndoList().At(canvas.UndoList().UndoPosition())->Name, cut ? "Cut" : "Delete");

        ASSERT_TRUE(canvas.UndoList().Undo());
        ASSERT_EQ(canvas.ShapeCount(), 4);
        EXPECT_EQ(canvas.ShapeAt(0), barcodeShape); // the same shape, in its old place
        EXPECT_EQ(canvas.CanvasStreamText(), whole);
        // Undo leaves the restored shapes selected, so they are deselected before painting to
        // match the unselected reference.
        canvas.DeselectAll();
        QImage after;
        ASSERT_TRUE(canvas.Paint(after));
        EXPECT_TRUE(after == before);

        // Redo takes them out again, and a second undo restores them again.
        ASSERT_TRUE(canvas.UndoList().Redo());
        EXPECT_EQ(canvas.ShapeCount(), 1);
        ASSERT_TRUE(canvas.UndoList().Undo());
        EXPECT_EQ(canvas.CanvasStreamText(), whole);
        // Clears the selection the last undo left, so the next pass selects exactly indices 0, 2
        // and 3.
        canvas.DeselectAll();
    }
}
