/*
 * Draws, hit-tests, resizes and serialises the line, rectangle, ellipse and star shapes on top of
 * TBaseShape. Painting draws the kept Outline through the surface, while hit tests and
 * intersection tests rebuild an outline from Bounds and Angle each time. Drag feedback takes
 * another path: shapes map label inches to screen inches with the canvas's ViewScale and Origin,
 * round to device pixels and draw an inverting dotted outline. TLine has no outline and works from
 * its two end points, remembering in GrabbedEnd which end the last HitTest or HandleAt found, for
 * MoveLineEnd.
 */
#include "draw/BasicShapes.h"

#include "markup/Attributes.h"
#include "markup/StoredText.h"

#include <cmath>

namespace quill::draw {

using markup::FloatToText;
using markup::IntToText;
using markup::TXMLNode;

namespace {

// The side of a drawn handle square equals twice kHandleReach, so the drawn square matches the hit
// square.
constexpr double kHandleSide = 1.0 / 16.0;
constexpr double kKnobOuter = 0.08125;
constexpr double kKnobInner = 0.05625;
constexpr std::uint32_t kHandleBlue = 0xFF0000; // Windows RGB: blue
constexpr double kLineHitTolerance = 0.00552f;

// These fall back to scale 1, origin (0,0) and 96 pixels per inch when the shape has no canvas.
double screenScale(const TBaseCanvas* c) {
    return c ? c->ViewScale : 1.0;
}
QPointF screenOrigin(const TBaseCanvas* c) {
    return c ? c->Origin : QPointF();
}
int pixelsPerInch(const TBaseCanvas* c) {
    return c ? c->PixelsPerInch : 96;
}

// Each coordinate is multiplied by ppi and rounded; for example, 0.5 screen inches at 96 ppi
// becomes pixel 48.
QPainterPath toPixels(const QPainterPath& screenInches, int ppi) {
    // Device pixels rounded like integer device coordinates.
    QPainterPath out;
    for (int i = 0; i < screenInches.elementCount(); ++i) {
        const auto e = screenInches.elementAt(i);
        const QPointF p(std::round(e.x * ppi), std::round(e.y * ppi));
        if (e.type == QPainterPath::MoveToElement)
            out.moveTo(p);
        else if (e.type == QPainterPath::LineToElement)
            out.lineTo(p);
        else if (e.type == QPainterPath::CurveToElement && i + 2 < screenInches.elementCount()) {
            // A curve is a CurveToElement followed by its two data elements; they are read here
            // and skipped, and a curve cut short at the end of the path is dropped.
            const auto c2 = screenInches.elementAt(i + 1), end = screenInches.elementAt(i + 2);
            out.cubicTo(p, QPointF(std::round(c2.x * ppi), std::round(c2.y * ppi)),
                        QPointF(std::round(end.x * ppi), std::round(end.y * ppi)));
            i += 2;
        }
    }
    return out;
}

// This is a square test, not a round one: both axis distances must be within kHandleReach.
bool within(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) <= kHandleReach && std::abs(a.y() - b.y()) <= kHandleReach;
}

} // namespace

void DrawInvertedOutline(QPainter& device, const QPainterPath& pixelPath) {
    device.save();
    // The path is already in device pixels, so any transform on the painter is cleared; save and
    // restore hand the painter back unchanged.
    device.resetTransform();
    device.setRenderHint(QPainter::Antialiasing, false);
    // Difference against white inverts the pixels underneath, so drawing the same path a second
    // time erases it.
    device.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white, 0, Qt::DotLine);
    // A cosmetic width-0 pen is one device pixel wide at any zoom.
    pen.setCosmetic(true);
    device.setPen(pen);
    device.setBrush(Qt::NoBrush);
    device.drawPath(pixelPath);
    device.restore();
}

// ---- TLine -----------------------------------------------------------------------------------

