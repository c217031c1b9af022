#pragma once
// Fixed data of Data Matrix ECC 200 (ISO/IEC 16022).

#include "barcode/DataMatrixEncoder.h"

#include <array>
#include <cstdint>

namespace quill::barcode::datamatrix {

// Table 7, ECC 200 symbol attributes: symbol size, data region size, data and error correction
// codewords, interleaved blocks. Squares first, then rectangles.
// clang-format off
inline constexpr std::array<TDataMatrixSize, 30> kSymbolAttributes{{
    // rows  cols  region    data  check blocks
    {  10,   10,   8,   8,     3,    5,   1},
    {  12,   12,  10,  10,     5,    7,   1},
    {  14,   14,  12,  12,     8,   10,   1},
    {  16,   16,  14,  14,    12,   12,   1},
    {  18,   18,  16,  16,    18,   14,   1},
    {  20,   20,  18,  18,    22,   18,   1},
    {  22,   22,  20,  20,    30,   20,   1},
    {  24,   24,  22,  22,    36,   24,   1},
    {  26,   26,  24,  24,    44,   28,   1},
    {  32,   32,  14,  14,    62,   36,   1},
    {  36,   36,  16,  16,    86,   42,   1},
    {  40,   40,  18,  18,   114,   48,   1},
    {  44,   44,  20,  20,   144,   56,   1},
    {  48,   48,  22,  22,   174,   68,   1},
    {  52,   52,  24,  24,   204,   84,   2},
    {  64,   64,  14,  14,   280,  112,   2},
    {  72,   72,  16,  16,   368,  144,   4},
    {  80,   80,  18,  18,   456,  192,   4},
    {  88,   88,  20,  20,   576,  224,   4},
    {  96,   96,  22,  22,   696,  272,   4},
    { 104,  104,  24,  24,   816,  336,   6},
    { 120,  120,  18,  18,  1050,  408,   6},
    { 132,  132,  20,  20,  1304,  496,   8},
    { 144,  144,  22,  22,  1558,  620,  10},
    {   8,   18,   6,  16,     5,    7,   1},
    {   8,   32,   6,  14,    10,   11,   1},
    {  12,   26,  10,  24,    16,   14,   1},
    {  12,   36,  10,  16,    22,   18,   1},
    {  16,   36,  14,  16,    32,   24,   1},
    {  16,   48,  14,  22,    49,   28,   1},
}};
// clang-format on
inline constexpr int kSquareCount = 24;
inline constexpr int kMaxDataCodewords = 1558;
inline constexpr int kMaxCheckCodewordsPerBlock = 68;

// Each row must describe a symbol the placement of Annex F can fill: whole regions with their
// one-module finder and clock border, check codewords split evenly over the blocks, a block within
// the 255 codewords of the field, and a mapping matrix holding every codeword bit with either no
// module left over or the four of the fixed lower-right corner.
constexpr bool attributesConsistent() {
    for (const TDataMatrixSize& s : kSymbolAttributes) {
        if (s.Rows % (s.RegionRows + 2) != 0 || s.Columns % (s.RegionColumns + 2) != 0) return false;
        if (s.ErrorCodewords % s.Blocks != 0) return false;
        const int blockData = (s.DataCodewords + s.Blocks - 1) / s.Blocks;
        if (blockData + s.ErrorCodewords / s.Blocks > 255) return false;
        if (s.ErrorCodewords / s.Blocks > kMaxCheckCodewordsPerBlock) return false;
        const int cells = s.Rows / (s.RegionRows + 2) * s.RegionRows * (s.Columns / (s.RegionColumns + 2)) *
                          s.RegionColumns;
        const int bits = 8 * (s.DataCodewords + s.ErrorCodewords);
        if (cells != bits && cells != bits + 4) return false;
    }
    return true;
}
static_assert(attributesConsistent(), "Table 7 rows");
static_assert(kSymbolAttributes[kSquareCount - 1].DataCodewords == kMaxDataCodewords);

// Codewords of the ASCII encodation and the latches (the ASCII encodation values table).
inline constexpr std::uint8_t kPad = 129;
inline constexpr std::uint8_t kDigitPairBase = 130;
inline constexpr std::uint8_t kLatchC40 = 230;
inline constexpr std::uint8_t kLatchBase256 = 231;
inline constexpr std::uint8_t kFnc1 = 232;
inline constexpr std::uint8_t kUpperShift = 235;
inline constexpr std::uint8_t kLatchX12 = 238;
inline constexpr std::uint8_t kLatchText = 239;
inline constexpr std::uint8_t kLatchEdifact = 240;
inline constexpr std::uint8_t kUnlatchTriplets = 254; // leaves C40, Text and X12
inline constexpr int kEdifactUnlatch = 31;            // the 6-bit EDIFACT value that returns to ASCII

// Shift 2 values of C40 and Text (Annex C): FNC1 and the Upper Shift.
inline constexpr int kShift2Fnc1 = 27;
inline constexpr int kShift2UpperShift = 30;

} // namespace quill::barcode::datamatrix
