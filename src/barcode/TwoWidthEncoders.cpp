// The two-width symbologies: a narrow element is one module, a wide one BarNarrowToWideRatio.
// Interleaved 2 of 5 (ISO/IEC 16390): digits in pairs, a leading zero completes the last pair;
// the optional check digit is the modulo-10 sum with weights 3 and 1.
// Codabar: digits, - $ : / . + and the start/stop letters A to D; no check character.
// Code 11: digits and '-'; with AddCheckChar both check characters C and K are added.

#include "barcode/LinearEncoders.h"
#include "barcode/LinearTables.h"

namespace quill::barcode::linear {

using namespace tables;

namespace {

int code11Value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == '-')
        return 10;
    return -1;
}

// Sum of value x weight, weights counted from the right starting at firstWeight and restarting
// at 1 after maxWeight.
int code11Sum(const SymbolValues& v, int maxWeight, int firstWeight) {
    int sum = 0, weight = firstWeight;
    for (int i = v.Count() - 1; i >= 0; --i) {
        sum += v[i] * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

} // namespace

std::string I25Digits(std::string_view code, bool addCheckChar) {
    const bool even = code.size() % 2 == 0;
    if (even == addCheckChar)
        return "0" + std::string(code);
    return std::string(code);
}

void EncodeI25(std::string_view code, bool addCheckChar, int wideModules, TStBarCodeInfo& out) {
    const std::string digits = I25Digits(code, addCheckChar);
    SymbolValues values;
    for (char c : digits)
        values.Push(DigitValue(c));
    if (addCheckChar)
        values.Push(EanCheckDigit(digits));

    out.AddModules("1010", ekBar | ekGuard);
    for (int i = 0; i + 1 < values.Count(); i += 2) {
        if (wideModules == 2) {
            out.Append(kI25PairElements2[static_cast<std::size_t>(values[i] * 10 + values[i + 1])].data(), 10);
            continue;
        }
        std::string_view bars = kI25Patterns[static_cast<std::size_t>(values[i])];
        std::string_view spaces = kI25Patterns[static_cast<std::size_t>(values[i + 1])];
        TStBarData* e = out.Extend(10);
        for (std::size_t k = 0; k < 5; ++k) {
            *e++ = {bars[k] == '1' ? wideModules : 1, ekBar};
            *e++ = {spaces[k] == '1' ? wideModules : 1, ekSpace};
        }
    }
    out.Add(wideModules, ekBar | ekGuard);
    out.Add(1, ekSpace | ekGuard);
    out.Add(1, ekBar | ekGuard);
}

int CodabarValue(char c) { return kCodabarValues[static_cast<unsigned char>(c)]; }

void EncodeCodabar(std::string_view code, int wideModules, TStBarCodeInfo& out) {
    SymbolValues values;
    for (char c : code) {
        int v = CodabarValue(c);
        if (v < 0)
            throw E1DBarcodeError();
        values.Push(v);
    }
    for (int i = 0; i < values.Count(); ++i) {
        if (i > 0)
            out.Add(1, ekSpace);
        const auto v = static_cast<std::size_t>(values[i]);
        if (wideModules == 2)
            out.Append(kCodabarElements2[v].data(), 7);
        else
            out.AddNarrowWide(kCodabarPatterns[v], wideModules);
    }
}

std::array<int, 2> Code11CheckValues(const SymbolValues& data) {
    const int c = code11Sum(data, 10, 1) % 11;
    // K runs over the data followed by C, C taking the weight 1.
    const int k = (c + code11Sum(data, 9, 2)) % 11;
    return {c, k};
}

void EncodeCode11(std::string_view code, bool addCheckChar, int wideModules, TStBarCodeInfo& out) {
    SymbolValues values;
    for (char c : code) {
        int v = code11Value(c);
        if (v < 0)
            throw E1DBarcodeError();
        values.Push(v);
    }
    if (addCheckChar) {
        auto [c, k] = Code11CheckValues(values);
        values.Push(c);
        values.Push(k);
    }
    out.AddNarrowWide(kCode11StartStop, wideModules);
    out.Add(1, ekSpace);
    for (int i = 0; i < values.Count(); ++i) {
        const auto v = static_cast<std::size_t>(values[i]);
        if (wideModules == 2) {
            out.Append(kCode11Elements2[v].data(), 6);
        } else {
            out.AddNarrowWide(kCode11Patterns[v], wideModules);
            out.Add(1, ekSpace);
        }
    }
    out.AddNarrowWide(kCode11StartStop, wideModules);
}

} // namespace quill::barcode::linear
