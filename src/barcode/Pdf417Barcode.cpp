/*
 * Turns a string into PDF417 codewords and lays them out as bars. Compactor walks the input,
 * choosing numeric, text or byte compaction for each run, and writes codewords into m_codewords
 * from index 1 while advancing m_count. EncodeSymbol then asks Layout for the error-correction
 * level and the grid, stores the data-region length in codeword 0 and appends the Reed-Solomon
 * check codewords after the data region. PlaceModules walks that grid and reports every bar
 * through callbacks, so ModuleRows builds a boolean grid and DrawSymbol builds rectangles from the
 * same placement. Layout, ModuleRows and DrawSymbol read m_count and m_codewords as the last
 * EncodeSymbol left them.
 */
#include "barcode/Pdf417Barcode.h"

#include "barcode/Pdf417Tables.h"
#include "barcode/ReedSolomon.h"
#include "barcode/TextEscapes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace quill::barcode {

using namespace pdf417;

namespace {

// Mode latch codewords; 900 is also the padding value that fills every unused store slot.
constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
// Byte latch used instead of 901 when the byte run length is a multiple of six.
constexpr int kLatchByte6 = 924;

// Lower bound that SetBarWidth clamps the module width to.
constexpr float kMinBarWidth = 0.0075f;

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Decimal number of exactly the given characters; nullopt when empty or not all digits.
std::optional<long long> parseDecimal(std::string_view s) {
    // Callers pass at most six characters, so v stays far inside the range of long long.
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (!isDigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

namespace {

// The four bars of every codeword pattern as (first module, width) pairs, worked out once from the
// cluster tables. Patterns begin with a bar and end with a space, so bars never join across codeword
// boundaries and each bar is one rectangle with exact edges.
struct BarRuns {
    std::array<std::array<std::array<std::uint8_t, 8>, 929>, 3> runs{};
    BarRuns() {
        for (int cluster = 0; cluster < 3; ++cluster)
            for (int value = 0; value < 929; ++value) {
                // Each pattern is a 17-bit value whose most significant bit is module 0, so module
                // m is bit 16 - m.
                const std::uint32_t p = kClusters[cluster][value];
                int n = 0;
                for (int m = 0; m < 17 && n < 8;) {
                    if ((p >> (16 - m)) & 1u) {
                        int end = m;
                        // Extends the run up to the first light module; for a pattern starting
                        // 11101 the first pair is (0, 3).
                        while (end < 17 && ((p >> (16 - end)) & 1u))
                            ++end;
                        runs[cluster][value][n++] = static_cast<std::uint8_t>(m);
                        runs[cluster][value][n++] = static_cast<std::uint8_t>(end - m);
                        m = end;
                    } else {
                        ++m;
                    }
                }
            }
    }
};

const BarRuns& barRuns() {
    // Built on the first call only, since a function-local static is initialised once.
    static const BarRuns runs;
    return runs;
}

} // namespace

// Text, numeric and byte compaction of one code into the codeword store.
class TStPDF417Barcode::Compactor {
public:
    Compactor(std::string_view data, std::array<std::uint16_t, kStoreSize>& store, int& count)
        : m_data(data), m_store(store), m_count(count), m_textRun(data.size() + 1, 0),
          m_digitRun(data.size() + 1, 0) {
        // Fills the run tables from the end backward: each entry is one more than the entry after
        // it when the character qualifies, else zero, and the extra trailing zero ends every run.
        // For "12a" m_digitRun becomes 2, 1, 0, 0.
        for (std::size_t i = data.size(); i-- > 0;) {
            const auto c = static_cast<unsigned char>(data[i]);
            m_textRun[i] = hasTextValue(c) ? m_textRun[i + 1] + 1 : 0;
            m_digitRun[i] = isDigit(c) ? m_digitRun[i + 1] + 1 : 0;
        }
    }

    // Chooses a mode at each position in the order numeric, text, byte; each helper returns the
    // position where its run ended.
    void run() {
        const std::size_t n = m_data.size();
        std::size_t p = 0;
        bool first = true;
        while (p < n) {
            if (numericRunAt(p)) {
                p = numeric(p);
            } else if (textRunAt(p)) {
                // Text is the initial mode, so only a later text run needs the latch.
                if (!first) append(kLatchText);
                p = text(p);
            } else {
                p = bytes(p);
            }
            first = false;
        }
    }

private:
    // Numeric compaction starts only at 14 or more consecutive digits.
    bool numericRunAt(std::size_t p) const { return m_digitRun[p] >= 14; }
    // A text run qualifies at six or more characters, or at any length when it reaches the end of
    // the data.
    bool textRunAt(std::size_t p) const {
        const std::size_t run = m_textRun[p];
        return run >= 6 || (run >= 1 && p + run == m_data.size());
    }

    void append(int codeword) {
        // Every write goes through here, so an overfull store reaches ThrowTooLarge instead of
        // writing past kStoreSize.
        if (m_count >= kStoreSize) ThrowTooLarge();
        m_store[m_count++] = static_cast<std::uint16_t>(codeword);
    }

    // Collects bytes until a numeric or text run would start. Full groups of six bytes become five
    // base-900 codewords, since 256^6 is below 900^5, and leftover bytes go out one codeword each:
    // seven bytes give latch 901, five codewords and one raw byte, while six give latch 924 and
    // five codewords.
    std::size_t bytes(std::size_t p) {
        const std::size_t n = m_data.size();
        std::size_t end = p + 1;
        while (end < n && !numericRunAt(end) && !textRunAt(end))
            ++end;
        const std::size_t k = end - p;
        append(k % 6 == 0 ? kLatchByte6 : kLatchByte);
        std::size_t i = p;
        for (; end - i > 5; i += 6) {
            std::uint64_t v = 0;
            for (std::size_t j = 0; j < 6; ++j)
                v = (v << 8) | static_cast<unsigned char>(m_data[i + j]);
            int group[5];
            // Fills the group from its last digit, so group[0] is the most significant base-900
            // digit.
            for (int j = 4; j >= 0; --j) {
                group[j] = static_cast<int>(v % 900);
                v /= 900;
            }
            for (int g : group)
                append(g);
        }
        for (; i < end; ++i)
            append(static_cast<unsigned char>(m_data[i]));
        return end;
    }

    // Converts the digit run in chunks of up to 44 digits. The leading 1 keeps leading zeros:
    // "123" becomes 1123 = 1 x 900 + 223, giving codewords 1 and 223.
    std::size_t numeric(std::size_t p) {
        append(kLatchNumeric);
        const std::size_t end = p + m_digitRun[p];
        while (p < end) {
            const std::size_t take = std::min<std::size_t>(44, end - p);
            // "1" followed by the digits, converted to base 900 by repeated division.
            std::vector<int> decimal;
            decimal.reserve(take + 1);
            decimal.push_back(1);
            for (std::size_t i = 0; i < take; ++i)
                decimal.push_back(m_data[p + i] - '0');
            std::vector<int> base900;
            // Long division by 900 on the decimal digit list; each pass yields the next lowest
            // base-900 digit as the remainder, so the list is emitted reversed.
            while (!decimal.empty()) {
                std::vector<int> quotient;
                int remainder = 0;
                for (int d : decimal) {
                    const int v = remainder * 10 + d;
                    // Leading zero quotient digits are dropped, so the list empties and the loop
                    // ends once the value reaches zero.
                    if (!quotient.empty() || v / 900 != 0) quotient.push_back(v / 900);
                    remainder = v % 900;
                }
                base900.push_back(remainder);
                decimal.swap(quotient);
            }
            for (auto it = base900.rbegin(); it != base900.rend(); ++it)
                append(*it);
            p += take;
        }
        return end;
    }

    // One input unit: a text character in charCode or codewords in raw, plus how many input
    // characters it used.
    struct Item {
        int charCode = -1;    // a character, or
        std::vector<int> raw; // raw codewords
        std::size_t consumed = 1;
    };

    // The escapes of text compaction.
    Item readItem(std::size_t p) const {
        const std::string_view d = m_data;
        Item item;
        const auto c = static_cast<unsigned char>(d[p]);
        // A plain character, or a backslash in the last position, is taken literally.
        if (c != '\\' || p + 1 >= d.size()) {
            item.charCode = c;
            return item;
        }
        const char next = d[p + 1];
        if (isDigit(static_cast<unsigned char>(next))) {
            // \ddd takes up to three characters as a character code; anything that is not all
            // digits gives 0.
            item.charCode = static_cast<int>(parseDecimal(d.substr(p + 1, 3)).value_or(0));
            item.consumed = 4;
        } else if (next == 'C' || next == 'c') {
            // \Cnnn inserts the three-digit value as a raw codeword.
            item.raw.push_back(static_cast<int>(parseDecimal(d.substr(p + 2, 3)).value_or(0)));
            item.consumed = 5;
        } else if (next == 'G' || next == 'g') {
            const std::string_view digits = d.substr(p + 2, 6);
            const auto g = parseDecimal(digits);
            if (!g)
                throw E2DBarcodeError("'" + std::string(digits) + "' is not a valid integer value",
                                      {vrBadCharacter, int(p), d[p],
                                       "GLI at position " + std::to_string(p + 1) + " needs six digits"});
            // Three ranges of GLI numbers: up to 899 one value after 927; up to 810899 two values
            // after 926, so 1000 gives 926, 0, 100; then an offset from 810900 after 925.
            if (*g <= 899) {
                item.raw = {927, static_cast<int>(*g)};
            } else if (*g <= 810899) {
                item.raw = {926, static_cast<int>(*g / 900 - 1), static_cast<int>(*g % 900)};
            } else if (*g <= 811799) {
                item.raw = {925, static_cast<int>(*g - 810900)};
            } else {
                throw E2DBarcodeError("GLI value out of range",
                                      {vrBadCharacter, int(p), d[p],
                                       "GLI value out of range at position " + std::to_string(p + 1)});
            }
            item.consumed = 8;
        } else if (next == 'X' || next == 'x') {
            // Each hex digit is read only inside the data; a missing or invalid digit makes the
            // code 0.
            const int hi = p + 2 < d.size() ? HexDigitValue(d[p + 2]) : -1;
            const int lo = p + 3 < d.size() ? HexDigitValue(d[p + 3]) : -1;
            item.charCode = (hi >= 0 && lo >= 0) ? hi * 16 + lo : 0;
            item.consumed = 4;
        } else if (next == '\\') {
            item.charCode = '\\';
            item.consumed = 2;
        } else {
            // Any other letter after a backslash leaves the backslash as a character consuming one
            // position, so the letter is read next.
            item.charCode = '\\';
        }
        return item;
    }

    // Text values are paired into one codeword as 30 x first + second; values 7 and 3 give 213.
    void pushValue(int v) {
        if (m_pending < 0) {
            m_pending = v;
        } else {
            append(30 * m_pending + v);
            m_pending = -1;
        }
    }
    void flush() {
        // Pads an unpaired value with 29 so the last codeword is complete.
        if (m_pending >= 0) pushValue(29);
    }

    // Each call begins in the Alpha submode with no pending value. The loop stops where a numeric
    // run starts so run() can switch mode, and a character without a text value ends the run after
    // going out as one byte between a 901 latch and a 900 latch.
    std::size_t text(std::size_t p) {
        const std::size_t n = m_data.size();
        int submode = smAlpha;
        m_pending = -1;
        while (p < n) {
            const Item item = readItem(p);
            // Clamped because an escape near the end can claim more characters than remain.
            const std::size_t after = std::min(n, p + item.consumed);
            if (!item.raw.empty()) {
                flush();
                for (int cw : item.raw)
                    append(cw);
            } else if (item.charCode >= 0 && item.charCode < 128 && kTextTable[item.charCode].submodes) {
                const TextEntry entry = kTextTable[item.charCode];
                if (!(entry.submodes & submode)) {
                    // Takes the first submode flag, doubling from smAlpha, that holds the
                    // character.
                    int target = smAlpha;
                    while (!(entry.submodes & target))
                        target <<= 1;
                    // At the end of the data a shift is preferred, since no following character
                    // can need the current submode.
                    bool nextInCurrent = true;
                    if (after < n) {
                        const auto nc = static_cast<unsigned char>(m_data[after]);
                        nextInCurrent = nc < 128 && (kTextTable[nc].submodes & submode);
                    }
                    submode = changeSubmode(submode, target, nextInCurrent);
                }
                pushValue(entry.value);
            } else {
                // No text value: a single byte through byte compaction, back to text, run over.
                flush();
                append(kLatchByte);
                if (item.charCode >= 0 && item.charCode < 256) append(item.charCode);
                append(kLatchText);
                return after;
            }
            p = after;
            if (p < n && numericRunAt(p)) break;
        }
        flush();
        return p;
    }

    // Emits the submode change and returns the submode in force afterwards.
    int changeSubmode(int from, int to, bool nextInCurrent) {
        // Only a move to Punctuation, or from Lower to Alpha, can be a one-character shift (29 or
        // 27), used when the character after this one fits the current submode; the current
        // submode then stays in force.
        const bool shiftable =
            to == smPunctuation ? from != smPunctuation : (from == smLower && to == smAlpha);
        if (shiftable && nextInCurrent) {
            pushValue(to == smPunctuation ? 29 : 27);
            return from;
        }
        // Otherwise latch, going through Mixed where there is no direct latch: Alpha to
        // Punctuation is 28 then 25, Lower to Alpha is 28 then 28, and Punctuation first returns
        // to Alpha with 29.
        switch (from) {
        case smAlpha:
            if (to == smLower)
                pushValue(27);
            else if (to == smMixed)
                pushValue(28);
            else {
                pushValue(28);
                pushValue(25);
            }
            break;
        case smLower:
            if (to == smAlpha) {
                pushValue(28);
                pushValue(28);
            } else if (to == smMixed) {
                pushValue(28);
            } else {
                pushValue(28);
                pushValue(25);
            }
            break;
        case smMixed:
            if (to == smAlpha)
                pushValue(28);
            else if (to == smLower)
                pushValue(27);
            else
                pushValue(25);
            break;
        default: // Punctuation
            pushValue(29);
            if (to == smLower)
                pushValue(27);
            else if (to == smMixed)
                pushValue(28);
            break;
        }
        return to;
    }

    std::string_view m_data;
    // The barcode's own codeword store and count, written in place.
    std::array<std::uint16_t, kStoreSize>& m_store;
    int& m_count;
    std::vector<std::size_t> m_textRun;  // text characters in a row from each position
    std::vector<std::size_t> m_digitRun; // digits in a row from each position
    // Text value waiting for its pair, or -1 when none.
    int m_pending = -1;
};

TStPDF417Barcode::TStPDF417Barcode() {
    // Starts with every slot holding the 900 padding value.
    m_codewords.fill(kLatchText);
}

TStPDF417ECCLevels TStPDF417Barcode::ECCLevel() const {
    // m_level -1 means automatic; 0..8 map onto ecLevel0..ecLevel8.
    return m_level < 0 ? ecAuto : static_cast<TStPDF417ECCLevels>(ecLevel0 + m_level);
}

void TStPDF417Barcode::SetECCLevel(TStPDF417ECCLevels value) {
    // Values past ecLevel8 are ignored.
    if (value > ecLevel8) return;
    Transact(m_level, value == ecAuto ? -1 : int(value) - int(ecLevel0), true);
}

void TStPDF417Barcode::SetNumColumns(int value) {
    // 0 leaves the column count to Layout; otherwise 1 to 30.
    if (value < 0 || value > 30) throw E2DBarcodeError("Invalid Number of columns");
    Transact(m_numColumns, value, true);
}

void TStPDF417Barcode::SetNumRows(int value) {
    // 0 leaves the row count to Layout; otherwise up to 90.
    if (value < 0 || value > 90) throw E2DBarcodeError("Invalid number of rows");
    Transact(m_numRows, value, true);
}

void TStPDF417Barcode::SetTruncated(bool value) {
    Transact(m_truncated, value, false);
}

void TStPDF417Barcode::SetBarWidth(float value) {
    Transact(m_barWidth, std::max(value, kMinBarWidth), false);
}

void TStPDF417Barcode::SetBarHeight(float value) {
    // Row height never drops below the module width.
    Transact(m_barHeight, std::max(value, m_barWidth), false);
}

void TStPDF417Barcode::SetBarHeightToWidth(int value) {
    // Refuses to clear the ratio when neither a fixed BarHeight nor relative height would be left
    // to size the rows.
    if (value == 0 && m_barHeight == 0 && !m_relativeBarHeight)
        throw E2DBarcodeError("Either BarHeight or BarHeightToWidth is required");
    TStCustom2DBarcode::SetBarHeightToWidth(value);
    // 0 means "no ratio": the row height stays as it is.
    if (value > 0) SetBarHeight(value * m_barWidth);
}

void TStPDF417Barcode::SetRelativeBarHeight(bool value) {
    // Refuses to turn relative height off when no ratio or fixed height would be left to size the
    // rows.
    if (!value && m_relativeBarHeight && m_barHeightToWidth == 0 && m_barHeight == 0)
        throw E2DBarcodeError("Either BarHeight or BarHeightToWidth is required");
    TStCustom2DBarcode::SetRelativeBarHeight(value);
}

void TStPDF417Barcode::SetBarCodeWidth(float width) {
    // Module width is the requested total width over the modules per row of the current layout.
    SetBarWidth(width / static_cast<float>(ModuleWidth(Layout().columns)));
}

void TStPDF417Barcode::SetBarCodeHeight(float height) {
    const int rows = Layout().rows;
    // With no rows the height cannot be split, so it is left unchanged.
    if (rows <= 0) return;
    SetBarHeight(std::max(height / static_cast<float>(rows), m_barWidth));
}

TPdf417Layout TStPDF417Barcode::Layout() const {
    TPdf417Layout l;
    const int c = m_count;
    // Automatic level rises with the codeword count: 40 or fewer give 2, up to 160 give 3, up to
    // 320 give 4, more give 5.
    if (m_level >= 0)
        l.level = m_level;
    else
        l.level = c <= 40 ? 2 : c <= 160 ? 3 : c <= 320 ? 4 : 5;
    const int e = pdf417rs::checkCount(l.level);
    l.eccCount = e;
    // With one dimension fixed, the other is the smallest that leaves more data cells than
    // codewords; for 4 columns, e = 16 and c = 50, rows is 17 since 4 x 17 - 16 = 52. If none fits
    // it stays at 30 columns or 90 rows.
    if (m_numColumns > 0 && m_numRows > 0) {
        l.columns = m_numColumns;
        l.rows = m_numRows;
    } else if (m_numRows > 0) {
        l.rows = m_numRows;
        l.columns = 30;
        for (int cols = 1; cols <= 30; ++cols)
            if (cols * l.rows - e > c) {
                l.columns = cols;
                break;
            }
    } else if (m_numColumns > 0) {
        l.columns = m_numColumns;
        l.rows = 90;
        for (int rows = 3; rows <= 90; ++rows)
            if (l.columns * rows - e > c) {
                l.rows = rows;
                break;
            }
    } else {
        // Grow rows and columns in turn, which keeps the symbol roughly square in codewords.
        l.columns = 1;
        l.rows = 3;
        // Stops once the data region holds c codewords, or at 90 rows and 30 columns even if it
        // still does not.
        while (l.columns * l.rows - e < c && !(l.rows == 90 && l.columns == 30)) {
            if (l.rows < 90) ++l.rows;
            if (l.columns * l.rows - e < c && l.columns < 30) ++l.columns;
        }
    }
    return l;
}

void TStPDF417Barcode::EncodeSymbol() {
    m_codewords.fill(kLatchText);
    // Slot 0 is kept for the data-region length, so compaction starts at 1; an empty code leaves
    // only that slot counted.
    m_count = 1;
    if (m_code.empty()) return;
    Compactor(m_code, m_codewords, m_count).run();

    const TPdf417Layout l = Layout();
    const int cells = l.columns * l.rows;
    // A descriptor above 928 cannot be written; such data can never make a readable symbol.
    if (cells - l.eccCount < 0 || cells < l.eccCount + m_count || m_count > kMaxDataRegion) ThrowTooLarge();
    // Cells between m_count and the data-region end keep the 900 padding; with 4 x 10 cells and 16
    // check codewords, codeword 0 is 24.
    const int dataRegion = cells - l.eccCount;
    m_codewords[0] = static_cast<std::uint16_t>(dataRegion);
    // Check codewords cover the whole data region, including codeword 0 and the padding, and go
    // directly after it.
    const auto ecc = pdf417rs::checkCodewords({m_codewords.data(), std::size_t(dataRegion)}, l.level);
    std::copy(ecc.begin(), ecc.end(), m_codewords.begin() + dataRegion);
}

std::vector<std::uint16_t> TStPDF417Barcode::SymbolCodewords() const {
    if (m_code.empty()) return {};
    const TPdf417Layout l = Layout();
    const int cells = l.columns * l.rows;
    if (cells - l.eccCount < 0) throw E2DBarcodeError("Code too large for barcode");
    // One entry per grid cell, data region then check codewords, in row order.
    return {m_codewords.begin(), m_codewords.begin() + cells};
}

// rowBars(r) gives a callback for bars in row r and tallBar covers all rows, both taking a first
// module and a width. Each codeword spans 17 modules: start pattern at 0, left indicator in column
// 1, data from column 2, then right indicator and stop pattern.
template <class RowBars, class TallBar>
void TStPDF417Barcode::PlaceModules(const TPdf417Layout& l, RowBars&& rowBars, TallBar&& tallBar) const {
    // Start and stop patterns run through all rows as single tall bars.
    auto tallBars = [&](std::string_view widths, int module) {
        // Pattern digits are widths alternating bar and space, starting with a bar.
        bool bar = true;
        for (char c : widths) {
            const int n = c - '0';
            if (bar) tallBar(module, n);
            module += n;
            bar = !bar;
        }
    };
    tallBars(kStartPattern, 0);
    // A truncated symbol drops the right indicator and ends with a one-module bar instead of the
    // stop pattern.
    if (m_truncated)
        tallBar(17 * (l.columns + 2), 1);
    else
        tallBars(kStopPattern, 17 * (l.columns + 3));

    const auto& runs = barRuns().runs;
    const int r1 = l.rows - 1;
    for (int r = 0; r < l.rows; ++r) {
        // Rows cycle through clusters 0, 1, 2, and base adds 30 for each group of three rows.
        const int cluster = r % 3;
        const int base = 30 * (r / 3);
        // Indicators carry rows, level and columns, rotated by cluster; with 10 rows, 4 columns
        // and level 3, row 4 (cluster 1) gets left 39 and right 33.
        const int leftIndicator = base + (cluster == 0   ? r1 / 3
                                          : cluster == 1 ? 3 * l.level + r1 % 3
                                                         : l.columns - 1);
        const int rightIndicator = base + (cluster == 0   ? l.columns - 1
                                           : cluster == 1 ? r1 / 3
                                                          : 3 * l.level + r1 % 3);
        auto rowBar = rowBars(r);
        auto codeword = [&](int column, int value) {
            // Values outside 0..928 have no pattern and throw.
            if (value < 0 || value > 928) throw E2DBarcodeError("Invalid Codeword");
            const auto& bars = runs[cluster][value];
            const int x0 = 17 * column;
            for (int i = 0; i < 8; i += 2)
                rowBar(x0 + bars[i], static_cast<int>(bars[i + 1]));
        };
        codeword(1, leftIndicator);
        for (int k = 0; k < l.columns; ++k)
            codeword(k + 2, m_codewords[r * l.columns + k]);
        if (!m_truncated) codeword(l.columns + 2, rightIndicator);
    }
}

std::vector<std::vector<bool>> TStPDF417Barcode::ModuleRows() const {
    if (m_code.empty()) return {};
    const TPdf417Layout l = Layout();
    if (l.columns * l.rows - l.eccCount < 0) ThrowTooLarge();
    // Rows start light; bars are filled dark, and tall bars mark the same modules in every row.
    std::vector<std::vector<bool>> rows(l.rows, std::vector<bool>(ModuleWidth(l.columns), false));
    PlaceModules(
        l,
        [&](int r) {
            return
                [&row = rows[r]](int module, int width) { std::fill_n(row.begin() + module, width, true); };
        },
        [&](int module, int width) {
            for (auto& row : rows)
                std::fill_n(row.begin() + module, width, true);
        });
    return rows;
}

float TStPDF417Barcode::MeasureWidth(int) const {
    // Width depends only on bar width and layout, not on the pixel width.
    return m_barWidth * static_cast<float>(ModuleWidth(Layout().columns));
}

float TStPDF417Barcode::MeasureHeight(int pixelHeight) const {
    // Relative height takes the given height as it is.
    if (m_relativeBarHeight) return static_cast<float>(pixelHeight);
    return static_cast<float>(Layout().rows) * m_barHeight;
}

void TStPDF417Barcode::PaintToRect(float left, float top, float width, float height) {
    // The rectangle is stored before drawing; DrawSymbol reads its position from m_left and m_top.
    StoreRect(left, top, width, height);
    DrawSymbol();
}

void TStPDF417Barcode::DrawSymbol() {
    // Old geometry is cleared first, so an empty code leaves nothing drawn.
    m_geometry.clear();
    if (m_code.empty()) return;
    const TPdf417Layout l = Layout();
    if (l.columns * l.rows - l.eccCount < 0) ThrowTooLarge();
    const float w = m_barWidth;
    const float h = m_barHeight;
    const float totalHeight = static_cast<float>(l.rows) * h;
    auto& rects = m_geometry.rects;
    // Room for four bars per codeword across the data columns and two indicators in each row, plus
    // 16 for start and stop bars.
    rects.reserve(static_cast<std::size_t>(l.rows) * (4 * (l.columns + 2)) + 16);
    const float left = m_left, top = m_top;
    PlaceModules(
        l,
        [&](int r) {
            const float y = top + static_cast<float>(r) * h;
            return [&rects, left, y, w, h](int module, int width) {
                rects.push_back({left + static_cast<float>(module) * w, y, static_cast<float>(width) * w, h});
            };
        },
        [&](int module, int width) {
            rects.push_back(
                {left + static_cast<float>(module) * w, top, static_cast<float>(width) * w, totalHeight});
        });
    Emit();
}

std::unique_ptr<TStCustom2DBarcode> TStPDF417Barcode::CloneSettings() const {
    auto c = std::make_unique<TStPDF417Barcode>();
    // Base settings come from CopySettingsTo; the PDF417 layout settings are copied here.
    CopySettingsTo(*c);
    c->m_level = m_level;
    c->m_numColumns = m_numColumns;
    c->m_numRows = m_numRows;
    c->m_truncated = m_truncated;
    return c;
}

std::unique_ptr<TStBarcodeComponent> MakePdf417Component(TStBarCodeType) {
    // The type argument is not used; a PDF417 barcode is always made.
    return std::make_unique<TStPDF417Barcode>();
}

} // namespace quill::barcode
