/*
 * Implements the label canvas: it keeps the shapes as shared pointers in stacking order, maps
 * between screen pixels and label inches through Origin, ViewScale and PixelsPerInch, and paints
 * the frame and shapes into a bitmap for the screen or onto a device for print. The modified flag
 * is tracked against the undo list through a clean position. Selection is announced by comparing a
 * snapshot of the selected and focused shapes, plus the current one, with the last snapshot
 * announced, so SelectionChanged fires only on a real change. While m_loading is set, repaints,
 * shape-change signals and selection announcements are all suppressed. Shapes taken out keep their
 * index in TRemovedShape so InsertShapes can put them back where they were.
 */
#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"
#include "draw/DrawSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace quill::draw {

namespace {

// Rounds to thousandths, e.g. 1.23456 becomes 1.235; ScreenToLabel uses it so hit points do not
// carry pixel noise.
double round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

const QColor kSilver(192, 192, 192);

} // namespace

// Multiplier from inches to the unit: 1 in is 2.54 cm or 25.4 mm; inches and any unknown value
// give 1.
double UnitFactor(TDesignUnit unit) {
    switch (unit) {
    case duCM:
        return 2.54;
    case duMM:
        return 25.4;
    default:
        return 1.0;
    }
}

// Only the three known unit values pass; any other integer, such as a stray value read from a
// file, yields the fallback.
TDesignUnit DesignUnitFromInt(int value, TDesignUnit fallback) {
    switch (value) {
    case duInch:
    case duCM:
    case duMM:
        return static_cast<TDesignUnit>(value);
    default:
        return fallback;
    }
}

TBaseCanvas::TBaseCanvas(QObject* parent) : QObject(parent) {
    ReadPixelsPerInch();
    // A rounded rectangle 3 in wide and 2 in high with no hole, until page setup says otherwise.
    SetLabelFrame(0, QSizeF(3.0, 2.0), 0.1f, 2, QSizeF(0, 0), 0);
    // Assigned directly rather than through setModifiedFlag, so a new canvas starts unmodified
    // without emitting ModifiedChanged.
    m_modified = false;
}

TBaseCanvas::~TBaseCanvas() = default;

void TBaseCanvas::SetModified(bool modified) {
    // Clearing the flag marks the current undo position as clean; a change made outside any undo
    // step and not while loading leaves no position clean, since undo cannot return to it.
    if (!modified)
        m_cleanPosition = m_undoList.UndoPosition();
    else if (m_undoDepth == 0 && !m_loading)
        m_cleanPosition = kNoCleanPosition; // a change the undo list does not hold
    setModifiedFlag(modified);
}

void TBaseCanvas::setModifiedFlag(bool modified) {
    // ModifiedChanged is emitted only when the flag actually flips.
    if (m_modified == modified) return;
    m_modified = modified;
    emit ModifiedChanged(modified);
}

// ---- view ------------------------------------------------------------------------------------

void TBaseCanvas::ReadPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no primary screen or the rounded value is zero or less.
    const int ppi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
    PixelsPerInch = ppi > 0 ? ppi : 96;
}

void TBaseCanvas::SetViewScale(float scale) {
    // The negated test also rejects NaN, along with zero and negative scales.
    if (!(scale > 0) || scale == ViewScale) return;
    ViewScale = scale;
    UpdateRulers();
    Repaint();
}

void TBaseCanvas::SetDesignUnit(TDesignUnit unit) {
    // An out-of-range unit leaves the current one in place.
    m_designUnit = DesignUnitFromInt(unit, m_designUnit);
    UpdateRulers();
}

void TBaseCanvas::SetShowRuler(bool show) {
    if (show == m_showRuler) return;
    m_showRuler = show;
    emit ShowRulerChanged(show);
    UpdateRulers();
    Repaint();
}

void TBaseCanvas::SetRulerColor(std::uint32_t color) {
    m_rulerColor = color;
    emit RulerColorChanged(color);
}

void TBaseCanvas::SetOriginX(double inches) {
    if (inches == Origin.x()) return;
    Origin.setX(inches);
    Repaint();
    UpdateRulers();
}

