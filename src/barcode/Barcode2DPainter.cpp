/*
 * Paints neutral 2D geometry with a QPainter and renders components to grey images.
 * TQt2DSurface::paint fills rectangles unsmoothed, fills all hexagons as one anti-aliased path
 * with the brush, then strokes the finder rings with a copy of the pen at the geometry's ring
 * width. RenderSymbol draws twice: first without a surface to find how far the geometry reaches,
 * then into an image of that size through a local surface that it detaches before returning.
 */
#include "barcode/Barcode2DPainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace quill::barcode {

TQt2DSurface::TQt2DSurface(QPainter& painter, QBrush brush, QPen pen)
    : m_painter(painter), m_brush(std::move(brush)), m_pen(std::move(pen)) {}

void TQt2DSurface::paint(const T2DGeometry& geometry) {
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_brush);
    if (!geometry.rects.empty()) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        for (const T2DRect& r : geometry.rects)
            m_painter.fillRect(QRectF(r.x, r.y, r.width, r.height), m_brush);
    }
    if (!geometry.hexagons.empty() || !geometry.rings.empty()) {
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        for (const T2DHexagon& h : geometry.hexagons) {
            QPolygonF poly;
            for (const T2DPoint& p : h.corners(geometry.hexagonWidth, geometry.hexagonHeight))
                poly << QPointF(p.x, p.y);
            // Repeats the first corner to close the hexagon.
            poly << poly.front();
            path.addPolygon(poly);
        }
        // Winding fill makes overlapping hexagons in the one path fill instead of cancelling, as
        // they would under odd-even fill.
        path.setFillRule(Qt::WindingFill);
        m_painter.drawPath(path);
        // Copies the pen so that setting the ring width leaves the stored pen unchanged.
        QPen pen = m_pen;
        pen.setWidthF(geometry.ringPenWidth);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        for (const T2DRing& r : geometry.rings)
            m_painter.drawEllipse(QRectF(r.x, r.y, r.width, r.height));
    }
    m_painter.restore();
}

// The extent starts at the nominal symbol size and grows to any rectangle edge or hexagon corner
// beyond it.
QImage RenderSymbol(TStCustom2DBarcode& barcode, double dotsPerInch, float margin) {
    // Draw once without a surface to learn the extent of the geometry.
    barcode.SetSurface(nullptr);
    barcode.PaintToRect(margin, margin, barcode.BarCodeWidth(), barcode.BarCodeHeight());
    float right = margin + barcode.BarCodeWidth(), bottom = margin + barcode.BarCodeHeight();
    const T2DGeometry& g = barcode.Geometry();
    for (const auto& r : g.rects) {
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    for (const auto& h : g.hexagons)
        for (const auto& p : h.corners(g.hexagonWidth, g.hexagonHeight)) {
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    // Example: right edge 1.5 inches, margin 0.1 inch, 300 dpi gives ceil(1.6 × 300) = 480 pixels.
    const int width = static_cast<int>(std::ceil((right + margin) * dotsPerInch));
    const int height = static_cast<int>(std::ceil((bottom + margin) * dotsPerInch));
    // Clamped to at least 1 × 1 so that a degenerate extent still makes a valid image.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    // One user unit becomes one inch, the unit of the geometry.
    painter.scale(dotsPerInch, dotsPerInch);
    TQt2DSurface surface(painter, QBrush(Qt::black), QPen(Qt::black));
    barcode.SetSurface(&surface);
    barcode.PaintToRect(margin, margin, barcode.BarCodeWidth(), barcode.BarCodeHeight());
    // Detached because the surface is local and destroyed on return.
    barcode.SetSurface(nullptr);
    return image;
}

} // namespace quill::barcode
