/*
 * Encodes text and carrier data into the codewords of a MaxiCode symbol, then lays them out as
 * hexagons and rings. EncodeSymbol resets the buffers, writes the mode and, for modes 2 and 3, the
 * carrier fields. It then runs EncodeMessage, which decodes backslash escapes and switches
 * character sets. After that it places the codewords in the primary and secondary areas and adds
 * Reed-Solomon check codewords. ModuleRows and DrawSymbol both read the finished m_symbol through
 * kModuleMap, so every setter that changes data must lead to EncodeSymbol before drawing.
 */
#include "barcode/MaxiCodeBarcode.h"

#include "barcode/TextEscapes.h"

#include "barcode/MaxiCodeTables.h"
#include "barcode/ReedSolomon.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace quill::barcode {

using namespace maxicode;

namespace {

// Pad codeword that fills the message after the text; kPadSetE replaces it when the text ends in
// set E.
constexpr int kPad = 33;
constexpr int kPadSetE = 28;
constexpr int kLatchA = 58;  // from sets C, D, E
constexpr int kShiftAB = 59; // shift A in set B, shift B in set A
constexpr int kLatchAB = 63; // latch A in set B, latch B in the other sets
constexpr int kEci = 27;

// Accepts only ASCII digits and returns nothing for an empty or non-digit string. Callers pass at
// most six characters, so the value stays small.
std::optional<long long> parseDecimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// An Item is either one character code, with charCode 0 to 255, or a list of raw codewords, with
// charCode -1. consumed counts the bytes of text it covers.
struct Item {
    int charCode = -1;    // a character, or
    std::vector<int> raw; // raw codewords
    std::size_t consumed = 1;
};

// The escapes of MaxiCode text; always read (the extended-syntax switch does not apply).
Item readItem(std::string_view d, std::size_t p) {
    Item item;
    const auto c = static_cast<unsigned char>(d[p]);
    item.charCode = c;
    // A plain byte, or a backslash at the very end of the text, stands for itself and covers one
    // byte.
    if (c != '\\' || p + 1 >= d.size()) return item;
    const char next = static_cast<char>(std::toupper(static_cast<unsigned char>(d[p + 1])));
    if (next >= '0' && next <= '9') {
        // "\ddd" reads up to three decimal digits, so "\065" is 65; any non-digit among them makes
        // the code 0.
        item.charCode = static_cast<int>(parseDecimal(d.substr(p + 1, 3)).value_or(0));
        item.consumed = 4;
    } else if (next == 'C') {
        item.charCode = -1;
        // "\Cnn" is one raw codeword, kept to 6 bits: "\C70" gives 70 & 63 = 6.
        item.raw.push_back(static_cast<int>(parseDecimal(d.substr(p + 2, 2)).value_or(0)) & 63);
        item.consumed = 4;
    } else if (next == 'E') {
        std::string eot(d.substr(p + 1, 3));
        for (char& ch : eot)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // "\EOT" is matched without regard to case and gives character 4.
        if (eot == "EOT") {
            item.charCode = 4;
            item.consumed = 4;
            return item;
        }
        const std::string_view digits = d.substr(p + 2, 6);
        // A sign is no part of an ECI number: "-00001" or "+00003" is a value out of range, not text.
        const bool signedNumber = digits.size() == 6 && (digits[0] == '-' || digits[0] == '+') &&
                                  parseDecimal(digits.substr(1)).has_value();
        if (signedNumber)
            throw E2DBarcodeError("GLI value out of range",
                                  {vrBadCharacter, int(p), d[p],
                                   "ECI value out of range at position " + std::to_string(p + 1)});
        // Without six digits after "\E" the backslash stays an ordinary character.
        const auto e = parseDecimal(digits);
        if (!e) return item; // an ordinary backslash
        item.charCode = -1;
        const long long v = *e;
        // The ECI number's size picks the form. For example, 1000 gives {27, 32 + 15, 40}, and
        // 5000 gives {27, 48 + 1, 78 % 64 = 14, 5000 % 64 = 8}.
        if (v < 32)
            item.raw = {kEci, int(v)};
        else if (v < 1024)
            item.raw = {kEci, int(32 + v / 64), int(v % 64)};
        else if (v < 32768)
            item.raw = {kEci, int(48 + v / 4096), int(v / 64 % 64), int(v % 64)};
        else if (v <= 999999)
            item.raw = {kEci, int(56 + v / 262144), int(v / 4096 % 64), int(v / 64 % 64), int(v % 64)};
        else
            throw E2DBarcodeError("GLI value out of range",
                                  {vrBadCharacter, int(p), d[p],
                                   "ECI value out of range at position " + std::to_string(p + 1)});
        // Backslash, 'E' and six digits.
        item.consumed = 8;
    } else if ((next == 'F' || next == 'G' || next == 'R' || next == 'N') && p + 2 < d.size() &&
               std::toupper(static_cast<unsigned char>(d[p + 2])) == 'S') {
        // "\FS", "\GS" and "\RS" are characters 28 to 30 and go through set selection. "\NS" is
        // raw codeword 31.
        if (next == 'N') {
            item.charCode = -1;
            item.raw.push_back(31);
        } else {
            item.charCode = next == 'F' ? 28 : next == 'G' ? 29 : 30;
        }
        item.consumed = 3;
    } else if (next == 'X') {
        const int hi = p + 2 < d.size() ? HexDigitValue(d[p + 2]) : -1;
        const int lo = p + 3 < d.size() ? HexDigitValue(d[p + 3]) : -1;
        // "\xhh" is a hex byte; a missing or invalid digit gives 0.
        item.charCode = (hi >= 0 && lo >= 0) ? hi * 16 + lo : 0;
        item.consumed = 4;
    } else if (next == '\\') {
        // "\\" is one backslash covering two bytes; charCode is still the backslash.
        item.consumed = 2;
    }
    return item;
}

// Codes outside 0 to 255 give -1. Callers treat any negative value as "not in this set".
int valueIn(int charCode, int set) {
    if (charCode < 0 || charCode > 255) return -1;
    return kCharValues.value[charCode][set];
}

} // namespace