void TLine::DrawHandles(QPainter& device, const TPaintContext& context) const {
    TDrawSurface s(device);
    s.SetSmoothing(false);
    const QPen pen = TDrawSurface::MakePen(Qt::black, 0.01, dsSolid);
    const QColor blue = ArgbColor(255, kHandleBlue);
    // Each end gets one handle, mapped to device inches by the context; a focused line fills it
    // blue, an unfocused one only outlines it.
    for (const QPointF& p : {QPointF(Left, Top), QPointF(Right, Bottom)}) {
        const QPointF d = context.Map(p);
        const QRectF square(d.x() - kHandleSide / 2, d.y() - kHandleSide / 2, kHandleSide, kHandleSide);
        if (Focused)
            s.FillRectangle(QBrush(blue), square);
        else
            s.DrawRectangle(pen, square);
    }
}

void TLine::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle& style) const {
    s.DrawLine(style.Pen, QPointF(Left, Top), QPointF(Right, Bottom));
}

void TLine::WriteMarkup() {
    TBaseShape::WriteMarkup();
    Markup->SetName("Line");
}

bool TLine::HitTest(const QPointF& p) {
    // As a side effect, this records the grabbed end for MoveLineEnd; the start end is tested
    // first, so on a very short line it wins.
    GrabbedEnd = -1;
    if (within(p, QPointF(Left, Top))) {
        GrabbedEnd = 0;
        return true;
    }
    if (within(p, QPointF(Right, Bottom))) {
        GrabbedEnd = 1;
        return true;
    }
    // An ellipse with the end points as foci: single precision, as the stored geometry is.
    const float px = static_cast<float>(p.x()), py = static_cast<float>(p.y());
    // A point hits the line when its distances to the two ends add up to at most kLineHitTolerance
    // more than the length. For a line from (0,0) to (1,0), the point (0.5,0.05) gives 1.00499
    // (hit) and (0.5,0.06) gives 1.00717 (miss).
    const float toStart = std::hypot(px - Left, py - Top);
    const float toEnd = std::hypot(px - Right, py - Bottom);
    const float length = std::hypot(Right - Left, Bottom - Top);
    return std::abs(toEnd + toStart - length) <= static_cast<float>(kLineHitTolerance);
}

bool TLine::IntersectsArea(const QRectF& rect) {
    // The half-width is scaled by the view scale; for example, LineWidth 0.0104 at scale 2 gives a
    // = 0.0104.
    const double a = LineWidth * screenScale(Canvas) / 2;
    QPolygonF band;
    // A sloped or vertical line is widened sideways; a horizontal line cannot be widened that way
    // and is widened up and down instead.
    if (Top != Bottom)
        band << QPointF(Left - a, Top) << QPointF(Left + a, Top) << QPointF(Right + a, Bottom)
             << QPointF(Right - a, Bottom);
    else
        band << QPointF(Left, Top + a) << QPointF(Left, Top - a) << QPointF(Right, Bottom - a)
             << QPointF(Right, Bottom + a);
    QPainterPath path;
    path.addPolygon(band);
    path.closeSubpath();
    return path.intersects(rect);
}

bool TLine::MoveBy(float dx, float dy) {
    TBaseShape::MoveBy(dx, dy);
    return true;
}

THandleResult TLine::HandleAt(const QPointF& p) {
    THandleResult r;
    // The body hit is overwritten when the point is on an end handle, which then reports its
    // index, haLineEnd and the exact end point.
    if (HitTest(p)) r.Action = haBody;
    if (within(p, QPointF(Left, Top))) {
        r = {0, haLineEnd, QPointF(Left, Top)};
        GrabbedEnd = 0;
    } else if (within(p, QPointF(Right, Bottom))) {
        r = {1, haLineEnd, QPointF(Right, Bottom)};
        GrabbedEnd = 1;
    }
    return r;
}

// This moves whichever end GrabbedEnd names, so HitTest or HandleAt must run first; with -1
// neither end moves and only the bounds are refreshed.
void TLine::MoveLineEnd(const QPointF& p) {
    if (GrabbedEnd == 0) {
        Left = static_cast<float>(p.x());
        Top = static_cast<float>(p.y());
    } else if (GrabbedEnd == 1) {
        Right = static_cast<float>(p.x());
        Bottom = static_cast<float>(p.y());
    }
    UpdateBounds();
}

