#include "barcode/Barcode1D.h"

#include "barcode/LinearEncoders.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quill::barcode {

// ---- element list -------------------------------------------------------------------------

void TStBarCodeInfo::AddModules(std::string_view pattern, TStBarKindSet kind) {
    const auto spaceKind = static_cast<TStBarKindSet>((kind & ~(ekBar | ekAddOnBar | 8)) | ekSpace);
    TStBarData* out = Extend(pattern.size());
    for (char c : pattern) {
        if (c == '0')
            *out++ = {1, spaceKind};
        else
            *out++ = {c - '0', kind};
    }
}

void TStBarCodeInfo::AddWidths(std::string_view widths) {
    TStBarData* out = Extend(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        *out++ = {widths[i] - '0', i % 2 == 0 ? ekBar : ekSpace};
}

void TStBarCodeInfo::AddNarrowWide(std::string_view pattern, int wideModules) {
    TStBarData* out = Extend(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i)
        *out++ = {pattern[i] == '1' ? wideModules : 1, i % 2 == 0 ? ekBar : ekSpace};
}

// ---- names --------------------------------------------------------------------------------

std::string SymbologyName(TStBarCodeType t) {
    if (t >= kSymbologies.size()) return {};
    return std::string(kSymbologies[t].markupName);
}

TStBarCodeType SymbologyFromName(std::string_view name) {
    return symbologyFromMarkupName(name).value_or(bcUPC_A);
}

// ---- component ----------------------------------------------------------------------------

namespace {

bool forcesUnitRatio(TStBarCodeType t) {
    return symbologyInfo(t).unitRatio;
}

std::string casedFor(TStBarCodeType t, std::string_view text) {
    std::string s(text);
    if (t == bcCode39)
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (t == bcCodabar)
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Check digit text when `digits` can carry one (display only: it never throws).
std::string checkDigitText(std::string_view digits) {
    if (!allDigits(digits)) return {};
    return std::string(1, static_cast<char>('0' + linear::EanCheckDigit(digits)));
}

// The first character of `text` that `accepts` refuses, as a reason; valid when there is none.
template <class Accepts> TValidation firstRefused(std::string_view text, Accepts accepts) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!accepts(i, text[i])) return TValidation::Character(text, i);
    return TValidation::Ok();
}

bool isDigit(std::size_t, char c) {
    return c >= '0' && c <= '9';
}

TValidation validateEan(std::string_view text, std::size_t dataLength) {
    if (TValidation v = firstRefused(text, isDigit); !v.Valid()) return v;
    if (text.size() == dataLength + 1) {
        const int check = linear::EanCheckDigit(text.substr(0, dataLength));
        if (text.back() - '0' != check)
            return TValidation::CheckChar(text, dataLength, static_cast<char>('0' + check));
    }
    if (text.size() == dataLength || text.size() == dataLength + 1) return TValidation::Ok();
    return TValidation::Length("needs " + std::to_string(dataLength) + " digits, or " +
                               std::to_string(dataLength + 1) + " with the check digit, not " +
                               std::to_string(text.size()));
}

// More symbol characters than one symbol may hold; reported as a bad character, as the encoders
// refuse such a text while converting its characters.
TValidation tooManySymbolCharacters() {
    return {vrBadCharacter, -1, 0, "more than 255 symbol characters"};
}

TValidation validateUnchecked(TStBarCodeType type, std::string_view text) {
    switch (type) {
    case bcUPC_A:
        return validateEan(text, 11);
    case bcUPC_E:
        if (TValidation v = firstRefused(text, isDigit); !v.Valid()) return v;
        if (text.size() == 6) return TValidation::Ok();
        return TValidation::Length("needs 6 digits, not " + std::to_string(text.size()));
    case bcEAN_8:
        return validateEan(text, 7);
    case bcEAN_13:
        return validateEan(text, 12);
    case bcInterleaved2of5:
        return firstRefused(text, isDigit);
    case bcCodabar:
        return firstRefused(text, [](std::size_t, char c) { return linear::CodabarValue(c) >= 0; });
    case bcCode11:
        return firstRefused(text, [](std::size_t, char c) { return c == '-' || (c >= '0' && c <= '9'); });
    case bcCode39:
        return firstRefused(text, [&](std::size_t i, char c) {
            // An inner '*' would be read as the end of the symbol.
            return linear::Code39Value(c) >= 0 && (c != '*' || i == 0 || i + 1 == text.size());
        });
    case bcCode93:
    case bcCode128: {
        TValidation v = firstRefused(text, [&](std::size_t, char c) {
            return type == bcCode93 ? static_cast<unsigned char>(c) < 128 : linear::Code128Encodable(c);
        });
        if (!v.Valid()) return v;
        try {
            if (type == bcCode93)
                linear::Code93CheckValues(linear::Code93Values(text));
            else
                linear::Code128Values(text);
        } catch (const E1DBarcodeError&) {
            return {vrBadCharacter, -1, 0, "the text cannot be encoded"};
        } catch (const std::out_of_range&) {
            return tooManySymbolCharacters();
        }
        return TValidation::Ok();
    }
    default:
        return TValidation::Ok();
    }
}

} // namespace

