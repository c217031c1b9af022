#pragma once
// Paints the neutral 2D barcode geometry with a QPainter whose user unit is one inch (the caller sets
// the transform: device dots per inch, view scale, rotation). Bars are filled without anti-aliasing
// so that adjacent rows and modules meet on exact pixel edges; hexagons and finder rings are smoothed.
// The painter's render hints and pen are restored afterwards.

#include "barcode/Barcode2D.h"

#include <QBrush>
#include <QPen>

class QPainter;
class QImage;

namespace quill::barcode {

class TQt2DSurface : public T2DSurface {
public:
    TQt2DSurface(QPainter& painter, QBrush brush, QPen pen);
    void paint(const T2DGeometry& geometry) override;

private:
    QPainter& m_painter;
    QBrush m_brush;
    QPen m_pen;
};

// Renders a component's symbol into a white 8-bit grey image at the given resolution with a margin
// (inches) on every side; used for previews, the batch tool and decoder tests.
QImage RenderSymbol(TStCustom2DBarcode& barcode, double dotsPerInch, float margin);

} // namespace quill::barcode
