// Mouse and key editing: one small state machine (DragMode) driven by press, motion and release in
// control pixels, plus the key handler. Every position goes through ScreenToLabel first, so every
// constant here is in label inches whatever the zoom.
//
// Drag feedback is state, not drawing: a drag step only updates the state and emits
// FeedbackChanged; the window draws DrawDragFeedback over its cached image, so no step of a drag
// repaints the label. The full repaint happens once, at the release.

#include "draw/BaseCanvas.h"

#include "draw/BasicShapes.h"
#include "markup/StoredText.h"

#include <QPainter>
#include <cmath>

namespace quill::draw {

namespace {

constexpr Qt::KeyboardModifiers kShiftAltCtrl = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

TCanvasCursor cursorForAction(int action, bool toolArmed) {
    switch (action) {
    case haBody:
        return ccSizeAll;
    case haLineEnd:
        return ccDefault;
    case 3:
    case 7:
        return ccSizeNWSE;
    case 4:
    case 8:
        return ccSizeNS;
    case 5:
    case 9:
        return ccSizeNESW;
    case 6:
    case 10:
        return ccSizeWE;
    case haRotate:
        return ccRotate;
    default:
        return toolArmed ? ccCross : ccDefault;
    }
}

TLine* asLine(TBaseShape* shape) {
    return shape && shape->Kind == skLine ? static_cast<TLine*>(shape) : nullptr;
}

} // namespace

void TBaseCanvas::setCursor(TCanvasCursor cursor) {
    if (cursor == m_cursor) return;
    m_cursor = cursor;
    emit CursorChanged(cursor);
}

void TBaseCanvas::SetCreateTool(int code) {
    m_createTool = code;
    setCursor(code != 0 ? ccCross : ccDefault);
}

void TBaseCanvas::hoverTest(const QPointF& p) {
    if (m_dragMode == dmMove || m_dragMode == dmHandle) return;
    TBaseShape* current = CurrentShape();
    if (!current) {
        // With no current shape nothing can be under the pointer. Keeping an older code here
        // would turn the next press on empty canvas into a move of nothing (after a deletion,
        // say) instead of a rubber band.
        m_action = haNone;
        m_handleIndex = -1;
        return;
    }
    const THandleResult r = current->HandleAt(p);
    m_action = r.Action;
    m_handleIndex = r.Index;
    setCursor(cursorForAction(m_action, m_createTool != 0));
}

// ---- mouse -----------------------------------------------------------------------------------

void TBaseCanvas::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    emit OnMouseDown(this, button, shift, x, y);
    emit FocusRequested();
    if (button != Qt::LeftButton) return;
    if (m_dragMode == dmSwallow) return;
    const QPointF p = ScreenToLabel(x, y);
    m_pressPoint = m_currentPoint = p;
    m_feedbackShown = false;
    if (m_createTool != 0) {
        m_dragMode = dmCreate;
        DeselectAll();
        return;
    }

    TSelectionNotice notice(*this);
    int hit = -1;
    for (int i = ShapeCount() - 1; i >= 0; --i)
        if (m_shapes[static_cast<std::size_t>(i)]->HitTest(p)) {
            hit = i;
            break;
        }
    CurrentIndex = hit;
    const Qt::KeyboardModifiers mods = shift & kShiftAltCtrl;
    if (hit < 0) {
        DeselectAll();
    } else {
        TBaseShape* shape = ShapeAt(hit);
        if (mods == Qt::ShiftModifier) {
            // The shape joins the selection and becomes its anchor.
            for (auto& s : m_shapes)
                s->Focused = false;
            shape->Focused = true;
            shape->Selected = true;
        } else if (mods == Qt::AltModifier) {
            // It leaves the selection but stays the current index.
            shape->Selected = false;
            shape->Focused = false;
        } else if (!(mods & (Qt::ShiftModifier | Qt::AltModifier))) {
            if (shape->Selected) {
                // A click inside a selection keeps it, so the group can be dragged.
                for (auto& s : m_shapes)
                    s->Focused = false;
            } else {
                DeselectAll();
            }
            CurrentIndex = hit;
            shape->Focused = true;
            shape->Selected = true;
        }
    }

