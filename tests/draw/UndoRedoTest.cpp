// Undo and redo of every kind of edit through the canvas: each step goes back to exactly the label
// it started from and forward to exactly the label it made; the saved state is found again.

#include "CanvasTestSupport.h"
#include "draw/BarcodeShape.h"
#include "draw/DataBoundShapes.h"

#include <QBuffer>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace quill::draw;
using namespace quill::draw::test;
using namespace quill::barcode;

namespace {

// Wraps value in a DataProperty element as its DataValue attribute, inserted between single quotes
// as given; the values passed here hold no quotes.
std::string dataProperty(const std::string& value) {
    return "<DataProperty DataValue='" + value + "' DataExpression='' DataOrigin='0'/>";
}

// Encodes a 4x3 image filled with one colour as PNG bytes in memory; different colours give
// different picture data, so a picture edit changes the label.
QByteArray pngOf(const QColor& colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The label as the stream writes it, plus which objects stand in which order: a step must bring
// back the very shapes, not copies.
struct LabelState {
    // The whole label as CanvasStreamText writes it; any property change shows up here.
    std::string text;
    // Shape pointers in index order. An undo that rebuilt shapes could match the text yet fail
    // here.
    std::vector<const TBaseShape*> shapes;
    // Defaulted equality compares both members, so a mismatch in either text or identity fails the
    // comparison.
    bool operator==(const LabelState&) const = default;
};

// Every test starts from the same six shapes, and SetUp makes each one a label that was just
// loaded and is unmodified.
class UndoRedo : public CanvasFixture {
protected:
    // 0 rectangle, 1 ellipse, 2 line, 3 text, 4 barcode, 5 picture; nothing selected, history empty.
    void SetUp() override {
        CanvasFixture::SetUp();
        addRect(-1.4, -0.9, -0.6, -0.3);
        canvas.AddShapeFromMarkup(skEllipse, shapeMarkup("Ellipse", 0.2, -0.8, 0.9, -0.2));
        addLine(-1.2, 0.1, -0.4, 0.8);
        canvas.AddShapeFromMarkup(
            skText, shapeMarkup("Text", 0.1, 0.1, 0.8, 0.4, " BrushColor='0'", dataProperty("Hello")));
        canvas.AddShapeFromMarkup(
            skBarcode, shapeMarkup("Barcode", -0.3, 0.5, 0.9, 0.9, {},
                                   dataProperty("UNDO-1") + "<BarcodeProperty BarType='CODE128'/>"));
        canvas.AddShapeFromMarkup(skPicture, shapeMarkup("Picture", -0.5, -0.2, -0.1, 0.1));
        // The cast relies on index 5 being the picture just added; its image data is given after
        // adding.
        static_cast<TxPicture*>(canvas.ShapeAt(5))->SetPictureData(pngOf(Qt::darkCyan));
        // Reloading from its own stream text makes the starting label a loaded one, and the load
        // must succeed.
        ASSERT_TRUE(canvas.LoadCanvasText(canvas.CanvasStreamText()));
        // Clearing the flag lets each edit's Modified() check, and each undo's return to
        // unmodified, mean something.
        canvas.SetModified(false);
    }

    // Collects the stream text and the current shape pointers, in index order.
    LabelState state() {
        LabelState s{canvas.CanvasStreamText(), {}};
        for (int i = 0; i < canvas.ShapeCount(); ++i)
            s.shapes.push_back(canvas.ShapeAt(i));
        return s;
    }
    QPointF centreOf(int index) { return canvas.ShapeAt(index)->Centre(); }
    // Clicks at the shape's centre; with Shift the shape is added to the selection instead of
    // replacing it.
    void clickShape(int index, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF c = centreOf(index);
        click(c.x(), c.y(), mods);
    }
};

TEST_F(UndoRedo, EveryKindOfEditIsOneStepBackAndForth) {
    struct Case {
        const char* name;
        std::function<void()> select; // not an edit
        std::function<void()> edit;
    };
    // Coordinates come from SetUp. The rectangle spans x -1.4 to -0.6 and y -0.9 to -0.3, so
    // resize grabs its right edge at (-0.6, -0.6) and rotate starts at (-1.4, -0.6). Move starts
    // at (0.5, -0.5) inside the ellipse. Line end grabs the line's second point (-0.4, 0.8).
    const std::vector<Case> cases = {
        {"create", [] {},
         [&] {
             canvas.SetCreateTool(skRectangle);
             // Every SetUp shape ends at x 0.9 or less, so this drag from x 1.0 to 1.4 starts on
             // empty canvas and draws a new rectangle.
             drag(1.0, -0.9, 1.4, -0.5);
         }},
        {"paste", [&] { clickShape(3); },
         [&] { ASSERT_TRUE(canvas.PasteText(canvas.BuildClipboardText())); }},
        {"delete", [&] { clickShape(0), clickShape(4, Qt::ShiftModifier); },
         [&] { canvas.DeleteSelection(); }},
        {"cut", [&] { clickShape(5), clickShape(1, Qt::ShiftModifier); }, [&] { canvas.CutSelection(); }},
        {"move", [&] { clickShape(0), clickShape(1, Qt::ShiftModifier); },
         [&] { drag(0.5, -0.5, 0.7, -0.2); }},
        {"resize", [&] { clickShape(0); }, [&] { drag(-0.6, -0.6, -0.2, -0.5); }},
        {"rotate", [&] { clickShape(0); }, [&] { drag(-1.4, -0.6, -1.0, -1.4); }},
        {"line end", [&] { clickShape(2); }, [&] { drag(-0.4, 0.8, 0.0, 0.9); }},
        {"nudge", [&] { clickShape(0), clickShape(3, Qt::ShiftModifier); },
         [&] {
             // Repeated presses of the same selection merge into one step.
             for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
                 canvas.KeyDown(key, Qt::NoModifier);
         }},
        {"align", [&] { clickShape(0), clickShape(1, Qt::ShiftModifier), clickShape(3, Qt::ShiftModifier); },
         [&] { canvas.AlignSelection(5); }},
        {"arrange", [&] { clickShape(1); }, [&] { canvas.ArrangeCurrent(2); }},
        {"text properties", [&] { clickShape(3); },
         [&] {
             TText* t = static_cast<TText*>(canvas.ShapeAt(3));
             // Every setter called while the scope is alive becomes one undo step, which the
             // single Undo in the loop below has to reverse in full.
             TShapeEditScope scope(canvas, t, "Properties");
             t->SetPenColor(255);
             t->SetLineWidth(0.03f);
             t->SetDataValue(QStringLiteral("Changed"));
             t->SetShadow(true);
         }},
        {"barcode properties", [] {},
         [&] {
             // Nothing is selected in this case; the scope names the shape itself.
             auto* b = static_cast<TxBarcode*>(canvas.ShapeAt(4));
             TShapeEditScope scope(canvas, b, "Properties");
             b->SetDataValue(QStringLiteral("12345670"));
             b->SetBarType(bcEAN_8);
             b->SetAngle(90);
         }},
        {"picture properties", [] {},
         [&] {
             auto* p = static_cast<TxPicture*>(canvas.ShapeAt(5));
             TShapeEditScope scope(canvas, p, "Properties");
             p->SetPictureData(pngOf(Qt::yellow));
             p->SetTransparent(true);
         }},
    };
    // Captured once, so every case reloads the same label and no case depends on the one before.
    const std::string loaded = canvas.CanvasStreamText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(canvas.LoadCanvasText(loaded));
        canvas.SetModified(false);
        EXPECT_FALSE(canvas.CanUndo());
        c.select();
        EXPECT_FALSE(canvas.CanUndo()); // clicks are moves by zero, nothing to undo
        const LabelState before = state();
        // Counts UndoStateChanged emissions from this point on, so only the edit's signals are
        // counted.
        SignalCount undoState(&canvas, &TBaseCanvas::UndoStateChanged);
        c.edit();
        const LabelState after = state();
        // Makes sure the edit changed something; otherwise the undo checks below would pass
        // without testing anything.
        ASSERT_NE(after, before);
        EXPECT_TRUE(canvas.Modified());
        EXPECT_TRUE(canvas.CanUndo());
        EXPECT_FALSE(canvas.CanRedo());
        EXPECT_GE(undoState.count(), 1);

        // Two rounds show that a redo leaves the step usable for another undo and that nothing
        // drifts between rounds.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(canvas.Undo());
            EXPECT_EQ(state(), before);
            // History was empty before the edit, so CanUndo false here proves the edit made
            // exactly one step.
            EXPECT_FALSE(canvas.CanUndo());
            EXPECT_FALSE(canvas.Modified());
            ASSERT_TRUE(canvas.Redo());
            EXPECT_EQ(state(), after);
            EXPECT_FALSE(canvas.CanRedo());
            EXPECT_TRUE(canvas.Modified());
        }
    }
}