void TLine::DrawLineGhost(const QPointF& p1, const QPointF& p2, QPainter& device) {
    QPainterPath path;
    path.moveTo(ToScreenInches(p1));
    path.lineTo(ToScreenInches(p2));
    // The ghost is drawn inverted, so drawing it again with the same points removes it.
    DrawInvertedOutline(device, toPixels(path, pixelsPerInch(Canvas)));
}

// ---- TRectangle ------------------------------------------------------------------------------

void TRectangle::RotateOutline(QPainterPath& path, int angle) const {
    // This rotates about the centre of Bounds, not of the path's own rectangle; at angle 0 the
    // path is left untouched.
    if (angle != 0) path = RotationAbout(angle, Centre()).map(path);
}

void TRectangle::BuildOutline(const QRectF& rect, int angle, QPainterPath& path) {
    path = QPainterPath();
    AddRoundedRectangle(path, rect, CornerRoundRatio);
    RotateOutline(path, angle);
}

void TRectangle::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle& style) const {
    if (style.Brush.style() != Qt::NoBrush) s.FillPath(style.Brush, Outline);
    s.DrawPath(style.Pen, Outline);
}

// Unfocused shapes get eight outlined squares. A focused shape gets filled squares, and handle 7
// becomes a round knob drawn smoothed, matching haRotate in HandleAt.
void TRectangle::DrawHandles(QPainter& device, const TPaintContext& context) const {
    TDrawSurface s(device);
    s.SetSmoothing(false);
    const QPen pen = TDrawSurface::MakePen(Qt::black, 0.0104, dsSolid);
    const QBrush blue(ArgbColor(255, kHandleBlue));
    const auto points = HandlePoints();
    for (int i = 0; i < 8; ++i) {
        const QPointF d = context.Map(points[static_cast<std::size_t>(i)]);
        if (Focused && i == 7) {
            s.SetSmoothing(true);
            s.DrawEllipse(pen,
                          QRectF(d.x() - kKnobOuter / 2, d.y() - kKnobOuter / 2, kKnobOuter, kKnobOuter));
            s.FillEllipse(blue,
                          QRectF(d.x() - kKnobInner / 2, d.y() - kKnobInner / 2, kKnobInner, kKnobInner));
            s.SetSmoothing(false);
            continue;
        }
        const QRectF square(d.x() - kHandleSide / 2, d.y() - kHandleSide / 2, kHandleSide, kHandleSide);
        if (Focused) s.FillRectangle(blue, square);
        s.DrawRectangle(pen, square);
    }
}

QRectF TRectangle::ResizeRect(int handle, const QPointF& point) {
    const auto h = HandlePoints();
    // The new rectangle is centred on the midpoint of the moving and fixed points, and both are
    // turned back by Angle about it. Turning the result by Angle about its own centre therefore
    // puts its corners on those two points.
    auto corner = [this](const QPointF& moving, const QPointF& fixed) {
        const QPointF m = (moving + fixed) / 2;
        const QPointF a = RotatePoint(moving, m, -Angle), b = RotatePoint(fixed, m, -Angle);
        return QRectF(a, b).normalized();
    };
    switch (handle) {
    case 0:
        return corner(point, h[4]);
    case 2:
        return corner(point, h[6]);
    case 4:
        return corner(point, h[0]);
    case 6:
        return corner(point, h[2]);
    case 1:
    case 3:
    case 5:
    case 7: {
        // For an edge handle, A and B are the two corners of the opposite edge; B stays fixed. The
        // pointer is unturned, and only the coordinate across that edge is taken from it, so
        // dragging an edge changes one dimension.
        static constexpr int kFixed[8][2] = {{}, {4, 6}, {}, {6, 0}, {}, {0, 2}, {}, {2, 4}};
        const QPointF A = h[kFixed[handle][0]], B = h[kFixed[handle][1]];
        const QPointF c = Centre();
        const QPointF p1 = RotatePoint(point, c, -Angle), a1 = RotatePoint(A, c, -Angle),
                      b1 = RotatePoint(B, c, -Angle);
        const QPointF q1 = std::abs(a1.y() - b1.y()) >= std::abs(a1.x() - b1.x()) ? QPointF(p1.x(), a1.y())
                                                                                  : QPointF(a1.x(), p1.y());
        return corner(RotatePoint(q1, c, Angle), B);
    }
    default:
        // An index outside 0..7 leaves the rectangle as it is.
        return Bounds;
    }
}