TStMaxiCodeBarcode::TStMaxiCodeBarcode() {
    m_barWidth = 0;
    m_barHeight = 0;
    // Encoding here means a new component already holds a complete symbol, an empty message of pad
    // codewords, before any setter runs.
    EncodeSymbol();
}

void TStMaxiCodeBarcode::SetMode(TStMaxiCodeMode value) {
    // Modes beyond 6 are silently ignored.
    if (value > cmMode6) return;
    Transact(m_mode, value, true);
}

void TStMaxiCodeBarcode::SetCarrierPostalCode(const std::string& value) {
    Transact(m_postalCode, value, CarrierMode());
}

void TStMaxiCodeBarcode::SetCarrierCountryCode(int value) {
    Transact(m_countryCode, value, CarrierMode());
}

void TStMaxiCodeBarcode::SetCarrierServiceClass(int value) {
    Transact(m_serviceClass, value, CarrierMode());
}

// The size properties are kept for compatibility only: the symbol keeps its fixed size.
void TStMaxiCodeBarcode::CheckAutoScaleOff() const {
    // Each check throws when a size value and its per-millimetre value are both zero.
    if (m_barHeight == 0 && m_horPixelsPerMM == 0)
        throw E2DBarcodeError("Horizontal size needs to be specified");
    if (m_barWidth == 0 && m_verPixelsPerMM == 0)
        throw E2DBarcodeError("Vertical size needs to be specified");
}

void TStMaxiCodeBarcode::SetAutoScale(bool value) {
    if (value == m_autoScale) return;
    if (!value) {
        try {
            CheckAutoScaleOff();
        } catch (const E2DBarcodeError& e) {
            m_lastErrorDetail = e.what();
            throw E2DBarcodeError("Error");
        }
    }
    m_autoScale = value;
    Invalidate();
}

