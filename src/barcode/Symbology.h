#pragma once
// The one table of symbologies: code, markup name, display name, family, capabilities and the
// factory of the component that draws it. Menus, the markup reader, the batch tool, the barcode
// shape and validation dispatch all read it; a new symbology is a component and one row here.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    bcQRCode = 12,
    bcDataMatrix = 13,
    bcGS1_128 = 14,
};

class TStBarcodeComponent;
struct TLinearEncoding;
using TComponentFactory = std::unique_ptr<TStBarcodeComponent> (*)(TStBarCodeType);

// The factories of the component families (each defined beside its component).
std::unique_ptr<TStBarcodeComponent> MakeLinearComponent(TStBarCodeType type);
std::unique_ptr<TStBarcodeComponent> MakePdf417Component(TStBarCodeType type);
std::unique_ptr<TStBarcodeComponent> MakeMaxiCodeComponent(TStBarCodeType type);
std::unique_ptr<TStBarcodeComponent> MakeQrCodeComponent(TStBarCodeType type);
std::unique_ptr<TStBarcodeComponent> MakeDataMatrixComponent(TStBarCodeType type);

// How the linear component encodes each linear symbology (LinearSymbologies.cpp; Barcode1D.h).
extern const TLinearEncoding kUpcAEncoding, kUpcEEncoding, kEan8Encoding, kEan13Encoding,
    kInterleaved2of5Encoding, kCodabarEncoding, kCode11Encoding, kCode39Encoding, kCode93Encoding,
    kCode128Encoding, kGs1128Encoding;

struct SymbologyInfo {
    TStBarCodeType type;
    std::string_view markupName;    // "BarType" value in shape markup
    std::string_view displayName;   // shown in menus and lists
    bool linear;                    // a row of bars (else a 2D symbol with its own size rules)
    bool supportsAddOn = false;     // 2- and 5-digit supplements
    bool optionalCheckChar = false; // AddCheckChar switches a check character on and off
    bool unitRatio = false;         // spaces are as wide as bars by definition
    bool wideToNarrow = false;      // the narrow-to-wide ratio of its two widths is a setting
    bool humanReadable = false;     // draws the code as text beside the bars
    TComponentFactory make = nullptr;
    const TLinearEncoding* encoding = nullptr; // linear symbologies: what the linear component runs
};

inline constexpr std::array<SymbologyInfo, 15> kSymbologies = {{
    {.type = bcUPC_A,
     .markupName = "UPCA",
     .displayName = "UPC-A",
     .linear = true,
     .supportsAddOn = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kUpcAEncoding},
    {.type = bcUPC_E,
     .markupName = "UPCE",
     .displayName = "UPC-E",
     .linear = true,
     .supportsAddOn = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kUpcEEncoding},
    {.type = bcEAN_8,
     .markupName = "EAN8",
     .displayName = "EAN-8",
     .linear = true,
     .supportsAddOn = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kEan8Encoding},
    {.type = bcEAN_13,
     .markupName = "EAN13",
     .displayName = "EAN-13",
     .linear = true,
     .supportsAddOn = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kEan13Encoding},
    {.type = bcInterleaved2of5,
     .markupName = "INTER25",
     .displayName = "Interleaved 2 of 5",
     .linear = true,
     .optionalCheckChar = true,
     .unitRatio = true,
     .wideToNarrow = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kInterleaved2of5Encoding},
    {.type = bcCodabar,
     .markupName = "CODEBAR",
     .displayName = "Codabar",
     .linear = true,
     .wideToNarrow = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kCodabarEncoding},
    {.type = bcCode11,
     .markupName = "CODE11",
     .displayName = "Code 11",
     .linear = true,
     .optionalCheckChar = true,
     .unitRatio = true,
     .wideToNarrow = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kCode11Encoding},
    {.type = bcCode39,
     .markupName = "CODE39",
     .displayName = "Code 39",
     .linear = true,
     .optionalCheckChar = true,
     .unitRatio = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kCode39Encoding},
    {.type = bcCode93,
     .markupName = "CODE93",
     .displayName = "Code 93",
     .linear = true,
     .optionalCheckChar = true,
     .unitRatio = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kCode93Encoding},
    {.type = bcCode128,
     .markupName = "CODE128",
     .displayName = "Code 128",
     .linear = true,
     .unitRatio = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kCode128Encoding},
    {.type = bcPDF417,
     .markupName = "PDF417",
     .displayName = "PDF417",
     .linear = false,
     .make = MakePdf417Component},
    {.type = bcMaxiCode,
     .markupName = "MAXICODE",
     .displayName = "MaxiCode",
     .linear = false,
     .make = MakeMaxiCodeComponent},
    {.type = bcQRCode,
     .markupName = "QRCODE",
     .displayName = "QR Code",
     .linear = false,
     .make = MakeQrCodeComponent},
    {.type = bcDataMatrix,
     .markupName = "DATAMATRIX",
     .displayName = "Data Matrix",
     .linear = false,
     .make = MakeDataMatrixComponent},
    {.type = bcGS1_128,
     .markupName = "GS1-128",
     .displayName = "GS1-128",
     .linear = true,
     .unitRatio = true,
     .humanReadable = true,
     .make = MakeLinearComponent,
     .encoding = &kGs1128Encoding},
}};

constexpr bool verifySymbologyTable() {
    for (std::size_t i = 0; i < kSymbologies.size(); ++i)
        if (kSymbologies[i].type != i || kSymbologies[i].make == nullptr ||
            kSymbologies[i].linear != (kSymbologies[i].encoding != nullptr))
            return false;
    return true;
}
static_assert(
    verifySymbologyTable(),
    "kSymbologies must be indexed by TStBarCodeType, each with a factory, linear ones with an encoding");

constexpr bool isSymbology(int t) {
    return t >= 0 && static_cast<std::size_t>(t) < kSymbologies.size();
}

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

// The markup names of the symbologies with the given capability, separated by `separator`
// ("UPCA, UPCE, EAN8, EAN13" for the add-on), for messages and help texts.
template <class Predicate> std::string markupNamesWhere(Predicate p, std::string_view separator = ", ") {
    std::string s;
    for (const auto& info : kSymbologies)
        if (p(info)) {
            if (!s.empty()) s += separator;
            s += info.markupName;
        }
    return s;
}

} // namespace quill::barcode
