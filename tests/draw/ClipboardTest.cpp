/*
 * Exercises the canvas's copy, cut, paste and delete, selection alignment and stacking order,
 * reading results from the Left of each shape in list order, the current index, the modified flag
 * and the system clipboard's text. The Clipboard fixture clears the clipboard before each test and
 * can build a four-shape layout with three shapes taking part. Alignment and Stacking use the
 * plain fixture unchanged.
 */
#include "CanvasTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// Held as a std::string so expected clipboard text can be built by concatenation.
const std::string kTag(kShapeClipboardTag);

std::string clipboardText() {
    // Converted with ToStoredText so it compares directly with the std::string markup that shapes
    // produce.
    return quill::markup::ToStoredText(QGuiApplication::clipboard()->text());
}
bool clipboardHasText() {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // A null mimeData counts as no text at all.
    return d && d->hasText();
}

// Left coordinates of the shapes in list order.
std::vector<float> lefts(const TBaseCanvas& c) {
    // The test layouts give every shape a distinct Left, so this vector identifies both which
    // shapes remain and their order.
    std::vector<float> out;
    for (int i = 0; i < c.ShapeCount(); ++i)
        out.push_back(c.ShapeAt(i)->Left);
    return out;
}

} // namespace

class Clipboard : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        // Keeps one test's clipboard text from leaking into the next.
        QGuiApplication::clipboard()->clear();
    }
    // Three shapes selected (the last one also focused) and one that is not.
    void threeSelected() {
        // The Lefts 0, 1, 2 and -2 name the shapes in the expectations; the one at -2 never takes
        // part.
        addRect(0, 0, 0.5, 0.5);
        addRect(1, 0, 1.5, 0.5);
        addRect(2, 0, 2.5, 0.5);
        addRect(-2, 0, -1.5, 0.5);
        canvas.ShapeAt(0)->Selected = canvas.ShapeAt(1)->Selected = true;
        canvas.ShapeAt(3)->Selected = canvas.ShapeAt(3)->Focused = false;
        canvas.ShapeAt(2)->Selected = canvas.ShapeAt(2)->Focused = true;
        canvas.CurrentIndex = 2;
        // Adding shapes marks the canvas modified, so the flag is reset here and later checks only
        // see changes made by the command under test.
        canvas.SetModified(false);
    }
};

TEST_F(Clipboard, CopyWritesBottomFirstAndCutTopFirst) {
    threeSelected();
    const std::string m0 = canvas.ShapeAt(0)->MarkupText(), m1 = canvas.ShapeAt(1)->MarkupText(),
                      m2 = canvas.ShapeAt(2)->MarkupText();
    canvas.CopySelection();
    // Copy writes the tag line, then each taking part shape's markup in list order (0, 1, 2)
    // inside Shapes, with CRLF between them. It leaves the shapes and the modified flag untouched.
    EXPECT_EQ(clipboardText(), kTag + "\r\n<Shapes>\r\n" + m0 + "\r\n" + m1 + "\r\n" + m2 + "\r\n</Shapes>");
    EXPECT_EQ(canvas.ShapeCount(), 4);
    EXPECT_FALSE(canvas.Modified());

    canvas.CutSelection();
    // Cut writes the same shapes in reverse list order (2, 1, 0), removes them so only the shape
    // at -2 is left, and clears the current index.
    EXPECT_EQ(clipboardText(), kTag + "\r\n<Shapes>\r\n" + m2 + "\r\n" + m1 + "\r\n" + m0 + "\r\n</Shapes>");
    EXPECT_EQ(lefts(canvas), std::vector<float>{-2});
    EXPECT_EQ(canvas.CurrentIndex, -1);
    EXPECT_TRUE(canvas.Modified());
}

TEST_F(Clipboard, NothingTakingPartLeavesTheClipboardAlone) {
    addRect(0, 0, 1, 1);
    canvas.DeselectAll();
    canvas.SetModified(false);
    QGuiApplication::clipboard()->setText("keep me");
    canvas.CopySelection();
    canvas.CutSelection();
    canvas.DeleteSelection();
    // With nothing taking part, none of the three commands touches the clipboard, the shapes or
    // the modified flag.
    EXPECT_EQ(clipboardText(), "keep me");
    EXPECT_EQ(canvas.ShapeCount(), 1);
    EXPECT_FALSE(canvas.Modified());
}