void TStMaxiCodeBarcode::SetHorPixelsPerMM(double value) {
    // With auto scale off, a value cannot be zeroed while its counterpart is also zero.
    if (!m_autoScale && value == 0 && m_barWidth == 0)
        throw E2DBarcodeError("Horizontal size needs to be specified");
    Transact(m_horPixelsPerMM, value, false);
}

void TStMaxiCodeBarcode::SetVerPixelsPerMM(double value) {
    if (!m_autoScale && value == 0 && m_barHeight == 0)
        throw E2DBarcodeError("Vertical size needs to be specified");
    Transact(m_verPixelsPerMM, value, false);
}

void TStMaxiCodeBarcode::SetBarWidth(float value) {
    if (!m_autoScale && value == 0 && m_horPixelsPerMM == 0)
        throw E2DBarcodeError("Horizontal size needs to be specified");
    Transact(m_barWidth, value, false);
}

void TStMaxiCodeBarcode::SetBarHeight(float value) {
    if (!m_autoScale && value == 0 && m_verPixelsPerMM == 0)
        throw E2DBarcodeError("Vertical size needs to be specified");
    Transact(m_barHeight, value, false);
}

void TStMaxiCodeBarcode::Append(int codeword) {
    // Throws once kMessageSize codewords are held. Only the low 6 bits are stored.
    if (m_messageCount >= kMessageSize) ThrowTooLarge();
    m_message[m_messageCount++] = static_cast<std::uint8_t>(codeword & 63);
}

void TStMaxiCodeBarcode::EncodeCarrier() {
    std::uint8_t* cw = m_symbol.data();
    // Codewords 1 to 9 are cleared because the alphanumeric branch ORs into them. cw[0] keeps the
    // mode set by EncodeSymbol.
    std::fill(cw + 1, cw + 10, 0);
    if (cw[0] == 2) {
        long long postal = 0;
        // Only reached with a digit-only code, which includes an empty one; an empty code throws
        // here.
        if (m_postalCode.empty() || m_postalCode.size() > 10) throw E2DBarcodeError("Invalid Postal Code");
        for (char c : m_postalCode)
            postal = postal * 10 + (c - '0');
        if (postal > 0x7fffffffLL) throw E2DBarcodeError("Invalid Postal Code");
        const auto p = static_cast<std::uint32_t>(postal);
        const auto len = static_cast<std::uint32_t>(m_postalCode.size());
        // The postal number is spread over 30 bits and its length over the next 6. For example,
        // "12345" gives cw0 |= 1 << 4, cw1 = 14, cw2 = 48, cw3 = cw4 = 0, cw5 = 5 & 3 << 4 = 16,
        // and cw6 = 1.
        cw[0] |= static_cast<std::uint8_t>((p & 3) << 4);
        cw[1] = (p >> 2) & 63;
        cw[2] = (p >> 8) & 63;
        cw[3] = (p >> 14) & 63;
        cw[4] = (p >> 20) & 63;
        cw[5] = static_cast<std::uint8_t>(((p >> 26) & 15) | ((len & 3) << 4));
        cw[6] = (len >> 2) & 15;
    } else {
        // Space padding makes at least six characters, and only the first six are used. They are
        // written last-first, each 6-bit value split into 2 high bits of cw[i] and 4 low bits of
        // cw[i+1]. Characters outside set A become a space.
        std::string postal = m_postalCode + "      ";
        for (char& c : postal)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int i = 0; i < 6; ++i) {
            int v = valueIn(static_cast<unsigned char>(postal[5 - i]), csA);
            if (v < 0) v = 32; // a space
            cw[i] |= static_cast<std::uint8_t>((v & 3) << 4);
            cw[i + 1] |= static_cast<std::uint8_t>((v >> 2) & 15);
        }
    }
    const auto cc = static_cast<std::uint32_t>(m_countryCode);
    const auto sc = static_cast<std::uint32_t>(m_serviceClass);
    // Country and service class are 10-bit fields split across codewords 6 to 9. For example,
    // country 840 gives 0 in the top of cw6, 18 in cw7 and 3 in the low bits of cw8.
    cw[6] |= static_cast<std::uint8_t>((cc & 3) << 4);
    cw[7] = (cc >> 2) & 63;
    cw[8] = static_cast<std::uint8_t>(((cc >> 8) & 3) | ((sc & 15) << 2));
    cw[9] = (sc >> 4) & 63;
}

