#pragma once
// The linear encoders: each fills an element list from a code text. Shared by TStBarCode, its
// validation and display text, the tests and the benchmark.

#include "barcode/Barcode1D.h"
#include "markup/StoredText.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode::linear {

// The symbol values of one conversion: at most 255 of them; one more stops the conversion with
// a range error, as a fixed array of 255 would.
class SymbolValues {
public:
    void Push(int value) {
        if (m_count >= kMax) throw std::out_of_range("Range check error");
        m_values[static_cast<std::size_t>(m_count++)] = static_cast<std::uint8_t>(value);
    }
    int Count() const { return m_count; }
    int operator[](int i) const { return m_values[static_cast<std::size_t>(i)]; }
    std::vector<int> ToVector() const { return {m_values.begin(), m_values.begin() + m_count}; }

    static constexpr int kMax = 255;

private:
    std::array<std::uint8_t, kMax> m_values{};
    int m_count = 0;
};

// Decimal value of one character; a non-digit fails like an integer conversion of that text.
inline int DigitValue(char c) {
    if (c < '0' || c > '9')
        throw markup::EConvertError("'" + std::string(1, c) + "' is not a valid integer value");
    return c - '0';
}

// EAN/UPC modulo-10 check digit of the data digits (the rightmost data digit weighs 3).
int EanCheckDigit(std::string_view digits);
// UPC-E: the 11-digit UPC-A number a 6-digit code stands for ("00000000000" when it cannot).
std::string UpcEExpansion(std::string_view code);
void EncodeEanUpc(TStBarCodeType type, std::string_view code, std::string_view addOn, TStBarCodeInfo& out);

// Code 39 modulo-43 check value of the text as typed; E1DBarcodeError on a character outside the
// 44 of the table.
int Code39CheckValue(std::string_view text);
int Code39Value(char c); // -1 when not in the table
void EncodeCode39(std::string_view code, bool addCheckChar, TStBarCodeInfo& out);

// Code 93 data values through the full-ASCII table, and its C and K check values.
SymbolValues Code93Values(std::string_view code);
std::array<int, 2> Code93CheckValues(const SymbolValues& data);
void EncodeCode93(std::string_view code, bool addCheckChar, TStBarCodeInfo& out);

// Code 128 values from the start value to the check value (stop not included).
SymbolValues Code128Values(std::string_view code);
bool Code128Encodable(char c); // ASCII or one of the special bytes (FNC1 to FNC4, NUL of subset A)
void EncodeCode128(std::string_view code, TStBarCodeInfo& out);

// Interleaved 2 of 5: the digits after the leading zero that makes whole pairs (without check).
// Its check digit is EanCheckDigit of those digits.
std::string I25Digits(std::string_view code, bool addCheckChar);
void EncodeI25(std::string_view code, bool addCheckChar, int wideModules, TStBarCodeInfo& out);

int CodabarValue(char c); // -1 when not a Codabar character (letters in either case)
void EncodeCodabar(std::string_view code, int wideModules, TStBarCodeInfo& out);

// Code 11 C and K check values of the data values (10 stands for '-').
std::array<int, 2> Code11CheckValues(const SymbolValues& data);
void EncodeCode11(std::string_view code, bool addCheckChar, int wideModules, TStBarCodeInfo& out);

} // namespace quill::barcode::linear
