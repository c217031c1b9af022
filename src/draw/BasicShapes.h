#pragma once
// The four drawing shapes: the straight line, the rectangle with optionally rounded corners,
// the ellipse and the regular polygon or star. The rectangle is also the base of every other
// rectangle-like shape (its handles, hit test, resizing and outline-based selection).

#include "draw/BaseShape.h"

namespace quill::draw {

// Dotted, destination-inverting outline in device pixels: drawing it twice restores the image.
void DrawInvertedOutline(QPainter& device, const QPainterPath& pixelPath);

class TLine : public TBaseShape {
public:
    // Which end the last hit or handle test found: -1 none, 0 (Left, Top), 1 (Right, Bottom).
    int GrabbedEnd = -1;

    void DrawHandles(QPainter& device, const TPaintContext& context) const override;
    void WriteMarkup() override;
    bool HitTest(const QPointF& point) override;
    bool IntersectsArea(const QRectF& rect) override;
    bool MoveBy(float dx, float dy) override;
    THandleResult HandleAt(const QPointF& point) override;

    void MoveLineEnd(const QPointF& point);
    void DrawLineGhost(const QPointF& p1, const QPointF& p2, QPainter& device);

protected:
    explicit TLine(TBaseCanvas* canvas) : TBaseShape(canvas) {}
    void AfterConstruction() override { Kind = skLine; }
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    // The angle is stored but a line is drawn, hit and moved by its end points alone.
    bool PaintsRotated() const override { return false; }
    void RebuildPaintCache() override {}
    QRectF VisualExtent() override { return Bounds; }
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);
};

class TRectangle : public TBaseShape {
public:
    float CornerRoundRatio = 0;

    void DrawHandles(QPainter& device, const TPaintContext& context) const override;
    void BuildOutline(const QRectF& rect, int angle, QPainterPath& path) override;
    QRectF ResizeRect(int handle, const QPointF& point) override;
    void WriteMarkup() override;
    void ReadMarkup() override;
    bool HitTest(const QPointF& point) override;
    bool IntersectsBounds(const QRectF& rect) override;
    bool IntersectsArea(const QRectF& rect) override;
    bool MoveBy(float dx, float dy) override;
    THandleResult HandleAt(const QPointF& point) override;
    void DrawDragOutline(const QRectF& rect, int angle, QPainter& device) override;

    void SetCornerRoundRatio(float ratio);

protected:
    explicit TRectangle(TBaseCanvas* canvas) : TBaseShape(canvas) {}
    void AfterConstruction() override { Kind = skRectangle; }
    // The outline kept by the last change, filled with the brush and drawn with the pen.
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    // Rotates a freshly built path by `angle` about the centre of Bounds.
    void RotateOutline(QPainterPath& path, int angle) const;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);
};

class TEllipse : public TRectangle {
public:
    void BuildOutline(const QRectF& rect, int angle, QPainterPath& path) override;
    void WriteMarkup() override;

protected:
    explicit TEllipse(TBaseCanvas* canvas) : TRectangle(canvas) {}
    void AfterConstruction() override { Kind = skEllipse; }
    // Curves measured by their true extent, not their control points.
    QRectF VisualExtent() override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);
};

class TSquarePolygon : public TRectangle {
public:
    static constexpr int kMaxStoredSegments = 999;
    int Segments = 5;  // outer points, 3 or more
    float Ratio = 0.5; // inner radius over outer radius, in (0, 1]

    void BuildOutline(const QRectF& rect, int angle, QPainterPath& path) override;
    void WriteMarkup() override;
    void ReadMarkup() override;

    void SetSegments(int n);
    void SetRatio(float ratio);

protected:
    explicit TSquarePolygon(TBaseCanvas* canvas) : TRectangle(canvas) {}
    void AfterConstruction() override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);
};

} // namespace quill::draw