// Undo brings back the selection, focus and current shape, and the signals, as they stood before
// the step.
TEST_F(UndoRedo, WalkingRestoresTheSelectionAndTellsThePanel) {
    clickShape(0);
    clickShape(1, Qt::ShiftModifier);
    // Pointers are taken before the delete, so the undo can be checked to return these very
    // objects.
    TBaseShape* a = canvas.ShapeAt(0);
    TBaseShape* b = canvas.ShapeAt(1);
    canvas.DeleteSelection();
    EXPECT_EQ(canvas.SelectedCount(), 0);
    SignalCount selection(&canvas, &TBaseCanvas::SelectionChanged);
    ASSERT_TRUE(canvas.Undo());
    // Exactly one SelectionChanged for the whole restore, not one per shape.
    EXPECT_EQ(selection.count(), 1);
    EXPECT_TRUE(a->Selected && b->Selected);
    // b was clicked last, so it alone holds focus and is current again after the undo.
    EXPECT_TRUE(b->Focused && !a->Focused);
    EXPECT_EQ(canvas.CurrentShape(), b);
    ASSERT_TRUE(canvas.Redo());
    EXPECT_EQ(canvas.SelectedCount(), 0);
    EXPECT_EQ(canvas.CurrentShape(), nullptr);
    // Undoes the redo, so both shapes are back for the property part.
    ASSERT_TRUE(canvas.Undo());

    // A property edit announces its shape, which stays the same object.
    TBaseShape* text = canvas.ShapeAt(3);
    clickShape(3);
    {
        // The scope closes at the brace, ending the step before the listener is connected, so only
        // the undo's ShapeChanged is caught.
        TShapeEditScope scope(canvas, text, "Pen");
        text->SetPenColor(0x00FF00);
    }
    std::vector<TBaseShape*> changed;
    QObject::connect(&canvas, &TBaseCanvas::ShapeChanged, &canvas,
                     [&](TBaseShape* s) { changed.push_back(s); });
    // Makes a different shape current, so the check at 194 shows the undo itself made the edited
    // text current.
    clickShape(0); // another shape is current now
    ASSERT_TRUE(canvas.Undo());
    // The pen colour goes back to the value the text held before the scoped edit.
    EXPECT_EQ(text->PenColor, 0u);
    EXPECT_EQ(canvas.ShapeAt(3), text);
    EXPECT_EQ(canvas.CurrentShape(), text);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), text);
}