void TBaseCanvas::SetOriginY(double inches) {
    if (inches == Origin.y()) return;
    Origin.setY(inches);
    Repaint();
    UpdateRulers();
}

void TBaseCanvas::CenterView() {
    // The 16 pixels are the ruler strip; the frame centre lands in the middle of the rest.
    Origin = QPointF((kRulerThickness - m_controlSize.width()) / static_cast<double>(PixelsPerInch) / 2,
                     (kRulerThickness - m_controlSize.height()) / static_cast<double>(PixelsPerInch) / 2);
}

void TBaseCanvas::UpdateRulers() {
    // Hidden rulers are not recalculated; SetShowRuler calls this again after turning them on.
    if (!m_showRuler) return;
    const double f = UnitFactor(m_designUnit);
    switch (m_designUnit) {
    case duCM:
        // 0.3937 is inches per centimetre, so at 96 ppi and scale 1 this is about 37.8 pixels per
        // cm, and the mm case gives about 3.78.
        m_rulerPixelsPerUnit = PixelsPerInch * 0.3937 * ViewScale;
        break;
    case duMM:
        m_rulerPixelsPerUnit = PixelsPerInch / 25.4 * ViewScale;
        break;
    default:
        m_rulerPixelsPerUnit = PixelsPerInch * ViewScale;
        break;
    }
    // The ruler starts at the label coordinate under the view's left and top edge, measured from
    // the frame's left and top and given in the design unit; e.g. Origin.x -3, frame left -1.5,
    // scale 1, cm: (-3 + 1.5) * 2.54 = -3.81.
    m_rulerStartX = (Origin.x() - FrameBounds.left() * ViewScale) / ViewScale * f;
    m_rulerStartY = (Origin.y() - FrameBounds.top() * ViewScale) / ViewScale * f;
    emit RulersChanged();
}

QString TBaseCanvas::RulerCaption() const {
    switch (m_designUnit) {
    case duCM:
        return QStringLiteral(" cm");
    case duMM:
        return QStringLiteral(" mm");
    default:
        return QStringLiteral(" In");
    }
}

void TBaseCanvas::SetControlSize(const QSize& size) {
    if (size == m_controlSize) return;
    m_controlSize = size;
    Repaint();
}

// ---- conversions -----------------------------------------------------------------------------

QPointF TBaseCanvas::ScreenToLabel(double px, double py) const {
    // The inverse of LabelToScreen: pixel 1 (past the one-pixel border) maps to Origin /
    // ViewScale; e.g. px 97 at 96 ppi, Origin.x -3, scale 1 gives -2 in.
    return {round3(((px - 1) / PixelsPerInch + Origin.x()) / ViewScale),
            round3(((py - 1) / PixelsPerInch + Origin.y()) / ViewScale)};
}

QPointF TBaseCanvas::ScreenToDesignPoint(double px, double py) const {
    const double f = UnitFactor(m_designUnit);
    // Like ScreenToLabel but unrounded, shifted by half the frame size so it is measured from the
    // frame's top-left corner, and scaled into the design unit.
    return {(((px - 1) / PixelsPerInch + Origin.x()) / ViewScale + FrameWidth / 2.0) * f,
            (((py - 1) / PixelsPerInch + Origin.y()) / ViewScale + FrameHeight / 2.0) * f};
}

QPointF TBaseCanvas::LabelToScreen(const QPointF& p) const {
    return (p * ViewScale - Origin) * PixelsPerInch + QPointF(1, 1);
}

// ---- shapes ----------------------------------------------------------------------------------

TBaseShape* TBaseCanvas::ShapeAt(int index) const {
    // Out-of-range indices give null instead of touching the vector.
    if (index < 0 || index >= ShapeCount()) return nullptr;
    return m_shapes[static_cast<std::size_t>(index)].get();
}

int TBaseCanvas::SelectedCount() const {
    int n = 0;
    for (const auto& s : m_shapes)
        n += s->Selected ? 1 : 0;
    return n;
}