TStBarCode::TStBarCode() {
    BuildElements();
}

TStBarCode::~TStBarCode() = default;

std::unique_ptr<TStBarcodeComponent> MakeLinearComponent(TStBarCodeType type) {
    auto c = std::make_unique<TStBarCode>();
    c->BeginLoad();
    c->SetBarCodeType(type);
    c->EndLoad();
    return c;
}

void TStBarCode::EndLoad() {
    m_loading = false;
    Changed(true);
}

void TStBarCode::Changed(bool rebuild) {
    if (rebuild && !m_loading) BuildElements();
    if (OnChange) OnChange();
}

void TStBarCode::SetBarCodeType(TStBarCodeType v) {
    if (v == m_type || v >= kSymbologies.size()) return;
    m_type = v;
    if (forcesUnitRatio(v)) m_barToSpaceRatio = 1.0;
    Changed(true);
}

void TStBarCode::SetCode(std::string_view v) {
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
    if (!(v > 0) || v == m_barWidth) return;
    m_barWidth = v;
    Changed(false);
}

void TStBarCode::SetBarToSpaceRatio(double v) {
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
    m_elements.Clear();
    if (m_code.empty() || m_loading) return;
    try {
        Encode();
    } catch (const E1DBarcodeError&) {
        // The encoders only know that a character failed; the reason says which.
        TValidation reason = validateUnchecked(m_type, m_code);
        if (reason.Valid()) throw;
        throw E1DBarcodeError(std::move(reason));
    }
}

void TStBarCode::Encode() {
    switch (m_type) {
    case bcUPC_A:
    case bcUPC_E:
    case bcEAN_8:
    case bcEAN_13:
        linear::EncodeEanUpc(m_type, m_code, m_supplemental, m_elements);
        break;
    case bcInterleaved2of5:
        linear::EncodeI25(m_code, m_addCheckChar, m_narrowToWide, m_elements);
        break;
    case bcCodabar:
        linear::EncodeCodabar(m_code, m_narrowToWide, m_elements);
        break;
    case bcCode11:
        linear::EncodeCode11(m_code, m_addCheckChar, m_narrowToWide, m_elements);
        break;
    case bcCode39:
        linear::EncodeCode39(m_code, m_addCheckChar, m_elements);
        break;
    case bcCode93:
        linear::EncodeCode93(m_code, m_addCheckChar, m_elements);
        break;
    case bcCode128:
        linear::EncodeCode128(m_code, m_elements);
        break;
    default:
        break; // the 2D symbologies have components of their own
    }
}

// ---- validation ---------------------------------------------------------------------------

TValidation ValidateLinearText(TStBarCodeType symbology, std::string_view text) {
    try {
        return validateUnchecked(symbology, casedFor(symbology, text));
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
    return MakeComponent(symbology)->Validate(text);
}

ValidationResult IsValidBarcodeText(TStBarCodeType symbology, std::string_view text) {
    return ValidateBarcodeText(symbology, text).kind;
}

// ---- text ---------------------------------------------------------------------------------

std::string TStBarCode::DisplayText() const {
    const std::string& code = m_code;
    // The first `length` characters, the check digit added to a code of `length` - 1 when the
    // symbology computes one, zeros up to `length`.
    auto padded = [&](std::size_t length, bool computesCheck) {
        std::string s = code.substr(0, length);
        if (computesCheck && s.size() == length - 1) s += checkDigitText(s);
        s.resize(std::max(s.size(), length), '0');
        return s;
    };
    auto dropEnds = [](std::string s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string(); };
    auto blankControls = [](std::string s) {
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        return s;
    };

    switch (m_type) {
    case bcUPC_A:
        return padded(12, true);
    case bcUPC_E:
        return padded(6, false);
    case bcEAN_8:
        return padded(8, true);
    case bcEAN_13:
        return padded(13, true);
    case bcInterleaved2of5:
        return linear::I25Digits(code, m_addCheckChar);
    case bcCodabar:
        return m_showGuardChars ? code : dropEnds(code);
    case bcCode39: {
        std::string s = code;
        if (s.empty() || s.front() != '*') s.insert(s.begin(), '*');
        if (s.size() < 2 || s.back() != '*') s.push_back('*');
        return m_showGuardChars ? s : dropEnds(s);
    }
    case bcCode93:
        return blankControls(code);
    case bcCode128: {
        std::string s = blankControls(code);
        if (!m_extendedSyntax) return s;
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                const char next = s[i + 1];
                if (next == 'A' || next == 'a' || next == 'B' || next == 'b' || next == 'C' || next == 'c') {
                    out += "  ";
                    ++i;
                    continue;
                }
                if (next == '\\') {
                    out += " \\";
                    ++i;
                    continue;
                }
            }
            out += s[i];
        }
        return out;
    }
    default:
        return code;
    }
}