TEST_F(Clipboard, PasteKeepsCoordinatesAndWorksOncePerCopy) {
    addRect(0, 0, 0.5, 0.5);
    TBaseShape* b = addRect(1, 0, 1.5, 0.5, " Angle='30' PenColor='255'");
    // Only shape 0 is marked Selected here, yet the paste below brings back shapes at both 0 and
    // 1, so b takes part as well.
    canvas.ShapeAt(0)->Selected = true;
    const std::string bText = b->MarkupText();
    canvas.CopySelection();
    canvas.SetModified(false);
    canvas.PasteShapes();
    ASSERT_EQ(canvas.ShapeCount(), 4);
    EXPECT_EQ(lefts(canvas), (std::vector<float>{0, 1, 0, 1}));
    // The pasted copy's markup matches the original exactly, Angle and PenColor included, so
    // coordinates are not offset.
    EXPECT_EQ(canvas.ShapeAt(3)->MarkupText(), bText);
    // Only the last pasted shape is selected and current.
    EXPECT_EQ(canvas.SelectedCount(), 1);
    EXPECT_EQ(canvas.CurrentIndex, 3);
    EXPECT_TRUE(canvas.ShapeAt(3)->Focused);
    EXPECT_TRUE(canvas.Modified());
    // Paste consumes the clipboard, so no non-empty text remains afterwards.
    EXPECT_FALSE(clipboardHasText() && !QGuiApplication::clipboard()->text().isEmpty());

    canvas.PasteShapes(); // the clipboard is empty now
    EXPECT_EQ(canvas.ShapeCount(), 4);
}

TEST_F(Clipboard, CutThenPastePutsTheShapesBackOnTopReversed) {
    threeSelected();
    canvas.CutSelection();
    canvas.PasteShapes();
    // Cut stored the shapes as 2, 1, 0, and paste appends them in that order after the remaining
    // shape at -2.
    EXPECT_EQ(lefts(canvas), (std::vector<float>{-2, 2, 1, 0}));
}