void TBaseCanvas::DeselectAll() {
    for (auto& s : m_shapes) {
        s->Selected = false;
        s->Focused = false;
    }
    CurrentIndex = -1;
    Repaint();
}

void TBaseCanvas::selectionMayHaveChanged() {
    // Held announcements are skipped here; the holder is expected to trigger the comparison later.
    if (m_loading || m_selectionHeld > 0) return;
    std::vector<std::pair<const TBaseShape*, bool>> now;
    for (const auto& s : m_shapes)
        if (s->Selected || s->Focused) now.emplace_back(s.get(), s->Focused);
    const TBaseShape* current = CurrentShape();
    if (now == m_announcedSelection && current == m_announcedCurrent) return;
    m_announcedSelection = std::move(now);
    m_announcedCurrent = current;
    emit SelectionChanged();
}

TBaseShape* TBaseCanvas::AppendShape(std::unique_ptr<TBaseShape> shape) {
    // ListIndex is set only here; TakeShape and InsertShape do not renumber the other shapes.
    shape->ListIndex = ShapeCount();
    m_shapes.push_back(std::shared_ptr<TBaseShape>(std::move(shape)));
    selectionMayHaveChanged();
    return m_shapes.back().get();
}

std::shared_ptr<TBaseShape> TBaseCanvas::TakeShape(int index) {
    if (index < 0 || index >= ShapeCount()) return nullptr;
    auto it = m_shapes.begin() + index;
    std::shared_ptr<TBaseShape> shape = std::move(*it);
    m_shapes.erase(it);
    // CurrentIndex is reset only when it falls past the end; an index that now points at the next
    // shape is kept.
    if (CurrentIndex >= ShapeCount()) CurrentIndex = -1;
    selectionMayHaveChanged();
    return shape;
}

void TBaseCanvas::InsertShape(int index, std::shared_ptr<TBaseShape> shape) {
    if (!shape) return;
    index = std::clamp(index, 0, ShapeCount());
    m_shapes.insert(m_shapes.begin() + index, std::move(shape));
    selectionMayHaveChanged();
}

std::vector<TRemovedShape> TBaseCanvas::TakeShapes(const std::vector<const TBaseShape*>& shapes) {
    std::vector<TRemovedShape> taken;
    // Walking backwards means erasing never shifts shapes still to be visited, so each record
    // holds the shape's original index; after the reverse, InsertShapes restores them in ascending
    // order, e.g. taking 1 and 3 of five shapes and reinserting at 1 then 3 rebuilds the old
    // order.
    for (int i = ShapeCount() - 1; i >= 0; --i) {
        auto& s = m_shapes[static_cast<std::size_t>(i)];
        if (std::find(shapes.begin(), shapes.end(), s.get()) == shapes.end()) continue;
        taken.push_back({i, std::move(s)});
        m_shapes.erase(m_shapes.begin() + i);
    }
    std::reverse(taken.begin(), taken.end());
    if (CurrentIndex >= ShapeCount()) CurrentIndex = -1;
    selectionMayHaveChanged();
    return taken;
}

void TBaseCanvas::InsertShapes(const std::vector<TRemovedShape>& shapes) {
    for (const TRemovedShape& r : shapes) {
        // A stale index is clamped, so the shape is appended rather than inserted past the end.
        const int index = std::clamp(r.Index, 0, ShapeCount());
        m_shapes.insert(m_shapes.begin() + index, r.Shape);
    }
    selectionMayHaveChanged();
}

std::shared_ptr<TBaseShape> TBaseCanvas::SharedShape(const TBaseShape* shape) const {
    const int i = IndexOf(shape);
    return i < 0 ? nullptr : m_shapes[static_cast<std::size_t>(i)];
}

int TBaseCanvas::IndexOf(const TBaseShape* shape) const {
    for (int i = 0; i < ShapeCount(); ++i)
        if (m_shapes[static_cast<std::size_t>(i)].get() == shape) return i;
    return -1;
}

