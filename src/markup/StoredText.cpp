/*
 * Converts between program values and the 8-bit text that stored streams hold: Unicode to and from
 * the Windows-1252 code page through kCp1252High, numbers, booleans and font styles to text and
 * back, line breaks to CR LF, and bytes to hex. Readers throw EConvertError with the refused text
 * in apostrophes. Writers pair with readers: FloatToText writes only forms TextToFloat accepts,
 * BoolToText's "-1" reads back as true, and FontStyleToText's bracketed list reads back through
 * TextToFontStyle.
 */
#include "markup/StoredText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace quill::markup {

namespace {

// Windows-1252 positions 0x80..0x9F (the rest of the code page equals Latin-1); 0 marks the
// five unassigned positions. Published mapping table of the code page.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
// FromStoredText indexes the table with b - 0x80 for b in 0x80..0x9F, so it must have exactly one
// entry per position.
static_assert(kCp1252High.size() == 0xA0 - 0x80);

// Code points below 0x80 and in 0xA0..0xFF are their own byte. Any other code point is looked up
// in the table, and index i gives byte 0x80 + i. A code point not found there, including any
// beyond 0xFFFF, becomes '?'.
char encodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Wraps the refused text in apostrophes for the EConvertError messages below.
std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

QString TrimBlanks(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && IsBlankChar(text[from]))
        ++from;
    while (to > from && IsBlankChar(text[to - 1]))
        --to;
    // When nothing is trimmed, the argument itself is returned rather than a mid() of it.
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}

bool IsBlank(std::string_view text) {
    return TrimBlanks(text).empty();
}

bool IsBlank(const QString& text) {
    for (const QChar c : text)
        if (!IsBlankChar(c)) return false;
    return true;
}

// Folds only ASCII A-Z. Bytes of 0x80 and above must match exactly.
bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A line ends at CR, at LF, or at CR LF taken as one break. So "a\r\nb" gives "a" then "b", but
// "a\n\rb" gives "a", "", "b". The last line needs no break and is returned up to the end of the
// text.
std::string_view TLineReader::Next() {
    const std::size_t start = m_pos;
    const std::size_t end = m_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        m_pos = m_text.size();
        return m_text.substr(std::min(start, m_text.size()));
    }
    m_pos = end + 1;
    if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    return m_text.substr(start, end - start);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (TLineReader reader(text); !reader.AtEnd();)
        lines.push_back(reader.Next());
    return lines;
}

// Every line read, the last one included, is written back followed by CR LF, whatever break it had
// in the source.
std::string TextToStoredLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (TLineReader reader(text); !reader.AtEnd();) {
        out.append(reader.Next());
        out += "\r\n";
    }
    return out;
}

std::string StoredLinesToText(std::string_view bytes) {
    std::string out = TextToStoredLines(bytes);
    // Drops the CR LF that TextToStoredLines put after the last line, so the text ends without a
    // break.
    if (out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

std::string ToStoredText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // The text goes through toUcs4 so that a surrogate pair is one code point and becomes one '?',
    // not two.
    for (const char32_t c : text.toUcs4())
        out += encodeChar(c);
    return out;
}

QString FromStoredText(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) {
            const char16_t u = kCp1252High[b - 0x80];
            // Unassigned positions map to the C1 control of the same number, as Windows does.
            out += QChar(u ? u : static_cast<char16_t>(b));
        } else {
            out += QChar(static_cast<char16_t>(b));
        }
    }
    return out;
}

