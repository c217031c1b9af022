#pragma once
// Where and how a label is being drawn, handed to every shape that paints. Painting reads the view
// from here and never from the canvas, so drawing the same label for the screen, a printer or a
// preview at any zoom leaves the label itself untouched.

#include <QPainterPath>
#include <QPointF>
#include <QTransform>

namespace quill::draw {

struct TPaintContext {
    // Zoom: device inches per label inch.
    double Scale = 1.0;
    // A label point p lands at p * Scale - Origin, in device inches.
    QPointF Origin;
    // Printing clips every shape to FrameRegion and draws no selection handles.
    bool Printing = false;
    // The label stock in label inches (outside figure minus holes): the clip while printing.
    QPainterPath FrameRegion;

    QPointF Map(const QPointF& labelPoint) const { return labelPoint * Scale - Origin; }
    // Label inches to device inches: zoom, then scroll.
    QTransform LabelToDevice() const {
        return QTransform::fromScale(Scale, Scale) * QTransform::fromTranslate(-Origin.x(), -Origin.y());
    }
};

} // namespace quill::draw
