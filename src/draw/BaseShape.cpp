/*
 * The base shape's shared behaviour: building it from markup, the figure rectangle (Left, Top,
 * Right, Bottom) and its normalised Bounds, the style setters, the extent shown to the user
 * measured from the frame's top-left corner, eight resize handles, and drawing through a
 * TDrawSurface. Initialize parses the markup, resets the style defaults, reads the Figure element
 * and then rebuilds the paint cache once, while m_initializing keeps Changed quiet. Every setter
 * that alters a value ends in Changed, which rebuilds the outline and the hatch tile and, unless
 * the canvas is printing, can mark the canvas modified and notifies it. The hit tests, outline and
 * handle drawing here are empty defaults.
 */
#include "draw/BaseShape.h"

#include "markup/Attributes.h"
#include "markup/StoredText.h"

#include <cmath>

namespace quill::draw {

using markup::FloatToText;
using markup::IntToText;
using markup::TXMLNode;

namespace {

// x * 255 / 100 and its inverse, rounded to nearest with ties to even, in exact integers so that
// 50 % gives 128 (127.5) rather than whatever 50 * 2.55 happens to be in binary.
int divRoundEven(int numerator, int denominator) {
    // Example in the other direction: AlphaToPercent(128) is 12800 / 100… rather 12800 / 255,
    // which gives q 50 and remainder 50; twice the remainder (100) is below 255, so the result
    // stays 50.
    int q = numerator / denominator;
    const int twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (q & 1))) ++q;
    return q;
}

} // namespace

TBaseShape::TBaseShape(TBaseCanvas* canvas) : Canvas(canvas) {}

TBaseShape::~TBaseShape() = default;

// DeselectAll runs before this shape is marked Selected and Focused, so the new shape ends up the
// only selected one. The defaults set here hold for any attribute the markup leaves out. Changed
// returns early while m_initializing is set, so the paint cache is rebuilt explicitly once the
// flag is cleared.
void TBaseShape::Initialize(const std::string& markupText) {
    m_initializing = true;
    Markup = std::make_unique<markup::TXMLParser>();
    Markup->Parse(markupText);
    if (Canvas) Canvas->DeselectAll();
    Focused = true;
    Selected = true;
    PenAlpha = 255;
    BrushAlpha = 255;
    BrushMode = 0;
    PenMode = 0;
    PenColor = 0;
    BrushColor = 16777215;
    LineWidth = 0.0104f;
    Outline = QPainterPath();
    ReadMarkup();
    AfterConstruction();
    m_initializing = false;
    RebuildPaintCache();
}

// With saved false the shape repaints without setting the modified flag. During printing the cache
// is still rebuilt, but the canvas is neither marked nor notified.
void TBaseShape::Changed(bool saved) {
    if (m_initializing) return;
    RebuildPaintCache();
    if (!Canvas || Canvas->Printing) return;
    if (saved) Canvas->SetModified(true);
    Canvas->NotifyShapeChanged(this);
}

// Standard rotation about c. Example: p (1,0), c (0,0), 90 degrees gives (0,1); with y growing
// downwards, positive angles turn clockwise on screen.
QPointF TBaseShape::RotatePoint(const QPointF& p, const QPointF& c, double degrees) {
    const double t = degrees * M_PI / 180.0;
    const double ct = std::cos(t), st = std::sin(t);
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return {c.x() + dx * ct - dy * st, c.y() + dx * st + dy * ct};
}

int TBaseShape::PercentToAlpha(int percent) {
    return divRoundEven(percent * 255, 100);
}
int TBaseShape::AlphaToPercent(int alpha) {
    return divRoundEven(alpha * 100, 255);
}

// ---- virtual operations ----------------------------------------------------------------------

void TBaseShape::UpdateBounds() {
    // Swapped corners are normalised: Left 2 and Right 1 give x 1 and width 1, so Bounds is never
    // negative even when the figure corners are reversed.
    Bounds =
        QRectF(std::min(Left, Right), std::min(Top, Bottom), std::abs(Right - Left), std::abs(Bottom - Top));
    // Reading the markup sets the flag too (the stream reader and the creation tool rely on it).
    if (m_initializing && Canvas && !Canvas->Printing) Canvas->SetModified(true);
    Changed();
}

void TBaseShape::DrawHandles(QPainter&, const TPaintContext&) const {}

void TBaseShape::SetAngle(int degrees) {
    // C++ % keeps the sign: 450 becomes 90, while -90 stays -90. Changed runs even when the angle
    // did not change.
    if (degrees != Angle) Angle = degrees % 360;
    Changed();
}

void TBaseShape::PaintShape(TDrawSurface&, const TPaintContext&, const TShapeStyle&) const {}

