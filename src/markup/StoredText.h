#pragma once
// Value forms of stored text: the 8-bit code page every stored text uses, and the exact way
// numbers, booleans, font styles and binary data are written into and read from markup.
// Writing never depends on the user's locale; reading is strict where a wrong value would
// silently change a label, and throws EConvertError with a message naming the bad text.

#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quill::markup {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Surrounding blanks as stored texts count them: the space and every control character.
std::string_view TrimBlanks(std::string_view text);

// Windows-1252, the code page stored texts come from. Characters outside it become '?'.
std::string ToStoredText(const QString& text);
QString FromStoredText(std::string_view bytes);

// General format with 15 significant digits: "0", "-1.25", "0.0104000000283122", "1E-6", "1.5E16".
std::string FloatToText(double value);
double TextToFloat(std::string_view text); // fixed or scientific, '.' only
std::string IntToText(long long value);
int TextToInt(std::string_view text);           // decimal, optional sign
std::uint8_t TextToByte(std::string_view text); // an integer truncated to 8 bits
std::string BoolToText(bool value);             // "-1" / "0"
bool TextToBool(std::string_view text);         // a number (non-zero is true), True or False

// Font style bits as the drawing surface numbers them.
enum TFontStyleBit : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
std::string FontStyleToText(std::uint8_t styles); // "[fsBold,fsItalic]"
std::uint8_t TextToFontStyle(std::string_view text);

// Two upper-case hex digits per byte; the reader is lenient (bad pairs give 0).
std::string BytesToHex(std::string_view bytes);
std::string HexToBytes(std::string_view hex);

} // namespace quill::markup
