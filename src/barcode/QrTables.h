#pragma once
// Fixed data of QR Code (ISO/IEC 18004:2015). Error correction levels are indexed L, M, Q, H = 0..3.

#include <array>
#include <cstdint>

namespace quill::barcode::qrtables {

inline constexpr int kVersions = 40;

// Error correction codewords per block, Table 9 (the same count for every block of a symbol).
inline constexpr std::array<std::array<std::uint8_t, kVersions>, 4> kEcCodewordsPerBlock = {{
    {7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};

// Number of error correction blocks, Table 9. Where the table lists two block sizes, the longer
// blocks hold one data codeword more and come last.
inline constexpr std::array<std::array<std::uint8_t, kVersions>, 4> kBlockCount = {{
    {1, 1, 1, 1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

constexpr int symbolSize(int version) {
    return 4 * version + 17;
}

constexpr int alignmentCount(int version) {
    return version < 2 ? 0 : version / 7 + 2;
}

// Centre coordinates of the alignment patterns, Annex E: the first at 6, the last 7 in from the far
// edge, the others evenly spaced back from the last by an even step (version 32 is the one exception
// to the rounding). Returns the number of coordinates written.
constexpr int alignmentPositions(int version, std::array<int, 7>& out) {
    const int n = alignmentCount(version);
    if (n == 0) return 0;
    const int step = version == 32 ? 26 : (version * 4 + n * 2 + 1) / (2 * n - 2) * 2;
    out[0] = 6;
    for (int i = n - 1, pos = symbolSize(version) - 7; i >= 1; --i, pos -= step)
        out[i] = pos;
    return n;
}

// Codewords of a version (data and error correction, remainder bits excluded), Table 1: the modules
// left after the function patterns, format and version information, divided by 8.
constexpr int totalCodewords(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int n = alignmentCount(version);
        modules -= (25 * n - 10) * n - 55;
        if (version >= 7) modules -= 36;
    }
    return modules / 8;
}

constexpr int dataCodewords(int version, int level) {
    return totalCodewords(version) -
           kEcCodewordsPerBlock[level][version - 1] * kBlockCount[level][version - 1];
}

// Data capacities of Table 7 at the ends of the range pin the two tables above.
static_assert(totalCodewords(1) == 26 && totalCodewords(7) == 196 && totalCodewords(40) == 3706);
static_assert(dataCodewords(1, 0) == 19 && dataCodewords(1, 1) == 16 && dataCodewords(1, 2) == 13 &&
              dataCodewords(1, 3) == 9);
static_assert(dataCodewords(40, 0) == 2956 && dataCodewords(40, 1) == 2334 && dataCodewords(40, 2) == 1666 &&
              dataCodewords(40, 3) == 1276);
static_assert(dataCodewords(10, 1) == 216 && dataCodewords(27, 1) == 1128 && dataCodewords(27, 2) == 808);

constexpr bool alignmentMatches(int version, std::array<int, 7> expected, int n) {
    std::array<int, 7> got{};
    if (alignmentPositions(version, got) != n) return false;
    for (int i = 0; i < n; ++i)
        if (got[i] != expected[i]) return false;
    return true;
}
// Rows of Table E.1.
static_assert(alignmentMatches(2, {6, 18}, 2) && alignmentMatches(7, {6, 22, 38}, 3));
static_assert(alignmentMatches(32, {6, 34, 60, 86, 112, 138}, 6));
static_assert(alignmentMatches(36, {6, 24, 50, 76, 102, 128, 154}, 7));
static_assert(alignmentMatches(40, {6, 30, 58, 86, 114, 142, 170}, 7));

// Format information, 7.9: two level bits (L 01, M 00, Q 11, H 10) and three mask bits, extended by
// the (15,5) BCH code with generator 0x537 and masked with 0x5412 so that it is never all zero.
inline constexpr std::array<int, 4> kLevelBits = {1, 0, 3, 2};

constexpr int formatBits(int level, int mask) {
    const int data = kLevelBits[level] << 3 | mask;
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | (rem & 0x3ff)) ^ 0x5412;
}
// Table C.1: M with mask 0 reads 101010000010010; L with mask 0 reads 111011111000100.
static_assert(formatBits(1, 0) == 0x5412 && formatBits(0, 0) == 0x77c4);

// Version information, 7.10: six version bits extended by the (18,6) BCH code with generator 0x1F25.
constexpr int versionBits(int version) {
    int rem = version;
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1f25);
    return version << 12 | (rem & 0xfff);
}
// Table D.1.
static_assert(versionBits(7) == 0x07c94 && versionBits(40) == 0x28c69);

} // namespace quill::barcode::qrtables