// A scope records only if something changed, and nested scopes merge into the outermost one.
TEST_F(UndoRedo, ScopesRecordOnlyChangesAndNestAsOneStep) {
    TBaseShape* r = canvas.ShapeAt(0);
    TBaseShape* e = canvas.ShapeAt(1);
    // Baseline count, so the checks do not depend on how many entries the history already holds.
    const int entries = canvas.UndoList().Count();
    {
        TShapeEditScope scope(canvas, r, "Nothing");
        // Setting the same value changes nothing, so closing the scope adds no entry.
        r->SetPenColor(r->PenColor);
    }
    EXPECT_EQ(canvas.UndoList().Count(), entries);
    {
        TShapeEditScope outer(canvas, r, "Both");
        r->SetBrushColor(255);
        {
            TShapeEditScope inner(canvas, e, "Inner");
            e->SetBrushColor(65280);
        }
        // The inner scope has closed but recorded nothing; the entry is added only when the outer
        // scope ends.
        EXPECT_EQ(canvas.UndoList().Count(), entries);
    }
    ASSERT_EQ(canvas.UndoList().Count(), entries + 1);
    // The merged entry takes the outer scope's name, and it covers both shapes.
    EXPECT_EQ(canvas.UndoList().At(entries)->Name, "Both");
    ASSERT_TRUE(canvas.Undo());
    // One undo restores both brushes to the colour they started with.
    EXPECT_EQ(r->BrushColor, 16777215u);
    EXPECT_EQ(e->BrushColor, 16777215u);
}

