// Encoding throughput of the linear symbologies (element list only, no painting), side by side
// with libzint encoding the same data in the same run. Each side reuses its own object, so
// neither pays for allocation of the symbol itself:
//   bench_linear --benchmark_min_time=0.5
// compare items_per_second of Ours/<name> and Zint/<name>.

#include "barcode/Barcode1D.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <zint.h>

using namespace quill::barcode;

namespace {

struct Sample {
    const char* name;
    TStBarCodeType type;
    const char* data;     // our code text
    const char* addOn;    // EAN/UPC add-on
    int zintSymbology;
    const char* zintData; // the same symbol in zint's input form
    int zintOption2;      // zint's check-digit switch where it has one
};

// Same symbols on both sides: check characters as our defaults add them.
const Sample kSamples[] = {
    {"UPCA", bcUPC_A, "03600029145", "", BARCODE_UPCA, "03600029145", 0},
    {"UPCE", bcUPC_E, "123456", "", BARCODE_UPCE, "123456", 0},
    {"EAN8", bcEAN_8, "9638507", "", BARCODE_EANX, "9638507", 0},
    {"EAN13", bcEAN_13, "400638133393", "", BARCODE_EANX, "400638133393", 0},
    {"EAN13+5", bcEAN_13, "400638133393", "52495", BARCODE_EANX, "400638133393+52495", 0},
    {"INTER25", bcInterleaved2of5, "12345670123", "", BARCODE_C25INTER, "12345670123", 1},
    {"CODEBAR", bcCodabar, "A40156B", "", BARCODE_CODABAR, "A40156B", 0},
    {"CODE11", bcCode11, "123-45", "", BARCODE_CODE11, "123-45", 0},
    {"CODE39", bcCode39, "CODE39-LABEL", "", BARCODE_CODE39, "CODE39-LABEL", 1},
    {"CODE93", bcCode93, "Hello, World!", "", BARCODE_CODE93, "Hello, World!", 0},
    {"CODE128", bcCode128, "AB1234567cd", "", BARCODE_CODE128, "AB1234567cd", 0},
    {"CODE128-long", bcCode128, "Quillmark label 0123456789 batch 42", "", BARCODE_CODE128,
     "Quillmark label 0123456789 batch 42", 0},
};

void Ours(benchmark::State& state, const Sample& s) {
    TStBarCode bc;
    bc.BeginLoad();
    bc.SetBarCodeType(s.type);
    bc.SetCode(s.data);
    bc.SetSupplementalCode(s.addOn);
    bc.EndLoad();
    for (auto _ : state) {
        bc.BuildElements();
        benchmark::DoNotOptimize(bc.Elements().Count());
    }
    state.SetItemsProcessed(state.iterations());
}

void Zint(benchmark::State& state, const Sample& s) {
    zint_symbol* z = ZBarcode_Create();
    const auto* data = reinterpret_cast<const unsigned char*>(s.zintData);
    const int length = static_cast<int>(std::strlen(s.zintData));
    for (auto _ : state) {
        // A reused zint symbol appends a row per encode; starting again at row 0 is the cheapest
        // fair reset (ZBarcode_Clear would also wipe its whole 28 KB module store).
        z->rows = 0;
        z->width = 0;
        z->symbology = s.zintSymbology;
        z->option_2 = s.zintOption2;
        const int rc = ZBarcode_Encode(z, data, length);
        if (rc >= ZINT_ERROR) {
            state.SkipWithError(z->errtxt);
            break;
        }
        benchmark::DoNotOptimize(z->width);
    }
    state.SetItemsProcessed(state.iterations());
    ZBarcode_Delete(z);
}

int registerAll() {
    for (const Sample& s : kSamples) {
        benchmark::RegisterBenchmark((std::string("Ours/") + s.name).c_str(), Ours, s);
        benchmark::RegisterBenchmark((std::string("Zint/") + s.name).c_str(), Zint, s);
    }
    return 0;
}

const int kRegistered = registerAll();

} // namespace

BENCHMARK_MAIN();
