/*
 * Exercises the canvas's mouse and key editing: creating shapes with an armed tool, selecting with
 * modifiers, rubber bands, moving, resizing, rotating, nudging and double clicks. Each test drives
 * the fixture's canvas through the press, move, release, click and drag helpers, then inspects
 * shape coordinates, drag mode, cursor and the undo list. EventLog subscribes to the canvas's
 * signals so a test can assert the exact order of notifications and the shape each one carried. A
 * log only sees what fires while it exists, so tests create one just before the gesture they
 * check.
 */
#include "CanvasTestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// Records the canvas's events in the order they fire.
struct EventLog {
    std::vector<std::string> events;
    // Kept parallel to events: entry i is the shape carried by event i, or nullptr for signals
    // without a shape argument.
    std::vector<TBaseShape*> shapes;
    // Declared last, so it is destroyed first; the connections end before the vectors the lambdas
    // write into are destroyed.
    QObject context; // ends the connections with the log

    // Every connection uses context as the receiver, so several logs can listen to one canvas at
    // once and each stops recording when it goes out of scope.
    explicit EventLog(TBaseCanvas& c) {
        QObject::connect(&c, &TBaseCanvas::OnShapeClick, &context,
                         [this](auto*, TBaseShape* s, auto, auto, int, int) { add("click", s); });
        QObject::connect(&c, &TBaseCanvas::OnShapeDblClick, &context,
                         [this](auto*, TBaseShape* s) { add("dblclick", s); });
        QObject::connect(&c, &TBaseCanvas::OnShapeKeyDown, &context,
                         [this](auto*, TBaseShape* s, int, auto) { add("key", s); });
        QObject::connect(&c, &TBaseCanvas::OnAfterCreateShape, &context,
                         [this](auto*, TBaseShape* s) { add("created", s); });
        QObject::connect(&c, &TBaseCanvas::OnAfterSelectShapes, &context,
                         [this](auto*, TBaseShape* s, auto, auto, int, int) { add("selected", s); });
        QObject::connect(&c, &TBaseCanvas::OnUndo, &context, [this](auto*) { add("undo", nullptr); });
        QObject::connect(&c, &TBaseCanvas::OnMouseDown, &context,
                         [this](auto*, auto, auto, int, int) { add("down", nullptr); });
        QObject::connect(&c, &TBaseCanvas::OnMouseUp, &context,
                         [this](auto*, auto, auto, int, int) { add("up", nullptr); });
        QObject::connect(&c, &TBaseCanvas::OnKeyDown, &context,
                         [this](auto*, int, auto) { add("keydown", nullptr); });
    }
    // Appending to both vectors together keeps their indices aligned, which tests rely on when
    // they read shapes[i].
    void add(const char* name, TBaseShape* s) {
        events.emplace_back(name);
        shapes.push_back(s);
    }
    // Joins the names with single spaces, e.g. {"down", "up"} gives "down up"; an empty log gives
    // "".
    std::string joined() const {
        std::string out;
        for (const auto& e : events)
            out += (out.empty() ? "" : " ") + e;
        return out;
    }
};

} // namespace

using CanvasEdit = CanvasFixture;

// A click with the rectangle tool makes a 0.125 by 0.125 shape at the pressed point: from (0.25,
// -0.5) to (0.375, -0.375). Creation then disarms the tool.
TEST_F(CanvasEdit, ClickWithTheRectangleToolMakesTheSmallestShape) {
    EventLog log(canvas);
    // Arming a creation tool switches the cursor to the cross.
    canvas.SetCreateTool(skRectangle);
    EXPECT_EQ(canvas.Cursor(), ccCross);
    click(0.25, -0.5);
    ASSERT_EQ(canvas.ShapeCount(), 1);
    TBaseShape* r = canvas.ShapeAt(0);
    EXPECT_EQ(r->Kind, skRectangle);
    EXPECT_FLOAT_EQ(r->Left, 0.25f);
    EXPECT_FLOAT_EQ(r->Top, -0.5f);
    EXPECT_FLOAT_EQ(r->Right, 0.375f);
    EXPECT_FLOAT_EQ(r->Bottom, -0.375f);
    EXPECT_FLOAT_EQ(r->LineWidth, 0.01f);
    EXPECT_EQ(r->BrushColor, 16777215u);
    EXPECT_EQ(canvas.CreateTool(), 0);
    EXPECT_EQ(canvas.DragMode(), dmIdle);
    EXPECT_EQ(canvas.Cursor(), ccDefault);
    EXPECT_EQ(canvas.CurrentShape(), r);
    EXPECT_TRUE(canvas.Modified());
    EXPECT_EQ(log.joined(), "down up created click");
    // The created event carries no shape here; the click that follows reports the new rectangle.
    EXPECT_EQ(log.shapes[2], nullptr);
    EXPECT_EQ(log.shapes[3], r);
}

