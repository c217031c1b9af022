// Data Matrix symbols per second, ours beside libzint in the same run: data to module matrix
// (encodation, size choice, error correction, placement) on both sides. Two inputs of the same
// size alternate so that neither side can profit from a repeated input.

#include "barcode/DataMatrixEncoder.h"

#include "ZintPeer.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace quill::barcode;
using namespace quill::bench;

namespace {

void ours(benchmark::State& state, const std::string& a, const std::string& b) {
    bool flip = false;
    for (auto _ : state) {
        const TDataMatrixResult r = EncodeDataMatrix(flip ? a : b);
        if (!r) state.SkipWithError(r.Error.c_str());
        benchmark::DoNotOptimize(r.Matrix.Dark.data());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

void zint(benchmark::State& state, const std::string& a, const std::string& b) {
    zintSymbol(state, BARCODE_DATAMATRIX, -1, a, b);
}

const std::string kShortA = "Lot 4711 / 2027-01-31";
const std::string kShortB = "Lot 4712 / 2027-02-28";
const std::string kText1000a = randomText(1000, 1, kTextAlphabet);
const std::string kText1000b = randomText(1000, 2, kTextAlphabet);
const std::string kBytes1000a = randomBytes(1000, 3);
const std::string kBytes1000b = randomBytes(1000, 4);

} // namespace

BENCHMARK_CAPTURE(ours, short, kShortA, kShortB);
BENCHMARK_CAPTURE(zint, short, kShortA, kShortB);
BENCHMARK_CAPTURE(ours, text1000, kText1000a, kText1000b);
BENCHMARK_CAPTURE(zint, text1000, kText1000a, kText1000b);
BENCHMARK_CAPTURE(ours, bytes1000, kBytes1000a, kBytes1000b);
BENCHMARK_CAPTURE(zint, bytes1000, kBytes1000a, kBytes1000b);

BENCHMARK_MAIN();
