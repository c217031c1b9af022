#pragma once
// Recorded editing operations. The canvas performs a drag-move and the end of a handle drag by
// recording an operation and executing it; every operation can also reverse itself, so the list
// could later be walked backwards and forwards.
//
// Operations name their shapes without owning them. The canvas tells the list when a shape
// leaves it (ForgetShape), and an operation whose shape is gone does nothing when executed or
// reverted, so an old entry never touches a freed shape.

#include <memory>
#include <string>
#include <vector>

namespace quill::draw {

class TBaseShape;

class TOperation {
public:
    explicit TOperation(std::string name) : Name(std::move(name)) {}
    virtual ~TOperation() = default;
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    std::string Name;

    virtual void Execute() = 0;
    virtual void Revert() = 0;
    // Drops every reference to `shape`; the default holds none.
    virtual void ForgetShape(const TBaseShape* shape) {}
};

class TOperationMove : public TOperation {
public:
    TOperationMove(TBaseShape* shape, float dx, float dy);
    void Execute() override;
    void Revert() override;
    void ForgetShape(const TBaseShape* shape) override;

    TBaseShape* Shape;
    float Dx;
    float Dy;
};

class TOperationRotate : public TOperation {
public:
    TOperationRotate(TBaseShape* shape, int oldAngle, int newAngle);
    void Execute() override;
    void Revert() override;
    void ForgetShape(const TBaseShape* shape) override;

    TBaseShape* Shape;
    int OldAngle;
    int NewAngle;
};

class TOperationMacro : public TOperation {
public:
    explicit TOperationMacro(std::string name = {});
    void Add(std::unique_ptr<TOperation> operation);
    int Count() const { return static_cast<int>(m_operations.size()); }
    TOperation* At(int index) const;
    void Execute() override;
    void Revert() override;
    void ForgetShape(const TBaseShape* shape) override;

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
    // forward and executes. Both return false at the ends. The program offers no command for
    // them yet; they keep the list's contract honest.
    bool Undo();
    bool Redo();
    void ForgetShape(const TBaseShape* shape);

private:
    std::vector<std::unique_ptr<TOperation>> m_operations;
    int m_position = -1;
};

} // namespace quill::draw
