#pragma once
// The one place where barcode components meet QPainter: it measures the human-readable text with the
// real font and paints the neutral geometry (Geometry.h) of any component, linear or 2D, on a
// painter whose user unit is one inch (the caller sets the transform: device dots per inch, view
// scale, rotation). Bars and module boxes are filled without anti-aliasing so that their edges
// stay where the module grid puts them; text, hexagons and finder rings are smoothed. The
// painter's state is restored afterwards.

#include "barcode/Barcode2D.h"
#include "barcode/Component.h"

#include <QBrush>
#include <QPen>
#include <QRectF>

class QPainter;
class QImage;

namespace quill::barcode {

// How geometry is painted: bars, boxes, hexagons and text take the brush (text its colour),
// finder rings the pen (its width replaced by the geometry's ring width); `font` is the font of
// the human-readable text (null when the geometry has none).
struct TSymbolStyle {
    QBrush brush = QBrush(Qt::black);
    QPen pen = QPen(Qt::black);
    const TStBarFont* font = nullptr;
};

// Text metrics of a barcode font, in inches, from Qt's font engine.
std::unique_ptr<TStTextMeasure> MakeTextMeasure(const TStBarFont& font);

void PaintGeometry(QPainter& painter, const TSymbolGeometry& geometry, const TSymbolStyle& style);

// Draws `component` into (left, top, width, height), inches; no background.
void PaintComponent(QPainter& painter, TStBarcodeComponent& component, float left, float top, float width,
                    float height, const QBrush& brush, const QPen& pen = QPen(Qt::black));

// What painting the component into the rectangle would cover, text included (the EAN/UPC digits
// stand outside the symbol, MaxiCode's hexagons below its nominal height). Inches.
// On a vector device (PDF, printer): draws `path` filled with a solid `brush` and outlined with
// `pen`, in one drawing call, its points laid on a grid far finer than any printer's dot. Whole
// numbers take a third of the room of fractions in the device's page content, which it compresses.
// False, drawing nothing, where that would change what is drawn: another device, a patterned
// brush, or a stroke that a stretch of the painter's transform makes uneven.
bool PaintOnDeviceGrid(QPainter& painter, const QPainterPath& path, const QPen& pen, const QBrush& brush);

QRectF PaintedBounds(TStBarcodeComponent& component, float left, float top, float width, float height);

// A T2DSurface that paints through PaintGeometry (for callers that hand a surface to a 2D component).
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