// Brush modes 2 to 54 select hatch patterns 0 to 52; the tile is built here once, not on every
// paint. Any other mode leaves the tile null, and Draw then falls back to a solid brush or the
// default brush.
void TBaseShape::RebuildPaintCache() {
    BuildOutline(Bounds, 0, Outline);
    m_hatchTile = BrushMode >= 2 && BrushMode <= 54
                      ? TDrawSurface::HatchTile(BrushMode - 2, ArgbColor(BrushAlpha, BrushColor), Qt::white)
                      : QImage();
}

void TBaseShape::BuildOutline(const QRectF&, int, QPainterPath& path) {
    path = QPainterPath();
}

QRectF TBaseShape::ResizeRect(int, const QPointF&) {
    return Bounds;
}

void TBaseShape::WriteMarkup() {
    // Old children are removed first, so repeated calls do not pile up Figure elements.
    if (!Markup) Markup = std::make_unique<markup::TXMLParser>();
    Markup->RemoveChildren();
    Markup->SetName("BaseShape");
    TXMLNode* f = Markup->AddChild("Figure");
    f->AddAttribute("Left", FloatToText(Left));
    f->AddAttribute("Top", FloatToText(Top));
    f->AddAttribute("Right", FloatToText(Right));
    f->AddAttribute("Bottom", FloatToText(Bottom));
    f->AddAttribute("Angle", IntToText(Angle));
    f->AddAttribute("LineWidth", FloatToText(LineWidth));
    f->AddAttribute("PenColor", IntToText(PenColor));
    f->AddAttribute("BrushColor", IntToText(BrushColor));
    f->AddAttribute("PenAlpha", IntToText(PenAlpha));
    f->AddAttribute("BrushAlpha", IntToText(BrushAlpha));
    f->AddAttribute("BrushMode", IntToText(BrushMode));
    f->AddAttribute("PenMode", IntToText(PenMode));
}

void TBaseShape::ReadMarkup() {
    // Without a Figure child nothing is read and UpdateBounds is not called, so Bounds keeps its
    // previous value.
    const TXMLNode* f = markup::ChildOf(Markup.get(), "Figure");
    if (!f) return;
    using markup::ReadAttribute;
    ReadAttribute(f, "Left", Left);
    ReadAttribute(f, "Top", Top);
    ReadAttribute(f, "Right", Right);
    ReadAttribute(f, "Bottom", Bottom);
    ReadAttribute(f, "Angle", Angle);
    ReadAttribute(f, "LineWidth", LineWidth);
    ReadAttribute(f, "PenColor", PenColor);
    ReadAttribute(f, "BrushColor", BrushColor);
    ReadAttribute(f, "PenAlpha", PenAlpha);
    ReadAttribute(f, "BrushAlpha", BrushAlpha);
    ReadAttribute(f, "BrushMode", BrushMode);
    ReadAttribute(f, "PenMode", PenMode);
    UpdateBounds();
}

void TBaseShape::SetFigureRect(const QPointF& p1, const QPointF& p2) {
    const float l = static_cast<float>(p1.x()), t = static_cast<float>(p1.y());
    const float r = static_cast<float>(p2.x()), b = static_cast<float>(p2.y());
    // Coordinates are compared after conversion to float; an unchanged rectangle returns without a
    // notice.
    if (l == Left && t == Top && r == Right && b == Bottom) return;
    Left = l;
    Top = t;
    Right = r;
    Bottom = b;
    UpdateBounds();
}

bool TBaseShape::HitTest(const QPointF&) {
    return false;
}
bool TBaseShape::IntersectsBounds(const QRectF&) {
    return false;
}
bool TBaseShape::IntersectsArea(const QRectF&) {
    return false;
}

bool TBaseShape::MoveBy(float dx, float dy) {
    // Returns whether anything moved, so callers can skip recording a zero move.
    if (dx == 0 && dy == 0) return false;
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
    UpdateBounds();
    return true;
}

THandleResult TBaseShape::HandleAt(const QPointF&) {
    return {};
}

void TBaseShape::DrawDragOutline(const QRectF&, int, QPainter&) {}

// Rewrites Markup from the current fields on each call, so the text always reflects the present
// state.
std::string TBaseShape::MarkupText() {
    WriteMarkup();
    return Markup->ToText();
}

TShapeState TBaseShape::SaveState() {
    TShapeState state;
    state.Markup = MarkupText();
    return state;
}

void TBaseShape::RestoreState(const TShapeState& state) {
    {
        // Setters stay quiet while the markup is read, as during construction; one notice follows.
        m_initializing = true;
        // The destructor clears the flag even if Parse or ReadMarkup throws, so later setters are
        // not left muted.
        struct Quiet {
            bool& flag;
            ~Quiet() { flag = false; }
        } quiet{m_initializing};
        if (!Markup) Markup = std::make_unique<markup::TXMLParser>();
        Markup->Parse(state.Markup);
        ReadMarkup();
        RestoreExtras(state);
        AfterConstruction();
    }
    Changed();
}

