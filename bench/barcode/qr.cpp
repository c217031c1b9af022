// Symbols per second of the QR Code encoder, side by side with libzint in the same run: data to a
// finished module matrix (segmentation, error correction, placement and the choice of mask).
// Two inputs of the same size alternate so that no cache of either side sees one input only.

#include "barcode/QrEncoder.h"

#include "ZintPeer.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace quill::barcode;
using namespace quill::bench;

namespace {

void ourQr(benchmark::State& state, const std::string& a, const std::string& b) {
    TQrOptions options;
    options.Ecc = 'M';
    bool flip = false;
    for (auto _ : state) {
        const TQrResult r = EncodeQr(flip ? a : b, options);
        if (!r) state.SkipWithError(r.Error.c_str());
        benchmark::DoNotOptimize(r.Matrix.Dark.data());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

void zintQr(benchmark::State& state, const std::string& a, const std::string& b) {
    zintSymbol(state, BARCODE_QRCODE, 2, a, b); // level M
}

const std::string kUrlA = "https://example.com/p/4711", kUrlB = "https://example.com/p/4712";
const std::string kBytes1000a = randomBytes(1000, 1), kBytes1000b = randomBytes(1000, 2);

} // namespace

BENCHMARK_CAPTURE(ourQr, url, kUrlA, kUrlB);
BENCHMARK_CAPTURE(zintQr, url, kUrlA, kUrlB);
BENCHMARK_CAPTURE(ourQr, bytes1000, kBytes1000a, kBytes1000b);
BENCHMARK_CAPTURE(zintQr, bytes1000, kBytes1000a, kBytes1000b);

BENCHMARK_MAIN();
