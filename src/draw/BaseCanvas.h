#pragma once
// The label model and its editor: the shape list in stacking order (index 0 at the bottom), the
// label frame, the view mapping (zoom and scroll origin), painting onto an off-screen image and
// onto other devices, the mouse and key state machine fed with plain events, the undo list,
// clipboard text, alignment, stacking order and the canvas stream.
//
// It has no widget: the window that shows it (BC_Design) owns the visible image and the rulers,
// forwards input in control pixels and draws the drag feedback of DrawDragFeedback over its cached
// image. The tests and the batch tool use the model alone.
//
// The implementation is split by concern: BaseCanvas.cpp (view, shapes, painting), CanvasFrame.cpp
// (label frame), CanvasEdit.cpp (mouse and keys), CanvasSelection.cpp (clipboard, deletion,
// alignment, stacking order), CanvasStream.cpp (canvas stream), CanvasUndo.cpp (walking the undo
// list, the clean state).

#include "draw/PaintContext.h"
#include "draw/Undo.h"

#include <QFont>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;
class QImage;
class QPainter;

namespace quill::markup {
class TXMLNode;
class TXMLParser;
} // namespace quill::markup

namespace quill::draw {

class TBaseShape;

// What a reading of shape markup `text` (parsed into `doc`, its shape elements under `shapes`) lost
// when `added` shapes came of it and `failure` (a conversion error, or empty) stopped the adding:
// which shapes are missing or damaged, for the user; empty when nothing was lost.
std::string ShapesLossReport(std::string_view text, const markup::TXMLParser& doc,
                             const markup::TXMLNode* shapes, int added, const std::string& failure);

enum TDesignUnit : std::uint8_t { duInch = 0, duCM = 1, duMM = 2 };

// Design units per inch: 1, 2.54 or 25.4 (anything else is taken as inches).
double UnitFactor(TDesignUnit unit);
// The unit a stored number names, or `fallback` for a number that names none.
TDesignUnit DesignUnitFromInt(int value, TDesignUnit fallback = duCM);

// The cursor the canvas asks its window to show.
enum TCanvasCursor : std::uint8_t {
    ccDefault,
    ccCross,
    ccSizeAll,
    ccSizeNWSE,
    ccSizeNS,
    ccSizeNESW,
    ccSizeWE,
    ccRotate,
};

// What the mouse is doing.
enum TDragMode : std::uint8_t {
    dmIdle = 0,
    dmCreate = 1,
    dmRubberBand = 2,
    dmMove = 3,
    dmHandle = 4,
    dmSwallow = 5,
};

// The shape clipboard marker that starts the program's own clipboard text.
inline constexpr std::string_view kShapeClipboardTag = "[BF9C1D0D-9427-43D5-BF75-D2119A3F209C]";
// Smallest width and height of a shape made by a creation drag, label inches.
inline constexpr float kMinCreateSize = 0.125f;
// One arrow-key nudge, label inches.
inline constexpr float kNudge = 0.005f;
// Thickness of the rulers and of the strip they cover, control pixels.
inline constexpr int kRulerThickness = 16;

class TBaseCanvas : public QObject {
    Q_OBJECT
public:
    explicit TBaseCanvas(QObject* parent = nullptr);
    ~TBaseCanvas() override;

    // ---- what the shapes use (fields, as the shapes read them) ----------------------------
    // A label point p is shown at screen inches p * ViewScale - Origin. Painting does not read
    // these: it takes a TPaintContext (ScreenContext for this view).
    float ViewScale = 1.0f;
    QPointF Origin{-3, -3};
    int PixelsPerInch = 96;
    // Set by a print job while it merges rows into the label: values then change quietly (no
    // refit of barcodes, no repaint, no modified flag). Drawing for print is DrawTo's context.
    bool Printing = false;
    QPainterPath FrameRegion;  // label inches: the outside figure minus the holes
    QPainterPath FrameOutline; // the outside figure plus the holes, stroked
    QRectF FrameBounds;        // bounding box of the outside figure
    float FrameWidth = 0;
    float FrameHeight = 0;
    int CurrentIndex = -1;