// ---- measuring and layout -----------------------------------------------------------------

TStBarCode::Widths TStBarCode::WorkingWidths() const {
    return {m_barWidth, m_barWidth / m_barToSpaceRatio};
}

TStBarCode::Totals TStBarCode::SumElementWidths() const {
    const Widths w = WorkingWidths();
    Totals t;
    for (const TStBarData& e : m_elements) {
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
    m_drawn = Layout(left, top, width, height, measure);
    return m_drawn;
}

TStBarLayout TStBarCode::Layout(float left, float top, float width, float height,
                                const TStTextMeasure& measure) const {
    TStBarLayout out;
    if (m_type > bcCode128) return out;
    const double L = left, T = top, H = height;
    const Widths w = WorkingWidths();
    const Totals tot = SumElementWidths();
    const double th = measure.TextHeight();
    double barTop = T, barH = H, guardExt = 0, addOnDrop = 0;

    const bool eanFamily = m_type <= bcEAN_13;
    const bool showText = m_showCode && m_showCodeAlign != csNone && !m_code.empty();
    if (showText) {
        std::string text = DisplayText();
        barH = H - 1.25 * th;
        guardExt = std::min(0.1 * barH, th / 4);
        const double q = barH / 4;
        // Without text there is nothing to drop the add-on bars below, so they keep full height.
        addOnDrop = q + th;
        const double baseline = T + barH + th;

        auto spread = [&](std::string_view chars, double boxLeft, double boxWidth, double base) {
            const std::size_t n = std::min<std::size_t>(chars.size(), 512);
            const double spacing = n >= 2 ? 0.95 * boxWidth / static_cast<double>(n) : 0;
            for (std::size_t i = 0; i < n; ++i)
                out.glyphs.push_back({chars[i], boxLeft + static_cast<double>(i) * spacing, base});
        };

        if ((m_type == bcUPC_A || m_type == bcEAN_13) && m_tallGuardBars && !text.empty()) {
            const char first = text.front();
            out.glyphs.push_back({first, L - measure.TextWidth(std::string_view(&first, 1)), baseline});
            text.erase(0, 1);
            if (m_type == bcUPC_A && m_supplemental.empty() && !text.empty()) {
                out.glyphs.push_back({text.back(), L + tot.main, baseline});
                text.pop_back();
            }
        }
        if (eanFamily && !m_supplemental.empty())
            spread(m_supplemental, L + tot.main + tot.gap, tot.addOn, T + q + 0.9 * th);
        if (eanFamily && m_tallGuardBars) {
            const std::size_t n = m_type == bcUPC_A ? 5 : m_type == bcEAN_8 ? 4 : 6;
            const GroupBounds g = DigitGroupBounds(L);
            const std::string_view all(text);
            spread(all.substr(0, std::min(n, all.size())), g.leftStart, g.leftEnd - g.leftStart, baseline);
            if (all.size() > n + 1) spread(all.substr(n), g.rightStart, g.rightEnd - g.rightStart, baseline);
        } else {
            out.lines.push_back({text, L, T + barH + guardExt, tot.main, H, m_showCodeAlign});
        }
    }

    const double symbolWidth = tot.main + tot.gap + tot.addOn;
    if (m_type == bcInterleaved2of5 && m_bearerBars && m_elements.Count() > 0) {
        const double d = 3 * m_barWidth;
        barH -= 2 * d;
        out.bars.push_back({L - m_barWidth, T, symbolWidth + m_barWidth, d});
        out.bars.push_back({L - m_barWidth, T + d + barH, symbolWidth + m_barWidth, d});
        barTop = T + d;
    }

    double bars = 0, spaces = 0;
    for (const TStBarData& e : m_elements) {
        const double x = L + bars * w.bar + spaces * w.space;
        if (e.Kind & ekSpace) {
            spaces += e.Modules;
            continue;
        }
        bars += e.Modules;
        const double bw = e.Modules * m_barWidth;
        TStBarLayout::Rect r;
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
