#pragma once
// TStBarCode: the linear barcode component. It turns a code text and a few settings into an
// element list (bars and spaces counted in modules) and lays that list out, with its
// human-readable text, as neutral geometry in a rectangle measured in inches. It is plain C++;
// the painter adapter (SymbolPainter.h) draws what it lays out.

#include "barcode/Component.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode {

// Raised for a character that Codabar, Code 11, Code 39, Code 93 or Code 128 cannot encode. The
// message stays "Barcode Error"; Reason() says what and where (the component fills it in when
// the error leaves it).
class E1DBarcodeError : public std::runtime_error {
public:
    E1DBarcodeError() : std::runtime_error("Barcode Error") { m_reason.kind = vrBadCharacter; }
    explicit E1DBarcodeError(TValidation reason)
        : std::runtime_error("Barcode Error"), m_reason(std::move(reason)) {}
    const TValidation& Reason() const { return m_reason; }

private:
    TValidation m_reason;
};

// Kind flags of one element. 8 is never used.
enum TStBarKind : std::uint8_t {
    ekSpace = 1,
    ekBar = 2,
    ekAddOnBar = 4,
    ekGuard = 16,
    ekAddOn = 32,
    ekGap = 64,
};
using TStBarKindSet = std::uint8_t;

struct TStBarData {
    std::int32_t Modules; // at least 1
    TStBarKindSet Kind;

    bool operator==(const TStBarData&) const = default;
};

// The element list, in drawing order from left to right. Its storage only grows, so a rebuild
// reuses it without allocating.
class TStBarCodeInfo {
public:
    void Clear() { m_count = 0; }
    void Add(std::int32_t modules, TStBarKindSet kind) { *Extend(1) = {modules, kind}; }
    int Count() const { return static_cast<int>(m_count); }
    const TStBarData& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    const TStBarData* begin() const { return m_items.data(); }
    const TStBarData* end() const { return m_items.data() + m_count; }

    // The three pattern-string routines every encoder fills the list with.
    // Module string: '1' a one-module element of `kind`, '0' a one-module space that keeps the
    // guard, add-on and gap flags of `kind`, any other digit d an element of d modules of `kind`.
    void AddModules(std::string_view pattern, TStBarKindSet kind);
    // Width string: digits are module counts, bar first, alternating bar and space.
    void AddWidths(std::string_view widths);
    // Narrow/wide string: '0' one module, '1' `wideModules` modules, bar first, alternating.
    void AddNarrowWide(std::string_view pattern, int wideModules);

    // Appends ready-made elements (the encoders keep their characters compiled this way).
    void Append(const TStBarData* items, std::size_t n) { std::copy_n(items, n, Extend(n)); }

    // Room for n more elements at the end; the caller fills all of them.
    TStBarData* Extend(std::size_t n) {
        if (m_count + n > m_items.size())
            m_items.resize(std::max<std::size_t>(2 * m_items.size(), m_count + n + 64));
        TStBarData* p = m_items.data() + m_count;
        m_count += n;
        return p;
    }

private:
    std::vector<TStBarData> m_items;
    std::size_t m_count = 0;
};

enum TStCode128CodeSubset : std::uint8_t { csCodeA, csCodeB, csCodeC };

class TStBarCode;

// One linear symbology as the linear component runs it: how a code is cased as it is set, encoded,
// checked and shown, and how its text stands beside the bars. Each is defined beside the others
// (LinearSymbologies.cpp) and named by its row of the table of symbologies, so the component has
// no branch per symbology.
struct TLinearEncoding {
    enum Case : std::uint8_t { kKeepCase, kUpperCase, kLowerCase };
    Case letterCase = kKeepCase;
    // Fills the element list from the component's code and settings; an uncodable character
    // raises E1DBarcodeError (or the integer-conversion error for the digit symbologies).
    void (*encode)(const TStBarCode& bc, TStBarCodeInfo& out) = nullptr;
    // Why the (cased) text cannot be encoded; may throw, the component turns that into vrOtherError.
    TValidation (*validate)(std::string_view text) = nullptr;
    // The human-readable text (stored text).
    std::string (*displayText)(const TStBarCode& bc) = nullptr;
    // 0: the text is one line under the bars; n: the digits stand in groups of n between the
    // guard bars (with TallGuardBars).
    int digitGroup = 0;
    bool firstDigitOutside = false; // the first digit stands left of the symbol (with TallGuardBars)
    bool lastDigitOutside = false;  // the last digit stands right of it (without an add-on)
    bool bearerBars = false;        // BearerBars frames the bars above and below
};

class TStBarCode final : public TStBarcodeComponent {
public:
    TStBarCode();
    TStBarCode(const TStBarCode&) = delete;
    TStBarCode& operator=(const TStBarCode&) = delete;
    ~TStBarCode() override;

    // Called after every change that needs a repaint (the owner hooks its canvas here).
    std::function<void()> OnChange;

    // Loading: setters store values but do not rebuild until EndLoad, which rebuilds once.
    void BeginLoad() { m_loading = true; }
    void EndLoad();