    bool Modified() const { return m_modified; }
    // The one place the flag changes; emits ModifiedChanged when it flips. SetModified(false) (after
    // a save or an open) also makes the present place in the undo list the clean one: walking back
    // to it makes the label unmodified again. A change made outside the undo list makes the clean
    // state unreachable until the next SetModified(false).
    void SetModified(bool modified);

    // ---- view ----------------------------------------------------------------------------
    void SetViewScale(float scale);
    TDesignUnit DesignUnit() const { return m_designUnit; }
    void SetDesignUnit(TDesignUnit unit);
    bool ShowRuler() const { return m_showRuler; }
    void SetShowRuler(bool show);
    std::uint32_t RulerColor() const { return m_rulerColor; }
    void SetRulerColor(std::uint32_t color);
    void SetOriginX(double inches);
    void SetOriginY(double inches);
    void CenterView();
    // Recomputes the ruler readings and tells the window (only while ShowRuler).
    void UpdateRulers();
    double RulerPixelsPerUnit() const { return m_rulerPixelsPerUnit; }
    double RulerStartX() const { return m_rulerStartX; }
    double RulerStartY() const { return m_rulerStartY; }
    QString RulerCaption() const;
    // Design units between two numbered ticks of the rulers (10 for millimetres, else 1).
    double RulerMajorStep() const { return m_designUnit == duMM ? 10.0 : 1.0; }

    // The control's size in pixels; the window reports it on every resize.
    QSize ControlSize() const { return m_controlSize; }
    void SetControlSize(const QSize& size);
    // Reads the screen resolution (96 without a screen).
    void ReadPixelsPerInch();

    // ---- conversions ---------------------------------------------------------------------
    // Control pixel to label point, rounded to 0.001 in.
    QPointF ScreenToLabel(double px, double py) const;
    // Control pixel to design units measured from the frame's top-left corner (not rounded).
    QPointF ScreenToDesignPoint(double px, double py) const;
    // Label point to control pixel (the inverse mapping, not rounded).
    QPointF LabelToScreen(const QPointF& p) const;

    // ---- label frame ---------------------------------------------------------------------
    // Figures: 0 rounded rectangle, 1 ellipse, and for the inner figure 2 none. Sizes in inches.
    void SetLabelFrame(int outerFigure, const QSizeF& outerSize, float outerCornerRatio, int innerFigure,
                       const QSizeF& innerSize, float innerCornerRatio);
    // The frame's markup as last built or read.
    const std::string& FrameText() const { return m_frameText; }
    // Loads the frame from its markup text; conversion errors propagate.
    void LoadFrame(const std::string& frameText);

    // ---- shapes --------------------------------------------------------------------------
    int ShapeCount() const { return static_cast<int>(m_shapes.size()); }
    TBaseShape* ShapeAt(int index) const;
    TBaseShape* CurrentShape() const { return ShapeAt(CurrentIndex); }
    int SelectedCount() const;
    virtual void DeselectAll();
    // Appends at the top of the stacking order and gives the shape its ListIndex.
    TBaseShape* AppendShape(std::unique_ptr<TBaseShape> shape);
    // Takes a shape out of the list whole (markup, pictures, barcode components stay with it); it
    // lives on as long as someone holds it, a recorded operation for instance.
    std::shared_ptr<TBaseShape> TakeShape(int index);
    // Puts a shape taken out before back at `index` of the stacking order (clamped to the list).
    void InsertShape(int index, std::shared_ptr<TBaseShape> shape);
    // Takes the listed shapes out (those in the list), keeping where each stood; in list order.
    std::vector<TRemovedShape> TakeShapes(const std::vector<const TBaseShape*>& shapes);
    // Puts shapes back where TakeShapes found them (first to last, so the indices hold again).
    void InsertShapes(const std::vector<TRemovedShape>& shapes);
    // The owning handle of a shape of this canvas; null for one that is not in the list.
    std::shared_ptr<TBaseShape> SharedShape(const TBaseShape* shape) const;
    int IndexOf(const TBaseShape* shape) const;
    // Builds a shape of `kind` from its markup, appends it and makes it current. Kind 0 (or a kind
    // no class exists for yet) adds nothing and returns false; conversion errors propagate.
    bool AddShapeFromMarkup(int kind, const std::string& markupText);
    bool HasBoundShapes() const;
    // Removes every shape and resets the view (New). The frame stays until SetLabelFrame.
    void Clear();

