// Code 39 (ISO/IEC 16388) and Code 93 (AIM USS-93).
// Code 39 input: digits, A to Z, space and - . $ / + % (the text is upper-cased when assigned),
// framed by '*' (added where missing); the optional check character is the modulo-43 sum.
// Wide elements are always two modules. Full ASCII is left to the user's own shift pairs.
// Code 93 input: ASCII 0 to 127 through the full-ASCII shift pairs; with AddCheckChar both
// standard check characters C and K are added.

#include "barcode/LinearEncoders.h"
#include "barcode/LinearTables.h"

namespace quill::barcode::linear {

using namespace tables;

namespace {

// Code 93 full-ASCII table: how each of ASCII 0 to 127 is written in the 43 characters and the
// four shifts ('$', '%', '/', '+' as first of a pair).
constexpr std::array<std::string_view, 128> kCode93FullAscii = [] {
    std::array<std::string_view, 128> t{};
    constexpr std::string_view dollar = "$A$B$C$D$E$F$G$H$I$J$K$L$M$N$O$P$Q$R$S$T$U$V$W$X$Y$Z";
    constexpr std::string_view percent = "%A%B%C%D%E%F%G%H%I%J%K%L%M%N%O%P%Q%R%S%T%U%V%W";
    constexpr std::string_view slash = "/A/B/C/D/E/F/G/H/I/J/K/L/Z";
    constexpr std::string_view plus = "+A+B+C+D+E+F+G+H+I+J+K+L+M+N+O+P+Q+R+S+T+U+V+W+X+Y+Z";
    constexpr std::string_view self = " $%+-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto pct = [&](char letter) { return percent.substr(static_cast<std::size_t>(letter - 'A') * 2, 2); };
    t[0] = pct('U');
    for (int c = 1; c <= 26; ++c)
        t[c] = dollar.substr(static_cast<std::size_t>(c - 1) * 2, 2);
    for (int c = 27; c <= 31; ++c)
        t[c] = pct(static_cast<char>('A' + c - 27));
    for (int c = 33; c <= 44; ++c)
        t[c] = slash.substr(static_cast<std::size_t>(c - 33) * 2, 2);
    t[':'] = slash.substr(24, 2);
    for (int c = 59; c <= 63; ++c)
        t[c] = pct(static_cast<char>('F' + c - 59));
    t['@'] = pct('V');
    for (int c = 91; c <= 95; ++c)
        t[c] = pct(static_cast<char>('K' + c - 91));
    t['`'] = pct('W');
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = plus.substr(static_cast<std::size_t>(c - 'a') * 2, 2);
    for (int c = 123; c <= 127; ++c)
        t[c] = pct(static_cast<char>('P' + c - 123));
    for (std::size_t i = 0; i < self.size(); ++i)
        t[static_cast<unsigned char>(self[i])] = self.substr(i, 1);
    return t;
}();

constexpr bool fullAsciiComplete() {
    for (auto e : kCode93FullAscii)
        if (e.empty()) return false;
    return true;
}
static_assert(fullAsciiComplete(), "every ASCII character needs a Code 93 spelling");

int code93Value(char c) {
    return kCode93Values[static_cast<unsigned char>(c)];
}

int code93Shift(char c) {
    switch (c) {
    case '$':
        return 43;
    case '%':
        return 44;
    case '/':
        return 45;
    case '+':
        return 46;
    default:
        return -1;
    }
}

// Sum of value x weight, the weight counting from 1 at the right end and restarting after
// `maxWeight`; the rightmost value takes `firstWeight`.
int weightedSum(const SymbolValues& v, int maxWeight, int firstWeight) {
    int sum = 0;
    int weight = firstWeight;
    for (int i = v.Count() - 1; i >= 0; --i) {
        sum += v[i] * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

} // namespace

int Code39Value(char c) {
    return kCode39Values[static_cast<unsigned char>(c)];
}

int Code39CheckValue(std::string_view text) {
    int sum = 0;
    for (char c : text) {
        int v = Code39Value(c);
        if (v < 0) throw E1DBarcodeError();
        sum += v;
    }
    return sum % 43;
}

void EncodeCode39(std::string_view code, bool addCheckChar, TStBarCodeInfo& out) {
    const int check = addCheckChar ? Code39CheckValue(code) : 0;
    const bool hasStart = !code.empty() && code.front() == '*';
    const bool hasStop = code.size() > (hasStart ? 1u : 0u) && code.back() == '*';
    SymbolValues values;
    if (!hasStart) values.Push(43);
    for (std::size_t i = 0; i < code.size(); ++i) {
        const int v = Code39Value(code[i]);
        // An inner '*' would be read as the end of the symbol: refused, as validation refuses it.
        if (v < 0 || (v == 43 && i != 0 && i + 1 != code.size())) throw E1DBarcodeError();
        values.Push(v);
    }
    if (!hasStop) values.Push(43);
    const int n = values.Count();
    for (int i = 0; i < n; ++i) {
        if (i == n - 1 && addCheckChar)
            out.Append(kCode39Elements[static_cast<std::size_t>(check)].data(), 10);
        out.Append(kCode39Elements[static_cast<std::size_t>(values[i])].data(), 10);
    }
}

SymbolValues Code93Values(std::string_view code) {
    SymbolValues values;
    for (char ch : code) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte > 127) throw E1DBarcodeError();
        std::string_view spelling = kCode93FullAscii[byte];
        if (spelling.size() == 1) {
            values.Push(code93Value(spelling[0]));
        } else {
            values.Push(code93Shift(spelling[0]));
            values.Push(code93Value(spelling[1]));
        }
    }
    return values;
}

std::array<int, 2> Code93CheckValues(const SymbolValues& data) {
    const int c = weightedSum(data, 20, 1) % 47;
    const int k = (c + weightedSum(data, 15, 2)) % 47;
    return {c, k};
}

void EncodeCode93(std::string_view code, bool addCheckChar, TStBarCodeInfo& out) {
    SymbolValues values = Code93Values(code);
    if (addCheckChar) {
        auto [c, k] = Code93CheckValues(values);
        values.Push(c);
        values.Push(k);
    }
    out.AddWidths(kCode93Start);
    for (int i = 0; i < values.Count(); ++i)
        out.Append(kCode93Elements[static_cast<std::size_t>(values[i])].data(), 6);
    out.AddWidths(kCode93Stop);
}

} // namespace quill::barcode::linear