void TBaseShape::RestoreFigure(float left, float top, float right, float bottom) {
    if (left == Left && top == Top && right == Right && bottom == Bottom) return;
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
    UpdateBounds();
}

// ---- non-virtual setters ---------------------------------------------------------------------

void TBaseShape::SetLineWidth(float inches) {
    if (inches == LineWidth) return;
    LineWidth = inches;
    Changed();
}

void TBaseShape::SetPenColor(std::uint32_t color) {
    if (color == PenColor) return;
    PenColor = color;
    Changed();
}

void TBaseShape::SetBrushColor(std::uint32_t color) {
    if (color == BrushColor) return;
    BrushColor = color;
    Changed();
}

void TBaseShape::SetPenAlphaPercent(int percent) {
    // Out-of-range percents are ignored. The comparison uses the converted alpha, so any percent
    // that maps to the stored alpha is a no-op.
    if (percent < 0 || percent > 100) return;
    const auto a = static_cast<std::uint8_t>(PercentToAlpha(percent));
    if (a == PenAlpha) return;
    PenAlpha = a;
    Changed();
}

void TBaseShape::SetBrushAlphaPercent(int percent) {
    if (percent < 0 || percent > 100) return;
    const auto a = static_cast<std::uint8_t>(PercentToAlpha(percent));
    if (a == BrushAlpha) return;
    BrushAlpha = a;
    Changed();
}

int TBaseShape::PenAlphaPercent() const {
    return AlphaToPercent(PenAlpha);
}
int TBaseShape::BrushAlphaPercent() const {
    return AlphaToPercent(BrushAlpha);
}

void TBaseShape::SetBrushMode(std::uint8_t mode) {
    if (mode == BrushMode) return;
    BrushMode = mode;
    Changed();
}

void TBaseShape::SetPenMode(std::uint8_t mode) {
    // Pen modes above 4 are rejected, leaving the current mode unchanged.
    if (mode == PenMode || mode > 4) return;
    PenMode = mode;
    Changed();
}

// ---- visual extent ---------------------------------------------------------------------------

QRectF TBaseShape::VisualExtent() {
    // The outline is built turned by Angle. controlPointRect includes the curve control points, so
    // for curved outlines it can be larger than the drawn curve.
    QPainterPath turned;
    BuildOutline(Bounds, Angle, turned);
    return turned.controlPointRect();
}

// A line's extent is its end points, shown to 0.001 in; other shapes report their outline exactly.
float TBaseShape::visualValue(double v) const {
    // Example: a line end at 1.23456 is reported as 1.235.
    return static_cast<float>(Kind == skLine ? std::round(v * 1000.0) / 1000.0 : v);
}

float TBaseShape::VisualLeft() {
    // The frame width is added because label coordinates put the frame's centre at 0. Example:
    // FrameWidth 4 and an extent starting at -1.5 give 0.5 from the frame's left edge.
    return visualValue((Canvas ? Canvas->FrameWidth / 2 : 0) + VisualExtent().x());
}
float TBaseShape::VisualTop() {
    return visualValue((Canvas ? Canvas->FrameHeight / 2 : 0) + VisualExtent().y());
}
float TBaseShape::VisualWidth() {
    return visualValue(VisualExtent().width());
}
float TBaseShape::VisualHeight() {
    return visualValue(VisualExtent().height());
}

void TBaseShape::SetVisualLeft(float x) {
    const float current = VisualLeft();
    // The canvas repaints even when the shape does not move.
    if (x != current) MoveBy(x - current, 0);
    if (Canvas) Canvas->Repaint();
}

void TBaseShape::SetVisualTop(float y) {
    const float current = VisualTop();
    if (y != current) MoveBy(0, y - current);
    if (Canvas) Canvas->Repaint();
}

void TBaseShape::SetVisualWidth(float w) {
    const float current = VisualWidth();
    // A zero width cannot be scaled, so the call does nothing. For a turned shape the height is
    // scaled by the same ratio, because both sides feed the turned extent. Example: current width
    // 1 and requested width 2 give r 2.
    if (current == 0) return;
    const double r = w / current;
    QRectF b = Bounds;
    b.setWidth(b.width() * r);
    if (Angle != 0) b.setHeight(b.height() * r);
    SetFigureRect(b.topLeft(), QPointF(b.x() + b.width(), b.y() + b.height()));
    if (Canvas) Canvas->Repaint();
}