    // ---- painting ------------------------------------------------------------------------
    // Painting reads the label and the view and changes neither (nor Modified).
    // Asks whoever shows the canvas to repaint the label (nothing while a stream is read).
    void Repaint();
    bool Loading() const { return m_loading; }
    // The context of the view on screen: ViewScale, Origin, not printing.
    TPaintContext ScreenContext() const;
    // The context of DrawTo: the frame's top-left corner at `corner` (device inches), zoom
    // `scale` (<= 0 taken as 1), printing.
    TPaintContext PrintContext(const QPointF& corner, float scale) const;
    // The label into an off-screen image of the control's size: silver with a black edge, the
    // frame, the shapes, then the handles of the selected shapes over all of them. Returns false
    // (drawing nothing) while loading.
    bool Paint(QImage& bitmap) const;
    // Draws every shape, without frame or handles and clipped to the frame, onto another device;
    // the frame's top-left corner lands at `corner` (device inches). A scale <= 0 is taken as 1.
    void DrawTo(QPainter& device, const QPointF& corner, float scale) const;
    // The handle layer: handles of every selected or focused shape, in device inches.
    void DrawHandles(QPainter& device, const TPaintContext& context) const;
    // The one way a shape reports an edit: ShapeChanged and a repaint (quiet while loading).
    void NotifyShapeChanged(TBaseShape* shape);
    // Size and place of text in inches on a screen-resolution surface; empty when it fails.
    QRectF MeasureText(const QFont& font, const QString& text, const QRectF& layoutRect,
                       const QPointF& origin) const;

    // ---- editing: plain events in control pixels (CanvasEdit.cpp) ------------------------
    int CreateTool() const { return m_createTool; }
    void SetCreateTool(int code);
    TDragMode DragMode() const { return m_dragMode; }
    TCanvasCursor Cursor() const { return m_cursor; }
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DblClick();
    void KeyDown(int key, Qt::KeyboardModifiers shift);
    // True while a drag shows feedback that DrawDragFeedback paints.
    bool HasDragFeedback() const;
    // Paints the current drag feedback (focus rectangle, ghosts, drag outline, line ghost) in
    // off-screen image pixels onto a copy of the cached label image.
    void DrawDragFeedback(QPainter& device);
    // The focus rectangle of a creation or rubber-band drag, image pixels (empty when none).
    QRect FocusRectangle() const;

    // ---- undo (Undo.h) -------------------------------------------------------------------
    TUndoList& UndoList() { return m_undoList; }
    // Adds the operation to the undo list, executes it and fires OnUndo.
    void RecordOperation(std::unique_ptr<TOperation> operation);
    // Adds an operation whose work is already done (it is not executed). OnUndo stays with the
    // gestures that always announced their step; UndoStateChanged tells of every change.
    void RecordDone(std::unique_ptr<TOperation> operation);
    // Walk the undo list one step (stepping over entries that change nothing), restore the
    // selection of that step, repaint and announce. False when there is nothing to walk, or while
    // a mouse drag is under way.
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The selection as it stands, and putting one back (shapes no longer on the canvas are skipped).
    TSelectionState SelectionState() const;
    void RestoreSelection(const TSelectionState& state);

