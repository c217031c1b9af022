#pragma once
// The one table of symbologies: code, markup name, display name, family and capabilities.
// Menus, the markup reader and validation dispatch all read it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quill::barcode {

enum TStBarCodeType : std::uint8_t {
    bcUPC_A = 0,
    bcUPC_E = 1,
    bcEAN_8 = 2,
    bcEAN_13 = 3,
    bcInterleaved2of5 = 4,
    bcCodabar = 5,
    bcCode11 = 6,
    bcCode39 = 7,
    bcCode93 = 8,
    bcCode128 = 9,
    bcPDF417 = 10,
    bcMaxiCode = 11,
};

struct SymbologyInfo {
    TStBarCodeType type;
    std::string_view markupName;  // "BarType" value in shape markup
    std::string_view displayName; // shown in menus and lists
    bool linear;
    bool supportsAddOn; // 2- and 5-digit supplements
};

inline constexpr std::array<SymbologyInfo, 12> kSymbologies = {{
    {bcUPC_A, "UPCA", "UPC-A", true, true},
    {bcUPC_E, "UPCE", "UPC-E", true, true},
    {bcEAN_8, "EAN8", "EAN-8", true, true},
    {bcEAN_13, "EAN13", "EAN-13", true, true},
    {bcInterleaved2of5, "INTER25", "Interleaved 2 of 5", true, false},
    {bcCodabar, "CODEBAR", "Codabar", true, false},
    {bcCode11, "CODE11", "Code 11", true, false},
    {bcCode39, "CODE39", "Code 39", true, false},
    {bcCode93, "CODE93", "Code 93", true, false},
    {bcCode128, "CODE128", "Code 128", true, false},
    {bcPDF417, "PDF417", "PDF417", false, false},
    {bcMaxiCode, "MAXICODE", "MaxiCode", false, false},
}};

constexpr bool verifySymbologyOrder() {
    for (std::size_t i = 0; i < kSymbologies.size(); ++i)
        if (kSymbologies[i].type != i) return false;
    return true;
}
static_assert(verifySymbologyOrder(), "kSymbologies must be indexed by TStBarCodeType");

constexpr const SymbologyInfo& symbologyInfo(TStBarCodeType t) {
    return kSymbologies[t];
}

// Case-insensitive lookup of a markup name ("code128" reads as Code 128).
constexpr std::optional<TStBarCodeType> symbologyFromMarkupName(std::string_view name) {
    for (const auto& s : kSymbologies) {
        if (s.markupName.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == s.markupName[i];
        }
        if (same) return s.type;
    }
    return std::nullopt;
}

} // namespace quill::barcode
