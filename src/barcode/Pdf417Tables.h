#pragma once
// Fixed tables of PDF417 (ISO/IEC 15438): the text compaction submodes and the codeword clusters.

#include <array>
#include <cstdint>

namespace quill::barcode::pdf417 {

// Text compaction submodes (ISO/IEC 15438, table of text compaction submodes). Every character
// that has a text value has the same value in each submode that holds it.
enum Submode : std::uint8_t { smAlpha = 1, smLower = 2, smMixed = 4, smPunctuation = 8 };

struct TextEntry {
    std::uint8_t value;    // 0..28
    std::uint8_t submodes; // set of Submode; 0 = no text value
};

constexpr std::array<TextEntry, 128> makeTextTable() {
    std::array<TextEntry, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = {static_cast<std::uint8_t>(c - 'A'), smAlpha};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = {static_cast<std::uint8_t>(c - 'a'), smLower};
    t[' '] = {26, smAlpha | smLower | smMixed};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = {static_cast<std::uint8_t>(c - '0'), smMixed};
    // Mixed submode, values 10..24 (25..29 are the submode changes).
    constexpr const char mixed[] = "&\r\t,:#-.$/+%*=^";
    for (int i = 0; mixed[i]; ++i)
        t[static_cast<unsigned char>(mixed[i])] = {static_cast<std::uint8_t>(10 + i), smMixed};
    // Punctuation submode, values 0..28 (29 latches to Alpha).
    constexpr const char punct[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
    for (int i = 0; punct[i]; ++i) {
        auto& e = t[static_cast<unsigned char>(punct[i])];
        e.value = static_cast<std::uint8_t>(i);
        e.submodes |= smPunctuation;
    }
    return t;
}

inline constexpr std::array<TextEntry, 128> kTextTable = makeTextTable();

constexpr bool sharedValuesAgree() {
    // Characters present in both Mixed and Punctuation must keep one value.
    constexpr const char both[] = "\r\t,:-.$/*";
    constexpr std::uint8_t expected[] = {11, 12, 13, 14, 16, 17, 18, 19, 22};
    for (int i = 0; both[i]; ++i) {
        const auto& e = kTextTable[static_cast<unsigned char>(both[i])];
        if (e.value != expected[i] || e.submodes != (smMixed | smPunctuation)) return false;
    }
    return kTextTable['\n'].value == 15 && kTextTable['\''].value == 28 && kTextTable['^'].value == 24;
}
static_assert(sharedValuesAgree(), "PDF417 text submode table");

inline bool hasTextValue(unsigned char c) {
    return c < 128 && kTextTable[c].submodes != 0;
}

// Bar-space patterns of the 929 codewords in clusters 0, 3 and 6 (ISO/IEC 15438 codeword table):
// 17 modules, most significant bit the leftmost module, each pattern 4 bars and 4 spaces.
extern const std::array<std::array<std::uint32_t, 929>, 3> kClusters;

// Start and stop patterns as element widths, bar first.
inline constexpr char kStartPattern[] = "81111113";
inline constexpr char kStopPattern[] = "711311121";

} // namespace quill::barcode::pdf417
