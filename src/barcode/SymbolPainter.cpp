#include "barcode/SymbolPainter.h"

#include "markup/StoredText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace quill::barcode {

namespace {

// Fonts take whole pixel sizes, so text is set in a fine grid of 1/100 point and scaled to inches.
constexpr double kUnitsPerPoint = 100.0;
constexpr double kUnitsPerInch = 72.0 * kUnitsPerPoint;

QFont qtFont(const TStBarFont& f) {
    QFont font(QString::fromStdString(f.Name));
    font.setPixelSize(std::max(1, qRound(f.Size * kUnitsPerPoint)));
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

class QtTextMeasure final : public TStTextMeasure {
public:
    explicit QtTextMeasure(const QFont& font) : m_metrics(font) {}
    double TextHeight() const override { return m_metrics.height() / kUnitsPerInch; }
    double TextWidth(std::string_view text) const override {
        return m_metrics.horizontalAdvance(markup::FromStoredText(text)) / kUnitsPerInch;
    }

private:
    QFontMetricsF m_metrics;
};

// For symbols without text: measuring is never asked for.
class NoTextMeasure final : public TStTextMeasure {
public:
    double TextHeight() const override { return 0; }
    double TextWidth(std::string_view) const override { return 0; }
};

bool isVectorDevice(const QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

Qt::Alignment alignmentOf(TShowCodeStyle s) {
    switch (s) {
    case csLeft:
        return Qt::AlignLeft;
    case csRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

void paintText(QPainter& p, const TSymbolGeometry& g, const QFont& font, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(colour);
    p.setFont(font);
    const double scale = 1.0 / kUnitsPerInch;
    for (const auto& glyph : g.glyphs) {
        p.save();
        p.translate(glyph.x, glyph.baseline);
        p.scale(scale, scale);
        p.drawText(QPointF(0, 0), markup::FromStoredText(std::string_view(&glyph.ch, 1)));
        p.restore();
    }
    for (const auto& line : g.lines) {
        p.save();
        p.translate(line.x, line.y);
        p.scale(scale, scale);
        const QRectF box(0, 0, line.w * kUnitsPerInch, line.h * kUnitsPerInch);
        p.drawText(box, alignmentOf(line.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   markup::FromStoredText(line.text));
        p.restore();
    }
}

// Grid points per device unit (1/1200 in in our PDF files, a dot on a printer): a point moves by
// at most a sixteenth of the device's unit.
constexpr double kGridPerDeviceUnit = 8.0;

} // namespace

bool PaintOnDeviceGrid(QPainter& p, const QPainterPath& path, const QPen& pen, const QBrush& brush) {
    if (!isVectorDevice(p)) return false;
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxRotate) return false;
    QPen devicePen = pen;
    if (pen.style() != Qt::NoPen && !pen.isCosmetic()) {
        // A stroke keeps its width only under a transform that scales both ways alike.
        const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
        if (std::abs(sx - sy) > 1e-9 * std::max(sx, sy) ||
            std::abs(t.m11() * t.m21() + t.m12() * t.m22()) > 1e-9 * sx * sy)
            return false;
        devicePen.setWidthF(pen.widthF() * sx * kGridPerDeviceUnit);
    }
    QPainterPath grid = (t * QTransform::fromScale(kGridPerDeviceUnit, kGridPerDeviceUnit)).map(path);
    for (int i = 0; i < grid.elementCount(); ++i) {
        const QPainterPath::Element e = grid.elementAt(i);
        grid.setElementPositionAt(i, std::round(e.x), std::round(e.y));
    }
    p.save();
    p.setViewTransformEnabled(false);
    p.setWorldTransform(QTransform::fromScale(1 / kGridPerDeviceUnit, 1 / kGridPerDeviceUnit));
    p.setPen(devicePen);
    p.setBrush(brush);
    p.drawPath(grid);
    p.restore();
    return true;
}

std::unique_ptr<TStTextMeasure> MakeTextMeasure(const TStBarFont& font) {
    return std::make_unique<QtTextMeasure>(qtFont(font));
}

void PaintGeometry(QPainter& p, const TSymbolGeometry& g, const TSymbolStyle& style) {
    p.save();
    if (style.font && (!g.glyphs.empty() || !g.lines.empty()))
        paintText(p, g, qtFont(*style.font), style.brush.color());
    p.setPen(Qt::NoPen);
    p.setBrush(style.brush);
    if (!g.bars.empty() || !g.rects.empty()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        if (isVectorDevice(p)) {
            // A vector device writes each fill with its own state; one path for the whole symbol
            // keeps a page of labels to one fill per symbol. Winding fill: overlapping modules stay
            // filled.
            QPainterPath modules;
            modules.setFillRule(Qt::WindingFill);
            for (const auto& r : g.bars)
                modules.addRect(QRectF(r.x, r.y, r.w, r.h));
            for (const T2DRect& r : g.rects)
                modules.addRect(QRectF(r.x, r.y, r.width, r.height));
            if (!PaintOnDeviceGrid(p, modules, Qt::NoPen, style.brush)) p.fillPath(modules, style.brush);
        } else {
            // Pixels follow the rounding of a rectangle fill, which the dot snapping counts on.
            for (const auto& r : g.bars)
                p.fillRect(QRectF(r.x, r.y, r.w, r.h), style.brush);
            for (const T2DRect& r : g.rects)
                p.fillRect(QRectF(r.x, r.y, r.width, r.height), style.brush);
        }
    }
    if (!g.hexagons.empty() || !g.rings.empty()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        for (const T2DHexagon& h : g.hexagons) {
            QPolygonF poly;
            for (const T2DPoint& c : h.corners(g.hexagonWidth, g.hexagonHeight))
                poly << QPointF(c.x, c.y);
            poly << poly.front();
            path.addPolygon(poly);
        }
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path);
        QPen pen = style.pen;
        pen.setWidthF(g.ringPenWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const T2DRing& r : g.rings)
            p.drawEllipse(QRectF(r.x, r.y, r.width, r.height));
    }
    p.restore();
}

void PaintComponent(QPainter& painter, TStBarcodeComponent& component, float left, float top, float width,
                    float height, const QBrush& brush, const QPen& pen) {
    const TStBarFont* font = component.TextFont();
    const std::unique_ptr<TStTextMeasure> measure =
        font ? MakeTextMeasure(*font) : std::make_unique<NoTextMeasure>();
    const TSymbolGeometry& g = component.Draw(left, top, width, height, *measure);
    PaintGeometry(painter, g, {brush, pen, font});
}

QRectF PaintedBounds(TStBarcodeComponent& component, float left, float top, float width, float height) {
    const TStBarFont* font = component.TextFont();
    const QFont qfont = font ? qtFont(*font) : QFont();
    const QFontMetricsF metrics(qfont);
    const std::unique_ptr<TStTextMeasure> measure =
        font ? std::unique_ptr<TStTextMeasure>(std::make_unique<QtTextMeasure>(qfont))
             : std::make_unique<NoTextMeasure>();
    const TSymbolGeometry& g = component.Draw(left, top, width, height, *measure);
    QRectF bounds;
    for (const auto& r : g.bars)
        bounds |= QRectF(r.x, r.y, r.w, r.h);
    for (const auto& r : g.rects)
        bounds |= QRectF(r.x, r.y, r.width, r.height);
    for (const auto& h : g.hexagons)
        bounds |=
            QRectF(h.cx - g.hexagonWidth / 2, h.cy - g.hexagonHeight / 2, g.hexagonWidth, g.hexagonHeight);
    for (const auto& r : g.rings)
        bounds |= QRectF(r.x, r.y, r.width, r.height);
    for (const auto& glyph : g.glyphs) {
        const QString ch = markup::FromStoredText(std::string_view(&glyph.ch, 1));
        const QRectF box = metrics.boundingRect(ch);
        bounds |= QRectF(glyph.x + box.x() / kUnitsPerInch, glyph.baseline + box.y() / kUnitsPerInch,
                         box.width() / kUnitsPerInch, box.height() / kUnitsPerInch);
    }
    for (const auto& line : g.lines) {
        const QRectF box(0, 0, line.w * kUnitsPerInch, line.h * kUnitsPerInch);
        const QRectF used =
            metrics.boundingRect(box, alignmentOf(line.align) | Qt::AlignTop | Qt::TextSingleLine,
                                 markup::FromStoredText(line.text));
        bounds |= QRectF(line.x + used.x() / kUnitsPerInch, line.y + used.y() / kUnitsPerInch,
                         used.width() / kUnitsPerInch, used.height() / kUnitsPerInch);
    }
    return bounds;
}

TQt2DSurface::TQt2DSurface(QPainter& painter, QBrush brush, QPen pen)
    : m_painter(painter), m_brush(std::move(brush)), m_pen(std::move(pen)) {}

void TQt2DSurface::paint(const T2DGeometry& geometry) {
    PaintGeometry(m_painter, geometry, {m_brush, m_pen, nullptr});
}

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
    const int width = static_cast<int>(std::ceil((right + margin) * dotsPerInch));
    const int height = static_cast<int>(std::ceil((bottom + margin) * dotsPerInch));
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dotsPerInch, dotsPerInch);
    PaintComponent(painter, barcode, margin, margin, barcode.BarCodeWidth(), barcode.BarCodeHeight(),
                   QBrush(Qt::black), QPen(Qt::black));
    return image;
}

} // namespace quill::barcode
