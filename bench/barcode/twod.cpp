// Symbols per second of the 2D encoders, side by side with libzint in the same run.
// Ours: set the code (compaction + error correction) and build the drawing geometry.
// Peer: ZBarcode_Encode to its module matrix. Two inputs of the same size alternate, because a setter
// ignores an unchanged value.

#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"

#include "ZintPeer.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace quill::barcode;
using namespace quill::bench;

namespace {

void ourPdf417(benchmark::State& state, const std::string& a, const std::string& b) {
    TStPDF417Barcode pdf;
    pdf.SetECCLevel(ecLevel5);
    pdf.SetBarWidth(0.01f);
    bool flip = false;
    for (auto _ : state) {
        pdf.SetCode(flip ? a : b);
        pdf.PaintToRect(0, 0, 0, 0);
        benchmark::DoNotOptimize(pdf.Geometry().rects.data());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

void zintPdf417(benchmark::State& state, const std::string& a, const std::string& b) {
    zintSymbol(state, BARCODE_PDF417, 5, a, b);
}

void ourMaxiCode(benchmark::State& state, const std::string& a, const std::string& b) {
    TStMaxiCodeBarcode maxi;
    bool flip = false;
    for (auto _ : state) {
        maxi.SetCode(flip ? a : b);
        maxi.PaintToRect(0, 0, 0, 0);
        benchmark::DoNotOptimize(maxi.Geometry().hexagons.data());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

void zintMaxiCode(benchmark::State& state, const std::string& a, const std::string& b) {
    zintSymbol(state, BARCODE_MAXICODE, 4, a, b);
}

const std::string kBytes100a = randomBytes(100, 1), kBytes100b = randomBytes(100, 2);
const std::string kBytes1000a = randomBytes(1000, 3), kBytes1000b = randomBytes(1000, 4);
const std::string kText1000a = randomText(1000, 5, kTextAlphabet),
                  kText1000b = randomText(1000, 6, kTextAlphabet);
const std::string kMaxiAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-/";
const std::string kMaxi80a = randomText(80, 7, kMaxiAlphabet), kMaxi80b = randomText(80, 8, kMaxiAlphabet);

} // namespace

BENCHMARK_CAPTURE(ourPdf417, bytes100, kBytes100a, kBytes100b);
BENCHMARK_CAPTURE(zintPdf417, bytes100, kBytes100a, kBytes100b);
BENCHMARK_CAPTURE(ourPdf417, bytes1000, kBytes1000a, kBytes1000b);
BENCHMARK_CAPTURE(zintPdf417, bytes1000, kBytes1000a, kBytes1000b);
BENCHMARK_CAPTURE(ourPdf417, text1000, kText1000a, kText1000b);
BENCHMARK_CAPTURE(zintPdf417, text1000, kText1000a, kText1000b);
BENCHMARK_CAPTURE(ourMaxiCode, text80, kMaxi80a, kMaxi80b);
BENCHMARK_CAPTURE(zintMaxiCode, text80, kMaxi80a, kMaxi80b);

BENCHMARK_MAIN();
