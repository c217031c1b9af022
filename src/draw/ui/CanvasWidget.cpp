/*
 * Connects a TBaseCanvas to a Qt window. The canvas's signals mark the cached image dirty,
 * schedule a frame, change the cursor, reset the rulers or take focus. Mouse and key events go
 * back to the canvas in whole widget pixels. Painting is lazy: repaintRequested only sets m_dirty,
 * and the next paintEvent calls PaintNow once before drawing the image one pixel in, inside a grey
 * border. During a drag each frame draws a copy of the image with the canvas's feedback on it, so
 * m_image itself never holds feedback.
 */
#include "draw/ui/CanvasWidget.h"

#include "draw/DrawSurface.h"
#include "draw/ui/Ruler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quill::draw {

namespace {

// Truncates toward zero rather than rounding: 12.7 gives 12 and -0.5 gives 0.
int px(double v) {
    return static_cast<int>(v);
}

// A circular arrow for the rotation knob.
QCursor rotationCursor() {
    // The hotspot (16, 16) passed below is the centre of the 18-pixel arc box (7 + 9), so the
    // arrow turns around the point that is clicked.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(7, 7, 18, 18), 120);
    // Sweeps 270 degrees counter-clockwise from the 120-degree point, leaving a quarter-circle
    // gap; the arrowhead is then built around currentPosition, the arc's end.
    arc.arcTo(QRectF(7, 7, 18, 18), 120, 270);
    QPainterPath head;
    const QPointF tip = arc.currentPosition();
    head.moveTo(tip + QPointF(-5, -4));
    head.lineTo(tip + QPointF(4, -3));
    head.lineTo(tip + QPointF(1, 6));
    head.closeSubpath();
    // Each path is drawn twice, wide white first and narrower black over it, so a one-pixel white
    // rim keeps the cursor visible on dark and light backgrounds.
    for (const auto& [color, width] :
         {std::pair{QColor(Qt::white), 4.0}, std::pair{QColor(Qt::black), 2.0}}) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        // The head's pen is 2.5 wide in the white pass and 0.5 in the black one, and the black
        // fill covers both.
        p.setPen(QPen(color, width - 1.5));
        p.setBrush(Qt::black);
        p.drawPath(head);
    }
    p.end();
    return QCursor(pm, 16, 16);
}

} // namespace

QCursor TCanvasWidget::CursorFor(TCanvasCursor cursor) {
    switch (cursor) {
    case ccCross:
        return Qt::CrossCursor;
    case ccSizeAll:
        return Qt::SizeAllCursor;
    case ccSizeNWSE:
        return Qt::SizeFDiagCursor;
    case ccSizeNS:
        return Qt::SizeVerCursor;
    case ccSizeNESW:
        return Qt::SizeBDiagCursor;
    case ccSizeWE:
        return Qt::SizeHorCursor;
    case ccRotate: {
        // Built once, on the first request for the rotation cursor, and reused after that.
        static const QCursor rotate = rotationCursor();
        return rotate;
    }
    // Any other value gets the arrow cursor.
    default:
        return Qt::ArrowCursor;
    }
}

