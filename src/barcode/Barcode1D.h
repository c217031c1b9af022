#pragma once
// TStBarCode: the linear barcode component. It turns a code text and a few settings into an
// element list (bars and spaces counted in modules) and lays that list out, with its
// human-readable text, in a rectangle measured in inches. The encoders are plain C++; only
// PaintToRect (Barcode1DPainter.cpp) touches QPainter.

#include "barcode/Symbology.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace quill::barcode {

// Raised for a character that Codabar, Code 11, Code 39, Code 93 or Code 128 cannot encode.
class E1DBarcodeError : public std::runtime_error {
public:
    E1DBarcodeError() : std::runtime_error("Barcode Error") {}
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

enum TShowCodeStyle : std::uint8_t { csLeft, csCenter, csRight, csNone };
enum TStCode128CodeSubset : std::uint8_t { csCodeA, csCodeB, csCodeC };

// Result of checking a code text against a symbology.
enum ValidationResult : int {
    vrValid = 0,
    vrBadLength = 1,
    vrBadCharacter = 2,
    vrBadCheckChar = 3,
    vrOtherError = 4,
};
std::string_view ValidationResultText(ValidationResult r); // "bad length", ...

// Font of the human-readable text: face name, size in points, style bits (bold 1, italic 2,
// underline 4, strikeout 8).
struct TStBarFont {
    std::string Name = "Arial";
    double Size = 9.0;
    std::uint8_t Style = 0;

    bool operator==(const TStBarFont&) const = default;
};

// Text metrics in inches, supplied by whoever draws (the painter adapter measures with the real
// font; tests may supply fixed numbers).
class TStTextMeasure {
public:
    virtual ~TStTextMeasure() = default;
    virtual double TextHeight() const = 0;                   // height of "Yg0"
    virtual double TextWidth(std::string_view text) const = 0; // advance of a stored text
};

// What PaintToRect draws, in inches: filled rectangles for bars, single glyphs at explicit
// baseline positions, and at most one line of text in a box.
struct TStBarLayout {
    struct Rect {
        double x, y, w, h;
    };
    struct Glyph {
        char ch; // stored-text (Windows-1252) byte
        double x, baseline;
    };
    struct Line {
        std::string text; // stored text
        double x, y, w, h;
        TShowCodeStyle align;
    };
    std::vector<Rect> bars;
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
};

class TStBarCode {
public:
    TStBarCode();
    TStBarCode(const TStBarCode&) = delete;
    TStBarCode& operator=(const TStBarCode&) = delete;
    ~TStBarCode();

    // Called after every change that needs a repaint (the owner hooks its canvas here).
    std::function<void()> OnChange;

    // Loading: setters store values but do not rebuild until EndLoad, which rebuilds once.
    void BeginLoad() { m_loading = true; }
    void EndLoad();

    TStBarCodeType BarCodeType() const { return m_type; }
    void SetBarCodeType(TStBarCodeType v);
    const std::string& Code() const { return m_code; }
    void SetCode(std::string_view v);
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

    // The human-readable text as shown under the bars (stored text).
    std::string DisplayText() const;

    // Geometry of the symbol in the rectangle; PaintToRect draws exactly this.
    TStBarLayout Layout(float left, float top, float width, float height,
                        const TStTextMeasure& measure) const;

    // The surface PaintToRect draws on: a painter whose unit is one inch, and the ARGB colour of
    // bars and text. The component borrows the painter and never frees it.
    void SetDrawingSurface(QPainter* painter, std::uint32_t brushArgb);
    // Draws bars and text into (left, top, width, height), inches; no background.
    void PaintToRect(float left, float top, float width, float height);
    // What PaintToRect would cover, with the real font: the EAN/UPC digits stand outside the
    // symbol, so a picture of the symbol alone needs room for them. Inches, as a rectangle.
    TStBarLayout::Rect PaintedBounds(float left, float top, float width, float height) const;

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
    ValidationResult ValidateUnchecked(const std::string& text) const;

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
    QPainter* m_painter = nullptr;
    std::uint32_t m_brushArgb = 0xFF000000;
};

// Validation with a default component of the given symbology (linear symbologies only; 2D codes
// are valid to callers without a check).
ValidationResult IsValidBarcodeText(TStBarCodeType symbology, std::string_view text);

// Markup names "UPCA" ... "MAXICODE"; an unknown name gives bcUPC_A.
std::string SymbologyName(TStBarCodeType t);
TStBarCodeType SymbologyFromName(std::string_view name);

} // namespace quill::barcode