    TStBarCodeType BarCodeType() const { return m_type; }
    void SetBarCodeType(TStBarCodeType v);
    TStBarCodeType Symbology() const override { return m_type; }
    const std::string& Code() const override { return m_code; }
    void SetCode(std::string_view v) override;
    bool AddCheckChar() const { return m_addCheckChar; }
    void SetAddCheckChar(bool v);
    double BarWidth() const { return m_barWidth; }
    void SetBarWidth(double v);
    double BarToSpaceRatio() const { return m_barToSpaceRatio; }
    void SetBarToSpaceRatio(double v);
    int BarNarrowToWideRatio() const { return m_narrowToWide; }
    void SetBarNarrowToWideRatio(int v);
    bool BearerBars() const { return m_bearerBars; }
    void SetBearerBars(bool v);
    bool TallGuardBars() const { return m_tallGuardBars; }
    void SetTallGuardBars(bool v);
    bool ShowCode() const { return m_showCode; }
    void SetShowCode(bool v);
    TShowCodeStyle ShowCodeAlign() const { return m_showCodeAlign; }
    void SetShowCodeAlign(TShowCodeStyle v);
    bool ShowGuardChars() const { return m_showGuardChars; }
    void SetShowGuardChars(bool v);
    const std::string& SupplementalCode() const { return m_supplemental; }
    void SetSupplementalCode(std::string_view v);
    bool ExtendedSyntax() const { return m_extendedSyntax; }
    void SetExtendedSyntax(bool v);
    TStCode128CodeSubset Code128Subset() const { return m_code128Subset; }
    void SetCode128Subset(TStCode128CodeSubset v);
    std::uint32_t BarColor() const { return m_barColor; } // Windows RGB
    void SetBarColor(std::uint32_t v);
    std::uint32_t Color() const { return m_color; }
    void SetColor(std::uint32_t v);
    const TStBarFont& Font() const { return m_font; }
    void SetFont(const TStBarFont& v);

    const TStBarCodeInfo& Elements() const { return m_elements; }

    // Rebuilds the element list from Code and the settings; encoding errors propagate.
    void BuildElements();

    // Main symbol, gap and add-on widths added, in inches; 0 for an empty list.
    float GetSymbolWidth() const;
    // Sets BarWidth so that the symbol is `width` inches wide (no rebuild, no repaint).
    void FitToWidth(float width);
    ValidationResult ValidateCode(std::string_view text, bool reraise) const;
    TValidation Validate(std::string_view text) const override;

    double ModuleWidth() const override { return m_barWidth; }
    double SymbolWidth() const override { return GetSymbolWidth(); }
    double SymbolHeight() const override { return 0; }
    const TStBarFont* TextFont() const override { return &m_font; }
    const TSymbolGeometry& Draw(float left, float top, float width, float height,
                                const TStTextMeasure& measure) override;

    // The human-readable text as shown under the bars (stored text).
    std::string DisplayText() const;

    // Geometry of the symbol in the rectangle; Draw and the painter adapter use exactly this.
    TStBarLayout Layout(float left, float top, float width, float height,
                        const TStTextMeasure& measure) const;

    // The symbol's modules left to right as '1' (bar) and '0' (space), add-on included.
    std::string ModulePattern() const;

private:
    struct Widths {
        double bar, space;
    };
    Widths WorkingWidths() const;
    struct Totals {
        double main = 0, gap = 0, addOn = 0;
    };
    Totals SumElementWidths() const;
    void Changed(bool rebuild);
    struct GroupBounds {
        double leftStart = 0, leftEnd = 0, rightStart = 0, rightEnd = 0;
    };
    GroupBounds DigitGroupBounds(double startX) const;
    const TLinearEncoding& Encoding() const { return *symbologyInfo(m_type).encoding; }

    TStBarCodeType m_type = bcUPC_A;
    std::string m_code = "123456789012";
    bool m_addCheckChar = true;
    double m_barWidth = 0.012;
    double m_barToSpaceRatio = 1.0;
    int m_narrowToWide = 2;
    bool m_bearerBars = false;
    bool m_tallGuardBars = true;
    bool m_showCode = true;
    TShowCodeStyle m_showCodeAlign = csCenter;
    bool m_showGuardChars = false;
    std::string m_supplemental;
    bool m_extendedSyntax = false;
    TStCode128CodeSubset m_code128Subset = csCodeA;
    std::uint32_t m_barColor = 0x000000;
    std::uint32_t m_color = 0xFFFFFF;
    TStBarFont m_font;
    bool m_loading = false;

    TStBarCodeInfo m_elements;
    TSymbolGeometry m_drawn;
};

// Why `text` cannot be a code of the linear symbology (the letter case adjusted as SetCode
// adjusts it: Code 39 upper case, Codabar lower case); never throws.
TValidation ValidateLinearText(TStBarCodeType symbology, std::string_view text);

// Validation with a default component of the given symbology; any symbology of the table.
TValidation ValidateBarcodeText(TStBarCodeType symbology, std::string_view text);
// Its kind alone; the 2D symbologies are checked as their default component would encode them.
ValidationResult IsValidBarcodeText(TStBarCodeType symbology, std::string_view text);

// Markup names "UPCA" ... "MAXICODE"; an unknown name gives bcUPC_A.
std::string SymbologyName(TStBarCodeType t);
TStBarCodeType SymbologyFromName(std::string_view name);

} // namespace quill::barcode