TEST_F(CanvasEdit, CreationDragsNormaliseTheRectangle) {
    struct Case {
        int tool;
        QPointF from, to;
        QRectF ltrb; // Left, Top as topLeft; Right, Bottom as bottomRight
    } cases[] = {
        // The line runs from the top-left to the bottom-right corner whichever way it was dragged.
        {skLine, {-1, 0.5}, {1, -0.5}, QRectF(QPointF(-1, -0.5), QPointF(1, 0.5))},
        {skEllipse, {1, 1}, {-0.5, 0.25}, QRectF(QPointF(-0.5, 0.25), QPointF(1, 1))},
        // Only the short direction is widened, keeping Left and Top.
        {skSquarePolygon, {0, 0}, {1, 0.0625}, QRectF(QPointF(0, 0), QPointF(1, 0.125))},
    };
    // Creation disarms the tool, so each case re-arms it. A selected count of 1 shows that the new
    // shape alone is selected afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        canvas.SetCreateTool(c.tool);
        drag(c.from.x(), c.from.y(), c.to.x(), c.to.y());
        TBaseShape* s = canvas.CurrentShape();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, c.tool);
        EXPECT_FLOAT_EQ(s->Left, c.ltrb.left());
        EXPECT_FLOAT_EQ(s->Top, c.ltrb.top());
        EXPECT_FLOAT_EQ(s->Right, c.ltrb.right());
        EXPECT_FLOAT_EQ(s->Bottom, c.ltrb.bottom());
        EXPECT_EQ(canvas.SelectedCount(), 1);
    }
}

TEST_F(CanvasEdit, DataBoundToolsBuildTheirShapes) {
    for (int tool : {skPicture, skText, skBarcode}) {
        SCOPED_TRACE(tool);
        // A fresh log per tool, so the joined string covers only this tool's gesture.
        EventLog log(canvas);
        canvas.SetCreateTool(tool);
        drag(-1, -0.5, 0.5, 0.5);
        TBaseShape* s = canvas.CurrentShape();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, tool);
        EXPECT_TRUE(s->IsDataBindable());
        EXPECT_EQ(canvas.CreateTool(), 0);
        EXPECT_EQ(canvas.DragMode(), dmIdle);
        EXPECT_EQ(log.joined(), "down up created click");
    }
    // The text tool's creation markup gives black, opaque letters.
    canvas.SetCreateTool(skText);
    // A click, not just a drag, also creates a text shape.
    click(1, 1);
    EXPECT_EQ(canvas.CurrentShape()->BrushColor, 0u);
    EXPECT_EQ(canvas.CurrentShape()->BrushAlpha, 255);
}

// Arming a tool leaves the selection intact. Only the press that begins the creation drag clears
// Selected and Focused.
TEST_F(CanvasEdit, ArmingDoesNotDeselectButThePressDoes) {
    TBaseShape* a = addRect(-1, -1, 0, 0);
    canvas.SetCreateTool(skEllipse);
    EXPECT_TRUE(a->Selected);
    press(0.5, 0.5);
    EXPECT_FALSE(a->Selected || a->Focused);
    EXPECT_EQ(canvas.DragMode(), dmCreate);
}

