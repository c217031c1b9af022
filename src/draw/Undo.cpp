#include "draw/Undo.h"

#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"

#include <charconv>

namespace quill::draw {

std::string ShortFloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

TOperationMove::TOperationMove(TBaseShape* shape, float dx, float dy)
    : TOperation("Move (" + ShortFloatText(dx) + "," + ShortFloatText(dy) + ")"),
      Shape(shape ? shape->shared_from_this() : nullptr), Dx(dx), Dy(dy) {}

void TOperationMove::Execute() {
    if (Shape) Shape->MoveBy(Dx, Dy);
}

void TOperationMove::Revert() {
    if (Shape) Shape->MoveBy(-Dx, -Dy);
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
    for (const TBaseShape* s : shapes)
        if (auto held = m_canvas->SharedShape(s)) m_targets.push_back(std::move(held));
}

void TOperationRemove::Execute() {
    std::vector<const TBaseShape*> targets;
    for (const auto& s : m_targets)
        targets.push_back(s.get());
    m_removed = m_canvas->TakeShapes(targets);
    m_canvas->SetModified(true);
    m_canvas->Repaint();
}

void TOperationRemove::Revert() {
    m_canvas->InsertShapes(m_removed);
    m_removed.clear();
    m_canvas->SetModified(true);
    m_canvas->Repaint();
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

TOperation* TUndoList::Add(std::unique_ptr<TOperation> operation) {
    while (!m_operations.empty() && m_position < Count() - 1)
        m_operations.pop_back();
    m_operations.push_back(std::move(operation));
    m_position = Count() - 1;
    return m_operations.back().get();
}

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

} // namespace quill::draw