void TStMaxiCodeBarcode::EncodeMessage() {
    const std::string_view d = m_code;
    // Every message starts in set A.
    int set = csA;
    for (std::size_t p = 0; p < d.size();) {
        const Item item = readItem(d, p);
        const std::size_t after = std::min(d.size(), p + item.consumed);
        // Raw codewords (ECI, "\C", "\NS") are appended as they are and never change the set.
        if (item.charCode < 0) {
            for (int raw : item.raw)
                Append(raw);
            p = after;
            continue;
        }
        const int here = valueIn(item.charCode, set);
        if (here >= 0) {
            Append(here);
            p = after;
            continue;
        }
        int target = -1;
        // The lowest-numbered set that holds the character is the target.
        for (int s = csA; s <= csE && target < 0; ++s)
            if (valueIn(item.charCode, s) >= 0) target = s;
        if (target < 0) // a character code beyond Latin-1
            throw E2DBarcodeError("Invalid Codeword",
                                  {vrBadCharacter, int(p), d[p],
                                   "character code " + std::to_string(item.charCode) + " at position " +
                                       std::to_string(p + 1) + " cannot be encoded"});
        // Only the next raw byte is checked, not its decoded escape. If it also fits the current
        // set, a one-character shift is enough; otherwise the encoder latches.
        const bool nextInCurrent =
            after < d.size() && valueIn(static_cast<unsigned char>(d[after]), set) >= 0;
        const bool fromAB = set == csA || set == csB;
        bool latch = !nextInCurrent;
        switch (target) {
        case csA:
        case csB:
            // From sets C, D or E there is no shift into A or B, so this always latches (58 to A,
            // 63 to B).
            if (!fromAB) {
                Append(target == csA ? kLatchA : kLatchAB);
                latch = true;
            } else {
                Append(latch ? kLatchAB : kShiftAB);
            }
            break;
        default: {
            // One 60, 61 or 62 shifts into C, D or E for one character. Sending it twice latches.
            const int code = target == csC ? 60 : target == csD ? 61 : 62;
            Append(code);
            if (latch) Append(code);
            break;
        }
        }
        Append(valueIn(item.charCode, target));
        if (latch) set = target;
        p = after;
    }
    // Capacity is checked before the closing latch and padding; mode 5 has less room because its
    // secondary data is shorter.
    const int capacity = m_mode == cmMode5 ? 68 : 84;
    if (m_messageCount > capacity) ThrowTooLarge();
    // Ending in C or D latches back to A so that the padding is read in set A. Set E has its own
    // pad codeword.
    if (set == csC || set == csD) {
        Append(kLatchA);
        set = csA;
    }
    const int pad = set == csE ? kPadSetE : kPad;
    while (m_messageCount < kMessageSize)
        m_message[m_messageCount++] = static_cast<std::uint8_t>(pad);
}

