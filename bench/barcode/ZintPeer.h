#pragma once
// What the 2D benchmark programs share: seeded inputs and the libzint peer, which encodes into a fresh
// symbol each time, as our components rebuild theirs from the code. Two inputs of the same size
// alternate, so that neither side profits from a repeated input.

#include <benchmark/benchmark.h>
#include <zint.h>

#include <random>
#include <string>

namespace quill::bench {

inline std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

inline std::string randomText(std::size_t n, unsigned seed, const std::string& alphabet) {
    std::mt19937 rng(seed);
    std::string s(n, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

inline const std::string kTextAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-/";

// `option1` below 0 leaves zint's own default.
inline void zintSymbol(benchmark::State& state, int symbology, int option1, const std::string& a,
                       const std::string& b) {
    bool flip = false;
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        if (option1 >= 0) symbol->option_1 = option1;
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

} // namespace quill::bench
