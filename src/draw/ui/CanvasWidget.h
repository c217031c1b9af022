#pragma once
// The window that shows a TBaseCanvas (object name "BC_Design"): a double-buffered image of the
// label, the two rulers, the cursor the canvas asks for, and the drag feedback.
//
// The label is painted into the cached image only when the model asks for a repaint (coalesced
// until the next paint event). During a drag the model only reports that its feedback changed;
// each frame then shows a copy of the cached image with the feedback drawn over it, so no step of
// a drag repaints the label.

#include "draw/BaseCanvas.h"

#include <QImage>
#include <QWidget>

namespace quill::draw {

class TRuler;

class TCanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit TCanvasWidget(TBaseCanvas* canvas, QWidget* parent = nullptr);

    TBaseCanvas* Canvas() const { return m_canvas; }
    TRuler* HorizontalRuler() const { return m_hRuler; }
    TRuler* VerticalRuler() const { return m_vRuler; }
    // The off-screen image as last painted (control size; shown one pixel in).
    const QImage& CachedImage() const { return m_image; }
    // How often the label has been painted into the cached image.
    int LabelPaintCount() const { return m_paintCount; }
    // Paints the label into the cached image now instead of at the next paint event.
    void PaintNow();

    static QCursor CursorFor(TCanvasCursor cursor);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyRulers();
    void repaintRequested();

    TBaseCanvas* m_canvas;
    TRuler* m_hRuler;
    TRuler* m_vRuler;
    QImage m_image;
    bool m_dirty = true;
    int m_paintCount = 0;
};

} // namespace quill::draw