void TStMaxiCodeBarcode::EncodeSymbol() {
    m_symbol.fill(0);
    m_message.fill(0);
    m_messageCount = 0;

    switch (m_mode) {
    case cmMode2:
    case cmMode3: {
        // An all-digit postal code, or an empty one, gives mode 2; anything else gives mode 3.
        const bool digits = std::all_of(m_postalCode.begin(), m_postalCode.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        m_symbol[0] = digits ? 2 : 3;
        EncodeCarrier();
        break;
    }
    case cmMode4:
        m_symbol[0] = 4;
        break;
    case cmMode5:
        m_symbol[0] = 5;
        break;
    case cmMode6:
        m_symbol[0] = 6;
        break;
    }

    // An empty code becomes a message made entirely of pad codewords.
    if (m_code.empty()) {
        m_message.fill(kPad);
        m_messageCount = kMessageSize;
    } else {
        EncodeMessage();
    }

    // Placement. Mode 6 follows the standard (nine message codewords in the primary message, as
    // mode 4 does).
    int secondaryData = 84;
    // Carrier modes use codewords 0 to 9 for the carrier fields, so all 84 message codewords go to
    // the secondary area. Other modes put the first nine message codewords after the mode
    // codeword.
    if (CarrierMode()) {
        std::copy_n(m_message.begin(), 84, m_symbol.begin() + 20);
    } else {
        secondaryData = m_mode == cmMode5 ? 68 : 84;
        std::copy_n(m_message.begin(), 9, m_symbol.begin() + 1);
        std::copy_n(m_message.begin() + 9, secondaryData, m_symbol.begin() + 20);
    }

    // Error correction.
    maxirs::checkCodewords({m_symbol.data(), 10}, {m_symbol.data() + 10, 10});
    // The secondary area is split into its even and odd positions. Each half gets its own check
    // codewords, interleaved after the data: mode 4 has 42 data and 20 checks per half, mode 5 has
    // 34 and 28.
    const int half = secondaryData / 2;
    const int checks = (kCodewords - 20 - secondaryData) / 2; // 20, or 28 in mode 5
    std::array<std::uint8_t, 42> data{};
    std::array<std::uint8_t, 28> check{};
    for (int h = 0; h < 2; ++h) {
        for (int i = 0; i < half; ++i)
            data[i] = m_symbol[20 + 2 * i + h];
        maxirs::checkCodewords({data.data(), std::size_t(half)}, {check.data(), std::size_t(checks)});
        for (int i = 0; i < checks; ++i)
            m_symbol[20 + secondaryData + 2 * i + h] = check[i];
    }
}

std::vector<std::vector<bool>> TStMaxiCodeBarcode::ModuleRows() const {
    std::vector<std::vector<bool>> rows(kRows, std::vector<bool>(kColumns, false));
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kColumns; ++j) {
            // A negative entry is always dark and 0 is always light. A positive entry is a 1-based
            // bit index, most significant bit first: entry 7 is bit 5 of codeword 1.
            const int entry = kModuleMap[i][j];
            if (entry < 0) {
                rows[i][j] = true;
            } else if (entry > 0) {
                const int b = entry - 1;
                rows[i][j] = (m_symbol[b / 6] >> (5 - b % 6)) & 1;
            }
        }
    return rows;
}

float TStMaxiCodeBarcode::MeasureWidth(int) const {
    // The width is 30 modules plus half a module for the shifted odd rows; the pixel argument is
    // ignored.
    return 30 * kModuleWidth + kModuleWidth / 2;
}

float TStMaxiCodeBarcode::MeasureHeight(int) const {
    return 33 * (kModuleHeight + kCorrection);
}

void TStMaxiCodeBarcode::PaintToRect(float left, float top, float width, float height) {
    StoreRect(left, top, width, height);
    DrawSymbol();
}

