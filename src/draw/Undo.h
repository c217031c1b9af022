#pragma once
// Recorded editing operations. The canvas performs a drag-move, the end of a handle drag, a
// deletion and a cut by recording an operation and executing it; every operation can also reverse
// itself, so the list can be walked backwards and forwards.
//
// Operations share the ownership of their shapes with the canvas: a shape taken off the canvas
// lives on, whole, in the operation that took it (and in any older one that names it), so reverting
// a deletion brings back exactly what was deleted and no entry ever names a freed shape.

#include <memory>
#include <string>
#include <vector>

namespace quill::draw {

class TBaseCanvas;
class TBaseShape;

// A shape taken out of a canvas and the stacking-order index it had.
struct TRemovedShape {
    int Index = -1;
    std::shared_ptr<TBaseShape> Shape;
};

class TOperation {
public:
    explicit TOperation(std::string name) : Name(std::move(name)) {}
    virtual ~TOperation() = default;
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    std::string Name;

    virtual void Execute() = 0;
    virtual void Revert() = 0;
};

// The shape must be held by a canvas (or some other shared owner) when the operation is made.
class TOperationMove : public TOperation {
public:
    TOperationMove(TBaseShape* shape, float dx, float dy);
    void Execute() override;
    void Revert() override;

    std::shared_ptr<TBaseShape> Shape;
    float Dx;
    float Dy;
};

class TOperationRotate : public TOperation {
public:
    TOperationRotate(TBaseShape* shape, int oldAngle, int newAngle);
    void Execute() override;
    void Revert() override;

    std::shared_ptr<TBaseShape> Shape;
    int OldAngle;
    int NewAngle;
};

// Takes shapes off the canvas (deletion, cut) and keeps them, markup, pictures and barcode
// components and all; Revert puts each back where it stood.
class TOperationRemove : public TOperation {
public:
    TOperationRemove(std::string name, TBaseCanvas* canvas, std::vector<const TBaseShape*> shapes);
    void Execute() override;
    void Revert() override;
    // The shapes taken out by the last Execute, with their places (empty after Revert).
    const std::vector<TRemovedShape>& Removed() const { return m_removed; }

private:
    TBaseCanvas* m_canvas;
    // Held for the operation's whole life, so a target named again by Execute is always the same.
    std::vector<std::shared_ptr<TBaseShape>> m_targets;
    std::vector<TRemovedShape> m_removed;
};

class TOperationMacro : public TOperation {
public:
    explicit TOperationMacro(std::string name = {});
    void Add(std::unique_ptr<TOperation> operation);
    int Count() const { return static_cast<int>(m_operations.size()); }
    TOperation* At(int index) const;
    void Execute() override;
    void Revert() override;

private:
    std::vector<std::unique_ptr<TOperation>> m_operations;
};

// The shortest text that reads back as the same single-precision value ("0.5", "-0.25").
std::string ShortFloatText(float value);

class TUndoList {
public:
    // Index of the last executed operation; -1 while nothing has been executed.
    int UndoPosition() const { return m_position; }
    int Count() const { return static_cast<int>(m_operations.size()); }
    TOperation* At(int index) const;

    // Frees every entry after UndoPosition (last first), appends, and makes it the position.
    TOperation* Add(std::unique_ptr<TOperation> operation);
    // Walk the list: Undo reverts the operation at the position and steps back; Redo steps
    // forward and executes. Both return false at the ends.
    bool Undo();
    bool Redo();

private:
    std::vector<std::unique_ptr<TOperation>> m_operations;
    int m_position = -1;
};

} // namespace quill::draw
