#pragma once
// Character tables of the linear symbologies, copied as data from the published standards.
// Internal to the linear encoders.

#include "barcode/Barcode1D.h"

#include <array>
#include <string_view>

namespace quill::barcode::tables {

using SV = std::string_view;

// ISO/IEC 15420 (EAN/UPC), number sets A (odd parity), B (even parity) and C (right half), as
// 7-module strings, digit 0 first.
inline constexpr std::array<SV, 10> kEanSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                "0110001", "0101111", "0111011", "0110111", "0001011"};
inline constexpr std::array<SV, 10> kEanSetB = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                                "0111001", "0000101", "0010001", "0001001", "0010111"};
inline constexpr std::array<SV, 10> kEanSetC = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                                "1001110", "1010000", "1000100", "1001000", "1110100"};

// Parity rows: EAN-13 first digit (A/B for digits 2 to 7), UPC-E check digit (E/O for the six
// digits, number system 0), 5-digit add-on checksum (E/O), 2-digit add-on value mod 4.
inline constexpr std::array<SV, 10> kEan13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
inline constexpr std::array<SV, 10> kUpcEParity = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                                   "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
inline constexpr std::array<SV, 10> kAddOn5Parity = {"EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO",
                                                     "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE"};
inline constexpr std::array<SV, 4> kAddOn2Parity = {"OO", "OE", "EO", "EE"};

inline constexpr SV kEanGuard = "101";
inline constexpr SV kEanCentreGuard = "01010";
inline constexpr SV kUpcEEndGuard = "010101";
inline constexpr SV kAddOnStart = "1011";
inline constexpr SV kAddOnDelineator = "01";
inline constexpr SV kAddOnGap = "0000000";

// ISO/IEC 16388 (Code 39): the 44 characters in value order and their 9 elements
// (bar, space, ..., bar; '1' wide).
inline constexpr SV kCode39Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
inline constexpr std::array<SV, 44> kCode39Patterns = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};
static_assert(kCode39Alphabet.size() == kCode39Patterns.size());

// Code 93 (AIM USS-93): 43 characters, then the shifts ($) (%) (/) (+) as values 43 to 46; six
// widths each (bar first, 9 modules). Start and stop share one pattern.
inline constexpr SV kCode93Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
inline constexpr std::array<SV, 47> kCode93Patterns = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
inline constexpr SV kCode93Start = "111141";
inline constexpr SV kCode93Stop = "1111411"; // stop character plus the termination bar
static_assert(kCode93Alphabet.size() == 43);

// ISO/IEC 15417 (Code 128): values 0 to 105, six widths each (bar first, 11 modules), and the
// stop pattern with its termination bar.
inline constexpr std::array<SV, 106> kCode128Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
inline constexpr SV kCode128Stop = "2331112";

// ISO/IEC 16390 (Interleaved 2 of 5): five elements per digit, '1' wide.
inline constexpr std::array<SV, 10> kI25Patterns = {"00110", "10001", "01001", "11000", "00101",
                                                    "10100", "01100", "00011", "10010", "01010"};

// Codabar (AIM USS-Codabar / EN 798): 20 characters in value order, 7 elements, '1' wide.
inline constexpr SV kCodabarAlphabet = "0123456789-$:/.+abcd";
inline constexpr std::array<SV, 20> kCodabarPatterns = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};
static_assert(kCodabarAlphabet.size() == kCodabarPatterns.size());

// Code 11 (USD-8): digits and '-', 5 elements, '1' wide; start and stop share one pattern.
inline constexpr std::array<SV, 11> kCode11Patterns = {"00001", "10001", "01001", "11000", "00101", "10100",
                                                       "01100", "00011", "10010", "10000", "00100"};
inline constexpr SV kCode11StartStop = "00110";

// Value of each byte in an alphabet, -1 for bytes outside it.
constexpr std::array<signed char, 256> valueLookup(SV alphabet) {
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}
inline constexpr auto kCode39Values = valueLookup(kCode39Alphabet);
inline constexpr auto kCode93Values = valueLookup(kCode93Alphabet);
inline constexpr auto kCodabarValues = [] {
    auto t = valueLookup(kCodabarAlphabet);
    for (char c = 'A'; c <= 'D'; ++c)
        t[static_cast<unsigned char>(c)] = t[static_cast<unsigned char>(c - 'A' + 'a')];
    return t;
}();

