#pragma once
// Reed-Solomon error correction of the two 2D symbologies.
//
// PDF417 (ISO/IEC 15438) works in the prime field of 929 elements; the generator polynomial of
// level L has the 2^(L+1) roots 3^1 .. 3^k. MaxiCode (ISO/IEC 16023) works in GF(64) built on
// x^6 + x + 1, with the generator roots a^1 .. a^k. Both codes are systematic: the check codewords
// are the remainder of data(x) * x^k divided by the generator, written highest power first, so a
// complete codeword sequence read as a polynomial (first codeword = highest power) has every root of
// the generator as a zero. The syndrome functions test exactly that and serve the tests.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quill::barcode {

namespace pdf417rs {

inline constexpr int kPrime = 929;
inline constexpr int kMaxLevel = 8;

constexpr int checkCount(int level) {
    return 2 << level;
}

// Coefficients a[0..k-1] of the monic generator of a level (a[j] multiplies x^j; x^k is implied).
std::span<const std::uint16_t> generatorCoefficients(int level);

// The 2^(level+1) check codewords of the data codewords (values 0..928 expected; others are taken
// modulo 929 so that a bad raw codeword cannot corrupt the arithmetic).
std::vector<std::uint16_t> checkCodewords(std::span<const std::uint16_t> data, int level);

// Value of the whole sequence at 3^i for i = 1..k; all zero for a valid symbol.
std::vector<int> syndromes(std::span<const std::uint16_t> codewords, int level);

} // namespace pdf417rs

namespace maxirs {

// k check codewords (k = 10, 20 or 28 in MaxiCode; any k from 1 to 62 works).
std::vector<std::uint8_t> checkCodewords(std::span<const std::uint8_t> data, int k);
// The same, written to out (k = out.size()) without allocating.
void checkCodewords(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

// Value of the sequence at a^1 .. a^k.
std::vector<int> syndromes(std::span<const std::uint8_t> codewords, int k);

int multiply(int a, int b);

} // namespace maxirs

} // namespace quill::barcode