    hoverTest(p);
    m_dragMode = dmRubberBand;
    if (m_action == haBody)
        m_dragMode = dmMove;
    else if (m_action >= haLineEnd && m_action <= haRotate)
        m_dragMode = dmHandle;
    Repaint();

    if (m_dragMode == dmHandle) {
        if (TBaseShape* current = CurrentShape()) {
            // A line end follows the pointer during the drag, so the step starts from here.
            m_dragStart = current->SaveState();
            m_dragSelection = SelectionState();
            m_dragAngle = current->Angle;
            if (!asLine(current)) {
                m_dragRect = current->Bounds;
                m_dragTopLeft = m_dragRect.topLeft();
                m_dragBottomRight = m_dragRect.bottomRight();
            }
        }
    }
}

void TBaseCanvas::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    emit OnMouseMove(this, shift, x, y);
    const QPointF p = ScreenToLabel(x, y);
    switch (m_dragMode) {
    case dmIdle:
        hoverTest(p);
        break;
    case dmCreate:
    case dmRubberBand:
    case dmMove:
        m_currentPoint = p;
        m_feedbackShown = true;
        emit FeedbackChanged();
        break;
    case dmHandle:
        handleDragStep(p);
        break;
    case dmSwallow:
        m_dragMode = dmIdle;
        break;
    }
}

void TBaseCanvas::handleDragStep(const QPointF& p) {
    TBaseShape* current = CurrentShape();
    if (!current) return;
    m_currentPoint = p;
    if (m_action == haLineEnd) {
        if (TLine* line = asLine(current)) {
            // Part of the step the release records.
            const TUndoGuard guard(*this);
            line->GrabbedEnd = m_handleIndex;
            line->MoveLineEnd(p);
        }
    } else if (m_action >= haResizeFirst && m_action <= haResizeLast) {
        if (m_dragRect.width() == 0 && m_dragRect.height() == 0) return;
        m_dragRect = current->ResizeRect(m_handleIndex, p);
        m_dragTopLeft = m_dragRect.topLeft();
        m_dragBottomRight = m_dragRect.bottomRight();
    } else if (m_action == haRotate) {
        m_dragAngle = current->PointerAngle(p);
    } else {
        return;
    }
    m_feedbackShown = true;
    emit FeedbackChanged();
}

void TBaseCanvas::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    emit OnMouseUp(this, button, shift, x, y);
    const QPointF p = ScreenToLabel(x, y);
    const bool hadFeedback = HasDragFeedback();
    switch (m_dragMode) {
    case dmIdle:
        hoverTest(p);
        break;
    case dmCreate:
        finishCreation(p);
        break;
    case dmRubberBand: {
        m_currentPoint = p;
        m_dragMode = dmIdle;
        finishRubberBand(p);
        selectionMayHaveChanged();
        if (SelectedCount() > 0 && CurrentShape()) DoAfterSelectShapes(CurrentShape(), button, shift, x, y);
        Repaint();
        break;
    }
    case dmMove:
        finishMove(p);
        break;
    case dmHandle:
        finishHandleDrag(p);
        break;
    case dmSwallow:
        break;
    }
    m_feedbackShown = false;
    if (hadFeedback) emit FeedbackChanged();
    if (TBaseShape* current = CurrentShape()) DoShapeClick(current, button, shift, x, y);
}

void TBaseCanvas::finishCreation(const QPointF& p) {
    float l = static_cast<float>(std::min(m_pressPoint.x(), p.x()));
    float t = static_cast<float>(std::min(m_pressPoint.y(), p.y()));
    float r = static_cast<float>(std::max(m_pressPoint.x(), p.x()));
    float b = static_cast<float>(std::max(m_pressPoint.y(), p.y()));
    if (r - l < kMinCreateSize) r = l + kMinCreateSize;
    if (b - t < kMinCreateSize) b = t + kMinCreateSize;
    using markup::FloatToText;
    std::string text = "<BaseShape>\r\n<Figure Left='" + FloatToText(l) + "' Top='" + FloatToText(t) +
                       "' Right='" + FloatToText(r) + "' Bottom='" + FloatToText(b) +
                       "' Angle='0' LineWidth='0.01' ";
    if (m_createTool == skText) text += "BrushColor='0' BrushAlpha='255' ";
    text += " />\r\n</BaseShape>\r\n";
    try {
        const TUndoGuard guard(*this);
        TSelectionState before = SelectionState();
        if (AddShapeFromMarkup(m_createTool, text)) {
            auto op = std::make_unique<TOperationAdd>(
                "Create", this, std::vector<const TBaseShape*>{ShapeAt(ShapeCount() - 1)});
            op->SelectionBefore = std::move(before);
            RecordDone(std::move(op));
        }
    } catch (const std::exception&) {
        // A shape that cannot be built leaves the canvas as it was and usable.
    }
    Repaint();
    m_createTool = 0;
    m_dragMode = dmIdle;
    setCursor(ccDefault);
    DoAfterCreateShape(nullptr);
}