TEST_F(CanvasEdit, ClickSelectionWithModifiers) {
    TBaseShape* a = addRect(-1.5, -0.5, -1, 0.5);
    TBaseShape* b = addRect(-0.5, -0.5, 0, 0.5);
    TBaseShape* c = addRect(0.5, -0.5, 1, 0.5);

    // A plain click selects the hit shape alone and gives it focus.
    click(-1.25, 0);
    EXPECT_TRUE(a->Selected && a->Focused);
    EXPECT_FALSE(b->Selected || c->Selected);

    // Shift joins the selection and moves the anchor.
    click(-0.25, 0, Qt::ShiftModifier);
    EXPECT_TRUE(a->Selected && !a->Focused);
    EXPECT_TRUE(b->Selected && b->Focused);
    // Each Shift click adds to the selection and makes the clicked shape current.
    click(0.75, 0, Qt::ShiftModifier);
    EXPECT_EQ(canvas.SelectedCount(), 3);
    EXPECT_EQ(canvas.CurrentShape(), c);

    // Alt takes a shape out; it stays the current index.
    click(-0.25, 0, Qt::AltModifier);
    // Alt deselects b and drops its focus, yet b stays current.
    EXPECT_FALSE(b->Selected || b->Focused);
    EXPECT_EQ(canvas.CurrentShape(), b);
    EXPECT_EQ(canvas.SelectedCount(), 2);

    // Shift with Ctrl does nothing more than pick the current index.
    click(-0.25, 0, Qt::ShiftModifier | Qt::ControlModifier);
    // b was deselected by the Alt click, and Shift with Ctrl does not select it again.
    EXPECT_FALSE(b->Selected);
    EXPECT_EQ(canvas.SelectedCount(), 2);

    // A plain click on a member keeps the selection, and dragging moves the whole group.
    click(-1.25, 0);
    // Clicking a shape that is already selected keeps the group and only moves focus to it.
    EXPECT_TRUE(a->Selected && a->Focused);
    EXPECT_TRUE(c->Selected && !c->Focused);
    // The drag offset is (0.5, 0.25). a's Left goes from -1.5 to -1.0, and c moves from (0.5,
    // -0.5) to (1.0, -0.25).
    drag(-1.25, 0, -0.75, 0.25);
    EXPECT_FLOAT_EQ(a->Left, -1.0f);
    EXPECT_FLOAT_EQ(c->Left, 1.0f);
    EXPECT_FLOAT_EQ(c->Top, -0.25f);
    EXPECT_FLOAT_EQ(b->Left, -0.5f); // not selected, not moved

    // A plain click on an unselected shape selects it alone.
    click(-0.25, 0);
    // b was unselected, so a plain click on it replaces the whole selection.
    EXPECT_EQ(canvas.SelectedCount(), 1);
    EXPECT_TRUE(b->Selected && b->Focused);
}

// Both rectangles cover (0.25, 0.25). The hit test picks the one added later.
TEST_F(CanvasEdit, TheTopmostOfStackedShapesIsHit) {
    addRect(-1, -1, 1, 1);
    TBaseShape* top = addRect(-0.5, -0.5, 0.5, 0.5);
    // Clearing the selection first means the click is not treated as a click on a selected member.
    canvas.DeselectAll();
    click(0.25, 0.25);
    EXPECT_EQ(canvas.CurrentShape(), top);
    EXPECT_EQ(canvas.SelectedCount(), 1);
}

