#pragma once
// Fixed tables of MaxiCode (ISO/IEC 16023): the five code sets and the module placement map.

#include <array>
#include <cstdint>

namespace quill::barcode::maxicode {

enum CodeSet : std::uint8_t { csA = 0, csB = 1, csC = 2, csD = 3, csE = 4 };

// Character held by each codeword value of each code set (ISO/IEC 16023, table of code sets);
// kFunction marks the values that are not characters (ECI, pad, shifts, latches, numeric shift).
inline constexpr std::int16_t kFunction = -1;
extern const std::array<std::array<std::int16_t, 64>, 5> kCodeSets;

// Value of a character (0..255) in each code set, or -1 when the set does not hold it.
struct CharValues {
    std::array<std::array<std::int8_t, 5>, 256> value;
};
extern const CharValues kCharValues;

inline constexpr int kRows = 33;
inline constexpr int kColumns = 30;
// Module placement (ISO/IEC 16023 symbol layout): -1 always dark, 0 always light, 1..864 the bit
// number (bit b is bit 5 - (b - 1) mod 6 of codeword (b - 1) div 6).
extern const std::array<std::array<std::int16_t, kColumns>, kRows> kModuleMap;

} // namespace quill::barcode::maxicode