TCanvasWidget::TCanvasWidget(TBaseCanvas* canvas, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_hRuler(new TRuler(orHoriz, this)),
      m_vRuler(new TRuler(orVert, this)) {
    setObjectName(QStringLiteral("BC_Design"));
    // Everything is drawn from the cached image: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus by click or tab, so key presses reach keyPressEvent and from there the canvas.
    setFocusPolicy(Qt::StrongFocus);
    // Makes mouseMoveEvent run with no button held, so the ruler markers and the canvas follow
    // every move.
    setMouseTracking(true);
    setMinimumSize(64, 64);
    m_hRuler->setAccessibleName(QStringLiteral("Horizontal ruler"));
    m_vRuler->setAccessibleName(QStringLiteral("Vertical ruler"));
    m_vRuler->raise();
    m_hRuler->raise(); // the horizontal ruler covers the corner square

    connect(canvas, &TBaseCanvas::RepaintRequested, this, &TCanvasWidget::repaintRequested);
    // Feedback changes only schedule a frame and leave m_dirty alone, so the next paintEvent
    // reuses the cached label and draws the new feedback over a copy.
    connect(canvas, &TBaseCanvas::FeedbackChanged, this, qOverload<>(&QWidget::update));
    connect(canvas, &TBaseCanvas::CursorChanged, this, [this](TCanvasCursor c) { setCursor(CursorFor(c)); });
    connect(canvas, &TBaseCanvas::RulersChanged, this, &TCanvasWidget::applyRulers);
    connect(canvas, &TBaseCanvas::RulerColorChanged, this, [this](std::uint32_t color) {
        m_hRuler->SetRulerColor(ArgbColor(255, color));
        m_vRuler->SetRulerColor(ArgbColor(255, color));
        repaintRequested(); // the copies of the rulers in the cached image
    });
    connect(canvas, &TBaseCanvas::ShowRulerChanged, this, [this](bool show) {
        m_hRuler->setVisible(show);
        m_vRuler->setVisible(show);
    });
    connect(canvas, &TBaseCanvas::FocusRequested, this, [this] { setFocus(Qt::MouseFocusReason); });
    // The signals only report later changes, so the current state is read from the canvas once
    // here; UpdateRulers runs before applyRulers reads the ruler values.
    m_hRuler->setVisible(canvas->ShowRuler());
    m_vRuler->setVisible(canvas->ShowRuler());
    setCursor(CursorFor(canvas->Cursor()));
    m_hRuler->SetRulerColor(ArgbColor(255, canvas->RulerColor()));
    m_vRuler->SetRulerColor(ArgbColor(255, canvas->RulerColor()));
    canvas->UpdateRulers();
    applyRulers();
}

void TCanvasWidget::applyRulers() {
    m_hRuler->SetMajorStep(m_canvas->RulerMajorStep());
    m_vRuler->SetMajorStep(m_canvas->RulerMajorStep());
    m_hRuler->SetScale(m_canvas->RulerStartX(), m_canvas->RulerPixelsPerUnit());
    m_vRuler->SetScale(m_canvas->RulerStartY(), m_canvas->RulerPixelsPerUnit());
    // Only the horizontal ruler gets the caption, since Render draws a caption only in that
    // orientation.
    m_hRuler->SetCaption(m_canvas->RulerCaption());
}

void TCanvasWidget::repaintRequested() {
    // Any number of requests before the next paint event lead to a single PaintNow.
    m_dirty = true;
    update();
}

void TCanvasWidget::PaintNow() {
    if (!m_canvas->Paint(m_image)) return; // a stream is being read; the old image stays until it is done
    m_dirty = false;
    // Counts only paints that actually produced an image.
    ++m_paintCount;
    if (!m_canvas->ShowRuler()) return;
    // Lengths are set first because Render takes its length from the ruler's own size. The
    // vertical ruler is drawn first so that the horizontal one covers the corner square, as in the
    // widgets' raise order.
    m_hRuler->SetLength(width());
    m_vRuler->SetLength(height());
    m_hRuler->SetCaption(m_canvas->RulerCaption());
    QPainter p(&m_image);
    m_vRuler->Render(p, QPoint(0, 0));
    m_hRuler->Render(p, QPoint(0, 0));
}

bool TCanvasWidget::event(QEvent* e) {
    // Escape and the arrows belong to the canvas, not to shortcuts or focus movement.
    if (e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
            key == Qt::Key_Down) {
            // Accepting the override makes Qt deliver the key as an ordinary key press to
            // keyPressEvent instead of firing a shortcut.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TCanvasWidget::paintEvent(QPaintEvent*) {
    if (m_dirty) PaintNow();
    QPainter p(this);
    if (m_canvas->HasDragFeedback()) {
        QImage frame = m_image.copy();
        {
            QPainter fp(&frame);
            m_canvas->DrawDragFeedback(fp);
        }
        // Drawn at (1, 1) to sit inside the one-pixel border drawn below.
        p.drawImage(1, 1, frame);
    } else {
        p.drawImage(1, 1, m_image);
    }
    p.setPen(QColor(192, 192, 192));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one so the outline falls on the last column and row: a 200-pixel-wide widget gets
    // lines at x 0 and 199.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCanvasWidget::resizeEvent(QResizeEvent*) {
    // The canvas hears of the new size first, and the request at the end makes the next paint
    // rebuild the image for it.
    m_canvas->SetControlSize(size());
    // Both markers are cleared; the next mouse move sets them again.
    m_hRuler->ForgetMarker();
    m_vRuler->ForgetMarker();
    m_hRuler->SetLength(width());
    m_vRuler->SetLength(height());
    repaintRequested();
}

void TCanvasWidget::mousePressEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    m_canvas->MouseDown(e->button(), e->modifiers(), px(p.x()), px(p.y()));
}

void TCanvasWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    if (m_canvas->ShowRuler()) {
        // The rulers sit one pixel in, like the image.
        m_hRuler->SetMarker(px(p.x()) - 1);
        m_vRuler->SetMarker(px(p.y()) - 1);
    }
    // Unlike the markers, the canvas gets the position in widget pixels, without the one-pixel
    // offset.
    m_canvas->MouseMove(e->modifiers(), px(p.x()), px(p.y()));
}

void TCanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    m_canvas->MouseUp(e->button(), e->modifiers(), px(p.x()), px(p.y()));
}

void TCanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click is not a press.
    if (e->button() == Qt::LeftButton) m_canvas->DblClick();
}

void TCanvasWidget::keyPressEvent(QKeyEvent* e) {
    m_canvas->KeyDown(e->key(), e->modifiers());
}

} // namespace quill::draw