TEST_F(CanvasEdit, ClickOnEmptyCanvasDeselectsAndStartsARubberBand) {
    TBaseShape* a = addRect(-1, -1, -0.5, -0.5);
    TBaseShape* b = addRect(0, 0, 0.5, 0.5);
    TBaseShape* far = addRect(1.5, 0, 2, 0.5);
    canvas.DeselectAll();
    click(0.25, 0.25); // b, then a plain click elsewhere
    // Created after the setup clicks, so it records only the band gesture.
    EventLog log(canvas);
    // The press lies outside every shape. It clears the selection, sets the current index to -1
    // and starts a band.
    press(-1.25, -1.25);
    EXPECT_EQ(canvas.SelectedCount(), 0);
    EXPECT_EQ(canvas.CurrentIndex, -1);
    EXPECT_EQ(canvas.DragMode(), dmRubberBand);
    // The band spans (-1.25, -1.25) to (0.25, 0.25). b reaches 0.5, beyond the band's corner, yet
    // it is selected, so partial overlap is enough. far, at x 1.5 and beyond, does not overlap.
    move(0.25, 0.25);
    release(0.25, 0.25);
    EXPECT_TRUE(a->Selected && b->Selected);
    EXPECT_FALSE(far->Selected);
    EXPECT_FALSE(a->Focused || b->Focused);
    // The current shape is one of those just selected.
    EXPECT_EQ(canvas.CurrentShape(), b);
    EXPECT_EQ(log.joined(), "down up selected click");

    // A band over nothing selects nothing and fires nothing but the release.
    EventLog quiet(canvas);
    // This band overlaps no shape, so the log shows no selected or click event.
    drag(-2.5, 1.2, -2, 1.4);
    EXPECT_EQ(canvas.SelectedCount(), 0);
    EXPECT_EQ(quiet.joined(), "down up");
}

TEST_F(CanvasEdit, HoverSetsTheCursorFromTheHandleUnderThePointer) {
    addRect(-1, -0.5, 1, 0.5);
    struct Case {
        QPointF at;
        TCanvasCursor cursor;
    } cases[] = {
        {{0, 0}, ccSizeAll}, {{-1, -0.5}, ccSizeNWSE}, {{0, -0.5}, ccSizeNS}, {{1, -0.5}, ccSizeNESW},
        {{1, 0}, ccSizeWE},  {{-1, 0}, ccRotate},      {{2, 2}, ccDefault},
    };
    // Moving without a pressed button only updates the cursor. The middle of the left edge is the
    // rotation knob, not a west resize handle.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        move(c.at.x(), c.at.y());
        EXPECT_EQ(canvas.Cursor(), c.cursor);
    }
}

