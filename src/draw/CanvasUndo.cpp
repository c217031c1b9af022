// Walking the undo list: recording, undo and redo with the selection of each step, and the clean
// state (the place in the list that matches the saved project).

#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"

#include <algorithm>

namespace quill::draw {

TSelectionState TBaseCanvas::SelectionState() const {
    TSelectionState state;
    state.Known = true;
    for (const auto& s : m_shapes)
        if (s->Selected || s->Focused) state.Shapes.push_back({s, s->Selected, s->Focused});
    if (CurrentIndex >= 0 && CurrentIndex < ShapeCount())
        state.Current = m_shapes[static_cast<std::size_t>(CurrentIndex)];
    return state;
}

void TBaseCanvas::RestoreSelection(const TSelectionState& state) {
    if (!state.Known) return;
    const TSelectionNotice notice(*this);
    for (auto& s : m_shapes) {
        s->Selected = false;
        s->Focused = false;
    }
    for (const TSelectionState::TEntry& e : state.Shapes) {
        const std::shared_ptr<TBaseShape> shape = e.Shape.lock();
        if (!shape || IndexOf(shape.get()) < 0) continue;
        shape->Selected = e.Selected;
        shape->Focused = e.Focused;
    }
    const std::shared_ptr<TBaseShape> current = state.Current.lock();
    CurrentIndex = current ? IndexOf(current.get()) : -1;
    Repaint();
}

void TBaseCanvas::watchShape(TBaseShape* shape) {
    if (!m_editSession || !shape) return;
    std::shared_ptr<TBaseShape> held = SharedShape(shape);
    if (!held) return;
    for (const auto& c : m_editSession->Changes)
        if (c.Shape == held) return;
    TShapeState before = held->SaveState();
    m_editSession->Changes.push_back({std::move(held), std::move(before), {}});
}

bool TBaseCanvas::onlyEmptyBetween(int from, int to) const {
    if (from == kNoCleanPosition || to == kNoCleanPosition) return false;
    for (int i = std::min(from, to) + 1; i <= std::max(from, to); ++i)
        if (const TOperation* op = m_undoList.At(i); op && !op->IsEmpty()) return false;
    return true;
}

TOperation* TBaseCanvas::addToList(std::unique_ptr<TOperation> operation) {
    // The entries after the position go; when the saved state was among them it is gone too,
    // unless nothing between here and there changed anything.
    const int position = m_undoList.UndoPosition();
    if (m_cleanPosition > position)
        m_cleanPosition = onlyEmptyBetween(position, m_cleanPosition) ? position : kNoCleanPosition;
    return m_undoList.Add(std::move(operation));
}

void TBaseCanvas::RecordOperation(std::unique_ptr<TOperation> operation) {
    if (!operation) return;
    const TUndoGuard guard(*this);
    if (!operation->SelectionBefore.Known) operation->SelectionBefore = SelectionState();
    // A step that changes nothing (a click on a shape is a move by zero) is not allowed to cut
    // off the steps that could still be redone.
    if (operation->IsEmpty() && m_undoList.UndoPosition() < m_undoList.Count() - 1) {
        operation->Execute();
        return;
    }
    TOperation* op = addToList(std::move(operation));
    op->Execute();
    op->SelectionAfter = SelectionState();
    emit OnUndo(this);
    emit UndoStateChanged();
}

void TBaseCanvas::RecordDone(std::unique_ptr<TOperation> operation) {
    if (!operation) return;
    if (!operation->SelectionBefore.Known) operation->SelectionBefore = SelectionState();
    if (operation->IsEmpty() && m_undoList.UndoPosition() < m_undoList.Count() - 1) return;
    TOperation* op = addToList(std::move(operation));
    op->SelectionAfter = SelectionState();
    emit UndoStateChanged();
}

bool TBaseCanvas::CanUndo() const {
    for (int i = m_undoList.UndoPosition(); i >= 0; --i)
        if (!m_undoList.At(i)->IsEmpty()) return true;
    return false;
}

bool TBaseCanvas::CanRedo() const {
    for (int i = m_undoList.UndoPosition() + 1; i < m_undoList.Count(); ++i)
        if (!m_undoList.At(i)->IsEmpty()) return true;
    return false;
}

bool TBaseCanvas::Undo() {
    // Walking the list under a drag would pull the dragged shapes from under the pointer, and
    // inside an edit scope the scope's step would swallow the walk.
    if ((m_dragMode != dmIdle && m_dragMode != dmSwallow) || m_editSession) return false;
    if (!CanUndo()) return false;
    {
        const TUndoGuard guard(*this);
        const TSelectionNotice notice(*this);
        const TSelectionState* selection = nullptr;
        for (;;) {
            TOperation* op = m_undoList.At(m_undoList.UndoPosition());
            m_undoList.Undo();
            selection = &op->SelectionBefore;
            if (!op->IsEmpty()) break;
        }
        RestoreSelection(*selection);
    }
    afterWalk();
    return true;
}

bool TBaseCanvas::Redo() {
    if ((m_dragMode != dmIdle && m_dragMode != dmSwallow) || m_editSession) return false;
    if (!CanRedo()) return false;
    {
        const TUndoGuard guard(*this);
        const TSelectionNotice notice(*this);
        const TSelectionState* selection = nullptr;
        for (;;) {
            m_undoList.Redo();
            TOperation* op = m_undoList.At(m_undoList.UndoPosition());
            selection = &op->SelectionAfter;
            if (!op->IsEmpty()) break;
        }
        RestoreSelection(*selection);
    }
    afterWalk();
    return true;
}

void TBaseCanvas::afterWalk() {
    setModifiedFlag(!onlyEmptyBetween(m_cleanPosition, m_undoList.UndoPosition()));
    // The step may have changed the current shape's place in the stacking order only, which no
    // shape notice reports; whoever shows its properties refills once more.
    if (TBaseShape* current = CurrentShape()) emit ShapeChanged(current);
    Repaint();
    emit UndoStateChanged();
}

} // namespace quill::draw
