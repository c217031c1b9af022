#pragma once
// Value forms of stored text: the 8-bit code page every stored text uses, what counts as a blank
// and as a line, and the exact way numbers, booleans, font styles and binary data are written
// into and read from markup. Writing never depends on the user's locale; reading is strict where
// a wrong value would silently change a label, and throws EConvertError with a message naming
// the bad text.

#include <QList>
#include <QString>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quill::markup {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A blank, as stored texts count them: the space and every control character (codes 0 to 32).
// Everything else is text, the no-break space (0xA0) included. Every trim of the program and
// every reader of numbers uses this one definition.
constexpr bool IsBlankChar(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
constexpr bool IsBlankChar(QChar c) {
    return c.unicode() <= u' ';
}
constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back()))
        text.remove_suffix(1);
    return text;
}
QString TrimBlanks(const QString& text);
// Empty or nothing but blanks.
bool IsBlank(std::string_view text);
bool IsBlank(const QString& text);
// A literal is stored text (it would otherwise fit both kinds).
inline std::string_view TrimBlanks(const char* text) {
    return TrimBlanks(std::string_view(text));
}
inline bool IsBlank(const char* text) {
    return IsBlank(std::string_view(text));
}

// Equal when ASCII letters are compared without case; every other byte exactly.
bool SameTextNoCase(std::string_view a, std::string_view b);

// Lines of stored text: CR LF, LF or a lone CR ends a line; the text after the last line break
// is the last line, and a final empty line is not a line ("a\r\n" is one line, "" none).
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : m_text(text) {}
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Offset of the next line's first byte.
    std::size_t Pos() const { return m_pos; }
    // The next line without its line break; empty at the end.
    std::string_view Next();

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};
std::vector<std::string_view> SplitLines(std::string_view text);
// Every line ended by CR LF, the last one too; an empty text stays empty.
std::string TextToStoredLines(std::string_view text);
// The reverse: the lines joined with CR LF, without a trailing line break.
std::string StoredLinesToText(std::string_view bytes);

// Windows-1252, the code page stored texts come from. Characters outside it become '?'.
std::string ToStoredText(const QString& text);
QString FromStoredText(std::string_view bytes);

// General format with 15 significant digits: "0", "-1.25", "0.0104000000283122", "1E-6", "1.5E16".
std::string FloatToText(double value);
// Fixed or scientific, '.' only. A text beyond the range of double is a conversion error; one too
// small for it reads as 0.
double TextToFloat(std::string_view text);
// The same for a single-precision field: beyond its range is a conversion error too.
float TextToSingle(std::string_view text);
std::string IntToText(long long value);
int TextToInt(std::string_view text); // decimal, optional sign
// The same, false instead of throwing (and `value` as it was). Inline: the print list reads a
// quantity cell of every row with it.
inline bool TryTextToInt(std::string_view text, int& value) {
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    unsigned int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return false;
    value = negative ? static_cast<int>(0u - v) : static_cast<int>(v);
    return true;
}
std::uint8_t TextToByte(std::string_view text); // an integer truncated to 8 bits
std::string BoolToText(bool value);             // "-1" / "0"
bool TextToBool(std::string_view text);         // a number (non-zero is true), True or False

// Font style bits as the drawing surface numbers them.
enum TFontStyleBit : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
std::string FontStyleToText(std::uint8_t styles); // "[fsBold,fsItalic]"
std::uint8_t TextToFontStyle(std::string_view text);

// The value of a hex digit (either letter case), -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
// Two upper-case hex digits per byte; the reader is lenient (bad pairs give 0).
std::string BytesToHex(std::string_view bytes);
std::string HexToBytes(std::string_view hex);

// Line breaks in a one-line stored field (a datasheet cell): when the text holds a CR or an LF,
// every CR is written as character 9 and every LF as character 8; other texts stay as they are.
std::string EscapeLineBreaks(std::string_view text);
// The reverse: a text holding character 8 was escaped, and then 9 reads as CR and 8 as LF.
std::string UnescapeLineBreaks(std::string_view text);
// An attribute value as the markup writer can carry it: the reader knows no escapes, so the
// characters that would end a value or a tag (' < >) become their Windows-1252 look-alikes
// (0x92 0x8B 0x9B), which read back looking the same.
std::string AttributeLookAlikes(std::string_view value);

} // namespace quill::markup