// Compile-time checks that the copied tables hold what the standards say about them.
constexpr int widthSum(SV s) {
    int n = 0;
    for (char c : s)
        n += c - '0';
    return n;
}
constexpr int countOnes(SV s) {
    int n = 0;
    for (char c : s)
        n += c == '1';
    return n;
}
constexpr bool checkTables() {
    for (int d = 0; d < 10; ++d) {
        for (int m = 0; m < 7; ++m) {
            // C is A with every module inverted; B is C read backwards.
            if (kEanSetC[d][m] == kEanSetA[d][m] || kEanSetB[d][m] != kEanSetC[d][6 - m]) return false;
        }
        if (countOnes(kI25Patterns[d]) != 2) return false; // two of five wide
    }
    for (SV p : kCode39Patterns)
        if (p.size() != 9 || countOnes(p) != 3) return false; // three of nine wide
    for (SV p : kCode93Patterns)
        if (p.size() != 6 || widthSum(p) != 9) return false;
    for (SV p : kCode128Patterns)
        if (p.size() != 6 || widthSum(p) != 11) return false;
    for (SV p : kCodabarPatterns)
        if (p.size() != 7) return false;
    for (SV p : kCode11Patterns)
        if (p.size() != 5) return false;
    return widthSum(kCode128Stop) == 13 && widthSum(kCode93Start) == 9;
}
static_assert(checkTables(), "a linear symbology table differs from its standard's properties");

// The tables compiled into elements once, so that encoding a character is one copy. The
// two-width tables are compiled for the default wide element of two modules.
template <std::size_t N> using CompiledChar = std::array<TStBarData, N>;

template <std::size_t N> constexpr CompiledChar<N> compileModules(SV p, TStBarKindSet kind) {
    const auto spaceKind = static_cast<TStBarKindSet>((kind & ~(ekBar | ekAddOnBar | 8)) | ekSpace);
    CompiledChar<N> c{};
    for (std::size_t i = 0; i < N; ++i)
        c[i] = p[i] == '0' ? TStBarData{1, spaceKind} : TStBarData{p[i] - '0', kind};
    return c;
}
// Widths (or narrow/wide with `wide` modules for '1'), bar first; elements beyond the pattern
// are left for the caller.
template <std::size_t N> constexpr CompiledChar<N> compileWidths(SV p, int wide = 0) {
    CompiledChar<N> c{};
    for (std::size_t i = 0; i < p.size() && i < N; ++i) {
        const int modules = wide == 0 ? p[i] - '0' : (p[i] == '1' ? wide : 1);
        c[i] = {modules, i % 2 == 0 ? ekBar : ekSpace};
    }
    return c;
}
template <std::size_t N, std::size_t M, class F>
constexpr std::array<CompiledChar<N>, M> compileAll(const std::array<SV, M>& table, F compile) {
    std::array<CompiledChar<N>, M> out{};
    for (std::size_t i = 0; i < M; ++i)
        out[i] = compile(table[i]);
    return out;
}

inline constexpr auto kEanSetAElements =
    compileAll<7>(kEanSetA, [](SV p) { return compileModules<7>(p, ekBar); });
inline constexpr auto kEanSetBElements =
    compileAll<7>(kEanSetB, [](SV p) { return compileModules<7>(p, ekBar); });
inline constexpr auto kEanSetCElements =
    compileAll<7>(kEanSetC, [](SV p) { return compileModules<7>(p, ekBar); });
// Add-on digits (sets A and B) with the add-on flags.
inline constexpr auto kAddOnSetAElements =
    compileAll<7>(kEanSetA, [](SV p) { return compileModules<7>(p, ekAddOnBar | ekAddOn); });
inline constexpr auto kAddOnSetBElements =
    compileAll<7>(kEanSetB, [](SV p) { return compileModules<7>(p, ekAddOnBar | ekAddOn); });
// Code 39 characters with the narrow space that follows each of them.
inline constexpr auto kCode39Elements = compileAll<10>(kCode39Patterns, [](SV p) {
    auto c = compileWidths<10>(p, 2);
    c[9] = {1, ekSpace};
    return c;
});
inline constexpr auto kCode93Elements =
    compileAll<6>(kCode93Patterns, [](SV p) { return compileWidths<6>(p); });
inline constexpr auto kCode128Elements =
    compileAll<6>(kCode128Patterns, [](SV p) { return compileWidths<6>(p); });
inline constexpr auto kCodabarElements2 =
    compileAll<7>(kCodabarPatterns, [](SV p) { return compileWidths<7>(p, 2); });
// Code 11 characters with the narrow space that follows each of them.
inline constexpr auto kCode11Elements2 = compileAll<6>(kCode11Patterns, [](SV p) {
    auto c = compileWidths<6>(p, 2);
    c[5] = {1, ekSpace};
    return c;
});

// Interleaved 2 of 5 digit pairs (10 x first + second): bars of the first, spaces of the second.
inline constexpr auto kI25PairElements2 = [] {
    std::array<CompiledChar<10>, 100> out{};
    for (std::size_t pair = 0; pair < 100; ++pair) {
        SV bars = kI25Patterns[pair / 10], spaces = kI25Patterns[pair % 10];
        for (std::size_t k = 0; k < 5; ++k) {
            out[pair][2 * k] = {bars[k] == '1' ? 2 : 1, ekBar};
            out[pair][2 * k + 1] = {spaces[k] == '1' ? 2 : 1, ekSpace};
        }
    }
    return out;
}();

} // namespace quill::barcode::tables