void TRectangle::WriteMarkup() {
    TBaseShape::WriteMarkup();
    Markup->SetName("Rectangle");
    Markup->AddChild("AdditionalProperty")->AddAttribute("CornerRoundRatio", FloatToText(CornerRoundRatio));
}

void TRectangle::ReadMarkup() {
    TBaseShape::ReadMarkup();
    markup::ReadAttribute(markup::ChildOf(Markup.get(), "AdditionalProperty"), "CornerRoundRatio",
                          CornerRoundRatio);
}

bool TRectangle::HitTest(const QPointF& p) {
    QPainterPath outline;
    BuildOutline(Bounds, Angle, outline);
    if (outline.contains(p)) return true;
    return Selected && HandleIndexAt(p) >= 0;
}

bool TRectangle::IntersectsBounds(const QRectF& rect) {
    // Touching only along an edge, or a zero-size rectangle, gives zero width or height and does
    // not count; rotation is ignored here.
    const QRectF i = rect.normalized().intersected(Bounds);
    return i.width() > 0 && i.height() > 0;
}

bool TRectangle::IntersectsArea(const QRectF& rect) {
    QPainterPath outline;
    BuildOutline(Bounds, Angle, outline);
    return outline.intersects(rect.normalized());
}

bool TRectangle::MoveBy(float dx, float dy) {
    TBaseShape::MoveBy(dx, dy);
    return true;
}

THandleResult TRectangle::HandleAt(const QPointF& p) {
    THandleResult r;
    // HitTest counts the handles of a selected rectangle, so a handle outside the outline is still
    // reached.
    if (!HitTest(p)) return r;
    r.Action = haBody;
    const int i = HandleIndexAt(p);
    if (i < 0) return r;
    const auto points = HandlePoints();
    r.Index = i;
    r.Point = points[static_cast<std::size_t>(i)];
    if (i == 7) {
        r.Action = haRotate;
    } else {
        // The resize code is turned in 45° steps so that it names the direction the handle faces
        // on screen. With Angle 90, turn is trunc(112.5/45) = 2, so handle 0 gives 3+2 = 5. With
        // Angle -90, turn is -1, and the double modulo maps -1 to 7, giving 10.
        const int turn = static_cast<int>(std::trunc((Angle + 22.5) / 45.0));
        r.Action = haResizeFirst + (((i + turn) % 8) + 8) % 8;
    }
    return r;
}

void TRectangle::DrawDragOutline(const QRectF& rect, int angle, QPainter& device) {
    QPainterPath path;
    // The outline is built unturned because BuildOutline would rotate about Bounds. Here the turn
    // must be about the dragged rectangle's centre; after that the path is scaled by the view and
    // shifted by the origin into screen inches.
    BuildOutline(rect, 0, path);
    const double scale = screenScale(Canvas);
    const QPointF origin = screenOrigin(Canvas);
    path = (RotationAbout(angle, rect.center()) * QTransform::fromScale(scale, scale) *
            QTransform::fromTranslate(-origin.x(), -origin.y()))
               .map(path);
    DrawInvertedOutline(device, toPixels(path, pixelsPerInch(Canvas)));
}

void TRectangle::SetCornerRoundRatio(float ratio) {
    // Values outside 0..0.5, and the current value, are ignored without a change notice.
    if (ratio == CornerRoundRatio || ratio < 0 || ratio > 0.5f) return;
    CornerRoundRatio = ratio;
    Changed();
}