TEST_F(UndoRedo, TheSavedStateIsFoundAgain) {
    clickShape(0);
    // History after these lines: nudge 1, then the save, then nudge 2. Undoing nudge 2 lands on
    // the save (unmodified), and undoing nudge 1 goes past it (modified).
    canvas.KeyDown(Qt::Key_Left, Qt::NoModifier);
    canvas.SetModified(false);                    // saved after the first nudge
    canvas.KeyDown(Qt::Key_Left, Qt::NoModifier); // a step of its own, not merged across the save
    EXPECT_TRUE(canvas.Modified());
    ASSERT_TRUE(canvas.Undo());
    EXPECT_FALSE(canvas.Modified());
    ASSERT_TRUE(canvas.Redo());
    EXPECT_TRUE(canvas.Modified());
    ASSERT_TRUE(canvas.Undo());
    ASSERT_TRUE(canvas.Undo()); // past the save
    EXPECT_TRUE(canvas.Modified());
    ASSERT_TRUE(canvas.Redo());
    EXPECT_FALSE(canvas.Modified());

    // A new edit after undoing past the save cuts the saved state off for good.
    ASSERT_TRUE(canvas.Undo());
    // A new step after undoing nudge 1 drops it from redo, so the saved state can no longer be
    // reached and every walk stays modified until the next save.
    canvas.ArrangeCurrent(2);
    ASSERT_TRUE(canvas.Undo());
    EXPECT_TRUE(canvas.Modified());
    ASSERT_TRUE(canvas.Redo());
    EXPECT_TRUE(canvas.Modified());
    // A new save point, taken after the arrange step.
    canvas.SetModified(false);
    ASSERT_TRUE(canvas.Undo());
    EXPECT_TRUE(canvas.Modified());
    ASSERT_TRUE(canvas.Redo());
    EXPECT_FALSE(canvas.Modified());

    // So does a change the list does not hold.
    canvas.ShapeAt(1)->SetPenColor(255);
    // The pen change was made outside any scope and is not in the list, so redoing back to the
    // arrange step does not restore the saved label.
    ASSERT_TRUE(canvas.Undo());
    ASSERT_TRUE(canvas.Redo());
    EXPECT_TRUE(canvas.Modified());
}

// Undo is refused while a drag is in progress and works again once the mouse is released.
TEST_F(UndoRedo, NothingIsWalkedDuringADrag) {
    clickShape(0);
    // The nudge leaves a step in history, so the false at 266 comes from the drag and not from an
    // empty history.
    canvas.KeyDown(Qt::Key_Up, Qt::NoModifier);
    const QPointF c = centreOf(0);
    press(c.x(), c.y());
    move(c.x() + 0.2, c.y());
    EXPECT_FALSE(canvas.Undo());
    release(c.x() + 0.2, c.y());
    EXPECT_TRUE(canvas.Undo());
}

