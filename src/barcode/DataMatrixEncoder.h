#pragma once
// Data Matrix ECC 200 (ISO/IEC 16022).
//
// Input: any bytes. Characters 0-127 are ASCII, 128-255 are carried by the Upper Shift or in
// Base 256. With `Gs1` set the symbol starts with FNC1 (codeword 232) and every byte 0x1D (GS) in
// the data stands for an FNC1 separator, so GS1 element strings pass through unchanged.
//
// Encodation: the shortest codeword sequence over the six encodation schemes (ASCII with digit
// pairs, C40, Text, ANSI X12, EDIFACT, Base 256) is found by a search over (position, scheme)
// rather than the look-ahead of Annex P, so a mix such as "ABC123abc" never costs more than the
// look-ahead would give.
//
// Size: 24 square sizes 10x10 .. 144x144 and 6 rectangles 8x18 .. 16x48 (Table 7). Automatic size
// takes the smallest symbol the data fits (rectangles only when allowed); a fixed size refuses data
// that does not fit with a message naming both.
//
// Error correction: Reed-Solomon over GF(256) with the field polynomial x^8+x^5+x^3+x^2+1 (0x12D),
// generator roots 2^1 .. 2^k, interleaved in blocks as Table 7 gives.

#include "barcode/ModuleMatrix.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode {

struct TDataMatrixOptions {
    int Rows = 0; // with Columns: a fixed size; both 0 = the smallest that fits
    int Columns = 0;
    bool AllowRectangular = false; // automatic size may choose one of the six rectangles
    bool Gs1 = false;              // FNC1 first; 0x1D in the data is an FNC1 separator
};

enum class EDataMatrixError {
    None,
    DataTooLong, // more codewords than the largest (or the fixed) size holds
    BadSize,     // Rows x Columns is not a Data Matrix size
};

struct TDataMatrixResult {
    TModuleMatrix Matrix;
    std::vector<std::uint8_t> Codewords; // data codewords (with pads), then the interleaved check codewords
    int DataCodewords = 0;               // how many of Codewords are data
    EDataMatrixError Kind = EDataMatrixError::None;
    std::string Error;
    int Position = -1; // index of the first input byte that does not fit, when Kind is DataTooLong

    explicit operator bool() const { return Kind == EDataMatrixError::None; }
};

// One row of Table 7: the symbol, its data regions and the codeword budget.
struct TDataMatrixSize {
    int Rows;
    int Columns;
    int RegionRows; // data modules of one region, without the finder and clock pattern
    int RegionColumns;
    int DataCodewords;
    int ErrorCodewords;
    int Blocks; // interleaved Reed-Solomon blocks
};

// The 24 squares then the 6 rectangles, each group in increasing size.
std::span<const TDataMatrixSize> DataMatrixSizes();

TDataMatrixResult EncodeDataMatrix(std::string_view data, const TDataMatrixOptions& options = {});

// The data codewords as a symbol with room after them holds them: the encodation alone, without
// size choice, pads or error correction.
std::vector<std::uint8_t> DataMatrixDataCodewords(std::string_view data, bool gs1);

namespace dmrs {
// k check codewords of the data, Data Matrix field and generator.
void checkCodewords(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);
std::vector<std::uint8_t> checkCodewords(std::span<const std::uint8_t> data, int k);
// Value of the codeword sequence (first = highest power) at 2^1 .. 2^k; all zero for a valid block.
std::vector<int> syndromes(std::span<const std::uint8_t> codewords, int k);
} // namespace dmrs

} // namespace quill::barcode