bool TBaseCanvas::AddShapeFromMarkup(int kind, const std::string& markupText) {
    if (kind == skNone) return false;
    TBaseShape* added = nullptr;
    {
        // The notice covers creation, append and the flag changes, and ends with the inner block.
        TSelectionNotice notice(*this);
        std::unique_ptr<TBaseShape> shape = CreateShapeFromMarkup(markupText, this, kind);
        // A markup the factory cannot build leaves the list, current index and modified flag
        // untouched.
        if (!shape) return false;
        added = AppendShape(std::move(shape));
        CurrentIndex = ShapeCount() - 1;
        Repaint();
        SetModified(true);
        // Building the shape deselected every other one, so it alone is selected now; knowing that
        // spares the notice a look at the whole list (adding many shapes would go quadratic).
        if (m_selectionHeld == 1 && !m_loading && added->Selected) {
            m_announcedSelection.assign(1, {added, added->Focused});
            m_announcedCurrent = added;
            notice.Announced();
            emit SelectionChanged();
        }
    }
    return true;
}

bool TBaseCanvas::HasBoundShapes() const {
    for (const auto& s : m_shapes)
        if (s->IsDataBindable() && s->UsesDatasheet()) return true;
    return false;
}

void TBaseCanvas::Clear() {
    // Held for the whole reset so removing every shape announces the selection at most once.
    const TSelectionNotice notice(*this);
    // Last first, as the shapes were stacked; a shape some recorded operation holds lives on there.
    while (!m_shapes.empty())
        m_shapes.pop_back();
    m_frameText.clear();
    CurrentIndex = -1;
    m_createTool = 0;
    m_dragMode = dmIdle;
    ViewScale = 1;
    ReadPixelsPerInch();
    Origin = QPointF(-3, -3);
    m_dragRect = QRectF();
    m_dragTopLeft = m_dragBottomRight = QPointF();
    // The rulers keep their background; only the stored colour returns to white.
    m_rulerColor = 16777215;
    setCursor(ccDefault);
    // A new or newly read label starts a new history; steps of the old one would name shapes
    // that are gone.
    m_undoList.Clear();
    // A canvas still marked modified gets no clean position, so no undo step reads as saved; an
    // unmodified one records -1.
    m_cleanPosition = m_modified ? kNoCleanPosition : -1;
    emit UndoStateChanged();
    UpdateRulers();
    Repaint();
}

// ---- painting --------------------------------------------------------------------------------

void TBaseCanvas::Repaint() {
    // Suppressed while loading, as NotifyShapeChanged and Paint are.
    if (!m_loading) emit RepaintRequested();
}

void TBaseCanvas::NotifyShapeChanged(TBaseShape* shape) {
    if (m_loading) return;
    emit ShapeChanged(shape);
    Repaint();
}

TPaintContext TBaseCanvas::ScreenContext() const {
    TPaintContext context;
    context.Scale = ViewScale;
    context.Origin = Origin;
    context.Printing = false;
    context.FrameRegion = FrameRegion;
    return context;
}

TPaintContext TBaseCanvas::PrintContext(const QPointF& corner, float scale) const {
    // A non-positive scale is treated as 1.
    if (scale <= 0) scale = 1;
    TPaintContext context;
    context.Scale = scale;
    // With the p * Scale - Origin mapping that LabelToScreen also uses, the frame's top-left point
    // (-FrameWidth/2, -FrameHeight/2) lands exactly at corner.
    context.Origin =
        QPointF(-(FrameWidth / 2.0 * scale + corner.x()), -(FrameHeight / 2.0 * scale + corner.y()));
    context.Printing = true;
    context.FrameRegion = FrameRegion;
    return context;
}

