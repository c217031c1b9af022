/*
 * Implements the linear barcode component: the pattern helpers that fill the element list, the
 * symbology name lookups, the setters, encoding, validation and layout. Each setter ignores an
 * unchanged or out-of-range value, stores the rest and calls Changed, which rebuilds the element
 * list when the value affects it and then fires OnChange. BuildElements hands the work to the
 * symbology's TLinearEncoding row, so there is no branch per symbology. BeginLoad holds back
 * rebuilds until EndLoad rebuilds once. The width sums, ModulePattern, DigitGroupBounds and Layout
 * all read the list and turn module counts into positions using the bar and space widths.
 */
#include "barcode/Barcode1D.h"

#include "barcode/LinearEncoders.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quill::barcode {

// ---- element list -------------------------------------------------------------------------

void TStBarCodeInfo::AddModules(std::string_view pattern, TStBarKindSet kind) {
    // Strips the bar, add-on-bar and 8 flags and adds ekSpace, so a '0' keeps guard, add-on and
    // gap flags; e.g. kind ekGuard|ekBar (18) gives 18 & ~14 = 16, then 16 | 1 = 17.
    const auto spaceKind = static_cast<TStBarKindSet>((kind & ~(ekBar | ekAddOnBar | 8)) | ekSpace);
    TStBarData* out = Extend(pattern.size());
    for (char c : pattern) {
        if (c == '0')
            *out++ = {1, spaceKind};
        else
            *out++ = {c - '0', kind};
    }
}