TEST_F(CanvasEdit, RotationDragFollowsThePointer) {
    TBaseShape* r = addRect(-1, -0.5, 1, 0.5);
    struct Case {
        QPointF to;
        int angle;
    } cases[] = {{{0, -1}, 90}, {{0, 1}, 270}, {{1, 0}, 180}, {{-1, -1}, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // Resetting the angle puts the knob back at (-1, 0) before each case.
        r->SetAngle(0);
        EventLog log(canvas);
        // The count is recorded so each rotation can be checked to add exactly one record, named
        // "RotateTo" followed by the angle.
        const int entries = canvas.UndoList().Count();
        press(-1, 0); // the knob
        EXPECT_EQ(canvas.DragMode(), dmHandle);
        move(c.to.x(), c.to.y());
        release(c.to.x(), c.to.y());
        // Relative to the shape's centre (0, 0), a pointer straight above gives 90, to the right
        // 180, below 270, and up-left 45.
        EXPECT_EQ(r->Angle, c.angle);
        // The figure keeps its place.
        EXPECT_EQ(r->Bounds, QRectF(-1, -0.5, 2, 1));
        ASSERT_EQ(canvas.UndoList().Count(), entries + 1);
        EXPECT_EQ(canvas.UndoList().At(entries)->Name, "RotateTo " + std::to_string(c.angle));
        EXPECT_EQ(log.joined(), "down up undo click");
    }
}

TEST_F(CanvasEdit, ResizeByAnEdgeHandle) {
    TBaseShape* r = addRect(0, 0, 2, 1);
    // The pointer also moves vertically to 0.25, but the edge handle changes only the width: from
    // 2 to 3.
    press(2, 0.5); // right-middle handle
    move(2.5, 0.25);
    move(3, 0.25);
    release(3, 0.25);
    EXPECT_EQ(r->Bounds, QRectF(0, 0, 3, 1));
    EXPECT_EQ(r->Angle, 0);
    // A handle drag is recorded under the rotation name even when only the size changed.
    EXPECT_EQ(canvas.UndoList().At(canvas.UndoList().Count() - 1)->Name, "RotateTo 0");

    // A rotated shape's corner drag keeps the opposite corner in place on screen.
    r->SetAngle(90);
    // Both handle positions are captured at 90 degrees, before the drag, so the point at index 6
    // can be compared afterwards.
    const QPointF fixed = r->HandlePoints()[6];
    const QPointF grab = r->HandlePoints()[2];
    press(grab.x(), grab.y());
    move(grab.x() + 0.25, grab.y() + 0.25);
    release(grab.x() + 0.25, grab.y() + 0.25);
    EXPECT_EQ(r->Angle, 90);
    EXPECT_NEAR(r->HandlePoints()[6].x(), fixed.x(), 1e-5);
    EXPECT_NEAR(r->HandlePoints()[6].y(), fixed.y(), 1e-5);
}

TEST_F(CanvasEdit, DraggingALineEndMovesOnlyThatEnd) {
    TBaseShape* l = addLine(-1, -1, 1, 1);
    press(1, 1);
    EXPECT_EQ(canvas.DragMode(), dmHandle);
    move(1.5, 0.5);
    release(1.5, 0.5);
    EXPECT_FLOAT_EQ(l->Left, -1);
    EXPECT_FLOAT_EQ(l->Top, -1);
    EXPECT_FLOAT_EQ(l->Right, 1.5);
    EXPECT_FLOAT_EQ(l->Bottom, 0.5);
    // No motion comes between press and release; the release alone moves the start point from -1
    // to -0.5.
    press(-1, -1);
    release(-0.5, -1);
    EXPECT_FLOAT_EQ(l->Left, -0.5);
}

// Pressing and releasing on a shape without motion still records a "Move" macro with one "Move
// (0,0)" member.
TEST_F(CanvasEdit, AMoveByZeroStillRecordsAMove) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    EventLog log(canvas);
    click(0.5, 0.5);
    EXPECT_EQ(r->Bounds, QRectF(0, 0, 1, 1));
    ASSERT_EQ(canvas.UndoList().Count(), 1);
    auto* macro = dynamic_cast<TOperationMacro*>(canvas.UndoList().At(0));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->Name, "Move");
    ASSERT_EQ(macro->Count(), 1);
    EXPECT_EQ(macro->At(0)->Name, "Move (0,0)");
    // OnUndo once per member, once more for the record.
    EXPECT_EQ(log.joined(), "down up undo undo click");
}

TEST_F(CanvasEdit, ArrowKeysNudgeTheSelectionAtEveryZoom) {
    EventLog log(canvas);
    // Nothing happens without shapes, and Escape does not disarm either.
    canvas.SetCreateTool(skRectangle);
    // With no shapes, arrow keys and Escape only emit the plain keydown, and the armed tool stays
    // armed.
    canvas.KeyDown(Qt::Key_Left, Qt::NoModifier);
    canvas.KeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(canvas.CreateTool(), skRectangle);
    EXPECT_EQ(log.joined(), "keydown keydown");

    canvas.SetCreateTool(0);
    TBaseShape* a = addRect(0, 0, 1, 1);
    TBaseShape* b = addRect(2, 0, 3, 1);
    // addRect left b selected and current; marking a as selected as well makes both move.
    a->Selected = true; // both selected, b current
    struct Case {
        int key;
        float dx, dy;
    } cases[] = {{Qt::Key_Left, -0.005f, 0},
                 {Qt::Key_Right, 0.005f, 0},
                 {Qt::Key_Up, 0, -0.005f},
                 {Qt::Key_Down, 0, 0.005f}};
    // The step stays 0.005 label units at zoom 1 and at zoom 4, so it does not depend on the view
    // scale.
    for (float zoom : {1.0f, 4.0f}) {
        canvas.SetViewScale(zoom);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " key " << c.key);
            const QRectF before = a->Bounds, beforeB = b->Bounds;
            EventLog keys(canvas);
            canvas.KeyDown(c.key, Qt::NoModifier);
            EXPECT_NEAR(a->Bounds.x() - before.x(), c.dx, 1e-6);
            EXPECT_NEAR(a->Bounds.y() - before.y(), c.dy, 1e-6);
            EXPECT_NEAR(b->Bounds.x() - beforeB.x(), c.dx, 1e-6);
            // The shape-level key event comes first and carries the current shape, b.
            EXPECT_EQ(keys.joined(), "key keydown");
            EXPECT_EQ(keys.shapes[0], b);
        }
    }
    // The presses of one selection make one step; these cancel out, so it has nothing to undo.
    ASSERT_EQ(canvas.UndoList().Count(), 1);
    EXPECT_EQ(canvas.UndoList().At(0)->Name, "Nudge");
    EXPECT_FALSE(canvas.CanUndo());
    // A fresh press gives a net offset, which Undo reverts to the original bounds.
    canvas.KeyDown(Qt::Key_Down, Qt::NoModifier);
    ASSERT_TRUE(canvas.Undo());
    EXPECT_EQ(a->Bounds, QRectF(0, 0, 1, 1));
    EXPECT_EQ(b->Bounds, QRectF(2, 0, 1, 1));

    canvas.SetCreateTool(skEllipse);
    // With shapes present, Escape does disarm the tool and restores the default cursor.
    canvas.KeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(canvas.CreateTool(), 0);
    EXPECT_EQ(canvas.Cursor(), ccDefault);
}

