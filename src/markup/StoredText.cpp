#include "markup/StoredText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quill::markup {

namespace {

// Windows-1252 positions 0x80..0x9F (the rest of the code page equals Latin-1); 0 marks the
// five unassigned positions. Published mapping table of the code page.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
static_assert(kCp1252High.size() == 0xA0 - 0x80);

char encodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool parseInteger(std::string_view text, long long& out) {
    std::string_view s = trimSpaces(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0x8000000000000000ULL) return false;
    out = negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return negative || v <= 0x7FFFFFFFFFFFFFFFULL;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

std::string ToStoredText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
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

std::string FloatToText(double value) {
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? "0" : (std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF"));
    // Locale-independent: d.ddddddddddddddde[+-]XX, 15 significant digits.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(value), std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string out = value < 0 ? "-" : "";
    std::string digits;
    digits += s[0];
    digits.append(s.substr(2, 14));
    int exponent = 0;
    const std::string_view exp = s.substr(s.find('e') + 1);
    std::from_chars(exp.data() + (exp[0] == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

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
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

double TextToFloat(std::string_view text) {
    const std::string_view s = trimSpaces(text);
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
    if (body[0] == '+') body.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range && end == body.data() + body.size()) {
        // Underflow reads as 0; overflow is refused rather than turned into infinity.
        if (std::abs(v) < 1) return 0;
    }
    if (ec != std::errc() || end != body.data() + body.size())
        throw EConvertError(quoted(text) + " is not a valid floating point value");
    return v;
}

std::string IntToText(long long value) {
    return std::to_string(value);
}

int TextToInt(std::string_view text) {
    long long v = 0;
    if (!parseInteger(text, v) || v < INT32_MIN || v > INT32_MAX)
        throw EConvertError(quoted(text) + " is not a valid integer value");
    return static_cast<int>(v);
}

std::uint8_t TextToByte(std::string_view text) {
    return static_cast<std::uint8_t>(TextToInt(text) & 0xFF);
}

std::string BoolToText(bool value) {
    return value ? "-1" : "0";
}

bool TextToBool(std::string_view text) {
    const std::string_view s = trimSpaces(text);
    if (equalsNoCase(s, "true")) return true;
    if (equalsNoCase(s, "false")) return false;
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

std::uint8_t TextToFontStyle(std::string_view text) {
    std::string_view s = trimSpaces(text);
    if (!s.empty() && s.front() == '[') s.remove_prefix(1);
    if (!s.empty() && s.back() == ']') s.remove_suffix(1);
    std::uint8_t styles = 0;
    while (!trimSpaces(s).empty()) {
        const auto comma = s.find(',');
        const std::string_view name = trimSpaces(s.substr(0, comma));
        bool found = false;
        for (std::size_t i = 0; i < kFontStyleNames.size(); ++i)
            if (equalsNoCase(name, kFontStyleNames[i])) {
                styles |= static_cast<std::uint8_t>(1u << i);
                found = true;
            }
        if (!found) throw EConvertError("Invalid property element: " + std::string(name));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return styles;
}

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

std::string HexToBytes(std::string_view hex) {
    std::string out((hex.size() + 1) / 2, '\0');
    std::size_t o = 0, i = 0;
    for (; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        out[o++] = (hi < 0 || lo < 0) ? '\0' : static_cast<char>(hi * 16 + lo);
    }
    if (i < hex.size()) {
        const int d = hexDigit(hex[i]);
        out[o++] = static_cast<char>(d < 0 ? 0 : d);
    }
    return out;
}

} // namespace quill::markup
