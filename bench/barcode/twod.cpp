// Symbols per second of the 2D encoders, side by side with libzint in the same run.
// Ours: set the code (compaction + error correction) and build the drawing geometry.
// Peer: ZBarcode_Encode to its module matrix. Two inputs of the same size alternate, because a setter
// ignores an unchanged value.

#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <random>
#include <string>

using namespace quill::barcode;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

std::string randomText(std::size_t n, unsigned seed, const std::string& alphabet) {
    std::mt19937 rng(seed);
    std::string s(n, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

const std::string kTextAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-/";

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

// The peer: a fresh zint symbol per encode, as our components rebuild theirs from the code.
void zintSymbol(benchmark::State& state, int symbology, int option1, const std::string& a,
                const std::string& b) {
    bool flip = false;
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        symbol->option_1 = option1;
        const std::string& data = flip ? a : b;
        const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                       static_cast<int>(data.size()));
        if (rc >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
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
