#pragma once
// Recorded editing operations. Every edit of the label ends up in the canvas's undo list as one
// operation: some are recorded and then executed (a drag-move, a deletion, a cut, an alignment,
// the stacking order), others are carried out first and recorded as done (a creation, a paste, a
// handle drag, a property edit through TShapeEditScope). Every operation can reverse itself, so
// the list can be walked backwards and forwards.
//
// Operations share the ownership of their shapes with the canvas: a shape taken off the canvas
// lives on, whole, in the operation that took it (and in any older one that names it), so reverting
// a deletion brings back exactly what was deleted and no entry ever names a freed shape.

#include <QByteArray>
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

// Which shapes were selected, focused and current, without keeping any of them alive.
struct TSelectionState {
    struct TEntry {
        std::weak_ptr<TBaseShape> Shape;
        bool Selected = false;
        bool Focused = false;
    };
    bool Known = false;
    std::vector<TEntry> Shapes;
    std::weak_ptr<TBaseShape> Current;
};

// Everything that makes a shape what it is, to put back into the same shape object: its markup,
// with a picture's bytes held aside (shared, not copied into hex), and what the markup leaves out.
struct TShapeState {
    std::string Markup;
    QByteArray Picture;
    bool Shadow = false;
    bool operator==(const TShapeState& other) const {
        return Markup == other.Markup && Shadow == other.Shadow && Picture == other.Picture;
    }
};

class TOperation {
public:
    explicit TOperation(std::string name) : Name(std::move(name)) {}
    virtual ~TOperation() = default;
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    std::string Name;
    // The selection just before the operation was first carried out and just after, so that
    // walking the list shows what each step touched. Filled in by the canvas when it records.
    TSelectionState SelectionBefore;
    TSelectionState SelectionAfter;

    virtual void Execute() = 0;
    virtual void Revert() = 0;
    // True for an operation that changes nothing (a move by zero); Undo and Redo step over it.
    virtual bool IsEmpty() const { return false; }
};

// The shape must be held by a canvas (or some other shared owner) when the operation is made.
// Moving back by (-dx, -dy) need not land on the very float it started from, so the figure before
// and after the first execution are kept, and walking the list puts them back exactly.
class TOperationMove : public TOperation {
public:
    TOperationMove(TBaseShape* shape, float dx, float dy);
    void Execute() override;
    void Revert() override;
    // Once executed, empty when the figure did not change (an offset lost in float rounding).
    bool IsEmpty() const override { return m_executed ? m_before == m_after : Dx == 0 && Dy == 0; }

    std::shared_ptr<TBaseShape> Shape;
    float Dx;
    float Dy;

private:
    struct TFigure {
        float Left, Top, Right, Bottom;
        bool operator==(const TFigure&) const = default;
    };
    static TFigure figureOf(const TBaseShape& shape);
    bool m_executed = false;
    TFigure m_before{};
    TFigure m_after{};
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

// Shapes put on the canvas (a creation, a paste), recorded after they were added: Revert takes
// them off again and keeps them whole, Execute puts them back where they stood.
class TOperationAdd : public TOperation {
public:
    TOperationAdd(std::string name, TBaseCanvas* canvas, const std::vector<const TBaseShape*>& shapes);
    void Execute() override;
    void Revert() override;
    bool IsEmpty() const override { return m_targets.empty(); }

private:
    TBaseCanvas* m_canvas;
    std::vector<std::shared_ptr<TBaseShape>> m_targets;
    std::vector<TRemovedShape> m_placed;
};

// One shape moved to another place in the stacking order.
class TOperationArrange : public TOperation {
public:
    TOperationArrange(std::string name, TBaseCanvas* canvas, TBaseShape* shape, int fromIndex, int toIndex);
    void Execute() override;
    void Revert() override;

private:
    void moveTo(int index);
    TBaseCanvas* m_canvas;
    std::shared_ptr<TBaseShape> m_shape;
    int m_from;
    int m_to;
};

// Shapes changed in place (a handle drag, property edits): each shape's whole state before and
// after, put back into the same shape objects, so pointers held elsewhere stay valid.
class TOperationShapeState : public TOperation {
public:
    struct TChange {
        std::shared_ptr<TBaseShape> Shape;
        TShapeState Before;
        TShapeState After;
    };
    TOperationShapeState(std::string name, std::vector<TChange> changes);
    void Execute() override;
    void Revert() override;
    bool IsEmpty() const override;
    const std::vector<TChange>& Changes() const { return m_changes; }
    // Takes the later state of a following step on the same shapes (nudges merge this way).
    void TakeAfter(const TOperationShapeState& later);

private:
    std::vector<TChange> m_changes;
};

class TOperationMacro : public TOperation {
public:
    explicit TOperationMacro(std::string name = {});
    void Add(std::unique_ptr<TOperation> operation);
    int Count() const { return static_cast<int>(m_operations.size()); }
    TOperation* At(int index) const;
    void Execute() override;
    void Revert() override;
    bool IsEmpty() const override;

private:
    std::vector<std::unique_ptr<TOperation>> m_operations;
};

// Records the edits made to `shape` (or to several shapes) during the scope's life as one undo
// step named `name`. The edits are made directly through the shapes' setters; when the scope ends
// and some shape's state differs from the one it had at the start, one step is recorded, without
// being carried out again. Scopes may nest: only the outermost one records, taking in the shapes
// of the inner ones. Canvas commands that record steps of their own (alignment, deletion, ...)
// do not belong inside a scope.
class TShapeEditScope {
public:
    TShapeEditScope(TBaseCanvas& canvas, TBaseShape* shape, std::string name);
    TShapeEditScope(TBaseCanvas& canvas, const std::vector<TBaseShape*>& shapes, std::string name);
    ~TShapeEditScope();
    TShapeEditScope(const TShapeEditScope&) = delete;
    TShapeEditScope& operator=(const TShapeEditScope&) = delete;

private:
    TBaseCanvas& m_canvas;
    bool m_outermost = false;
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
    // Frees every entry (New, reading a canvas stream).
    void Clear();
    // Walk the list: Undo reverts the operation at the position and steps back; Redo steps
    // forward and executes. Both return false at the ends.
    bool Undo();
    bool Redo();

private:
    std::vector<std::unique_ptr<TOperation>> m_operations;
    int m_position = -1;
};

} // namespace quill::draw
