#pragma once
// Renders a linear symbol the way a label does (through the painter adapter, in inches) into
// a grey image with a quiet zone of 10 modules, for decoding by an independent reader.

#include "barcode/Barcode1D.h"
#include "barcode/SymbolPainter.h"

#include <QImage>
#include <QPainter>

namespace quill::barcode::test_support {

inline constexpr int kDpi = 300;

// `modulePixels` whole pixels per module, so every edge falls on the pixel grid.
inline QImage RenderSymbol(TStBarCode& bc, int modulePixels, double heightInches = 0.6) {
    bc.SetBarWidth(static_cast<double>(modulePixels) / kDpi);
    const double quiet = 10 * bc.BarWidth();
    const double w = bc.GetSymbolWidth() + 2 * quiet;
    const double h = heightInches + 2 * quiet;
    QImage image(qRound(w * kDpi), qRound(h * kDpi), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(kDpi, kDpi);
    PaintComponent(painter, bc, static_cast<float>(quiet), static_cast<float>(quiet), bc.GetSymbolWidth(),
                   static_cast<float>(heightInches), QBrush(Qt::black));
    return image;
}

} // namespace quill::barcode::test_support