TEST_F(CanvasEdit, DoubleClickSwallowsThePressAndMotionAfterIt) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    EventLog log(canvas);
    click(0.5, 0.5);
    // The double click reports the current shape and enters the swallow mode.
    canvas.DblClick();
    EXPECT_EQ(canvas.DragMode(), dmSwallow);
    EXPECT_EQ(log.events.back(), "dblclick");
    EXPECT_EQ(log.shapes.back(), r);
    // The press after a double click is swallowed too. A release followed by a move returns to
    // idle without moving the shape.
    press(0.5, 0.5);
    EXPECT_EQ(canvas.DragMode(), dmSwallow);
    release(0.5, 0.5);
    move(0.75, 0.75);
    EXPECT_EQ(canvas.DragMode(), dmIdle);
    EXPECT_EQ(r->Bounds, QRectF(0, 0, 1, 1));
}

TEST_F(CanvasEdit, ADragShowsFeedbackWithoutRepaintingTheLabel) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    TBaseShape* l = addLine(-1, -1, -0.5, 1);
    // The line, added last, is already selected. Marking r as well makes both take part.
    r->Selected = true; // both take part in the move
    QImage cache;
    // The cached image stands for the last full paint, onto which feedback is drawn.
    ASSERT_TRUE(canvas.Paint(cache));

    press(0.5, 0.5);
    EXPECT_FALSE(canvas.HasDragFeedback()); // nothing until the pointer moves
    SignalCount repaints(&canvas, &TBaseCanvas::RepaintRequested);
    SignalCount feedback(&canvas, &TBaseCanvas::FeedbackChanged);
    // Each motion emits one FeedbackChanged and no RepaintRequested.
    move(1, 0.75);
    move(1.5, 1);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_EQ(feedback.count(), 2);
    EXPECT_TRUE(canvas.HasDragFeedback());

    // The ghosts go onto a copy of the cached image, at the dragged place.
    QImage frame = cache.copy();
    {
        QPainter p(&frame);
        canvas.DrawDragFeedback(p);
    }
    EXPECT_NE(frame, cache);
    // Dotted lines: look at a few pixels around each place.
    auto changedNear = [&](QPoint at) {
        int changed = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                changed += frame.pixel(at + QPoint(dx, dy)) != cache.pixel(at + QPoint(dx, dy));
        return changed;
    };
    // The drag offset is (1, 0.5). The rectangle's ghost spans (1, 0.5) to (2, 1.5), and the line
    // runs from (0, -0.5) to (0.5, 1.5), with its middle at (0.25, 0.5). Ghosts are outlines, so a
    // rectangle's inside stays as cached.
    EXPECT_GT(changedNear(px(1.25, 0.5) - QPoint(1, 1)), 0); // top edge of the moved rectangle
    EXPECT_GT(changedNear(px(0.25, 0.5) - QPoint(1, 1)), 0); // middle of the moved line
    EXPECT_EQ(changedNear(px(1.5, 1.0) - QPoint(1, 1)), 0);  // inside the moved rectangle
    EXPECT_EQ(l->Left, -1);                                  // nothing moved yet

    // Only the release applies the offset to the shapes.
    release(1.5, 1);
    EXPECT_FALSE(canvas.HasDragFeedback());
    EXPECT_GE(repaints.count(), 1); // the one repaint, at the release
    EXPECT_FLOAT_EQ(l->Left, 0);
    EXPECT_EQ(r->Bounds, QRectF(1, 0.5, 1, 1));
}

