#pragma once
// What every object on a label has in common: the figure rectangle in label inches (origin at
// the frame's centre, y down), rotation in whole degrees clockwise about the centre of the
// normalised rectangle, pen and brush, selection handles, hit tests and the shape's own markup.
//
// Shapes are built only from markup text. Because a C++ base constructor cannot dispatch to the
// concrete class, construction is two-phase behind CreateShape<T>(): the concrete constructor
// sets its own defaults, then Initialize() runs the common part and the concrete ReadMarkup.

#include "draw/BaseCanvas.h"
#include "draw/DrawSurface.h"
#include "draw/PaintContext.h"
#include "markup/Markup.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quill::draw {

enum TShapeKind : std::uint8_t {
    skNone = 0,
    skLine = 1,
    skRectangle = 3,
    skSquarePolygon = 4,
    skEllipse = 5,
    skPicture = 6,
    skText = 7,
    skBarcode = 8,
};

// Action codes of HandleAt.
enum THandleAction : int {
    haNone = 0,
    haBody = 1,
    haLineEnd = 2,
    haResizeFirst = 3, // 3..10: resize, naming the direction the handle faces on screen
    haResizeLast = 10,
    haRotate = 11,
};

struct THandleResult {
    int Index = -1;
    int Action = haNone;
    QPointF Point;
};

// Half the side of a handle's hit square, label inches at every zoom.
inline constexpr double kHandleReach = 1.0 / 32.0;

// What the common part of painting hands to a shape's own painting: the pen and the fill of the
// shape's pen and brush fields, made for the zoom and transform of this paint.
struct TShapeStyle {
    QPen Pen;
    QBrush Brush; // Qt::NoBrush when the shape is not filled
};

class TBaseShape : public std::enable_shared_from_this<TBaseShape> {
public:
    virtual ~TBaseShape();
    TBaseShape(const TBaseShape&) = delete;
    TBaseShape& operator=(const TBaseShape&) = delete;

    TBaseCanvas* Canvas;
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRectF Bounds;
    std::uint8_t Kind = skNone;
    bool Focused = true;
    bool Selected = true;
    int Angle = 0;
    float LineWidth = 0.0104f;
    std::uint32_t PenColor = 0;
    std::uint32_t BrushColor = 16777215;
    std::uint8_t PenAlpha = 255;
    std::uint8_t BrushAlpha = 255;
    std::uint8_t BrushMode = 0;
    std::uint8_t PenMode = 0;
    int ListIndex = -1;
    QPainterPath Outline; // for (Bounds, 0), rebuilt with every change; what the shape paints
    QRectF VisualBounds;  // left, top, right, bottom kept as a rectangle
    std::unique_ptr<markup::TXMLParser> Markup;

    // Virtual operations, in slot order.
    virtual void UpdateBounds();
    // The selection handles in device inches (the canvas draws them over all shapes, on screen only).
    virtual void DrawHandles(QPainter& device, const TPaintContext& context) const;
    virtual void SetAngle(int degrees);
    virtual void BuildOutline(const QRectF& rect, int angle, QPainterPath& path);
    virtual QRectF ResizeRect(int handle, const QPointF& point);
    virtual bool HasMoreProperties() const { return false; }
    virtual bool IsDataBindable() const { return false; }
    virtual void WriteMarkup();
    virtual void ReadMarkup();
    virtual void SetFigureRect(const QPointF& p1, const QPointF& p2);
    virtual bool HitTest(const QPointF& point);
    virtual bool IntersectsBounds(const QRectF& rect);
    virtual bool IntersectsArea(const QRectF& rect);
    virtual bool MoveBy(float dx, float dy);
    virtual THandleResult HandleAt(const QPointF& point);
    virtual void DrawDragOutline(const QRectF& rect, int angle, QPainter& device);
    // Whether the shape takes a value from a datasheet column (data-bound classes widen it).
    virtual bool UsesDatasheet() const { return false; }

    // The markup as text (WriteMarkup, then the writer without declaration).
    std::string MarkupText();
    // The shape's whole state, and putting one back into this same object: the markup is read
    // again without building a new shape, so the selection, the place in the list and every
    // pointer to the shape stay as they are. Ends with one change notice.
    virtual TShapeState SaveState();
    void RestoreState(const TShapeState& state);
    // Puts the figure's corner fields back as they were, without any refit a shape kind makes
    // when its rectangle is set (the values came from this shape before).
    void RestoreFigure(float left, float top, float right, float bottom);