void TBaseCanvas::finishRubberBand(const QPointF& p) {
    const QRectF area = QRectF(m_pressPoint, p).normalized();
    for (auto& s : m_shapes)
        if (s->IntersectsArea(area)) s->Selected = true;
    // The topmost selected shape becomes current (the press deselected everything, so it is one
    // of those just selected); none of them is the anchor, so alignment then uses the extent of
    // the whole selection.
    for (int i = ShapeCount() - 1; i >= 0; --i)
        if (ShapeAt(i)->Selected) {
            CurrentIndex = i;
            break;
        }
}

void TBaseCanvas::finishMove(const QPointF& p) {
    m_dragMode = dmIdle;
    m_currentPoint = p;
    const float dx = static_cast<float>(p.x() - m_pressPoint.x());
    const float dy = static_cast<float>(p.y() - m_pressPoint.y());
    auto macro = std::make_unique<TOperationMacro>("Move");
    for (auto& s : m_shapes)
        if (s->Selected) {
            macro->Add(std::make_unique<TOperationMove>(s.get(), dx, dy));
            emit OnUndo(this);
        }
    RecordOperation(std::move(macro));
    Repaint();
}

void TBaseCanvas::finishHandleDrag(const QPointF& p) {
    m_dragMode = dmIdle;
    TBaseShape* current = CurrentShape();
    if (!current) return;
    // Turning, resizing or moving a line end is one step: the shape's state before and after,
    // under the rotation's name.
    const TUndoGuard guard(*this);
    TOperationShapeState::TChange change{SharedShape(current), std::move(m_dragStart), {}};
    m_dragStart = {};
    current->SetAngle(m_dragAngle);
    if (TLine* line = asLine(current)) {
        if (m_action == haLineEnd) {
            line->GrabbedEnd = m_handleIndex;
            line->MoveLineEnd(p);
        }
    } else {
        current->SetFigureRect(m_dragTopLeft, m_dragBottomRight);
    }
    change.After = current->SaveState();
    auto op =
        std::make_unique<TOperationShapeState>("RotateTo " + std::to_string(m_dragAngle),
                                               std::vector<TOperationShapeState::TChange>{std::move(change)});
    op->SelectionBefore = std::move(m_dragSelection);
    m_dragSelection = {};
    RecordDone(std::move(op));
    emit OnUndo(this);
    Repaint();
}

void TBaseCanvas::DblClick() {
    if (TBaseShape* current = CurrentShape()) DoShapeDblClick(current);
    m_dragMode = dmSwallow;
}

// ---- keys ------------------------------------------------------------------------------------

void TBaseCanvas::KeyDown(int key, Qt::KeyboardModifiers shift) {
    if (ShapeCount() > 0) {
        if (key == Qt::Key_Escape) {
            if (m_createTool != 0) {
                const bool hadFeedback = HasDragFeedback();
                m_createTool = 0;
                m_dragMode = dmIdle;
                setCursor(ccDefault);
                if (hadFeedback) // a creation drag in progress: its focus rectangle goes
                    emit FeedbackChanged();
            }
        } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            const float dx = key == Qt::Key_Left ? -kNudge : key == Qt::Key_Right ? kNudge : 0.0f;
            const float dy = key == Qt::Key_Up ? -kNudge : key == Qt::Key_Down ? kNudge : 0.0f;
            nudge(dx, dy);
            DoShapeKeyDown(CurrentShape(), key, shift);
        }
        Repaint();
    }
    emit OnKeyDown(this, key, shift);
}