namespace {

// Each position of the placement map as the codeword and bit it shows and its centre relative to the
// symbol's corner, worked out once. Always-dark positions read a codeword slot that is always set.
struct ModuleSource {
    // Centre offset of the hexagon from the symbol's top-left corner; odd rows are shifted
    // sideways and rows are spaced by kRowFactor.
    float dx, dy;
    std::uint8_t codeword; // index into the symbol codewords, or kAlwaysDark / kAlwaysLight
    std::uint8_t mask;
};
// DrawSymbol sets bits[144] to 1 and bits[145] to 0, so these two slots read as dark and light.
constexpr std::uint8_t kAlwaysDark = 144;
constexpr std::uint8_t kAlwaysLight = 145;

const std::array<ModuleSource, kRows * kColumns>& moduleSources() {
    // The static is built on the first call only; C++ guarantees that its initialisation runs
    // once.
    static const auto table = [] {
        using B = TStMaxiCodeBarcode;
        std::array<ModuleSource, kRows * kColumns> t{};
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j) {
                const int entry = kModuleMap[i][j];
                auto& m = t[i * kColumns + j];
                m.dx = static_cast<float>(j) * B::kModuleWidth + B::kModuleWidth / 2 +
                       ((i & 1) ? B::kOddRowOffset : 0.0f);
                m.dy = static_cast<float>(i) * B::kModuleHeight * B::kRowFactor + B::kModuleHeight / 2;
                if (entry < 0) {
                    m.codeword = kAlwaysDark;
                    m.mask = 1;
                } else if (entry == 0) {
                    m.codeword = kAlwaysLight;
                    m.mask = 1;
                } else {
                    m.codeword = static_cast<std::uint8_t>((entry - 1) / 6);
                    m.mask = static_cast<std::uint8_t>(1u << (5 - (entry - 1) % 6));
                }
            }
        return t;
    }();
    return table;
}

} // namespace

void TStMaxiCodeBarcode::DrawSymbol() {
    m_geometry.clear();
    const float W = kModuleWidth, V = kModuleHeight;
    const auto& sources = moduleSources();
    // The codewords plus one always-dark and one always-light slot, so that the loop has no branch
    // on the data (dark and light modules alternate unpredictably).
    std::array<std::uint8_t, kCodewords + 2> bits{};
    std::copy(m_symbol.begin(), m_symbol.end(), bits.begin());
    bits[kAlwaysDark] = 1;
    bits[kAlwaysLight] = 0;
    auto& hexagons = m_geometry.hexagons;
    hexagons.resize(sources.size());
    T2DHexagon* out = hexagons.data();
    const float left = m_left, top = m_top;
    std::size_t n = 0;
    // Every hexagon is written, but n advances only for dark ones. Light entries are overwritten
    // by the next write, and the final resize drops the extra slot.
    for (const ModuleSource& m : sources) {
        out[n] = {left + m.dx, top + m.dy};
        n += (bits[m.codeword] & m.mask) != 0;
    }
    hexagons.resize(n);
    m_geometry.hexagonWidth = W;
    m_geometry.hexagonHeight = V;
    // The bull's-eye centre sits at column 14.5 and row 16.5. Three concentric rings of 8, 5 and 2
    // module diameters are drawn around it.
    const float cx = m_left + 14.5f * W;
    const float cy = m_top + 16.5f * kRowFactor * V;
    for (float k : {8.0f, 5.0f, 2.0f})
        m_geometry.rings.push_back({cx - k * W / 2, cy - k * V / 2, k * W, k * V});
    m_geometry.ringPenWidth = W + kCorrection;
    Emit();
}

// The clone gets the settings only; its message codewords come from its own constructor's
// encoding.
std::unique_ptr<TStCustom2DBarcode> TStMaxiCodeBarcode::CloneSettings() const {
    auto c = std::make_unique<TStMaxiCodeBarcode>();
    CopySettingsTo(*c);
    c->m_mode = m_mode;
    c->m_postalCode = m_postalCode;
    c->m_countryCode = m_countryCode;
    c->m_serviceClass = m_serviceClass;
    c->m_autoScale = m_autoScale;
    c->m_horPixelsPerMM = m_horPixelsPerMM;
    c->m_verPixelsPerMM = m_verPixelsPerMM;
    return c;
}

// Every MaxiCode type maps to the same component, so the argument is ignored.
std::unique_ptr<TStBarcodeComponent> MakeMaxiCodeComponent(TStBarCodeType) {
    return std::make_unique<TStMaxiCodeBarcode>();
}

} // namespace quill::barcode