    // ---- selection commands (CanvasSelection.cpp) -----------------------------------------
    // Clipboard text of the shapes taking part (Selected or Focused); empty when none does.
    std::string BuildClipboardText() const;
    void CopySelection();
    void CutSelection();
    void PasteShapes();
    // Adds the shapes of a clipboard text; returns false (adding nothing) when it is not ours.
    bool PasteText(const std::string& text);
    void DeleteSelection();
    // 0 left, 1 right, 2 top, 3 bottom, 4 horizontal centre line, 5 vertical centre line.
    void AlignSelection(int mode);
    // 0 one step up, 1 one step down, 2 to the top, 3 to the bottom.
    void ArrangeCurrent(int mode);

    // ---- canvas stream (CanvasStream.cpp) ------------------------------------------------
    bool SaveCanvasStream(QIODevice& stream);
    bool LoadCanvasStream(QIODevice& stream);
    // The whole stream as text, and reading it back (what the two above do on a device).
    std::string CanvasStreamText();
    bool LoadCanvasText(std::string_view text);
    void AddShapesFromText(const std::string& text);
    void BuildShapesText();
    const std::string& ShapesText() const { return m_shapesText; }
    // What the last stream load or paste lost (shapes missing or damaged, and which), for the
    // user; empty when every shape arrived whole.
    const std::string& LoadReport() const { return m_loadReport; }

signals:
    void ModifiedChanged(bool modified);
    // CanUndo or CanRedo may have changed.
    void UndoStateChanged();
    // Which shapes are selected, which is focused or which is current changed.
    void SelectionChanged();
    // A shape's properties or geometry changed through one of its operations.
    void ShapeChanged(TBaseShape* shape);
    void RepaintRequested();
    // The drag feedback changed; the window redraws its overlay, not the label.
    void FeedbackChanged();
    void CursorChanged(TCanvasCursor cursor);
    void RulersChanged();
    void RulerColorChanged(std::uint32_t color);
    void ShowRulerChanged(bool show);
    void FocusRequested();