namespace {

// A nudge step; the next nudge of the same shapes joins it while nothing else came between.
class TOperationNudge : public TOperationShapeState {
public:
    using TOperationShapeState::TOperationShapeState;
    bool SameShapes(const TOperationShapeState& other) const {
        if (other.Changes().size() != Changes().size()) return false;
        for (std::size_t i = 0; i < Changes().size(); ++i)
            if (other.Changes()[i].Shape != Changes()[i].Shape) return false;
        return true;
    }
};

} // namespace

void TBaseCanvas::nudge(float dx, float dy) {
    const TUndoGuard guard(*this);
    std::vector<TOperationShapeState::TChange> changes;
    for (auto& s : m_shapes)
        if (s->Selected) changes.push_back({s, s->SaveState(), {}});
    if (changes.empty()) return;
    TSelectionState before = SelectionState();
    for (auto& c : changes)
        c.Shape->MoveBy(dx, dy);
    for (auto& c : changes)
        c.After = c.Shape->SaveState();
    auto op = std::make_unique<TOperationNudge>("Nudge", std::move(changes));
    // Holding an arrow key down makes one step, not one per repeat; a save in between keeps them
    // apart, so that undo can still return to the saved state.
    const int position = m_undoList.UndoPosition();
    auto* last = dynamic_cast<TOperationNudge*>(m_undoList.At(position));
    if (last && position == m_undoList.Count() - 1 && position != m_cleanPosition && last->SameShapes(*op)) {
        last->TakeAfter(*op);
        last->SelectionAfter = SelectionState();
        emit UndoStateChanged();
        return;
    }
    op->SelectionBefore = std::move(before);
    RecordDone(std::move(op));
}

// ---- feedback --------------------------------------------------------------------------------

QPoint TBaseCanvas::labelToImagePixel(const QPointF& v) const {
    const QPointF d = (v * ViewScale - Origin) * PixelsPerInch;
    return {static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y()))};
}

QRect TBaseCanvas::FocusRectangle() const {
    if ((m_dragMode != dmCreate && m_dragMode != dmRubberBand) || !m_feedbackShown ||
        m_pressPoint == m_currentPoint)
        return {};
    const QPoint a = labelToImagePixel(m_pressPoint), b = labelToImagePixel(m_currentPoint);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

bool TBaseCanvas::HasDragFeedback() const {
    return m_feedbackShown && (m_dragMode == dmCreate || m_dragMode == dmRubberBand || m_dragMode == dmMove ||
                               m_dragMode == dmHandle);
}

void TBaseCanvas::DrawDragFeedback(QPainter& device) {
    if (!HasDragFeedback()) return;
    switch (m_dragMode) {
    case dmCreate:
    case dmRubberBand: {
        const QRect r = FocusRectangle();
        if (!r.isNull()) {
            QPainterPath path;
            path.addRect(QRectF(r));
            DrawInvertedOutline(device, path);
        }
        break;
    }
    case dmMove: {
        const QPointF offset = m_currentPoint - m_pressPoint;
        for (auto& s : m_shapes) {
            if (!(s->Selected || s->Focused)) continue;
            if (TLine* line = asLine(s.get()))
                line->DrawLineGhost(QPointF(line->Left, line->Top) + offset,
                                    QPointF(line->Right, line->Bottom) + offset, device);
            else
                s->DrawDragOutline(s->Bounds.translated(offset), s->Angle, device);
        }
        break;
    }
    case dmHandle: {
        TBaseShape* current = CurrentShape();
        if (!current) break;
        if (m_action == haLineEnd) {
            if (TLine* line = asLine(current))
                line->DrawLineGhost(QPointF(line->Left, line->Top), QPointF(line->Right, line->Bottom),
                                    device);
        } else if (m_action >= haResizeFirst && m_action <= haRotate) {
            if (m_action == haRotate || m_dragRect.width() != 0 || m_dragRect.height() != 0)
                current->DrawDragOutline(m_dragRect, m_dragAngle, device);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace quill::draw