TEST_F(CanvasEdit, FocusRectangleInImagePixels) {
    press(0, 0);
    EXPECT_TRUE(canvas.FocusRectangle().isNull());
    move(0.5, -0.25);
    // At 96 pixels per inch, label (0, 0) falls on image pixel (288, 288). Then 0.5 in adds 48 to
    // x, giving 336, and -0.25 in subtracts 24 from y, giving 264; the rectangle is normalised so
    // the top is the smaller y.
    EXPECT_EQ(canvas.FocusRectangle(), QRect(QPoint(288, 264), QPoint(336, 288)));
    release(0.5, -0.25);
    EXPECT_TRUE(canvas.FocusRectangle().isNull());
}

TEST_F(CanvasEdit, RightButtonSelectsNothingButReportsTheCurrentShape) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    EventLog log(canvas);
    // The right press on empty canvas neither deselects nor starts a band. The click still reports
    // the current shape.
    press(2, 2, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(canvas.CurrentShape(), r); // the right press does not hit-test
    release(2, 2, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(log.joined(), "down up click");
}

TEST_F(CanvasEdit, EscapeDuringACreationDragCancelsIt) {
    addRect(-2, -1, -1.5, -0.5);
    canvas.SetCreateTool(skEllipse);
    press(0, 0);
    move(0.5, 0.5);
    EXPECT_TRUE(canvas.HasDragFeedback());
    SignalCount feedback(&canvas, &TBaseCanvas::FeedbackChanged);
    // Cancelling removes the ghost with exactly one FeedbackChanged.
    canvas.KeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(feedback.count(), 1);
    EXPECT_FALSE(canvas.HasDragFeedback());
    release(0.5, 0.5);
    // The release creates nothing; the one shape is the rectangle added beforehand.
    EXPECT_EQ(canvas.ShapeCount(), 1);
    EXPECT_EQ(canvas.CreateTool(), 0);
}

TEST_F(CanvasEdit, ResizingAShapeWithoutExtentDoesNothing) {
    TBaseShape* dot = addRect(0.5, 0.5, 0.5, 0.5);
    // With zero width and height, a resize drag produces no feedback and leaves the bounds
    // unchanged.
    press(0.5, 0.5); // every handle sits here; the first one, a resize handle, wins
    EXPECT_EQ(canvas.DragMode(), dmHandle);
    move(1, 1);
    EXPECT_FALSE(canvas.HasDragFeedback());
    release(1, 1);
    EXPECT_EQ(dot->Bounds, QRectF(0.5, 0.5, 0, 0));
}

TEST_F(CanvasEdit, AfterADeletionAPressOnEmptyCanvasStartsARubberBand) {
    addRect(0, 0, 1, 1);
    TBaseShape* other = addRect(-2, -1, -1.5, -0.5);
    click(0.5, 0.5); // over the body: the last hover found the body
    canvas.DeleteSelection();
    // Even without a hover in between, a press where the deleted shape was starts a band instead
    // of a move or handle drag.
    press(0.5, 0.5); // where the deleted shape was, without a motion in between
    EXPECT_EQ(canvas.DragMode(), dmRubberBand);
    // The band from (0.5, 0.5) to (-1.75, -0.75) overlaps the other rectangle's corner region.
    move(-1.75, -0.75);
    release(-1.75, -0.75);
    EXPECT_TRUE(other->Selected);
}