    // Draws the shape onto any device as the context says: the common part (smoothing, the clip to
    // the frame when printing, rotation and zoom, pen and brush) once here, the kind's own drawing in
    // PaintShape. Painting reads the shape and changes nothing of it, nor of its canvas; the painter
    // is left as it was found. No handles: those are the canvas's separate layer.
    void Draw(QPainter& device, const TPaintContext& context) const;
    // The same onto a surface that already stands on the device; the canvas draws all its shapes
    // through one surface. Sets the surface's transform, smoothing and (printing) clip.
    void Draw(TDrawSurface& surface, const TPaintContext& context) const;

    void SetLineWidth(float inches);
    void SetPenColor(std::uint32_t color);
    void SetBrushColor(std::uint32_t color);
    void SetPenAlphaPercent(int percent);
    void SetBrushAlphaPercent(int percent);
    int PenAlphaPercent() const;
    int BrushAlphaPercent() const;
    void SetBrushMode(std::uint8_t mode);
    void SetPenMode(std::uint8_t mode);

    float VisualLeft();
    float VisualTop();
    float VisualWidth();
    float VisualHeight();
    void SetVisualLeft(float x);
    void SetVisualTop(float y);
    void SetVisualWidth(float w);
    void SetVisualHeight(float h);
    QRectF UpdateVisualBounds();
    int PointerAngle(const QPointF& point) const;

    QPointF Centre() const { return Bounds.center(); }
    // Points of the eight handles of the normalised rectangle, rotated by Angle.
    std::array<QPointF, 8> HandlePoints() const;
    // First handle 0..7 whose square holds the point, or -1.
    int HandleIndexAt(const QPointF& point) const;

    static QPointF RotatePoint(const QPointF& p, const QPointF& c, double degrees);
    static int PercentToAlpha(int percent);
    static int AlphaToPercent(int alpha);

protected:
    explicit TBaseShape(TBaseCanvas* canvas);
    // The common part of construction: parse, deselect the others, reset pen and brush, read.
    void Initialize(const std::string& markupText);
    // Runs after ReadMarkup during construction (kind codes, outlines).
    virtual void AfterConstruction() {}
    // What RestoreState puts back beyond the markup (the kinds that keep more in SaveState).
    virtual void RestoreExtras(const TShapeState&) {}
    // The one path of every edit: rebuilds what painting keeps, marks the canvas modified (when the
    // edit reaches the markup), tells the canvas's listeners and repaints. While the shape is being
    // built from markup, or the canvas is printing (rows merged into a label), only the kept
    // painting data is rebuilt.
    void Changed(bool saved = true);

    // The kind's own drawing, in label inches on a surface already turned and zoomed (see Draw).
    virtual void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                            const TShapeStyle& style) const;
    // Whether Draw turns the drawing by Angle (a line is drawn by its end points alone).
    virtual bool PaintsRotated() const { return true; }
    // Rebuilds what painting reads, from the fields; runs after every change, never while painting.
    virtual void RebuildPaintCache();
    // The hatch tile of the brush fields as the last change left them (Outline is the outline for
    // (Bounds, 0) likewise).
    QImage m_hatchTile;

    // Extent of the rotated outline in label inches, for the visual position and size.
    virtual QRectF VisualExtent();
    float visualValue(double v) const;
    QPointF ToScreenInches(const QPointF& labelPoint) const;

private:
    bool m_initializing = false;

    template <class T>
    friend std::unique_ptr<T> CreateShape(const std::string& markupText, TBaseCanvas* canvas);
};

template <class T> std::unique_ptr<T> CreateShape(const std::string& markupText, TBaseCanvas* canvas) {
    std::unique_ptr<T> shape(new T(canvas));
    shape->Initialize(markupText);
    return shape;
}

// Kind code of a shape element's name (surrounding blanks trimmed, case-sensitive); 0 for none.
int KindFromElementName(std::string_view name);
// Builds a shape of `kind` (or of the kind its root element names, when kind is 0) from markup.
// Returns null for an element that names no shape class; conversion errors propagate.
std::unique_ptr<TBaseShape> CreateShapeFromMarkup(const std::string& markupText, TBaseCanvas* canvas,
                                                  int kind = 0);

} // namespace quill::draw