TEST_F(Clipboard, ForeignTextPastesNothingButIsConsumed) {
    addRect(0, 0, 1, 1);
    const std::string cases[] = {
        "<Shapes>\r\n<Rectangle/>\r\n</Shapes>", // no tag line
        kTag,                                    // the tag alone
        kTag + "\r\n",                           // the tag and an empty line
        "hello",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        canvas.PasteShapes();
        EXPECT_EQ(canvas.ShapeCount(), 1);
        // Even text that is rejected is cleared from the clipboard.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    }
    // Blanks around the tag line are allowed, unknown elements are skipped, LF-only lines work.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        "  " + kTag + " \n<Shapes>\n<Circle/>\n" + shapeMarkup("Ellipse", 2, 2, 3, 3) + "\n</Shapes>"));
    canvas.PasteShapes();
    // The Circle element is skipped, so only the Ellipse is added, at index 1.
    ASSERT_EQ(canvas.ShapeCount(), 2);
    EXPECT_EQ(canvas.ShapeAt(1)->Kind, skEllipse);
}

TEST_F(Clipboard, AConversionErrorReachesTheCallerAndKeepsTheClipboard) {
    const std::string text = kTag + "\r\n<Shapes>\r\n" + shapeMarkup("Rectangle", 0, 0, 1, 1) + "\r\n" +
                             shapeMarkup("Rectangle", 1, 1, 2, 2, " Angle='30.5'") + "\r\n" +
                             shapeMarkup("Rectangle", 2, 2, 3, 3) + "\r\n</Shapes>";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    // The fractional Angle on the second rectangle makes the paste throw.
    EXPECT_THROW(canvas.PasteShapes(), quill::markup::EConvertError);
    // The canvas starts empty, so the one shape left is the first rectangle, added before the
    // error stopped the paste; the third is never read.
    EXPECT_EQ(canvas.ShapeCount(), 1);
    // Unlike rejected text, the clipboard is left in place when a conversion error occurs.
    EXPECT_EQ(clipboardText(), text);
}

TEST_F(Clipboard, DeleteRemovesSelectedAndFocusedShapes) {
    threeSelected();
    canvas.ShapeAt(1)->Selected = false;
    canvas.ShapeAt(1)->Focused = true; // focused alone still takes part
    canvas.ShapeAt(0)->Selected = false;
    canvas.DeleteSelection();
    // Shape 1 (focused only) and shape 2 (selected and focused) are removed. Shape 0 (neither) and
    // shape 3 stay.
    EXPECT_EQ(lefts(canvas), (std::vector<float>{0, -2}));
    EXPECT_EQ(canvas.CurrentIndex, -1);
    EXPECT_EQ(canvas.DragMode(), dmIdle);
    EXPECT_EQ(canvas.Cursor(), ccDefault);
    EXPECT_TRUE(canvas.Modified());
}

using Alignment = CanvasFixture;

// The boxes span x -1..1.25 and y -1..1. For example, align right (mode 1) puts every right edge
// at 1.25, so c, which is 0.25 wide, gets Left 1. Vertical centring (mode 4) centres on 0, so b,
// which is 0.25 tall, gets Top -0.125.
TEST_F(Alignment, RubberBandSelectionAlignsToTheCommonExtent) {
    TBaseShape* a = addRect(-1, -1, -0.5, -0.5);
    TBaseShape* b = addRect(0, 0, 0.5, 0.25);
    TBaseShape* c = addRect(1, 0.5, 1.25, 1);
    canvas.DeselectAll();
    // The drag starts on empty space, so it selects by rubber band and leaves no focused shape to
    // act as anchor.
    drag(-1.5, -1.5, 1.5, 1.5); // rubber band: nobody focused
    ASSERT_EQ(canvas.SelectedCount(), 3);
    struct Case {
        int mode;
        double a, b, c; // resulting left (modes 0, 1, 5) or top (modes 2, 3, 4) of each box
    } cases[] = {
        {0, -1, -1, -1},     {1, 0.75, 0.75, 1},        {2, -1, -1, -1},
        {3, 0.5, 0.75, 0.5}, {4, -0.25, -0.125, -0.25}, {5, -0.125, -0.125, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        // Start from the same layout each time.
        a->SetFigureRect({-1, -1}, {-0.5, -0.5});
        b->SetFigureRect({0, 0}, {0.5, 0.25});
        c->SetFigureRect({1, 0.5}, {1.25, 1});
        canvas.AlignSelection(k.mode);
        const bool horizontal = k.mode == 0 || k.mode == 1 || k.mode == 5;
        auto pos = [&](TBaseShape* s) { return horizontal ? s->Bounds.x() : s->Bounds.y(); };
        EXPECT_NEAR(pos(a), k.a, 1e-6);
        EXPECT_NEAR(pos(b), k.b, 1e-6);
        EXPECT_NEAR(pos(c), k.c, 1e-6);
    }
}

TEST_F(Alignment, ClickSelectionAlignsToTheLastShapeClicked) {
    TBaseShape* a = addRect(-1, -1, -0.5, -0.5);
    TBaseShape* b = addRect(0, 0, 0.5, 0.25);
    TBaseShape* c = addRect(1, 0.5, 1.25, 1);
    click(-0.75, -0.75);
    click(1.125, 0.75, Qt::ShiftModifier);
    // The last shift-click makes b the anchor, so align left gives every shape b's Left of 0, and
    // align bottom (mode 3) gives every shape b's Bottom of 0.25.
    click(0.25, 0.125, Qt::ShiftModifier); // b is the anchor
    canvas.AlignSelection(0);
    EXPECT_FLOAT_EQ(a->Left, 0);
    EXPECT_FLOAT_EQ(b->Left, 0);
    EXPECT_FLOAT_EQ(c->Left, 0);
    canvas.AlignSelection(3);
    EXPECT_FLOAT_EQ(a->Bottom, 0.25);
    EXPECT_FLOAT_EQ(c->Bottom, 0.25);
    // The three click-moves, then one step for each alignment.
    ASSERT_EQ(canvas.UndoList().Count(), 5);
    EXPECT_EQ(canvas.UndoList().At(3)->Name, "Align Left");
    EXPECT_EQ(canvas.UndoList().At(4)->Name, "Align Bottom");
    // Two undos reverse both alignment steps, restoring the first Left and Bottom values.
    ASSERT_TRUE(canvas.Undo());
    ASSERT_TRUE(canvas.Undo());
    EXPECT_FLOAT_EQ(a->Left, -1);
    EXPECT_FLOAT_EQ(c->Left, 1);
    EXPECT_FLOAT_EQ(c->Bottom, 1);
}

TEST_F(Alignment, CentresUseTheRotatedBoundingBoxes) {
    TBaseShape* upright = addRect(-1, -1, 0, 0);               // box centre y -0.5
    TBaseShape* turned = addRect(1, 0, 3, 0.5, " Angle='90'"); // box 1.75..2.25 x -0.75..1.25
    upright->Selected = true;
    canvas.ShapeAt(1)->Focused = false; // no anchor: the common extent -1 .. 1.25
    // The extent -1..1.25 centres at 0.125. The turned box is centred on its figure, so after
    // centring the figure runs from -0.125 to 0.375.
    canvas.AlignSelection(4);
    const QRectF u = upright->UpdateVisualBounds(), t = turned->UpdateVisualBounds();
    EXPECT_NEAR(u.center().y(), t.center().y(), 1e-5);
    EXPECT_NEAR(u.center().y(), canvas.FrameHeight / 2 + 0.125, 1e-5);
    EXPECT_NEAR(turned->Bounds.center().y(), 0.125, 1e-5); // the figure's own centre, not its top
}

TEST_F(Alignment, FewerThanTwoSelectedDoesNothing) {
    TBaseShape* a = addRect(-1, -1, 0, 0);
    addRect(1, 1, 2, 2);
    canvas.SetModified(false);
    // No shape is selected by the test, so mode 1 moves nothing and leaves the canvas unmodified.
    canvas.AlignSelection(1);
    EXPECT_FLOAT_EQ(a->Left, -1);
    EXPECT_FALSE(canvas.Modified());
}

using Stacking = CanvasFixture;

TEST_F(Stacking, ArrangeMovesTheCurrentShape) {
    struct Case {
        int current, mode;
        std::vector<float> order;
        int after;
    } cases[] = {
        {1, 0, {0, 2, 1, 3}, 2}, {1, 1, {1, 0, 2, 3}, 0}, {1, 2, {0, 2, 3, 1}, 3}, {2, 3, {2, 0, 1, 3}, 0},
        {3, 0, {0, 1, 2, 3}, 3}, {0, 1, {0, 1, 2, 3}, 0}, {3, 2, {0, 1, 2, 3}, 3}, {0, 3, {0, 1, 2, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " mode " << c.mode);
        canvas.Clear();
        for (int i = 0; i < 4; ++i)
            addRect(i, 0, i + 0.5, 0.5);
        canvas.CurrentIndex = c.current;
        canvas.SetModified(false);
        canvas.ArrangeCurrent(c.mode);
        EXPECT_EQ(lefts(canvas), c.order);
        EXPECT_EQ(canvas.CurrentIndex, c.after);
        // The modified flag is set only when the order actually changed.
        EXPECT_EQ(canvas.Modified(), (c.order != std::vector<float>{0, 1, 2, 3}));
    }
    // A single shape, or no current shape, stays put.
    canvas.Clear();
    addRect(0, 0, 1, 1);
    canvas.SetModified(false);
    canvas.ArrangeCurrent(3);
    // With no current shape, ArrangeCurrent has nothing to move.
    canvas.CurrentIndex = -1;
    canvas.ArrangeCurrent(0);
    EXPECT_FALSE(canvas.Modified());
}
