#pragma once
// The drawing model every painting part of the program uses, as a thin layer over QPainter:
// page unit inch on any paint device (screen image, printer, PDF, SVG), a world transform applied
// before the page unit (so pen widths in world units scale with it), containers, GDI-style path
// point types, hatch brushes numbered as the classic 8x8 hatch styles, text in a box, glyph
// outlines, and images drawn through a colour key.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cstdint>
#include <vector>

namespace quill::draw {

// A Windows RGB value (0x00BBGGRR) and an opacity byte become the engine's colour.
QColor ArgbColor(std::uint8_t alpha, std::uint32_t bgrColor);

// Dash styles as stored: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
enum TDashStyle : std::uint8_t { dsSolid = 0, dsDash = 1, dsDot = 2, dsDashDot = 3, dsDashDotDot = 4 };

constexpr int kHatchStyleCount = 53;
// The 8x8 pattern of hatch style 0..52, one byte per row, bit 7 the leftmost pixel.
const std::uint8_t* HatchPattern(int style);

// Point types of path data as the frame markup stores them.
enum TPathPointType : std::uint8_t {
    ptStart = 0,
    ptLine = 1,
    ptBezier = 3,
    ptTypeMask = 0x07,
    ptMarker = 0x20,
    ptCloseSubpath = 0x80,
};

struct TPathPoint {
    QPointF point;
    std::uint8_t type;
};

// The points of a path with their types; a figure whose last point returns to its start is
// reported closed (the closing line point is dropped, a closing curve point is flagged).
std::vector<TPathPoint> PathPoints(const QPainterPath& path);
// Builds a path back from points and types (the inverse of PathPoints).
QPainterPath PathFromPoints(const std::vector<TPathPoint>& points);

// Arc in the box, angles clockwise in y-down space from the positive x axis, joined to the
// current figure by a straight line as the classic engine does.
void AddArc(QPainterPath& path, const QRectF& box, double startAngle, double sweepAngle);
QTransform RotationAbout(double degrees, const QPointF& centre);
// The rounded rectangle of rectangles and label frames: one closed figure of straight edges and
// corner arcs whose diameter is ratio * min(width, height), pieces joined by straight segments;
// ratio 0 is the plain rectangle.
void AddRoundedRectangle(QPainterPath& path, const QRectF& rect, double ratio);

// Font of a face name (the generic sans-serif family when unknown), em size in points and
// style bits bold 1, italic 2, underline 4, strike-out 8.
QFont MakeFont(const QString& family, double emPoints, std::uint8_t styleBits);

// Alignment of text in a layout box: near, centre, far.
enum TStringAlign : std::uint8_t { saNear = 0, saCenter = 1, saFar = 2 };

// Glyph outlines of a string, em size in world units, with the baseline origin of the first
// line at `origin` + ascent (the layout origin is the top-left of the text).
void AddString(QPainterPath& path, const QString& text, const QFont& font, double emWorld,
               const QPointF& origin);

// The letters AddString outlines, written instead as the device's own text (a font embedded once and
// a few bytes a letter on a vector device, and text a reader can search): `after` is the transform
// the caller applied to AddString's path, so the glyphs land exactly on its outlines.
void DrawStringAsText(QPainter& painter, const QString& text, const QFont& font, double emWorld,
                      const QPointF& origin, const QTransform& after, const QColor& color);

// Decodes an image (any format Qt's plugins read) from bytes; a null image when undecodable.
QImage DecodeImage(const QByteArray& bytes);

class TDrawSurface {
public:
    // Page unit inch: one world unit is one inch on the painter's device.
    explicit TDrawSurface(QPainter& painter);
    ~TDrawSurface();
    TDrawSurface(const TDrawSurface&) = delete;
    TDrawSurface& operator=(const TDrawSurface&) = delete;

    QPainter& Painter() { return m_painter; }
    double DpiX() const { return m_dpiX; }
    double DpiY() const { return m_dpiY; }

    // World transform: points pass through it before the page unit applies.
    void SetWorldTransform(const QTransform& world);
    const QTransform& WorldTransform() const { return m_world; }
    void ResetWorldTransform() { SetWorldTransform(QTransform()); }
    // The steps below append, like MatrixOrderAppend: the new step applies after the current ones.
    void TranslateTransform(double dx, double dy);
    void ScaleTransform(double sx, double sy);
    void RotateTransformAt(double degrees, const QPointF& centre);

    // Containers save the whole state and restore it when closed.
    void BeginContainer();
    void EndContainer();

    void SetSmoothing(bool highQuality);
    // Clip to an area given in current world coordinates, replacing any clip; an empty path
    // clips everything away.
    void SetClip(const QPainterPath& area);
    void ResetClip();

    // Pens take their width in world units.
    static QPen MakePen(const QColor& color, double width, int dashStyle);
    QBrush SolidBrush(const QColor& color) const { return QBrush(color); }
    // A hatch brush whose pattern cells stay 1/96 in and upright whatever the transform.
    QBrush HatchBrush(int style, const QColor& foreground, const QColor& background) const;
    // The same from a tile made once by HatchTile (shapes keep theirs between paints).
    QBrush HatchBrush(const QImage& tile) const;
    // The 8x8 tile of a hatch style in two colours; a null image for a style that does not exist.
    static QImage HatchTile(int style, const QColor& foreground, const QColor& background);

    void FillPath(const QBrush& brush, const QPainterPath& path);
    void DrawPath(const QPen& pen, const QPainterPath& path);
    void DrawLine(const QPen& pen, const QPointF& a, const QPointF& b);
    void DrawRectangle(const QPen& pen, const QRectF& r);
    void FillRectangle(const QBrush& brush, const QRectF& r);
    void DrawEllipse(const QPen& pen, const QRectF& r);
    void FillEllipse(const QBrush& brush, const QRectF& r);

    // Text in a layout box (world units), with horizontal and vertical alignment and optional
    // no-wrap; the font's em size is given in points as on paper.
    void DrawString(const QString& text, const QFont& font, const QColor& color, const QRectF& box,
                    TStringAlign align, TStringAlign lineAlign, bool noWrap);
    // Size in world units of text laid out in a box of the given width (0: unbounded).
    QSizeF MeasureString(const QString& text, const QFont& font, double maxWidth = 0) const;
    // Single glyphs at explicit baseline positions (world units).
    void DrawGlyphs(const QString& text, const QFont& font, const QColor& color,
                    const std::vector<QPointF>& positions);

    // Draws `src` (pixels; null for the whole image) of the image into `dest` (world units).
    // With a colour key, pixels of that colour are transparent.
    void DrawImage(const QImage& image, const QRectF& dest, const QRectF& src = QRectF(),
                   const QColor* colorKey = nullptr);

private:
    void apply();
    void fillInBands(const QBrush& brush, const QPainterPath& path);
    // Scale that turns a font's point size on paper into world units of this surface.
    static constexpr double kTextScale = 1.0 / 72.0;

    QPainter& m_painter;
    double m_dpiX;
    double m_dpiY;
    QTransform m_base; // the painter's own transform when the surface was made
    QTransform m_world;
    std::vector<QTransform> m_saved; // world transforms of open containers
};

// An image made transparent where it has `key`'s colour (alpha ignored in the comparison).
QImage ApplyColorKey(const QImage& image, const QColor& key);

} // namespace quill::draw
