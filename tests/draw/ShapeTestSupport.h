/*
 * Builds test shapes and blank images: figure writes a Figure element with four edges in the
 * markup number format, make wraps it and any extra children in the named element for CreateShape,
 * and whiteImage gives a white canvas.
 */
#pragma once
#include "draw/BasicShapes.h"
#include "markup/StoredText.h"

#include <QImage>
#include <string>

namespace quill::draw::test {

// A figure line in the stored layout.
inline std::string figure(double l, double t, double r, double b, const std::string& extra = {}) {
    auto f = [](double v) { return markup::FloatToText(v); };
    return "<Figure Left='" + f(l) + "' Top='" + f(t) + "' Right='" + f(r) + "' Bottom='" + f(b) + "'" +
           extra + "/>";
}

template <class T>
std::unique_ptr<T> make(TBaseCanvas& canvas, const std::string& element, double l, double t, double r,
                        double b, const std::string& more = {}, const std::string& figureExtra = {}) {
    // Lines are joined with CRLF, as in stored label text.
    return CreateShape<T>(
        "<" + element + ">\r\n" + figure(l, t, r, b, figureExtra) + more + "\r\n</" + element + ">", &canvas);
}

inline QImage whiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    // The tests' pixel probes convert inches with a factor of 96, so they depend on this density.
    img.setDotsPerMeterX(3780); // 96 dpi
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

} // namespace quill::draw::test
