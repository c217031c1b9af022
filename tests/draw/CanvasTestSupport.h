#pragma once
// A canvas at a known view: 96 pixels per inch, zoom 1, scroll origin (-3, -3) on a 685 x 402
// control, so label point p sits at control pixel (p + 3) * 96 + 1.

#include "draw/BaseCanvas.h"
#include "draw/BasicShapes.h"
#include "markup/StoredText.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <string>

namespace quill::draw::test {

inline std::string shapeMarkup(const std::string& element, double l, double t, double r, double b,
                               const std::string& figureExtra = {}, const std::string& more = {}) {
    auto f = [](double v) { return markup::FloatToText(v); };
    return "<" + element + ">\r\n<Figure Left='" + f(l) + "' Top='" + f(t) + "' Right='" + f(r) +
           "' Bottom='" + f(b) + "'" + figureExtra + "/>" + more + "\r\n</" + element + ">";
}

// Counts how often a signal of the canvas fires.
struct SignalCount {
    int n = 0;
    QObject context; // ends the connection with the counter
    template <class Signal> SignalCount(TBaseCanvas* c, Signal signal) {
        QObject::connect(c, signal, &context, [this] { ++n; });
    }
    int count() const { return n; }
};

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.PixelsPerInch = 96;
        canvas.SetControlSize(QSize(685, 402));
        canvas.SetOriginX(-3);
        canvas.SetOriginY(-3);
        canvas.SetModified(false);
    }

    // Control pixel of a label point (exact for points on the 1/96 in grid).
    QPoint px(double x, double y) const {
        const QPointF p = canvas.LabelToScreen(QPointF(x, y));
        return {qRound(p.x()), qRound(p.y())};
    }

    TBaseShape* addRect(double l, double t, double r, double b, const std::string& extra = {}) {
        EXPECT_TRUE(canvas.AddShapeFromMarkup(skRectangle, shapeMarkup("Rectangle", l, t, r, b, extra)));
        return canvas.ShapeAt(canvas.ShapeCount() - 1);
    }
    TBaseShape* addLine(double l, double t, double r, double b) {
        EXPECT_TRUE(canvas.AddShapeFromMarkup(skLine, shapeMarkup("Line", l, t, r, b)));
        return canvas.ShapeAt(canvas.ShapeCount() - 1);
    }

    // Mouse gestures in label inches.
    void press(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton b = Qt::LeftButton) {
        const QPoint p = px(x, y);
        canvas.MouseDown(b, mods, p.x(), p.y());
    }
    void move(double x, double y) {
        const QPoint p = px(x, y);
        canvas.MouseMove(Qt::NoModifier, p.x(), p.y());
    }
    void release(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButton b = Qt::LeftButton) {
        const QPoint p = px(x, y);
        canvas.MouseUp(b, mods, p.x(), p.y());
    }
    void click(double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(x, y, mods);
        release(x, y, mods);
    }
    void drag(double x0, double y0, double x1, double y1) {
        press(x0, y0);
        move((x0 + x1) / 2, (y0 + y1) / 2);
        move(x1, y1);
        release(x1, y1);
    }

    TBaseCanvas canvas;
};

} // namespace quill::draw::test
