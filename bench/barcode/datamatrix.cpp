// Data Matrix symbols per second, ours beside libzint in the same run: data to module matrix
// (encodation, size choice, error correction, placement) on both sides. Two inputs of the same
// size alternate so that neither side can profit from a repeated input.

#include "barcode/DataMatrixEncoder.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <random>
#include <string>

using namespace quill::barcode;

namespace {

std::string randomText(std::size_t n, unsigned seed, const std::string& alphabet) {
    std::mt19937 rng(seed);
    std::string s(n, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

const std::string kTextAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-/";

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
    bool flip = false;
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_DATAMATRIX;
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