// Worked example: 1234.5 gives "1.23450000000000e+03". The digits are "123450000000000", trimmed
// to "12345", with exponent 3. Four integer digits then give "1234.5". Likewise 0.00012 gives
// "0.00012", while 1e-6 gives "1E-6" and 1e15 gives "1E15".
std::string FloatToText(double value) {
    // Nothing is written that the reader refuses: a value that is not a number is written as 0,
    // an infinite one as the largest single-precision value of its sign (every stored float
    // field is single precision).
    if (value == 0 || std::isnan(value)) return "0";
    if (std::isinf(value))
        value = std::copysign(static_cast<double>(std::numeric_limits<float>::max()), value);
    // Locale-independent: d.ddddddddddddddde[+-]XX, 15 significant digits.
    char buf[40];
    // Formatting the absolute value puts the sign in one place, prepended below. Precision 14
    // yields one leading digit, a point, and 14 more digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(value), std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string out = value < 0 ? "-" : "";
    std::string digits;
    digits += s[0];
    // Position 1 holds the decimal point and is skipped.
    digits.append(s.substr(2, 14));
    int exponent = 0;
    const std::string_view exp = s.substr(s.find('e') + 1);
    // from_chars does not accept a leading '+', so that sign is stepped over before the exponent
    // is read.
    std::from_chars(exp.data() + (exp[0] == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Plain notation is used only for exponents -5..14. Beyond that the number keeps the "dE±n"
    // form.
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent >= 0) {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits);
        }
    } else {
        out += "0.";
        // For exponent -4, three zeros follow "0." before the digits.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

namespace {

// The power of ten of the first non-zero digit of a well-formed number text ("0.05" -> -2,
// "12E3" -> 4), saturated far beyond any double; only its sign matters to the caller.
long long decimalMagnitude(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    long long magnitude = 0;
    std::size_t i = 0;
    long long intDigits = 0;
    bool seen = false;
    // Leading zeros of the integer part do not count. With "007.5", intDigits is 1, so the
    // magnitude is 0.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (s[i] != '0' || seen) {
            seen = true;
            ++intDigits;
        }
        ++i;
    }
    if (seen) {
        magnitude = intDigits - 1;
    } else if (i < s.size() && s[i] == '.') {
        ++i;
        long long zeros = 0;
        while (i < s.size() && s[i] == '0')
            ++i, ++zeros;
        magnitude = -zeros - 1;
    }
    while (i < s.size() && s[i] != 'e' && s[i] != 'E')
        ++i;
    if (i < s.size()) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        long long exponent = 0;
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

} // namespace

// The text is read as a double first. A value finite as a double but beyond float range becomes
// infinite in the cast and is refused. Values too small for a float quietly shrink toward zero.
float TextToSingle(std::string_view text) {
    const double v = TextToFloat(text);
    const auto f = static_cast<float>(v);
    if (std::isinf(f)) throw EConvertError(quoted(text) + " is out of the range of single precision values");
    return f;
}

double TextToFloat(std::string_view text) {
    const std::string_view s = TrimBlanks(text);
    // Accept exactly [sign] digits [. digits] [E [sign] digits], with at least one mantissa digit.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++mantissa;
    }
    bool ok = mantissa > 0;
    if (ok && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        ok = expDigits > 0;
    }
    if (!ok || i != s.size()) throw EConvertError(quoted(text) + " is not a valid floating point value");
    std::string_view body = s;
    // from_chars refuses a leading '+', though the grammar above allows it.
    if (body[0] == '+') body.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // Out-of-range is judged only when the whole body was consumed. A partial read falls through
    // to the invalid-value error instead.
    if (ec == std::errc::result_out_of_range && end == body.data() + body.size()) {
        // Underflow reads as 0; overflow is refused rather than turned into infinity. The
        // conversion leaves `v` alone either way, so the text itself tells which it was.
        if (decimalMagnitude(body) < 0) return 0;
        throw EConvertError(quoted(text) + " is out of the range of floating point values");
    }
    if (ec != std::errc() || end != body.data() + body.size())
        throw EConvertError(quoted(text) + " is not a valid floating point value");
    return v;
}

std::string IntToText(long long value) {
    return std::to_string(value);
}

// Conversion and its range rules are those of TryTextToInt. This wrapper only turns its failure
// into EConvertError.
int TextToInt(std::string_view text) {
    int v = 0;
    if (!TryTextToInt(text, v)) throw EConvertError(quoted(text) + " is not a valid integer value");
    return v;
}

std::uint8_t TextToByte(std::string_view text) {
    // Keeps only the low eight bits: "300" gives 44, and "-1" gives 255.
    return static_cast<std::uint8_t>(TextToInt(text) & 0xFF);
}

std::string BoolToText(bool value) {
    // True is written as "-1". TextToBool reads any non-zero number as true.
    return value ? "-1" : "0";
}

