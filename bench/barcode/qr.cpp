// Symbols per second of the QR Code encoder, side by side with libzint in the same run: data to a
// finished module matrix (segmentation, error correction, placement and the choice of mask).
// Two inputs of the same size alternate so that no cache of either side sees one input only.

#include "barcode/QrEncoder.h"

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
    bool flip = false;
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = 2; // level M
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

const std::string kUrlA = "https://example.com/p/4711", kUrlB = "https://example.com/p/4712";
const std::string kBytes1000a = randomBytes(1000, 1), kBytes1000b = randomBytes(1000, 2);

} // namespace

BENCHMARK_CAPTURE(ourQr, url, kUrlA, kUrlB);
BENCHMARK_CAPTURE(zintQr, url, kUrlA, kUrlB);
BENCHMARK_CAPTURE(ourQr, bytes1000, kBytes1000a, kBytes1000b);
BENCHMARK_CAPTURE(zintQr, bytes1000, kBytes1000a, kBytes1000b);

BENCHMARK_MAIN();