// Bar or space follows position parity, not the digit; e.g. "2112" gives bar 2, space 1, bar 1,
// space 2.
void TStBarCodeInfo::AddWidths(std::string_view widths) {
    TStBarData* out = Extend(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        *out++ = {widths[i] - '0', i % 2 == 0 ? ekBar : ekSpace};
}

// E.g. "0110" with wideModules 3 gives bar 1, space 3, bar 3, space 1.
void TStBarCodeInfo::AddNarrowWide(std::string_view pattern, int wideModules) {
    TStBarData* out = Extend(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i)
        *out++ = {pattern[i] == '1' ? wideModules : 1, i % 2 == 0 ? ekBar : ekSpace};
}

// ---- names --------------------------------------------------------------------------------

std::string SymbologyName(TStBarCodeType t) {
    // A type past the end of the table gives an empty name.
    if (t >= kSymbologies.size()) return {};
    return std::string(kSymbologies[t].markupName);
}

TStBarCodeType SymbologyFromName(std::string_view name) {
    // Unknown names fall back to bcUPC_A rather than failing.
    return symbologyFromMarkupName(name).value_or(bcUPC_A);
}

// ---- component ----------------------------------------------------------------------------

namespace {

bool forcesUnitRatio(TStBarCodeType t) {
    return symbologyInfo(t).unitRatio;
}

std::string casedFor(TStBarCodeType t, std::string_view text) {
    std::string s(text);
    // The case rule comes from the symbology's encoding row; kKeepCase leaves the text untouched.
    const TLinearEncoding::Case letterCase = symbologyInfo(t).encoding->letterCase;
    if (letterCase == TLinearEncoding::kUpperCase)
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (letterCase == TLinearEncoding::kLowerCase)
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TStBarCode::TStBarCode() {
    // Builds at once, so a fresh component already holds the elements of the default code
    // "123456789012".
    BuildElements();
}

TStBarCode::~TStBarCode() = default;

std::unique_ptr<TStBarcodeComponent> MakeLinearComponent(TStBarCodeType type) {
    auto c = std::make_unique<TStBarCode>();
    // Loading first, so the type and code changes below do not each rebuild; EndLoad rebuilds
    // once.
    c->BeginLoad();
    c->SetBarCodeType(type);
    // The default code is digits; a symbology that cannot take it (GS1-128 wants AIs in brackets)
    // starts empty rather than refused.
    if (!c->Validate(c->Code()).Valid()) c->SetCode("");
    c->EndLoad();
    return c;
}

void TStBarCode::EndLoad() {
    // The flag is cleared before Changed, or Changed would skip the rebuild; an encoding error
    // propagates from here.
    m_loading = false;
    Changed(true);
}

// Pass rebuild false for settings that leave module counts unchanged (width, colours, font, text
// options). OnChange fires even while loading.
void TStBarCode::Changed(bool rebuild) {
    if (rebuild && !m_loading) BuildElements();
    if (OnChange) OnChange();
}

void TStBarCode::SetBarCodeType(TStBarCodeType v) {
    // The 2D symbologies have components of their own.
    if (v == m_type || !isSymbology(v) || !symbologyInfo(v).linear) return;
    m_type = v;
    // Forcing the ratio here means a later SetBarToSpaceRatio cannot move it off 1.0 for this
    // symbology.
    if (forcesUnitRatio(v)) m_barToSpaceRatio = 1.0;
    Changed(true);
}

void TStBarCode::SetCode(std::string_view v) {
    // Casing uses the current type, and the comparison is on the cased text, so "abc" over a
    // stored "ABC" in an upper-case symbology changes nothing.
    std::string cased = casedFor(m_type, v);
    if (cased == m_code) return;
    m_code = std::move(cased);
    Changed(true);
}

void TStBarCode::SetAddCheckChar(bool v) {
    if (v == m_addCheckChar) return;
    m_addCheckChar = v;
    Changed(true);
}

void TStBarCode::SetBarWidth(double v) {
    // !(v > 0) also rejects NaN. No rebuild: widths are applied only when measuring.
    if (!(v > 0) || v == m_barWidth) return;
    m_barWidth = v;
    Changed(false);
}

void TStBarCode::SetBarToSpaceRatio(double v) {
    // For a unit-ratio symbology every input becomes 1.0, which already matches, so the call
    // returns unchanged.
    if (forcesUnitRatio(m_type)) v = 1.0;
    if (!(v > 0) || v == m_barToSpaceRatio) return;
    m_barToSpaceRatio = v;
    Changed(true);
}

void TStBarCode::SetBarNarrowToWideRatio(int v) {
    // A wide element of one module would be indistinguishable from a narrow one.
    if (v < 2 || v == m_narrowToWide) return;
    m_narrowToWide = v;
    Changed(true);
}

void TStBarCode::SetBearerBars(bool v) {
    if (v == m_bearerBars) return;
    m_bearerBars = v;
    Changed(false);
}

void TStBarCode::SetTallGuardBars(bool v) {
    if (v == m_tallGuardBars) return;
    m_tallGuardBars = v;
    Changed(false);
}

void TStBarCode::SetShowCode(bool v) {
    if (v == m_showCode) return;
    m_showCode = v;
    Changed(false);
}

void TStBarCode::SetShowCodeAlign(TShowCodeStyle v) {
    // Values past csNone are ignored; csNone also turns ShowCode off and any other alignment turns
    // it on.
    if (v > csNone) return;
    m_showCodeAlign = v;
    m_showCode = v != csNone;
}

void TStBarCode::SetShowGuardChars(bool v) {
    if (v == m_showGuardChars) return;
    m_showGuardChars = v;
    Changed(false);
}

void TStBarCode::SetSupplementalCode(std::string_view v) {
    // Keeps the first five characters when there are at least five, otherwise the first two;
    // "12345678" gives "12345", "1234" gives "12", "7" gives "".
    std::string kept;
    if (v.size() >= 5)
        kept = v.substr(0, 5);
    else if (v.size() >= 2)
        kept = v.substr(0, 2);
    if (kept == m_supplemental) return;
    m_supplemental = std::move(kept);
    Changed(true);
}

void TStBarCode::SetExtendedSyntax(bool v) {
    if (v == m_extendedSyntax) return;
    m_extendedSyntax = v;
    Changed(true);
}

void TStBarCode::SetCode128Subset(TStCode128CodeSubset v) {
    // Values past csCodeC are ignored.
    if (v == m_code128Subset || v > csCodeC) return;
    m_code128Subset = v;
    Changed(true);
}

void TStBarCode::SetBarColor(std::uint32_t v) {
    if (v == m_barColor) return;
    m_barColor = v;
    Changed(false);
}

void TStBarCode::SetColor(std::uint32_t v) {
    if (v == m_color) return;
    m_color = v;
    Changed(false);
}

void TStBarCode::SetFont(const TStBarFont& v) {
    if (v == m_font) return;
    m_font = v;
    Changed(false);
}

void TStBarCode::BuildElements() {
    // Cleared first, so an empty code or a load in progress leaves an empty list.
    m_elements.Clear();
    if (m_code.empty() || m_loading) return;
    try {
        Encoding().encode(*this, m_elements);
    } catch (const E1DBarcodeError&) {
        // The encoders only know that a character failed; the reason says which.
        TValidation reason = Encoding().validate(m_code);
        // If validation finds nothing wrong, the original error is rethrown unchanged.
        if (reason.Valid()) throw;
        throw E1DBarcodeError(std::move(reason));
    }
}

// ---- validation ---------------------------------------------------------------------------

TValidation ValidateLinearText(TStBarCodeType symbology, std::string_view text) {
    // Unknown and 2D symbologies are refused here; the exception handler below turns anything
    // validate throws into vrOtherError.
    if (!isSymbology(symbology) || !symbologyInfo(symbology).linear)
        return TValidation::Other("not a linear symbology");
    try {
        return symbologyInfo(symbology).encoding->validate(casedFor(symbology, text));
    } catch (const std::exception& e) {
        return TValidation::Other(e.what());
    }
}

TValidation TStBarCode::Validate(std::string_view text) const {
    return ValidateLinearText(m_type, text);
}

ValidationResult TStBarCode::ValidateCode(std::string_view text, bool reraise) const {
    return Validate(text).kind;
}

TValidation ValidateBarcodeText(TStBarCodeType symbology, std::string_view text) {
    if (!isSymbology(symbology)) return TValidation::Other("unknown symbology");
    if (symbologyInfo(symbology).linear) return ValidateLinearText(symbology, text);
    // A 2D symbology builds a fresh default component on every call just to validate.
    return MakeComponent(symbology)->Validate(text);
}

ValidationResult IsValidBarcodeText(TStBarCodeType symbology, std::string_view text) {
    return ValidateBarcodeText(symbology, text).kind;
}

// ---- text ---------------------------------------------------------------------------------

std::string TStBarCode::DisplayText() const {
    return Encoding().displayText(*this);
}

// ---- measuring and layout -----------------------------------------------------------------

TStBarCode::Widths TStBarCode::WorkingWidths() const {
    // Space width is bar width divided by the ratio; 0.012 with ratio 2 gives a 0.006 space
    // module.
    return {m_barWidth, m_barWidth / m_barToSpaceRatio};
}

TStBarCode::Totals TStBarCode::SumElementWidths() const {
    const Widths w = WorkingWidths();
    Totals t;
    for (const TStBarData& e : m_elements) {
        // Each element is modules times its width; gap wins over add-on, and anything else counts
        // as main symbol.
        const double width = e.Modules * ((e.Kind & ekSpace) ? w.space : w.bar);
        if (e.Kind & ekGap)
            t.gap += width;
        else if (e.Kind & ekAddOn)
            t.addOn += width;
        else
            t.main += width;
    }
    return t;
}

float TStBarCode::GetSymbolWidth() const {
    const Totals t = SumElementWidths();
    return static_cast<float>(t.main + t.gap + t.addOn);
}

void TStBarCode::FitToWidth(float width) {
    double bars = 0, spaces = 0;
    for (const TStBarData& e : m_elements)
        ((e.Kind & ekSpace) ? spaces : bars) += e.Modules;
    // Total width is barWidth × (bars + spaces / ratio); e.g. 45 bar and 50 space modules at ratio
    // 1 for 1.14 inches gives 1.14 / 95 = 0.012. An empty list leaves BarWidth as it was.
    const double modules = spaces / m_barToSpaceRatio + bars;
    if (modules <= 0) return;
    const double w = width / modules;
    if (w > 0) m_barWidth = w;
}

std::string TStBarCode::ModulePattern() const {
    std::string s;
    for (const TStBarData& e : m_elements)
        s.append(static_cast<std::size_t>(e.Modules), (e.Kind & ekSpace) ? '0' : '1');
    return s;
}

// x is each bar's right edge, because its modules are counted before x is taken. The first group
// opening and closing fill the left bounds, any later ones the right.
TStBarCode::GroupBounds TStBarCode::DigitGroupBounds(double startX) const {
    const Widths w = WorkingWidths();
    GroupBounds g;
    bool insideDigits = false, leftStartSet = false, leftEndSet = false;
    double bars = 0, spaces = 0;
    for (const TStBarData& e : m_elements) {
        if (e.Kind & ekSpace) {
            spaces += e.Modules;
            continue;
        }
        bars += e.Modules;
        const double x = startX + bars * w.bar + spaces * w.space;
        // Without tall guards, guard bars fall to the branch below like data bars, so no group
        // ever closes.
        if ((e.Kind & ekGuard) && m_tallGuardBars) {
            if (insideDigits) {
                (leftEndSet ? g.rightEnd : g.leftEnd) = x;
                leftEndSet = true;
                insideDigits = false;
            }
        } else if (e.Kind & (ekBar | ekGuard)) {
            if (!insideDigits) {
                (leftStartSet ? g.rightStart : g.leftStart) = x;
                leftStartSet = true;
                insideDigits = true;
            }
        }
    }
    return g;
}

const TSymbolGeometry& TStBarCode::Draw(float left, float top, float width, float height,
                                        const TStTextMeasure& measure) {
    // Keeps the layout in m_drawn, so the returned reference lasts until the next Draw.
    m_drawn = Layout(left, top, width, height, measure);
    return m_drawn;
}

TStBarLayout TStBarCode::Layout(float left, float top, float width, float height,
                                const TStTextMeasure& measure) const {
    TStBarLayout out;
    const TLinearEncoding& encoding = Encoding();
    const double L = left, T = top, H = height;
    const Widths w = WorkingWidths();
    const Totals tot = SumElementWidths();
    const double th = measure.TextHeight();
    double barTop = T, barH = H, guardExt = 0, addOnDrop = 0;

    const bool addOnFamily = Info().supportsAddOn;
    const bool showText = m_showCode && m_showCodeAlign != csNone && !m_code.empty();
    if (showText) {
        std::string text = DisplayText();
        // With H = 1 and th = 0.2: barH = 0.75, guardExt = min(0.075, 0.05) = 0.05, q = 0.1875,
        // addOnDrop = 0.3875, baseline T + 0.95.
        barH = H - 1.25 * th;
        guardExt = std::min(0.1 * barH, th / 4);
        const double q = barH / 4;
        // Without text there is nothing to drop the add-on bars below, so they keep full height.
        addOnDrop = q + th;
        const double baseline = T + barH + th;

        auto spread = [&](std::string_view chars, double boxLeft, double boxWidth, double base) {
            // At most 512 characters, spaced over 95% of the box from its left edge; a single
            // character gets spacing 0 and sits at boxLeft.
            const std::size_t n = std::min<std::size_t>(chars.size(), 512);
            const double spacing = n >= 2 ? 0.95 * boxWidth / static_cast<double>(n) : 0;
            for (std::size_t i = 0; i < n; ++i)
                out.glyphs.push_back({chars[i], boxLeft + static_cast<double>(i) * spacing, base});
        };

        if (encoding.firstDigitOutside && m_tallGuardBars && !text.empty()) {
            const char first = text.front();
            // The first digit is right-aligned against the symbol's left edge by its measured
            // width. The last digit goes out only when there is no supplement, at the main
            // symbol's right edge.
            out.glyphs.push_back({first, L - measure.TextWidth(std::string_view(&first, 1)), baseline});
            text.erase(0, 1);
            if (encoding.lastDigitOutside && m_supplemental.empty() && !text.empty()) {
                out.glyphs.push_back({text.back(), L + tot.main, baseline});
                text.pop_back();
            }
        }
        if (addOnFamily && !m_supplemental.empty())
            spread(m_supplemental, L + tot.main + tot.gap, tot.addOn, T + q + 0.9 * th);
        if (encoding.digitGroup > 0 && m_tallGuardBars) {
            const auto n = static_cast<std::size_t>(encoding.digitGroup);
            const GroupBounds g = DigitGroupBounds(L);
            const std::string_view all(text);
            // The first n characters go to the left group; the rest go right only when more than n
            // + 1 remain, e.g. 12 characters with n = 6 split 6 and 6.
            spread(all.substr(0, std::min(n, all.size())), g.leftStart, g.leftEnd - g.leftStart, baseline);
            if (all.size() > n + 1) spread(all.substr(n), g.rightStart, g.rightEnd - g.rightStart, baseline);
        } else {
            // Otherwise one line across the main symbol's width, with the chosen alignment.
            out.lines.push_back({text, L, T + barH + guardExt, tot.main, H, m_showCodeAlign});
        }
    }

    const double symbolWidth = tot.main + tot.gap + tot.addOn;
    if (encoding.bearerBars && m_bearerBars && m_elements.Count() > 0) {
        // Bearers are three bar widths thick and start one bar width left of the symbol; the bars
        // shrink by both and start under the top one. With BarWidth 0.012, d = 0.036.
        const double d = 3 * m_barWidth;
        barH -= 2 * d;
        out.bars.push_back({L - m_barWidth, T, symbolWidth + m_barWidth, d});
        out.bars.push_back({L - m_barWidth, T + d + barH, symbolWidth + m_barWidth, d});
        barTop = T + d;
    }

    double bars = 0, spaces = 0;
    for (const TStBarData& e : m_elements) {
        // Here x is the element's left edge, taken before its modules are counted, unlike
        // DigitGroupBounds.
        const double x = L + bars * w.bar + spaces * w.space;
        if (e.Kind & ekSpace) {
            spaces += e.Modules;
            continue;
        }
        bars += e.Modules;
        const double bw = e.Modules * m_barWidth;
        TStBarLayout::Rect r;
        // Tall guards reach 2 × guardExt below the other bars into the text area. Add-on bars
        // start addOnDrop lower. Any other element draws nothing.
        if ((e.Kind & ekGuard) && m_tallGuardBars)
            r = {x, barTop, bw, barH + 2 * guardExt};
        else if (e.Kind & (ekBar | ekGuard))
            r = {x, barTop, bw, barH};
        else if (e.Kind & ekAddOnBar)
            r = {x, barTop + addOnDrop, bw, barH - addOnDrop};
        else
            continue;
        // Touching bars of one height become one rectangle, so no seam can show between them.
        if (!out.bars.empty()) {
            TStBarLayout::Rect& p = out.bars.back();
            // A 1e-9 tolerance, since edges built from floating sums rarely match exactly.
            if (p.y == r.y && p.h == r.h && std::abs(p.x + p.w - r.x) < 1e-9) {
                p.w = r.x + r.w - p.x;
                continue;
            }
        }
        out.bars.push_back(r);
    }
    return out;
}

} // namespace quill::barcode