// "true" and "false" match in any case. Otherwise any valid float is accepted, non-zero meaning
// true, so "0.0" is false. The float error is replaced by a boolean one.
bool TextToBool(std::string_view text) {
    const std::string_view s = TrimBlanks(text);
    if (SameTextNoCase(s, "true")) return true;
    if (SameTextNoCase(s, "false")) return false;
    try {
        return TextToFloat(s) != 0;
    } catch (const EConvertError&) {
        throw EConvertError(quoted(text) + " is not a valid boolean value");
    }
}

namespace {
constexpr std::array<std::string_view, 4> kFontStyleNames = {"fsBold", "fsItalic", "fsUnderline",
                                                             "fsStrikeOut"};
}

// Bit i stands for kFontStyleNames[i]. For example, 5 gives "[fsBold,fsUnderline]" and 0 gives
// "[]". Bits above 3 are not written.
std::string FontStyleToText(std::uint8_t styles) {
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i < kFontStyleNames.size(); ++i) {
        if (!(styles & (1u << i))) continue;
        if (!first) out += ',';
        out += kFontStyleNames[i];
        first = false;
    }
    out += ']';
    return out;
}

// The brackets are optional and names match in any case. Empty text, or a trailing comma, adds
// nothing. An empty or unknown name, as in ",fsBold", throws.
std::uint8_t TextToFontStyle(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '[') s.remove_prefix(1);
    if (!s.empty() && s.back() == ']') s.remove_suffix(1);
    std::uint8_t styles = 0;
    while (!TrimBlanks(s).empty()) {
        const auto comma = s.find(',');
        const std::string_view name = TrimBlanks(s.substr(0, comma));
        bool found = false;
        for (std::size_t i = 0; i < kFontStyleNames.size(); ++i)
            if (SameTextNoCase(name, kFontStyleNames[i])) {
                styles |= static_cast<std::uint8_t>(1u << i);
                found = true;
            }
        if (!found) throw EConvertError("Invalid property element: " + std::string(name));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return styles;
}

// Upper-case digits, two per byte, so the output is exactly twice the input length.
std::string BytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(bytes.size() * 2, '\0');
    char* p = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = kDigits[b >> 4];
        *p++ = kDigits[b & 15];
    }
    return out;
}

// A pair with a digit HexDigitValue refuses becomes a zero byte instead of an error. An odd final
// digit becomes a byte of its own value: "ABC" gives 0xAB, 0x0C.
std::string HexToBytes(std::string_view hex) {
    std::string out((hex.size() + 1) / 2, '\0');
    std::size_t o = 0, i = 0;
    for (; i + 1 < hex.size(); i += 2) {
        const int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        out[o++] = (hi < 0 || lo < 0) ? '\0' : static_cast<char>(hi * 16 + lo);
    }
    if (i < hex.size()) {
        const int d = HexDigitValue(hex[i]);
        out[o++] = static_cast<char>(d < 0 ? 0 : d);
    }
    return out;
}

// CR becomes tab and LF becomes backspace, one byte each, so the length is kept. Text without
// either break comes back unchanged.
std::string EscapeLineBreaks(std::string_view text) {
    std::string out(text);
    if (out.find_first_of("\r\n") == std::string::npos) return out;
    for (char& ch : out)
        ch = ch == '\r' ? '\t' : ch == '\n' ? '\b' : ch;
    return out;
}

std::string UnescapeLineBreaks(std::string_view text) {
    std::string out(text);
    // Only text holding a backspace is converted. Tabs in a text without one stay tabs.
    if (out.find('\b') == std::string::npos) return out;
    for (char& ch : out)
        ch = ch == '\t' ? '\r' : ch == '\b' ? '\n' : ch;
    return out;
}

// Apostrophe, '<' and '>' each become a single byte in the 0x80..0x9F range, so the length is
// kept. With no apostrophe, the writer quotes the value with apostrophes, and with no '>' the
// reader cannot end the tag inside it.
std::string AttributeLookAlikes(std::string_view value) {
    std::string out(value);
    for (char& ch : out) {
        if (ch == '\'')
            ch = '\x92';
        else if (ch == '<')
            ch = '\x8B';
        else if (ch == '>')
            ch = '\x9B';
    }
    return out;
}

} // namespace quill::markup
