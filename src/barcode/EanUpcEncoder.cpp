// EAN-13, EAN-8, UPC-A and UPC-E with the 2- and 5-digit add-on (ISO/IEC 15420).
// Input: decimal digits only; a non-digit fails like an integer conversion.
// Check digit: computed when the code lacks it (11 digits for UPC-A, 7 for EAN-8, 12 for
// EAN-13); a given check digit is encoded unchanged, so only validation reports a wrong one.

#include "barcode/LinearEncoders.h"
#include "barcode/LinearTables.h"

namespace quill::barcode::linear {

using namespace tables;

namespace {

constexpr TStBarKindSet kGuard = ekBar | ekGuard;
constexpr TStBarKindSet kAddOnKind = ekAddOnBar | ekAddOn;

// Digit values of the whole code (every character must be a digit), zero beyond its end.
struct Digits {
    std::array<int, 13> v{};
    int count = 0;
};

Digits digitsOf(std::string_view code, int wanted) {
    Digits d;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Each digit is one symbol value, and there is room for 255 of them.
        if (i >= static_cast<std::size_t>(SymbolValues::kMax)) throw std::out_of_range("Range check error");
        int value = DigitValue(code[i]);
        if (static_cast<int>(i) < wanted) d.v[i] = value;
    }
    d.count = static_cast<int>(code.size());
    return d;
}

// The value at `index` if the code has it, else the computed check digit of the first `index`.
int checkDigit(std::string_view code, const Digits& d, int index) {
    if (d.count == index) return EanCheckDigit(code.substr(0, static_cast<std::size_t>(index)));
    return d.v[static_cast<std::size_t>(index)];
}

void addDigit(TStBarCodeInfo& out, int digit, char set) {
    const auto d = static_cast<std::size_t>(digit);
    switch (set) {
    case 'A':
    case 'O':
        out.Append(kEanSetAElements[d].data(), 7);
        break;
    case 'B':
    case 'E':
        out.Append(kEanSetBElements[d].data(), 7);
        break;
    default:
        out.Append(kEanSetCElements[d].data(), 7);
        break;
    }
}

// An add-on digit: set A for odd parity, set B for even.
void addAddOnDigit(TStBarCodeInfo& out, int digit, char parity) {
    const auto d = static_cast<std::size_t>(digit);
    out.Append((parity == 'O' ? kAddOnSetAElements[d] : kAddOnSetBElements[d]).data(), 7);
}

void addAddOn(std::string_view addOn, TStBarCodeInfo& out) {
    std::array<int, 5> d{};
    for (std::size_t i = 0; i < addOn.size(); ++i)
        d[i] = DigitValue(addOn[i]);
    out.AddModules(kAddOnGap, ekAddOnBar | ekGap);
    out.AddModules(kAddOnStart, kAddOnKind);
    std::string_view parity =
        addOn.size() == 2
            ? kAddOn2Parity[static_cast<std::size_t>((10 * d[0] + d[1]) % 4)]
            : kAddOn5Parity[static_cast<std::size_t>((3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10)];
    for (std::size_t i = 0; i < addOn.size(); ++i) {
        if (i > 0) out.AddModules(kAddOnDelineator, kAddOnKind);
        addAddOnDigit(out, d[i], parity[i]);
    }
}

} // namespace

int EanCheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += weight * DigitValue(*it);
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

std::string UpcEExpansion(std::string_view code) {
    // The number system is "0" put in front of the code, so only a short code cannot expand.
    if (code.size() < 6) return "00000000000";
    const char ns = '0', d1 = code[0], d2 = code[1], d3 = code[2], d4 = code[3], d5 = code[4], d6 = code[5];
    switch (d6) {
    case '0':
    case '1':
    case '2':
        return {ns, d1, d2, d6, '0', '0', '0', '0', d3, d4, d5};
    case '3':
        return {ns, d1, d2, d3, '0', '0', '0', '0', '0', d4, d5};
    case '4':
        return {ns, d1, d2, d3, d4, '0', '0', '0', '0', '0', d5};
    default:
        return {ns, d1, d2, d3, d4, d5, '0', '0', '0', '0', d6};
    }
}

void EncodeEanUpc(TStBarCodeType type, std::string_view code, std::string_view addOn, TStBarCodeInfo& out) {
    switch (type) {
    case bcUPC_A: {
        Digits d = digitsOf(code, 12);
        int check = checkDigit(code, d, 11);
        out.AddModules(kEanGuard, kGuard);
        for (int i = 0; i < 6; ++i)
            addDigit(out, d.v[i], 'A');
        out.AddModules(kEanCentreGuard, kGuard);
        for (int i = 6; i < 11; ++i)
            addDigit(out, d.v[i], 'C');
        addDigit(out, check, 'C');
        out.AddModules(kEanGuard, kGuard);
        break;
    }
    case bcUPC_E: {
        Digits d = digitsOf(code, 6);
        int check = EanCheckDigit(UpcEExpansion(code));
        std::string_view parity = kUpcEParity[static_cast<std::size_t>(check)];
        out.AddModules(kEanGuard, kGuard);
        for (int i = 0; i < 6; ++i)
            addDigit(out, d.v[i], parity[i]);
        out.AddModules(kUpcEEndGuard, kGuard);
        break;
    }
    case bcEAN_8: {
        Digits d = digitsOf(code, 8);
        int check = checkDigit(code, d, 7);
        out.AddModules(kEanGuard, kGuard);
        for (int i = 0; i < 4; ++i)
            addDigit(out, d.v[i], 'A');
        out.AddModules(kEanCentreGuard, kGuard);
        for (int i = 4; i < 7; ++i)
            addDigit(out, d.v[i], 'C');
        addDigit(out, check, 'C');
        out.AddModules(kEanGuard, kGuard);
        break;
    }
    case bcEAN_13: {
        Digits d = digitsOf(code, 13);
        int check = checkDigit(code, d, 12);
        std::string_view parity = kEan13Parity[static_cast<std::size_t>(d.v[0])];
        out.AddModules(kEanGuard, kGuard);
        for (int i = 1; i < 7; ++i)
            addDigit(out, d.v[i], parity[i - 1]);
        out.AddModules(kEanCentreGuard, kGuard);
        for (int i = 7; i < 12; ++i)
            addDigit(out, d.v[i], 'C');
        addDigit(out, check, 'C');
        out.AddModules(kEanGuard, kGuard);
        break;
    }
    default:
        return;
    }
    if (addOn.size() == 2 || addOn.size() == 5) addAddOn(addOn, out);
}

} // namespace quill::barcode::linear
