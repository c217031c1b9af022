// Full Paint of a label holding 1,000 mixed shapes at zoom 1 into the off-screen image, next to
// the same outlines painted with bare QPainter calls (paths built once, one fill and one stroke
// each, same anti-aliasing, same image). The ratio of the two is the cost of the drawing model;
// the absolute time is compared with one 60 Hz frame (16.7 ms).
//
// Memory: heap bytes taken by a canvas holding 10,000 shapes, per shape.

#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/BasicShapes.h"
#include "markup/StoredText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>

using namespace quill::draw;

namespace {

constexpr QSize kControl(1000, 700);

std::string figure(double l, double t, double r, double b, int angle, int brushMode, unsigned color) {
    auto f = [](double v) { return quill::markup::FloatToText(v); };
    return "<Figure Left='" + f(l) + "' Top='" + f(t) + "' Right='" + f(r) + "' Bottom='" + f(b) +
           "' Angle='" + std::to_string(angle) + "' BrushMode='" + std::to_string(brushMode) +
           "' BrushColor='" + std::to_string(color) + "'/>";
}

// A deterministic mix: lines, plain and rounded rectangles, ellipses, polygons and stars, some
// turned, most filled solid, some hatched or unfilled.
void fill(TBaseCanvas& canvas, int count) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> x(-3, 2.6), y(-2, 1.6), size(0.05, 0.4);
    std::uniform_int_distribution<int> angle(0, 7), color(0, 0xFFFFFF), brush(0, 9);
    for (int i = 0; i < count; ++i) {
        const double l = x(rng), t = y(rng), r = l + size(rng), b = t + size(rng);
        const int a = angle(rng) < 5 ? 0 : 15 * angle(rng);
        const int bm = brush(rng);
        const int brushMode = bm < 7 ? 0 : bm == 7 ? 8 : 60;
        const std::string fig = figure(l, t, r, b, a, brushMode, static_cast<unsigned>(color(rng)));
        switch (i % 5) {
        case 0:
            canvas.AddShapeFromMarkup(skLine, "<Line>" + fig + "</Line>");
            break;
        case 1:
            canvas.AddShapeFromMarkup(skRectangle, "<Rectangle>" + fig + "</Rectangle>");
            break;
        case 2:
            canvas.AddShapeFromMarkup(skRectangle,
                                      "<Rectangle>" + fig +
                                          "<AdditionalProperty CornerRoundRatio='0.2'/></Rectangle>");
            break;
        case 3:
            canvas.AddShapeFromMarkup(skEllipse, "<Ellipse>" + fig + "</Ellipse>");
            break;
        case 4:
            canvas.AddShapeFromMarkup(skSquarePolygon,
                                      "<SuqarePolygon>" + fig + "<AdditionalProperty Segments='" +
                                          std::to_string(3 + i % 6) + "' Ratio='0.5'/></SuqarePolygon>");
            break;
        }
    }
    canvas.DeselectAll();
}

std::unique_ptr<TBaseCanvas> makeCanvas(int count) {
    auto canvas = std::make_unique<TBaseCanvas>();
    canvas->PixelsPerInch = 96;
    canvas->SetControlSize(kControl);
    canvas->SetLabelFrame(0, QSizeF(6, 4), 0.1f, 2, QSizeF(0, 0), 0);
    fill(*canvas, count);
    return canvas;
}

void BM_CanvasPaint(benchmark::State& state) {
    auto canvas = makeCanvas(static_cast<int>(state.range(0)));
    QImage image;
    canvas->Paint(image);
    for (auto _ : state) {
        canvas->Paint(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["shapes"] = static_cast<double>(canvas->ShapeCount());
}
BENCHMARK(BM_CanvasPaint)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same picture with bare QPainter calls: outlines built once in label inches, then per
// frame only the transform, a fill and a stroke per shape.
void BM_BareQPainter(benchmark::State& state) {
    auto canvas = makeCanvas(static_cast<int>(state.range(0)));
    struct Item {
        QPainterPath path;
        QColor fill;
        bool filled;
        bool line;
        float width;
    };
    std::vector<Item> items;
    for (int i = 0; i < canvas->ShapeCount(); ++i) {
        TBaseShape* s = canvas->ShapeAt(i);
        Item it;
        it.line = s->Kind == skLine;
        if (it.line) {
            it.path.moveTo(s->Left, s->Top);
            it.path.lineTo(s->Right, s->Bottom);
        } else {
            s->BuildOutline(s->Bounds, s->Angle, it.path);
        }
        it.fill = ArgbColor(s->BrushAlpha, s->BrushColor);
        it.filled = !it.line && s->BrushMode <= 54;
        it.width = s->LineWidth;
        items.push_back(std::move(it));
    }
    const QPainterPath frame = canvas->FrameOutline;
    const double ppi = canvas->PixelsPerInch, scale = canvas->ViewScale;
    const QPointF origin = canvas->Origin;
    QImage image(kControl, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(QColor(192, 192, 192));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(QTransform::fromScale(scale, scale) *
                       QTransform::fromTranslate(-origin.x(), -origin.y()) * QTransform::fromScale(ppi, ppi));
        p.fillPath(frame, Qt::white);
        p.strokePath(frame, QPen(Qt::black, 0.0102));
        for (const Item& it : items) {
            if (it.filled) p.fillPath(it.path, it.fill);
            p.strokePath(it.path, QPen(Qt::black, it.width));
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareQPainter)->Arg(1000)->Unit(benchmark::kMillisecond);

// Heap taken by a canvas of 10,000 shapes, per shape; the shapes' stored text size beside it.
void BM_Memory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double perShape = 0, textPerShape = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto canvas = makeCanvas(count);
        const std::size_t after = mallinfo2().uordblks;
        perShape = static_cast<double>(after - before) / count;
        state.PauseTiming();
        textPerShape = static_cast<double>(canvas->CanvasStreamText().size()) / count;
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_shape"] = perShape;
    state.counters["heap_MB_total"] = perShape * count / 1e6;
    state.counters["stream_bytes_per_shape"] = textPerShape;
}
BENCHMARK(BM_Memory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
