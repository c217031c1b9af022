#pragma once
// Shapes for the tests that build a label in code, and the read-back of Code 128 symbols from
// what was drawn (zxing-cpp as the oracle).

#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <string>

namespace quill::test {

// Adds a shape of `element` whose figure spans (l, t)-(r, b) in label inches; `more` follows the
// figure inside the element, `figureExtra` goes into the figure's attributes.
inline void AddShape(draw::TBaseCanvas& canvas, const std::string& element, double l, double t, double r,
                     double b, const std::string& more = {}, const std::string& figureExtra = {}) {
    auto f = [](double v) { return markup::FloatToText(v); };
    auto shape = draw::CreateShapeFromMarkup("<" + element + ">\r\n<Figure Left='" + f(l) + "' Top='" + f(t) +
                                                 "' Right='" + f(r) + "' Bottom='" + f(b) + "'" +
                                                 figureExtra + "/>" + more + "\r\n</" + element + ">",
                                             &canvas);
    ASSERT_NE(shape, nullptr) << element;
    canvas.AppendShape(std::move(shape));
}

inline std::string DecodeCode128(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<not decoded>");
}

} // namespace quill::test