// ---- TEllipse --------------------------------------------------------------------------------

void TEllipse::BuildOutline(const QRectF& rect, int angle, QPainterPath& path) {
    path = QPainterPath();
    path.addEllipse(rect);
    RotateOutline(path, angle);
}

void TEllipse::WriteMarkup() {
    // Going through TRectangle also writes the CornerRoundRatio child before the element is
    // renamed.
    TRectangle::WriteMarkup();
    Markup->SetName("Ellipse");
}

QRectF TEllipse::VisualExtent() {
    QPainterPath turned;
    BuildOutline(Bounds, Angle, turned);
    return turned.boundingRect();
}

// ---- TSquarePolygon --------------------------------------------------------------------------

void TSquarePolygon::AfterConstruction() {
    Kind = skSquarePolygon;
}

void TSquarePolygon::BuildOutline(const QRectF& rect, int angle, QPainterPath& path) {
    path = QPainterPath();
    const int n = Segments;
    // This builds 2n points around a unit circle, starting straight down (y grows downward) and
    // stepping π/n. Even points lie at radius Ratio and odd points at radius 1; for n = 5 each
    // step is 36°.
    const double step = M_PI / n;
    std::vector<QPointF> p(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < 2 * n; ++i) {
        const double radius = (i % 2) ? 1.0 : Ratio;
        p[static_cast<std::size_t>(i)] = QPointF(radius * std::sin(i * step), radius * std::cos(i * step));
    }
    // With three segments only the outer points 1, 3 and 5 are joined, giving a triangle whatever
    // the Ratio; from four segments on all 2n points form a star.
    if (n < 4) {
        path.moveTo(p[1]);
        path.lineTo(p[3]);
        path.lineTo(p[5]);
        path.closeSubpath();
    } else {
        path.moveTo(p[0]);
        for (std::size_t i = 1; i < p.size(); ++i)
            path.lineTo(p[i]);
        path.closeSubpath();
    }
    QRectF b = path.controlPointRect();
    // The figure is stretched so its control-point box fills rect, then moved onto rect's top-left
    // corner. A box of zero width or height skips this, leaving the unit-sized path.
    if (b.width() != 0 && b.height() != 0) {
        path = QTransform::fromScale(rect.width() / b.width(), rect.height() / b.height()).map(path);
        b = path.controlPointRect();
        path.translate(rect.x() - b.x(), rect.y() - b.y());
    }
    RotateOutline(path, angle);
}

void TSquarePolygon::WriteMarkup() {
    TRectangle::WriteMarkup();
    Markup->SetName("SuqarePolygon");
    // The child was just added by TRectangle::WriteMarkup, so that call must come first.
    TXMLNode* a = Markup->FindChild("AdditionalProperty");
    a->AddAttribute("Segments", IntToText(Segments));
    a->AddAttribute("Ratio", FloatToText(Ratio));
}

void TSquarePolygon::ReadMarkup() {
    TRectangle::ReadMarkup();
    const TXMLNode* a = markup::ChildOf(Markup.get(), "AdditionalProperty");
    // Below 3 is no polygon; the property panel offers 3..999, so a larger count comes only from
    // a damaged or hostile file (and makes outlines of millions of points): the default stays.
    if (int n = 0; markup::ReadAttribute(a, "Segments", n) && n >= 3 && n <= kMaxStoredSegments) Segments = n;
    markup::ReadAttribute(a, "Ratio", Ratio);
}

void TSquarePolygon::SetSegments(int n) {
    // The same 3..kMaxStoredSegments range as ReadMarkup keeps the step in BuildOutline from
    // dividing by zero.
    if (n == Segments || n < 3 || n > kMaxStoredSegments) return;
    Segments = n;
    Changed();
}

void TSquarePolygon::SetRatio(float ratio) {
    // The ratio must lie in (0, 1]; other values and the current value are ignored.
    if (ratio == Ratio || ratio <= 0 || ratio > 1) return;
    Ratio = ratio;
    Changed();
}

} // namespace quill::draw
