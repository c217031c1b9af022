// Code 128 (ISO/IEC 15417).
// Input: bytes 0 to 127 and the special bytes 0xC1 to 0xC4 (FNC1 to FNC4) and 0x80 (NUL in
// subset A); other bytes above 127 have no Code 128 character and are refused.
// The encoder chooses the start subset and every change itself (runs of four or more digits go
// to subset C) and always adds the modulo-103 check character.

#include "barcode/LinearEncoders.h"
#include "barcode/LinearTables.h"

namespace quill::barcode::linear {

namespace {

enum Subset { kA, kB, kC };

// Values of the function and start/stop characters in the 0 to 106 value space.
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102;
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;

bool isDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}

bool isSpecial(unsigned char b) {
    return b == 0x80 || (b >= 0xC1 && b <= 0xC4);
}

// Control bytes 1 to 31 and 0x80 need subset A; every other byte counts as B.
Subset classOf(unsigned char b) {
    return (b >= 1 && b <= 31) || b == 0x80 ? kA : kB;
}

// Special bytes map to function characters. FNC4 shares its value with the Code A / Code B latch
// of the current subset. Other controls add 64 (0x0D becomes 77), and the rest subtract 32 ('A'
// becomes 33).
int valueIn(unsigned char b, Subset s) {
    switch (b) {
    case 0xC1:
        return kFnc1;
    case 0xC2:
        return 97;
    case 0xC3:
        return 96;
    case 0xC4:
        return s == kA ? kCodeA : kCodeB;
    case 0x80:
        return 64;
    default:
        break;
    }
    if (b < 32) return b + 64;
    return b - 32;
}

} // namespace

// Accepts ASCII plus the five special bytes.
bool Code128Encodable(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 127 || isSpecial(b);
}

SymbolValues Code128Values(std::string_view code) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
    const std::size_t n = code.size();
    bool allDigits = true;
    for (std::size_t i = 0; i < n; ++i) {
        // Every byte is checked before any value is pushed.
        if (bytes[i] > 127 && !isSpecial(bytes[i])) throw E1DBarcodeError();
        allDigits = allDigits && isDigit(bytes[i]);
    }

    SymbolValues values;
    // Starts in C only for exactly two or four digits. An empty code starts in B; anything else
    // takes the class of its first byte. Example: "1234" gives Start C, 12, 34, while longer digit
    // strings reach C through the run rule below.
    Subset subset = (n == 2 || n == 4) && allDigits ? kC : (n == 0 ? kB : classOf(bytes[0]));
    values.Push(subset == kA ? kStartA : subset == kB ? kStartB : kStartC);

    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = bytes[i];
        if (subset == kC) {
            if (b == 0xC1) {
                values.Push(kFnc1);
                ++i;
            } else if (i + 1 < n && isDigit(b) && isDigit(bytes[i + 1])) {
                values.Push((b - '0') * 10 + (bytes[i + 1] - '0'));
                i += 2;
            } else {
                subset = classOf(b);
                values.Push(subset == kA ? kCodeA : kCodeB);
            }
            continue;
        }
        std::size_t digits = 0;
        while (i + digits < n && isDigit(bytes[i + digits]))
            ++digits;
        // The class of the following byte decides between latching and a one-character shift.
        const Subset next = i + 1 < n ? classOf(bytes[i + 1]) : kB;
        if (digits >= 4) {
            // An odd run emits its first digit in the current subset so that C receives an even
            // count. Example: "12345" starts in B and gives 17, Code C, 23, 45.
            if (digits % 2 == 1) {
                values.Push(b - 32);
                ++i;
            }
            values.Push(kCodeC);
            subset = kC;
        } else if (subset == kA && b >= 96 && b <= 127) {
            if (next == kB) {
                values.Push(kCodeB);
                subset = kB;
            } else {
                values.Push(kShift);
                values.Push(valueIn(b, kB));
                ++i;
            }
        } else if (subset == kB && (b < 32 || b == 0x80)) {
            if (next == kA) {
                values.Push(kCodeA);
                subset = kA;
            } else {
                values.Push(kShift);
                values.Push(valueIn(b, kA));
                ++i;
            }
        } else {
            values.Push(valueIn(b, subset));
            ++i;
        }
    }

    // The start value has weight 1 and each later value is weighted by its position. Example:
    // "1234" gives 105 + 12×1 + 34×2 = 185, and 185 % 103 = 82.
    int sum = values[0];
    for (int k = 1; k < values.Count(); ++k)
        sum += values[k] * k;
    values.Push(sum % 103);
    return values;
}

void EncodeCode128(std::string_view code, TStBarCodeInfo& out) {
    const SymbolValues values = Code128Values(code);
    for (int i = 0; i < values.Count(); ++i)
        out.Append(tables::kCode128Elements[static_cast<std::size_t>(values[i])].data(), 6);
    out.AddWidths(tables::kCode128Stop);
    // Checks that the pattern table holds exactly values 0 to 105, which is why the stop is
    // appended separately.
    static_assert(kStop == tables::kCode128Patterns.size());
}

} // namespace quill::barcode::linear
