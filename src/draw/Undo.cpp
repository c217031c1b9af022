/*
 * Implements undoable operations and the list that replays them. Each operation reverses itself in
 * Revert and reapplies itself in Execute. TUndoList keeps a position, and adding an operation
 * discards everything above that position. TShapeEditScope objects nest on one canvas: the
 * outermost opens an edit session, and when it closes it compares each watched shape's saved state
 * and records the changed shapes as a single TOperationShapeState.
 */
#include "draw/Undo.h"

#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"

#include <algorithm>
#include <charconv>

namespace quill::draw {

// std::to_chars writes the shortest text that reads back to the same float, and this function
// upper-cases the exponent. For example, 0.5f gives "0.5" and 1e-7f gives "1E-07".
std::string ShortFloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// shared_from_this requires the shape to be owned by a shared_ptr already, and holding that
// pointer keeps the shape alive while the operation exists.
TOperationMove::TOperationMove(TBaseShape* shape, float dx, float dy)
    : TOperation("Move (" + ShortFloatText(dx) + "," + ShortFloatText(dy) + ")"),
      Shape(shape ? shape->shared_from_this() : nullptr), Dx(dx), Dy(dy) {}

TOperationMove::TFigure TOperationMove::figureOf(const TBaseShape& shape) {
    return {shape.Left, shape.Top, shape.Right, shape.Bottom};
}

// The first run moves the shape and records its exact figure before and after the move. Later runs
// that start from the recorded "before" restore the recorded "after", so a redo gives the same
// coordinates the first move did. From any other start, the relative move is applied again.
void TOperationMove::Execute() {
    if (!Shape) return;
    if (m_executed && figureOf(*Shape) == m_before) {
        Shape->RestoreFigure(m_after.Left, m_after.Top, m_after.Right, m_after.Bottom);
        return;
    }
    const TFigure before = figureOf(*Shape);
    Shape->MoveBy(Dx, Dy);
    if (!m_executed) {
        m_executed = true;
        m_before = before;
        m_after = figureOf(*Shape);
    }
}

// Mirrors Execute: from the recorded "after", the exact "before" is restored. Otherwise the move
// is undone by shifting back by the same offsets.
void TOperationMove::Revert() {
    if (!Shape) return;
    if (m_executed && figureOf(*Shape) == m_after) {
        Shape->RestoreFigure(m_before.Left, m_before.Top, m_before.Right, m_before.Bottom);
        return;
    }
    Shape->MoveBy(-Dx, -Dy);
}

TOperationRotate::TOperationRotate(TBaseShape* shape, int oldAngle, int newAngle)
    : TOperation("RotateTo " + std::to_string(newAngle)), Shape(shape ? shape->shared_from_this() : nullptr),
      OldAngle(oldAngle), NewAngle(newAngle) {}

void TOperationRotate::Execute() {
    if (Shape) Shape->SetAngle(NewAngle);
}

void TOperationRotate::Revert() {
    if (Shape) Shape->SetAngle(OldAngle);
}

TOperationRemove::TOperationRemove(std::string name, TBaseCanvas* canvas,
                                   std::vector<const TBaseShape*> shapes)
    : TOperation(std::move(name)), m_canvas(canvas) {
    // Shapes that the canvas does not hold a shared pointer for are skipped.
    for (const TBaseShape* s : shapes)
        if (auto held = m_canvas->SharedShape(s)) m_targets.push_back(std::move(held));
}

void TOperationRemove::Execute() {
    std::vector<const TBaseShape*> targets;
    for (const auto& s : m_targets)
        targets.push_back(s.get());
    // What TakeShapes returns is kept, so that Revert can put the shapes back with InsertShapes.
    m_removed = m_canvas->TakeShapes(targets);
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

void TOperationRemove::Revert() {
    m_canvas->InsertShapes(m_removed);
    // Cleared so that the next Execute starts from what TakeShapes returns at that time.
    m_removed.clear();
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

TOperationAdd::TOperationAdd(std::string name, TBaseCanvas* canvas,
                             const std::vector<const TBaseShape*>& shapes)
    : TOperation(std::move(name)), m_canvas(canvas) {
    for (const TBaseShape* s : shapes)
        if (auto held = m_canvas->SharedShape(s)) {
            // Each shape's index at construction is stored with it and then sorted in ascending
            // order. Execute reinserts the shapes in that order.
            m_placed.push_back({m_canvas->IndexOf(s), held});
            m_targets.push_back(std::move(held));
        }
    std::sort(m_placed.begin(), m_placed.end(),
              [](const TRemovedShape& a, const TRemovedShape& b) { return a.Index < b.Index; });
}

void TOperationAdd::Execute() {
    m_canvas->InsertShapes(m_placed);
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

void TOperationAdd::Revert() {
    std::vector<const TBaseShape*> targets;
    for (const auto& s : m_targets)
        targets.push_back(s.get());
    // m_placed is replaced with what TakeShapes returns now, so a redo puts the shapes back where
    // they were when they were removed.
    m_placed = m_canvas->TakeShapes(targets);
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

TOperationArrange::TOperationArrange(std::string name, TBaseCanvas* canvas, TBaseShape* shape, int fromIndex,
                                     int toIndex)
    : TOperation(std::move(name)), m_canvas(canvas), m_shape(canvas->SharedShape(shape)), m_from(fromIndex),
      m_to(toIndex) {}

void TOperationArrange::Execute() {
    moveTo(m_to);
}

void TOperationArrange::Revert() {
    moveTo(m_from);
}

// Nothing happens if the shape is no longer on the canvas or is already at the index. After the
// move, CurrentIndex is looked up again so that it still refers to the same shape, not the same
// position.
void TOperationArrange::moveTo(int index) {
    const int at = m_canvas->IndexOf(m_shape.get());
    if (at < 0 || at == index) return;
    const TBaseShape* current = m_canvas->CurrentShape();
    m_canvas->InsertShape(index, m_canvas->TakeShape(at));
    m_canvas->CurrentIndex = m_canvas->IndexOf(current);
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

TOperationShapeState::TOperationShapeState(std::string name, std::vector<TChange> changes)
    : TOperation(std::move(name)), m_changes(std::move(changes)) {}

void TOperationShapeState::Execute() {
    // Entries whose before and after states are equal are skipped; the same applies in Revert.
    for (const TChange& c : m_changes)
        if (c.Shape && !(c.Before == c.After)) c.Shape->RestoreState(c.After);
}

void TOperationShapeState::Revert() {
    for (const TChange& c : m_changes)
        if (c.Shape && !(c.Before == c.After)) c.Shape->RestoreState(c.Before);
}

bool TOperationShapeState::IsEmpty() const {
    for (const TChange& c : m_changes)
        if (!(c.Before == c.After)) return false;
    return true;
}

// Merges a later edit into this one. For a shape already listed, the earlier Before is kept and
// the later After is taken, so A→B followed by B→C becomes A→C. Shapes not yet listed are added
// unchanged.
void TOperationShapeState::TakeAfter(const TOperationShapeState& later) {
    for (const TChange& l : later.m_changes) {
        auto it = std::find_if(m_changes.begin(), m_changes.end(),
                               [&](const TChange& c) { return c.Shape == l.Shape; });
        if (it != m_changes.end())
            it->After = l.After;
        else
            m_changes.push_back(l);
    }
}

TOperationMacro::TOperationMacro(std::string name)
    : TOperation(name.empty() ? std::string("MacroOperation") : std::move(name)) {}

void TOperationMacro::Add(std::unique_ptr<TOperation> operation) {
    m_operations.push_back(std::move(operation));
}

TOperation* TOperationMacro::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_operations[static_cast<std::size_t>(index)].get();
}

void TOperationMacro::Execute() {
    for (auto& op : m_operations)
        op->Execute();
}

// A macro with no members counts as empty. Otherwise it is empty only if every member is empty.
bool TOperationMacro::IsEmpty() const {
    for (const auto& op : m_operations)
        if (!op->IsEmpty()) return false;
    return true;
}

// Members are reverted first to last, as they were executed: each member of a compound built
// here touches a different shape, so the order does not matter for the result.
void TOperationMacro::Revert() {
    for (auto& op : m_operations)
        op->Revert();
}

TOperation* TUndoList::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_operations[static_cast<std::size_t>(index)].get();
}

// Operations above the position are discarded first. For example, with 5 operations at position 2,
// entries 3 and 4 are dropped and the new one becomes position 3.
TOperation* TUndoList::Add(std::unique_ptr<TOperation> operation) {
    while (!m_operations.empty() && m_position < Count() - 1)
        m_operations.pop_back();
    m_operations.push_back(std::move(operation));
    m_position = Count() - 1;
    return m_operations.back().get();
}

void TUndoList::Clear() {
    // Operations are destroyed from newest to oldest.
    while (!m_operations.empty())
        m_operations.pop_back();
    m_position = -1;
}

// A position of -1 means nothing can be undone. The position always points at the last executed
// operation.
bool TUndoList::Undo() {
    if (m_position < 0) return false;
    m_operations[static_cast<std::size_t>(m_position)]->Revert();
    --m_position;
    return true;
}

bool TUndoList::Redo() {
    if (m_position + 1 >= Count()) return false;
    ++m_position;
    m_operations[static_cast<std::size_t>(m_position)]->Execute();
    return true;
}

// ---- TShapeEditScope ------------------------------------------------------------------------

TShapeEditScope::TShapeEditScope(TBaseCanvas& canvas, TBaseShape* shape, std::string name)
    : TShapeEditScope(canvas, std::vector<TBaseShape*>{shape}, std::move(name)) {}

// Only the first scope on a canvas opens the session and captures the name and the selection.
// Nested scopes add watched shapes to the same session, and their name is not used.
TShapeEditScope::TShapeEditScope(TBaseCanvas& canvas, const std::vector<TBaseShape*>& shapes,
                                 std::string name)
    : m_canvas(canvas) {
    if (!canvas.m_editSession) {
        auto session = std::make_unique<TBaseCanvas::TEditSession>();
        session->Name = std::move(name);
        session->Before = canvas.SelectionState();
        canvas.m_editSession = std::move(session);
        m_outermost = true;
    }
    ++canvas.m_undoDepth;
    try {
        for (TBaseShape* s : shapes)
            canvas.watchShape(s);
    } catch (...) {
        --canvas.m_undoDepth;
        if (m_outermost) canvas.m_editSession.reset();
        throw;
    }
}

// Only the outermost scope records anything. Shapes whose saved state did not change are dropped,
// and if none changed, nothing is added to the undo list.
TShapeEditScope::~TShapeEditScope() {
    if (m_outermost) {
        std::unique_ptr<TBaseCanvas::TEditSession> session = std::move(m_canvas.m_editSession);
        try {
            std::vector<TOperationShapeState::TChange> changed;
            for (auto& c : session->Changes) {
                c.After = c.Shape->SaveState();
                if (!(c.After == c.Before)) changed.push_back(std::move(c));
            }
            if (!changed.empty()) {
                auto op = std::make_unique<TOperationShapeState>(session->Name, std::move(changed));
                op->SelectionBefore = session->Before;
                m_canvas.RecordDone(std::move(op));
            }
        } catch (...) {
            // The edits stay, unrecorded: the saved state can no longer be told apart by the list.
            m_canvas.m_cleanPosition = TBaseCanvas::kNoCleanPosition;
        }
    }
    --m_canvas.m_undoDepth;
}

} // namespace quill::draw
