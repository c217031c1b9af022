/*
 * Wraps a QPainter so callers draw in inches: the surface keeps a world transform of its own and
 * composes it with a dots-per-inch scale and the painter's original transform each time it
 * changes. Free helpers build paths (arcs, rounded rectangles, glyph outlines), convert paths to
 * and from typed point lists, make fonts, decode images and apply colour keys. Containers pair a
 * painter save with a stack of world transforms, so they must be opened and closed in matching
 * order. Text is laid out at a 256-pixel reference size and scaled down to world units.
 */
#include "draw/DrawSurface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <cmath>

namespace quill::draw {

// The low byte of the value is red, the next is green and the third is blue; the top byte is
// ignored. For example, 0x000080FF gives red 255, green 128, blue 0.
QColor ArgbColor(std::uint8_t alpha, std::uint32_t bgrColor) {
    return QColor(static_cast<int>(bgrColor & 0xFF), static_cast<int>((bgrColor >> 8) & 0xFF),
                  static_cast<int>((bgrColor >> 16) & 0xFF), alpha);
}

namespace {

// Exact float comparison would miss a closing point that differs only by rounding, so coordinates
// within 1e-9 count as equal.
bool samePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Turns a figure that ends on its start point into a closed one. For M(0,0) L(1,0) L(1,1) L(0,0),
// the last line is dropped and L(1,1) gets the close flag. A curve that ends at the start keeps
// its end point, and that point is flagged instead.
void closeFigure(std::vector<TPathPoint>& points, std::size_t figureStart) {
    const std::size_t count = points.size() - figureStart;
    // Fewer than three points cannot enclose anything. Requiring three also guarantees a point
    // remains after the pop below.
    if (count < 3 || !samePoint(points.back().point, points[figureStart].point)) return;
    if ((points.back().type & ptTypeMask) == ptLine) {
        points.pop_back();
    }
    points.back().type |= ptCloseSubpath;
}

// Pixel size at which text is laid out before being scaled to its em size; large enough that
// integer metrics do not show, small enough that layout stays cheap.
constexpr int kReferencePixels = 256;

// Hinting is turned off so that glyph shapes at the reference size scale down evenly instead of
// being snapped to the pixel grid.
QFont referenceFont(const QFont& font) {
    QFont f(font);
    f.setPixelSize(kReferencePixels);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// World units per reference pixel: the font's em in inches over the reference size.
double textScale(const QFont& font) {
    // A font set by pixel size reports a point size of -1; such fonts are treated as 10 pt. For
    // example, 12 pt is 1/6 in per em, which gives about 0.000651 in per reference pixel.
    const double emInches = (font.pointSizeF() > 0 ? font.pointSizeF() : 10.0) / 72.0;
    return emInches / kReferencePixels;
}

// Any value other than near or centre selects right or bottom alignment. Wrapping is on unless
// noWrap is set.
int alignmentFlags(TStringAlign align, TStringAlign lineAlign, bool noWrap) {
    int flags = 0;
    flags |= align == saNear ? Qt::AlignLeft : align == saCenter ? Qt::AlignHCenter : Qt::AlignRight;
    flags |= lineAlign == saNear ? Qt::AlignTop : lineAlign == saCenter ? Qt::AlignVCenter : Qt::AlignBottom;
    if (!noWrap) flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace

// A Qt cubic is one CurveToElement followed by two CurveToDataElements, and all three become
// ptBezier points. Because QPainterPath::closeSubpath appends a line back to the start,
// closeFigure turns that line into a close flag.
std::vector<TPathPoint> PathPoints(const QPainterPath& path) {
    std::vector<TPathPoint> points;
    points.reserve(static_cast<std::size_t>(path.elementCount()));
    std::size_t figureStart = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The previous figure is closed before the next one begins. Its start index is still
            // the old figureStart at this point.
            if (!points.empty()) closeFigure(points, figureStart);
            figureStart = points.size();
            points.push_back({e, ptStart});
            break;
        case QPainterPath::LineToElement:
            points.push_back({e, ptLine});
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            points.push_back({e, ptBezier});
            break;
        }
    }
    // The last figure has no following MoveTo, so it is closed here.
    if (!points.empty()) closeFigure(points, figureStart);
    return points;
}

// A Bezier point starts a run of three: two control points and an end point. The close flag is
// read from the run's end point. For example, B B B(0x83) gives one cubicTo followed by
// closeSubpath.
QPainterPath PathFromPoints(const std::vector<TPathPoint>& points) {
    QPainterPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint8_t kind = points[i].type & ptTypeMask;
        std::uint8_t flags = points[i].type;
        if (kind == ptStart) {
            path.moveTo(points[i].point);
        } else if (kind == ptBezier && i + 2 < points.size()) {
            path.cubicTo(points[i].point, points[i + 1].point, points[i + 2].point);
            i += 2;
            flags = points[i].type;
        } else {
            // A line, or a Bezier run cut short: join straight rather than drop the point.
            path.lineTo(points[i].point);
        }
        if (flags & ptCloseSubpath) path.closeSubpath();
    }
    return path;
}

// Both angles are negated for Qt. A start of 270 with a sweep of 90 becomes Qt start -270 (the top
// of the box) and sweep -90, which ends at the right side and runs clockwise on screen. On a
// non-empty path, arcTo joins the arc to the current point with a line.
void AddArc(QPainterPath& path, const QRectF& box, double startAngle, double sweepAngle) {
    // Qt counts angles counter-clockwise on screen; the stored convention is clockwise in y-down.
    if (path.elementCount() == 0) path.arcMoveTo(box, -startAngle);
    path.arcTo(box, -startAngle, -sweepAngle);
}

// The corner boxes are d by d. For example, with w = 2, h = 1 and ratio 0.2, d = 0.2. Exactly zero
// gives a plain addRect.
void AddRoundedRectangle(QPainterPath& path, const QRectF& rect, double ratio) {
    if (ratio == 0) {
        path.addRect(rect);
        return;
    }
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const double d = ratio * std::min(w, h);
    path.moveTo(x + d / 2, y);
    path.lineTo(x + w - d, y);
    AddArc(path, QRectF(x + w - d, y, d, d), 270, 90);
    path.lineTo(x + w, y + d);
    path.lineTo(x + w, y + h - d);
    AddArc(path, QRectF(x + w - d, y + h - d, d, d), 0, 90);
    path.lineTo(x + w - d, y + h);
    path.lineTo(x + d, y + h);
    AddArc(path, QRectF(x, y + h - d, d, d), 90, 90);
    path.lineTo(x, y + h - d);
    path.lineTo(x, y + d);
    AddArc(path, QRectF(x, y, d, d), 180, 90);
    path.closeSubpath();
}

// In Qt's row-vector order, the left factor applies first: shift the centre to the origin, rotate,
// then shift back. Rotating (2,1) by 90 degrees about (1,1) goes (1,0) → (0,1) → (1,2).
QTransform RotationAbout(double degrees, const QPointF& c) {
    // QTransform::rotate turns clockwise on screen for positive angles in y-down space.
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(degrees) *
           QTransform::fromTranslate(c.x(), c.y());
}

// A non-positive size becomes 1 pt, because QFont rejects sizes of zero or less. The style bits
// combine, so 5 means bold and underline.
QFont MakeFont(const QString& family, double emPoints, std::uint8_t styleBits) {
    // An unknown face falls back through the style hint (fontconfig maps Arial and Tahoma to their
    // metric-compatible families); no font-database lookup on this path, which every text paint takes.
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(emPoints > 0 ? emPoints : 1.0);
    font.setBold(styleBits & 1);
    font.setItalic(styleBits & 2);
    font.setUnderline(styleBits & 4);
    font.setStrikeOut(styleBits & 8);
    return font;
}

// Glyphs are laid out at the reference size with their top at y = 0, then mapped by p·k + origin.
// The translate is divided by k because QTransform::translate acts before the scale already in the
// matrix.
void AddString(QPainterPath& path, const QString& text, const QFont& font, double emWorld,
               const QPointF& origin) {
    const QFont ref = referenceFont(font);
    const double k = emWorld / kReferencePixels;
    QPainterPath glyphs;
    glyphs.addText(QPointF(0, QFontMetricsF(ref).ascent()), ref, text);
    path.addPath(QTransform::fromScale(k, k).translate(origin.x() / k, origin.y() / k).map(glyphs));
}

// Uses the same reference font and mapping as AddString, followed by `after` and then the
// painter's transform. That order lands each letter on its outline.
void DrawStringAsText(QPainter& painter, const QString& text, const QFont& font, double emWorld,
                      const QPointF& origin, const QTransform& after, const QColor& color) {
    const QFont ref = referenceFont(font);
    const double k = emWorld / kReferencePixels;
    // The painter state is saved because this call changes the transform, font and pen of a
    // painter the caller owns.
    painter.save();
    painter.setTransform(QTransform::fromScale(k, k).translate(origin.x() / k, origin.y() / k) * after *
                         painter.transform());
    painter.setFont(ref);
    painter.setPen(color);
    painter.drawText(QPointF(0, QFontMetricsF(ref).ascent()), text);
    painter.restore();
}

QImage DecodeImage(const QByteArray& bytes) {
    QImage image;
    // Empty bytes skip decoding and return a null image, which DrawImage later ignores.
    if (!bytes.isEmpty()) image.loadFromData(bytes);
    return image;
}

QImage ApplyColorKey(const QImage& image, const QColor& key) {
    // The image is converted to non-premultiplied ARGB32, so writing 0 makes a pixel fully
    // transparent. Only the low 24 bits are compared, so neither the key's alpha nor the pixel's
    // alpha affects the match.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb k = key.rgb() & 0x00FFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == k) line[x] = 0;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TDrawSurface::TDrawSurface(QPainter& painter)
    : m_painter(painter), m_dpiX(painter.device() ? painter.device()->logicalDpiX() : 96),
      m_dpiY(painter.device() ? painter.device()->logicalDpiY() : 96) {
    // This save is paired with the restore in the destructor, so the painter's state comes back
    // when the surface goes away. m_base is read after the save.
    m_painter.save();
    m_base = m_painter.transform();
    apply();
}

TDrawSurface::~TDrawSurface() {
    m_painter.restore();
}

// Points go through the world transform first, then inches become device pixels, then the
// painter's original transform applies. At 96 dpi with an identity world, (1, 0.5) maps to (96,
// 48) before m_base.
void TDrawSurface::apply() {
    m_painter.setTransform(m_world * QTransform::fromScale(m_dpiX, m_dpiY) * m_base);
}

void TDrawSurface::SetWorldTransform(const QTransform& world) {
    m_world = world;
    apply();
}

// Post-multiplying makes the new step apply after the existing world steps.
void TDrawSurface::TranslateTransform(double dx, double dy) {
    SetWorldTransform(m_world * QTransform::fromTranslate(dx, dy));
}

void TDrawSurface::ScaleTransform(double sx, double sy) {
    SetWorldTransform(m_world * QTransform::fromScale(sx, sy));
}

void TDrawSurface::RotateTransformAt(double degrees, const QPointF& centre) {
    SetWorldTransform(m_world * RotationAbout(degrees, centre));
}

// The painter save and m_saved grow together, and EndContainer pops both.
void TDrawSurface::BeginContainer() {
    m_painter.save();
    m_saved.push_back(m_world);
}

// Without an open container this does nothing, so an extra EndContainer leaves the painter's save
// stack untouched. apply re-derives the painter transform from the restored world.
void TDrawSurface::EndContainer() {
    if (m_saved.empty()) return;
    m_world = m_saved.back();
    m_saved.pop_back();
    m_painter.restore();
    apply();
}

// The three hints are switched on or off together.
void TDrawSurface::SetSmoothing(bool highQuality) {
    m_painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, highQuality);
}

// The path is read in the painter's current transform, which means world coordinates.
void TDrawSurface::SetClip(const QPainterPath& area) {
    m_painter.setClipPath(area, Qt::ReplaceClip);
}

void TDrawSurface::ResetClip() {
    m_painter.setClipping(false);
}

// The pen is non-cosmetic, so its width is in world units and scales with the transform. Dash
// codes that are not listed fall back to a solid line.
QPen TDrawSurface::MakePen(const QColor& color, double width, int dashStyle) {
    QPen pen(color, width);
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (dashStyle) {
    case dsDash:
        pen.setStyle(Qt::DashLine);
        break;
    case dsDot:
        pen.setStyle(Qt::DotLine);
        break;
    case dsDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case dsDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

// A row byte of 0x81 puts the foreground colour at x = 0 and x = 7 and the background everywhere
// else. A style with no pattern returns a null image.
QImage TDrawSurface::HatchTile(int style, const QColor& foreground, const QColor& background) {
    const std::uint8_t* pattern = HatchPattern(style);
    if (!pattern) return {};
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixelColor(x, y, (pattern[y] & (0x80 >> x)) ? foreground : background);
    return tile;
}

QBrush TDrawSurface::HatchBrush(const QImage& tile) const {
    QBrush brush(tile);
    // Texels stay 1/96 in and upright on every device, whatever the world transform.
    const QTransform full = m_painter.transform();
    // The inverse transform cancels everything the painter applies, and the scale turns each texel
    // into dpi/96 device pixels. At 300 dpi that is 3.125 pixels per texel.
    brush.setTransform(QTransform::fromScale(m_dpiX / 96.0, m_dpiY / 96.0) * full.inverted());
    return brush;
}

QBrush TDrawSurface::HatchBrush(int style, const QColor& foreground, const QColor& background) const {
    const QImage tile = HatchTile(style, foreground, background);
    // A missing style falls back to a solid foreground brush.
    if (tile.isNull()) return QBrush(foreground);
    return HatchBrush(tile);
}

void TDrawSurface::FillPath(const QBrush& brush, const QPainterPath& path) {
    // Banding is only used when there is no existing clip, because fillInBands replaces the clip
    // and then switches clipping off. Such a clip would otherwise be lost.
    if (brush.style() == Qt::TexturePattern && !m_painter.hasClipping() && m_painter.paintEngine() &&
        m_painter.paintEngine()->type() == QPaintEngine::Raster) {
        fillInBands(brush, path);
        return;
    }
    m_painter.fillPath(path, brush);
}

// Qt's raster engine hands a patterned fill of more than about a hundred spans at a time to its
// thread pool. For shapes of a label's size the hand-over costs more than the fill itself, and on
// a busy machine the painting thread waits for the pool on every hatched shape. Bands a few pixel
// rows high stay below that count; a clip along whole pixel rows leaves each pixel's coverage as
// it was, so the picture does not change.
void TDrawSurface::fillInBands(const QBrush& brush, const QPainterPath& path) {
    constexpr int kBandRows = 12;
    const QTransform t = m_painter.transform();
    // The device-pixel bounds of the path, padded by one pixel on each side, so that antialiased
    // edges fall inside some band.
    const QRect area = t.mapRect(path.controlPointRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.height() <= kBandRows) {
        m_painter.fillPath(path, brush);
        return;
    }
    // Bands start every 12 rows. For an area with top 0 and height 30, the bands are rows 0–11,
    // 12–23 and 24–35. The last band may extend past the area, which is harmless.
    for (int y = area.top(); y <= area.bottom(); y += kBandRows) {
        // The clip rectangle is given in device pixels, so the transform is cleared while the clip
        // is set and then restored before filling.
        m_painter.resetTransform();
        m_painter.setClipRect(QRect(area.left(), y, area.width(), kBandRows));
        m_painter.setTransform(t);
        m_painter.fillPath(path, brush);
    }
    // Turns off the last band's clip, which FillPath's condition guarantees was the only clip in
    // use.
    m_painter.setClipping(false);
}

void TDrawSurface::DrawPath(const QPen& pen, const QPainterPath& path) {
    // strokePath takes the pen as an argument, so the painter's pen and brush are left as they
    // were.
    m_painter.strokePath(path, pen);
}

void TDrawSurface::DrawLine(const QPen& pen, const QPointF& a, const QPointF& b) {
    // The pen stays set on the painter after the call, as it does in DrawRectangle and
    // DrawEllipse.
    m_painter.setPen(pen);
    m_painter.drawLine(a, b);
}

void TDrawSurface::DrawRectangle(const QPen& pen, const QRectF& r) {
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(r);
}

void TDrawSurface::FillRectangle(const QBrush& brush, const QRectF& r) {
    m_painter.fillRect(r, brush);
}

void TDrawSurface::DrawEllipse(const QPen& pen, const QRectF& r) {
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(r);
}

void TDrawSurface::FillEllipse(const QBrush& brush, const QRectF& r) {
    // Without NoPen, the painter's current pen would outline the ellipse.
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(brush);
    m_painter.drawEllipse(r);
}

// Layout happens in reference pixels: the box is divided by k and the transform is multiplied by
// k. For a 12 pt font, k ≈ 0.000651, so a 1 in box becomes about 1536 reference pixels.
void TDrawSurface::DrawString(const QString& text, const QFont& font, const QColor& color, const QRectF& box,
                              TStringAlign align, TStringAlign lineAlign, bool noWrap) {
    const double k = textScale(font);
    m_painter.save();
    m_painter.setTransform(QTransform::fromScale(k, k) * m_painter.transform());
    m_painter.setFont(referenceFont(font));
    m_painter.setPen(color);
    m_painter.drawText(QRectF(box.x() / k, box.y() / k, box.width() / k, box.height() / k),
                       alignmentFlags(align, lineAlign, noWrap), text);
    m_painter.restore();
}

QSizeF TDrawSurface::MeasureString(const QString& text, const QFont& font, double maxWidth) const {
    const double k = textScale(font);
    const QFontMetricsF fm(referenceFont(font));
    // A maxWidth of zero or less means unbounded: the width becomes 1e9 and the text does not
    // wrap.
    const double w = maxWidth > 0 ? maxWidth / k : 1e9;
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, w, 1e9), alignmentFlags(saNear, saNear, maxWidth <= 0), text);
    return QSizeF(r.width() * k, r.height() * k);
}

void TDrawSurface::DrawGlyphs(const QString& text, const QFont& font, const QColor& color,
                              const std::vector<QPointF>& positions) {
    const double k = textScale(font);
    m_painter.save();
    m_painter.setTransform(QTransform::fromScale(k, k) * m_painter.transform());
    m_painter.setFont(referenceFont(font));
    m_painter.setPen(color);
    // Draws one character per position. Extra characters or extra positions are ignored.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), positions.size());
    for (std::size_t i = 0; i < n; ++i)
        m_painter.drawText(positions[i] / k, QString(text.at(static_cast<qsizetype>(i))));
    m_painter.restore();
}

void TDrawSurface::DrawImage(const QImage& image, const QRectF& dest, const QRectF& src,
                             const QColor* colorKey) {
    if (image.isNull()) return;
    // A null src selects the whole image. The colour-key copy is made again on every call.
    const QRectF source = src.isNull() ? QRectF(image.rect()) : src;
    if (colorKey)
        m_painter.drawImage(dest, ApplyColorKey(image, *colorKey), source);
    else
        m_painter.drawImage(dest, image, source);
}

} // namespace quill::draw