void TBaseShape::SetVisualHeight(float h) {
    const float current = VisualHeight();
    if (current == 0) return;
    const double r = h / current;
    QRectF b = Bounds;
    b.setHeight(b.height() * r);
    if (Angle != 0) b.setWidth(b.width() * r);
    SetFigureRect(b.topLeft(), QPointF(b.x() + b.width(), b.y() + b.height()));
    if (Canvas) Canvas->Repaint();
}

QRectF TBaseShape::UpdateVisualBounds() {
    const float l = VisualLeft(), t = VisualTop();
    VisualBounds = QRectF(QPointF(l, t), QPointF(l + VisualWidth(), t + VisualHeight()));
    return VisualBounds;
}

// Angles run 0 for a point left of the centre, 90 above, 180 right and 270 below. Example: v
// (-1,1) gives atan -45, and adding 360 makes 315. A point at the centre gives 0.
int TBaseShape::PointerAngle(const QPointF& point) const {
    const QPointF v = point - Centre();
    double d;
    if (v.x() != 0) {
        d = std::atan(v.y() / v.x()) * 180.0 / M_PI;
        if (v.x() > 0) d += 180;
    } else {
        d = v.y() < 0 ? 90 : (v.y() > 0 ? 270 : 0);
    }
    while (d > 360)
        d -= 360;
    if (d < 0) d += 360;
    return static_cast<int>(std::nearbyint(d)); // default rounding: ties to even
}

// ---- handles ---------------------------------------------------------------------------------

std::array<QPointF, 8> TBaseShape::HandlePoints() const {
    // Handles in clockwise order from the top-left corner: 0 top-left, 1 top middle, 2 top-right,
    // 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. For a turned
    // shape they are rotated about the Bounds centre.
    const double x = Bounds.x(), y = Bounds.y(), w = Bounds.width(), h = Bounds.height();
    const QPointF c(x + w / 2, y + h / 2);
    std::array<QPointF, 8> p = {QPointF(x, y),         QPointF(c.x(), y),     QPointF(x + w, y),
                                QPointF(x + w, c.y()), QPointF(x + w, y + h), QPointF(c.x(), y + h),
                                QPointF(x, y + h),     QPointF(x, c.y())};
    if (Angle != 0)
        for (auto& q : p)
            q = RotatePoint(q, c, Angle);
    return p;
}

int TBaseShape::HandleIndexAt(const QPointF& q) const {
    const auto points = HandlePoints();
    // The reach is a square on each axis. Where handles overlap on a tiny shape, the lowest index
    // wins.
    for (int i = 0; i < 8; ++i) {
        const QPointF& h = points[static_cast<std::size_t>(i)];
        if (std::abs(q.x() - h.x()) <= kHandleReach && std::abs(q.y() - h.y()) <= kHandleReach) return i;
    }
    return -1;
}

QPointF TBaseShape::ToScreenInches(const QPointF& p) const {
    // Same mapping the canvas uses for the view; without a canvas it is the identity.
    const double scale = Canvas ? Canvas->ViewScale : 1.0;
    const QPointF origin = Canvas ? Canvas->Origin : QPointF();
    return p * scale - origin;
}

void TBaseShape::Draw(QPainter& device, const TPaintContext& context) const {
    TDrawSurface surface(device);
    Draw(surface, context);
}

void TBaseShape::Draw(TDrawSurface& surface, const TPaintContext& context) const {
    const QTransform view = context.LabelToDevice();
    surface.SetSmoothing(true);
    // The world transform is set to the view before clipping, so the frame region, which is in
    // label inches, is zoomed and scrolled exactly like the shapes.
    if (context.Printing) {
        // The frame is clipped where the shapes land: zoomed and scrolled like them.
        surface.SetWorldTransform(view);
        surface.SetClip(context.FrameRegion);
    }
    // The rotation about the centre is applied in label coordinates first, then the view mapping;
    // the combined transform replaces the one used for the clip.
    QTransform m;
    if (PaintsRotated() && Angle != 0) m = RotationAbout(Angle, Centre());
    m *= view;
    surface.SetWorldTransform(m);

    TShapeStyle style;
    // Line width in inches is multiplied by the context scale, so lines thicken with zoom. When
    // BrushMode is 2 or more and there is no hatch tile, the style keeps its default brush.
    style.Pen = TDrawSurface::MakePen(ArgbColor(PenAlpha, PenColor), LineWidth * context.Scale, PenMode);
    if (BrushMode < 2)
        style.Brush = QBrush(ArgbColor(BrushAlpha, BrushColor));
    else if (!m_hatchTile.isNull())
        style.Brush = surface.HatchBrush(m_hatchTile);
    PaintShape(surface, context, style);
}

} // namespace quill::draw