    // Events, fired in the order the editing rules state.
    void OnShapeClick(TBaseCanvas* sender, TBaseShape* shape, Qt::MouseButton button,
                      Qt::KeyboardModifiers shift, int x, int y);
    void OnShapeDblClick(TBaseCanvas* sender, TBaseShape* shape);
    void OnShapeKeyDown(TBaseCanvas* sender, TBaseShape* shape, int key, Qt::KeyboardModifiers shift);
    void OnAfterCreateShape(TBaseCanvas* sender, TBaseShape* shape);
    void OnAfterSelectShapes(TBaseCanvas* sender, TBaseShape* shape, Qt::MouseButton button,
                             Qt::KeyboardModifiers shift, int x, int y);
    void OnUndo(TBaseCanvas* sender);
    // The base control's events: mouse events before the canvas handles them, keys after.
    void OnMouseDown(TBaseCanvas* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(TBaseCanvas* sender, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(TBaseCanvas* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnKeyDown(TBaseCanvas* sender, int key, Qt::KeyboardModifiers shift);

protected:
    // Event dispatchers, in slot order.
    virtual void DoShapeClick(TBaseShape* shape, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                              int y);
    virtual void DoShapeDblClick(TBaseShape* shape);
    virtual void DoShapeKeyDown(TBaseShape* shape, int key, Qt::KeyboardModifiers shift);
    virtual void DoAfterCreateShape(TBaseShape* shape);
    virtual void DoAfterSelectShapes(TBaseShape* shape, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                     int x, int y);

    std::vector<std::shared_ptr<TBaseShape>> m_shapes;
    // Emits SelectionChanged when the selection differs from the one last announced.
    void selectionMayHaveChanged();
    // Holds the announcement back while a compound step runs (a click, adding a shape), so one
    // step is announced once; the last guard to end announces.
    struct TSelectionNotice {
        explicit TSelectionNotice(TBaseCanvas& canvas) : m_canvas(canvas) { ++canvas.m_selectionHeld; }
        ~TSelectionNotice() {
            if (--m_canvas.m_selectionHeld == 0 && !m_announced) m_canvas.selectionMayHaveChanged();
        }
        TSelectionNotice(const TSelectionNotice&) = delete;
        TSelectionNotice& operator=(const TSelectionNotice&) = delete;
        // The step announced the selection itself.
        void Announced() { m_announced = true; }

    private:
        TBaseCanvas& m_canvas;
        bool m_announced = false;
    };

private:
    friend class TShapeEditScope;
    // Held while the canvas makes a change that ends up in the undo list, so SetModified(true)
    // inside it does not count as a change made outside the list.
    struct TUndoGuard {
        explicit TUndoGuard(TBaseCanvas& canvas) : m_canvas(canvas) { ++canvas.m_undoDepth; }
        ~TUndoGuard() { --m_canvas.m_undoDepth; }
        TUndoGuard(const TUndoGuard&) = delete;
        TUndoGuard& operator=(const TUndoGuard&) = delete;

    private:
        TBaseCanvas& m_canvas;
    };
    // The outermost TShapeEditScope's record: each watched shape with its state at the start.
    struct TEditSession {
        std::string Name;
        std::vector<TOperationShapeState::TChange> Changes;
        TSelectionState Before;
    };
    void watchShape(TBaseShape* shape);
    TOperation* addToList(std::unique_ptr<TOperation> operation);
    void setModifiedFlag(bool modified);
    // Whether every entry in (from, to] of the list changes nothing.
    bool onlyEmptyBetween(int from, int to) const;
    void afterWalk();
    void nudge(float dx, float dy);
    void setCursor(TCanvasCursor cursor);
    void hoverTest(const QPointF& p);
    void handleDragStep(const QPointF& p);
    void finishCreation(const QPointF& p);
    void finishRubberBand(const QPointF& p);
    void finishMove(const QPointF& p);
    void finishHandleDrag(const QPointF& p);
    bool takesPart(const TBaseShape& shape) const;
    QPoint labelToImagePixel(const QPointF& p) const;

    bool m_modified = false;
    // The undo position of the saved state; kNoCleanPosition when it cannot be reached any more.
    static constexpr int kNoCleanPosition = -2;
    int m_cleanPosition = -1;
    int m_undoDepth = 0;
    bool m_walking = false;
    std::unique_ptr<TEditSession> m_editSession;
    // The selection as last announced: each selected shape with its focus, then the current one.
    std::vector<std::pair<const TBaseShape*, bool>> m_announcedSelection;
    const TBaseShape* m_announcedCurrent = nullptr;
    int m_selectionHeld = 0;
    bool m_loading = false;
    TDesignUnit m_designUnit = duCM;
    bool m_showRuler = true;
    std::uint32_t m_rulerColor = 16777215;
    double m_rulerPixelsPerUnit = 0;
    double m_rulerStartX = 0;
    double m_rulerStartY = 0;
    // Until a window reports its size the control is only the ruler corner, where the centred
    // view puts the label origin at the image's top-left corner.
    QSize m_controlSize{kRulerThickness, kRulerThickness};
    std::string m_frameText;
    std::string m_shapesText;
    std::string m_loadReport;
    // Adds a shape for every shape element directly under `root` (a parsed "Shapes" element).
    void addShapesOf(markup::TXMLParser& doc);
    TUndoList m_undoList;

    // Editing state.
    int m_createTool = 0;
    TDragMode m_dragMode = dmIdle;
    TCanvasCursor m_cursor = ccDefault;
    QPointF m_pressPoint;
    QPointF m_currentPoint;
    // Handle drag: the shape's Bounds captured at the press and reshaped by the drag, and the angle.
    QRectF m_dragRect;
    QPointF m_dragTopLeft;
    QPointF m_dragBottomRight;
    int m_dragAngle = 0;
    // The current shape and the selection when a handle drag began.
    TShapeState m_dragStart;
    TSelectionState m_dragSelection;
    // Action code and handle index of the last hover test.
    int m_action = 0;
    int m_handleIndex = -1;
    // Whether the pointer has moved since the press, so feedback is on the screen.
    bool m_feedbackShown = false;
};

} // namespace quill::draw