bool TBaseCanvas::Paint(QImage& bitmap) const {
    // While loading, the bitmap is left as it was and false is returned.
    if (m_loading) return false;
    // At least 1 x 1, so a control with no size still yields a valid image.
    const QSize size(std::max(1, m_controlSize.width()), std::max(1, m_controlSize.height()));
    // The image is reallocated only when its size or format differs; otherwise it is reused and
    // refilled.
    if (bitmap.size() != size || bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre that read back as exactly PixelsPerInch, so one page-unit inch is that many pixels.
    const int dpm = static_cast<int>(std::lround(PixelsPerInch / 0.0254));
    if (bitmap.dotsPerMeterX() != dpm) bitmap.setDotsPerMeterX(dpm);
    if (bitmap.dotsPerMeterY() != dpm) bitmap.setDotsPerMeterY(dpm);
    bitmap.fill(kSilver);

    QPainter painter(&bitmap);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel border drawn with a cosmetic pen; width and height less one keep the outline
    // inside the image.
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));

    const TPaintContext context = ScreenContext();
    {
        // One surface for the frame and every shape: each shape sets the transform, smoothing and
        // clip it needs, so nothing has to be saved and restored per shape.
        TDrawSurface surface(painter);
        surface.SetSmoothing(true);
        surface.SetWorldTransform(context.LabelToDevice());
        surface.FillPath(QBrush(Qt::white), FrameRegion);
        // 0.0102 in at 96 ppi is about 0.98 pixels, and dividing by ViewScale keeps the outline
        // about one pixel wide at any zoom.
        surface.DrawPath(TDrawSurface::MakePen(Qt::black, 0.0102 / ViewScale, dsSolid), FrameOutline);
        for (const auto& shape : m_shapes)
            shape->Draw(surface, context);
    }
    // Handles are drawn in device pixels after every shape, so they stay on top and do not scale
    // with the label.
    painter.resetTransform();
    DrawHandles(painter, context);
    return true;
}

void TBaseCanvas::DrawTo(QPainter& device, const QPointF& corner, float scale) const {
    const TPaintContext context = PrintContext(corner, scale);
    // Printing draws only the shapes: no silver background, white frame, outline or handles.
    TDrawSurface surface(device);
    for (const auto& shape : m_shapes)
        shape->Draw(surface, context);
}

void TBaseCanvas::DrawHandles(QPainter& device, const TPaintContext& context) const {
    // Handles never reach a printed page, even if a caller passes a print context.
    if (context.Printing) return;
    for (const auto& shape : m_shapes)
        if (shape->Selected || shape->Focused) shape->DrawHandles(device, context);
}

QRectF TBaseCanvas::MeasureText(const QFont& font, const QString& text, const QRectF& layoutRect,
                                const QPointF& origin) const {
    // The 1 x 1 image carries the screen's dots per metre (96 ppi gives 3780), so text measures
    // the same as it paints.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dpm = static_cast<int>(std::lround(PixelsPerInch / 0.0254));
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    QPainter painter(&probe);
    if (!painter.isActive()) return {};
    TDrawSurface surface(painter);
    // A layout rectangle with no positive width measures the text unwrapped and places it at
    // origin.
    const bool boxed = layoutRect.width() > 0;
    const QSizeF size = surface.MeasureString(text, font, boxed ? layoutRect.width() : 0);
    // Negative or NaN sizes give an empty rectangle.
    if (!(size.width() >= 0) || !(size.height() >= 0)) return {};
    return QRectF(boxed ? layoutRect.topLeft() : origin, size);
}

// ---- events ----------------------------------------------------------------------------------

void TBaseCanvas::DoShapeClick(TBaseShape* shape, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                               int y) {
    // Each Do* handler forwards the event as a signal, with the canvas as the first argument.
    emit OnShapeClick(this, shape, button, shift, x, y);
}

void TBaseCanvas::DoShapeDblClick(TBaseShape* shape) {
    emit OnShapeDblClick(this, shape);
}

void TBaseCanvas::DoShapeKeyDown(TBaseShape* shape, int key, Qt::KeyboardModifiers shift) {
    emit OnShapeKeyDown(this, shape, key, shift);
}

void TBaseCanvas::DoAfterCreateShape(TBaseShape* shape) {
    emit OnAfterCreateShape(this, shape);
}

void TBaseCanvas::DoAfterSelectShapes(TBaseShape* shape, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                      int x, int y) {
    emit OnAfterSelectShapes(this, shape, button, shift, x, y);
}

} // namespace quill::draw