// A long run of edits, undos and redos in random order. Whatever happened before, one step back and
// one forward (or the reverse) returns to the same label, an unmodified canvas shows the saved label,
// and undoing everything returns to the label the run started from.
TEST_F(UndoRedo, RandomWalkKeepsEveryStepExact) {
    // A fixed seed makes the run repeat exactly, and SCOPED_TRACE names the failing step.
    std::mt19937 random(20261216);
    // Gives a number in [0, n) by taking the generator's output modulo n.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // pick(2400) gives 0 to 2399; shifted by 1200 and divided by 1000 that becomes -1.2 to 1.199,
    // which covers the SetUp shapes.
    const auto coordinate = [&] { return (pick(2400) - 1200) / 1000.0; };
    const LabelState start = state();
    // Follows the last save. It starts at start because SetUp left the canvas unmodified.
    LabelState saved = start;
    std::string clipboard;
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const int count = canvas.ShapeCount();
        // Undo has two of the 15 choices, so it comes about twice as often as redo and the walk
        // reaches into old history.
        switch (pick(15)) {
        case 0:
            // Shift on about one click in three.
            if (count > 0) clickShape(pick(count), pick(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 1:
            drag(coordinate(), coordinate(), coordinate(), coordinate()); // rubber band, move or handle
            break;
        case 2:
            canvas.SetCreateTool(std::array{skRectangle, skEllipse, skLine, skText}[pick(4)]);
            drag(coordinate(), coordinate(), coordinate(), coordinate());
            break;
        case 3:
            canvas.DeleteSelection();
            break;
        case 4:
            // The clipboard is copied before the cut, so a later paste brings the cut shapes back.
            clipboard = canvas.BuildClipboardText();
            canvas.CutSelection();
            break;
        case 5:
            clipboard = canvas.BuildClipboardText();
            break;
        case 6:
            if (!clipboard.empty()) canvas.PasteText(clipboard);
            break;
        case 7:
            canvas.KeyDown(std::array{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}[pick(4)],
                           Qt::NoModifier);
            break;
        case 8:
            canvas.AlignSelection(pick(6));
            break;
        case 9:
            canvas.ArrangeCurrent(pick(4));
            break;
        case 10:
            if (TBaseShape* s = canvas.CurrentShape()) {
                TShapeEditScope scope(canvas, s, "Properties");
                // Pen values 0, 0x7F or 0xFE and angles 0, 30, 60 or 90.
                s->SetPenColor(static_cast<std::uint32_t>(pick(3) * 0x7F));
                s->SetAngle(pick(4) * 30);
            }
            break;
        case 11:
        case 12:
            canvas.Undo();
            break;
        case 13:
            canvas.Redo();
            break;
        case 14:
            canvas.SetModified(false);
            saved = state();
            break;
        }
        const LabelState now = state();
        // An unmodified canvas must show the label saved at the last SetModified(false).
        if (!canvas.Modified()) {
            ASSERT_EQ(now, saved);
        }
        // One step back and forth must land exactly on now. The probe leaves the canvas where it
        // was, so the walk goes on unchanged.
        if (canvas.CanUndo()) {
            ASSERT_TRUE(canvas.Undo());
            ASSERT_TRUE(canvas.Redo());
            ASSERT_EQ(state(), now);
        }
        if (canvas.CanRedo()) {
            ASSERT_TRUE(canvas.Redo());
            ASSERT_TRUE(canvas.Undo());
            ASSERT_EQ(state(), now);
        }
    }
    // Redo everything first, so end is the furthest state. Then undo everything, which must give
    // start, and redo everything, which must give end again.
    while (canvas.Redo()) {
    }
    const LabelState end = state();
    while (canvas.Undo()) {
    }
    EXPECT_EQ(state(), start);
    while (canvas.Redo()) {
    }
    EXPECT_EQ(state(), end);
}

} // namespace
