/*
 * Tests the undo list and its compound operations. Drags and rotations on the canvas each record
 * one named operation, and TUndoList frees undone steps when a new one is added. TOperationMacro
 * runs and frees its members in order, while Clear and RecordOperation update the history and
 * announce it. Probe writes its execute, revert and destruction into a shared vector so that order
 * and ownership can be checked.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

// An operation that reports its execution and its end.
struct Probe : TOperation {
    // log is held by reference, so the vector must outlive every Probe; each test declares it
    // before the list or macro that owns the probes.
    Probe(std::string name, std::vector<std::string>& log) : TOperation(std::move(name)), log(log) {}
    ~Probe() override { log.push_back("free " + Name); }
    void Execute() override { log.push_back("exec " + Name); }
    void Revert() override { log.push_back("revert " + Name); }
    std::vector<std::string>& log;
};

} // namespace

using UndoList = CanvasFixture;

TEST_F(UndoList, DragMoveOfTwoShapesIsOneNamedCompound) {
    TBaseShape* a = addRect(-1, -1, 0, 0);
    TBaseShape* b = addRect(0.5, 0.5, 1, 1);
    a->Selected = true;
    // The press lands on b while a is already selected, and both move by the same offset.
    drag(0.75, 0.75, 1.25, 0.5); // offset (0.5, -0.25)
    ASSERT_EQ(canvas.UndoList().Count(), 1);
    // UndoPosition is the index of the last executed step, which is 0 for the single step recorded
    // here.
    EXPECT_EQ(canvas.UndoList().UndoPosition(), 0);
    auto* macro = dynamic_cast<TOperationMacro*>(canvas.UndoList().At(0));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->Name, "Move");
    ASSERT_EQ(macro->Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(macro->At(i)->Name, "Move (0.5,-0.25)");
    // a's top-left corner moves from (-1, -1) to (-0.5, -1.25) and its size stays the same.
    EXPECT_EQ(a->Bounds, QRectF(-0.5, -1.25, 1, 1));
    EXPECT_EQ(b->Bounds, QRectF(1, 0.25, 0.5, 0.5));

    macro->Revert();
    EXPECT_EQ(a->Bounds, QRectF(-1, -1, 1, 1));
    EXPECT_EQ(b->Bounds, QRectF(0.5, 0.5, 0.5, 0.5));
    macro->Execute();
    EXPECT_EQ(a->Bounds, QRectF(-0.5, -1.25, 1, 1));
}

TEST_F(UndoList, RotationNamesItsTargetAndRevertsToTheOldAngle) {
    TBaseShape* r = addRect(-1, -0.5, 1, 0.5);
    // Pressing at the left edge's midpoint (-1, 0) and dragging to (-1, -1) ends at 45 degrees.
    press(-1, 0);
    move(-1, -1);
    release(-1, -1);
    ASSERT_EQ(canvas.UndoList().Count(), 1);
    TOperation* op = canvas.UndoList().At(0);
    EXPECT_EQ(op->Name, "RotateTo 45");
    EXPECT_EQ(r->Angle, 45);
    // Reverting the operation directly leaves the list position at 0, so the Undo below still
    // succeeds and moves it to -1.
    op->Revert();
    EXPECT_EQ(r->Angle, 0);
    EXPECT_TRUE(canvas.UndoList().Undo());
    EXPECT_EQ(canvas.UndoList().UndoPosition(), -1);
    EXPECT_FALSE(canvas.UndoList().Undo());
    EXPECT_TRUE(canvas.UndoList().Redo());
    EXPECT_EQ(r->Angle, 45);
    EXPECT_FALSE(canvas.UndoList().Redo());
}

TEST(UndoListAdd, AddingInTheMiddleFreesTheTailLastFirst) {
    std::vector<std::string> log;
    {
        TUndoList list;
        for (int i = 0; i < 5; ++i)
            list.Add(std::make_unique<Probe>(std::to_string(i), log));
        EXPECT_EQ(list.UndoPosition(), 4);
        list.Undo();
        list.Undo();
        EXPECT_EQ(list.UndoPosition(), 2);
        log.clear();
        // Position 2 means steps 3 and 4 were undone. Adding drops them, freeing 4 before 3, and
        // appends the new step at index 3.
        list.Add(std::make_unique<Probe>("new", log));
        EXPECT_EQ(log, (std::vector<std::string>{"free 4", "free 3"}));
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.UndoPosition(), 3);
        EXPECT_EQ(list.At(3)->Name, "new");
        log.clear();
    }
    // The four frees come from destroying the list, for steps 0, 1, 2 and new.
    EXPECT_EQ(log.size(), 4u); // the list owns what is left
}

TEST(UndoListAdd, CompoundNamesAndMemberOrder) {
    std::vector<std::string> log;
    TOperationMacro unnamed;
    EXPECT_EQ(unnamed.Name, "MacroOperation");
    auto macro = std::make_unique<TOperationMacro>("Group");
    macro->Add(std::make_unique<Probe>("a", log));
    macro->Add(std::make_unique<Probe>("b", log));
    macro->Execute();
    macro->Revert();
    // Revert runs the members in the same order as Execute, not reversed.
    EXPECT_EQ(log, (std::vector<std::string>{"exec a", "exec b", "revert a", "revert b"}));
    log.clear();
    macro.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"free a", "free b"}));
    // ShortFloatText writes the shortest form, with no trailing zeros, and writes 0 as 0.
    EXPECT_EQ(ShortFloatText(0.1f), "0.1");
    EXPECT_EQ(ShortFloatText(-0.005f), "-0.005");
    EXPECT_EQ(ShortFloatText(0), "0");
}

TEST_F(UndoList, ClearStartsANewHistoryAndFreesWhatOnlyItHeld) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    // A weak pointer watches the shape's lifetime without keeping it alive.
    const std::weak_ptr<TBaseShape> held = canvas.SharedShape(r);
    drag(0.5, 0.5, 1, 0.5);
    canvas.DeleteSelection();
    ASSERT_TRUE(canvas.Undo());
    ASSERT_TRUE(canvas.CanRedo());
    EXPECT_FALSE(held.expired()); // on the canvas, and named by the steps
    SignalCount undoState(&canvas, &TBaseCanvas::UndoStateChanged);
    canvas.Clear();
    EXPECT_EQ(canvas.UndoList().Count(), 0);
    EXPECT_EQ(canvas.UndoList().UndoPosition(), -1);
    EXPECT_FALSE(canvas.CanUndo());
    EXPECT_FALSE(canvas.CanRedo());
    EXPECT_FALSE(canvas.Undo());
    EXPECT_GE(undoState.count(), 1);
    // After Clear, neither the canvas nor the history holds the shape, so it has been freed.
    EXPECT_TRUE(held.expired());
}

TEST_F(UndoList, RecordOperationExecutesAndAnnounces) {
    TBaseShape* r = addRect(0, 0, 1, 1);
    int announced = 0;
    QObject::connect(&canvas, &TBaseCanvas::OnUndo, [&](TBaseCanvas* c) {
        EXPECT_EQ(c, &canvas);
        EXPECT_EQ(r->Angle, 30); // executed before the event
        ++announced;
    });
    // The rotation from 0 to 30 degrees runs before OnUndo is raised, and recording it marks the
    // canvas modified.
    canvas.RecordOperation(std::make_unique<TOperationRotate>(r, 0, 30));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(canvas.Modified());
}
