#include "barcode/ReedSolomon.h"

#include <algorithm>
#include <optional>

namespace quill::barcode {

namespace pdf417rs {
namespace {

constexpr int kTotalCoefficients = (2 << kMaxLevel) * 2 - 2; // 2 + 4 + ... + 512

// Level L starts at 2 + 4 + ... + 2^L = 2^(L+1) - 2.
constexpr int levelOffset(int level) {
    return (2 << level) - 2;
}

// The generator products are computed once at compile time; the first levels are checked against
// the coefficients printed in ISO/IEC 15438 so that a slip in the root or sign convention fails the
// build rather than a scanner.
constexpr std::array<std::uint16_t, kTotalCoefficients> makeCoefficients() {
    std::array<std::uint16_t, kTotalCoefficients> all{};
    for (int level = 0; level <= kMaxLevel; ++level) {
        const int k = checkCount(level);
        std::array<long long, 513> g{};
        g[0] = 1;
        int degree = 0;
        long long root = 1;
        for (int i = 1; i <= k; ++i) {
            root = root * 3 % kPrime;
            // g(x) := g(x) * (x - root)
            for (int j = degree + 1; j >= 0; --j) {
                long long shifted = j > 0 ? g[j - 1] : 0;
                g[j] = (shifted + (kPrime - root) * g[j]) % kPrime;
            }
            ++degree;
        }
        for (int j = 0; j < k; ++j)
            all[levelOffset(level) + j] = static_cast<std::uint16_t>(g[j]);
    }
    return all;
}

constexpr auto kCoefficients = makeCoefficients();
static_assert(kCoefficients[0] == 27 && kCoefficients[1] == 917, "level 0 generator");
static_assert(kCoefficients[2] == 522 && kCoefficients[3] == 568 && kCoefficients[4] == 723 &&
                  kCoefficients[5] == 809,
              "level 1 generator");
static_assert(levelOffset(kMaxLevel) + checkCount(kMaxLevel) == kTotalCoefficients);

} // namespace

std::span<const std::uint16_t> generatorCoefficients(int level) {
    level = std::clamp(level, 0, kMaxLevel);
    return {kCoefficients.data() + levelOffset(level), static_cast<std::size_t>(checkCount(level))};
}

namespace {

// Logarithms to the base 3, a primitive root of 929: multiplication becomes two table look-ups,
// which keeps the 512 check codewords of level 8 cheap.
struct PrimeField {
    std::array<std::uint16_t, 2 * (kPrime - 1)> exp{};
    std::array<std::uint16_t, kPrime> log{};
    constexpr PrimeField() {
        int v = 1;
        for (int i = 0; i < kPrime - 1; ++i) {
            exp[i] = static_cast<std::uint16_t>(v);
            exp[i + kPrime - 1] = static_cast<std::uint16_t>(v);
            log[v] = static_cast<std::uint16_t>(i);
            v = v * 3 % kPrime;
        }
    }
    constexpr bool primitive() const {
        // Every non-zero element must appear once among the powers of 3.
        std::array<bool, kPrime> seen{};
        for (int i = 0; i < kPrime - 1; ++i) {
            if (seen[exp[i]]) return false;
            seen[exp[i]] = true;
        }
        return true;
    }
};
constexpr PrimeField kPrimeField;
static_assert(kPrimeField.primitive(), "3 generates the multiplicative group of GF(929)");

} // namespace

std::vector<std::uint16_t> checkCodewords(std::span<const std::uint16_t> data, int level) {
    const auto a = generatorCoefficients(level);
    const int k = static_cast<int>(a.size());
    // Logarithms of the generator coefficients; -1 marks a zero coefficient.
    std::array<int, 512> logA{};
    for (int j = 0; j < k; ++j)
        logA[j] = a[j] == 0 ? -1 : kPrimeField.log[a[j]];
    // r holds the negated running remainder, r[j] the coefficient of x^j.
    std::array<int, 512> r{};
    for (std::uint16_t d : data) {
        int feedback = (d < kPrime ? d : d % kPrime) + r[k - 1];
        if (feedback >= kPrime) feedback -= kPrime;
        if (feedback == 0) {
            for (int j = k - 1; j >= 1; --j)
                r[j] = r[j - 1];
            r[0] = 0;
            continue;
        }
        const int lf = kPrimeField.log[feedback];
        for (int j = k - 1; j >= 1; --j) {
            const int t = logA[j] < 0 ? 0 : kPrimeField.exp[lf + logA[j]];
            const int v = r[j - 1] - t;
            r[j] = v < 0 ? v + kPrime : v;
        }
        const int t0 = logA[0] < 0 ? 0 : kPrimeField.exp[lf + logA[0]];
        r[0] = t0 == 0 ? 0 : kPrime - t0;
    }
    // Negate back, highest power first.
    std::vector<std::uint16_t> out(k);
    for (int j = 0; j < k; ++j)
        out[j] = static_cast<std::uint16_t>((kPrime - r[k - 1 - j]) % kPrime);
    return out;
}

std::vector<int> syndromes(std::span<const std::uint16_t> codewords, int level) {
    const int k = checkCount(std::clamp(level, 0, kMaxLevel));
    std::vector<int> s(k);
    long long root = 1;
    for (int i = 0; i < k; ++i) {
        root = root * 3 % kPrime;
        long long v = 0;
        for (std::uint16_t c : codewords)
            v = (v * root + c) % kPrime;
        s[i] = static_cast<int>(v);
    }
    return s;
}

} // namespace pdf417rs

namespace maxirs {
namespace {

struct Field {
    std::array<int, 64> log{};
    std::array<int, 126> exp{};
    constexpr Field() {
        int v = 1;
        for (int i = 0; i < 63; ++i) {
            exp[i] = v;
            log[v] = i;
            v <<= 1;
            if (v & 64) v ^= 0x43; // x^6 + x + 1
        }
        for (int i = 63; i < 126; ++i)
            exp[i] = exp[i - 63];
    }
};
constexpr Field kField;
static_assert(kField.exp[6] == 0x03, "a^6 = a + 1");

} // namespace

int multiply(int a, int b) {
    if (a == 0 || b == 0) return 0;
    return kField.exp[kField.log[a & 63] + kField.log[b & 63]];
}

// Generator g(x) = (x - a^1) ... (x - a^k), g[j] the coefficient of x^j; built once per k.
static const std::vector<int>& generator(int k) {
    static const auto all = [] {
        std::array<std::vector<int>, 63> gens;
        std::vector<int> g{1};
        gens[0] = g;
        for (int i = 1; i < 63; ++i) {
            std::vector<int> next(g.size() + 1, 0);
            for (std::size_t j = 0; j < g.size(); ++j) {
                next[j + 1] ^= g[j];
                next[j] ^= multiply(g[j], kField.exp[i]);
            }
            g.swap(next);
            gens[i] = g;
        }
        return gens;
    }();
    return all[std::clamp(k, 0, 62)];
}

// For one k: the product of every field element with each generator coefficient, in the order the
// shift register meets them (g[k-1] first), padded with zeros to 64 so that the register update is a
// fixed-length loop the compiler turns into a few vector instructions.
struct ShiftTable {
    // The same rows packed into 64-bit words, byte j of a row at bits 8 (j mod 8) of word j / 8, so
    // that a register of up to 31 codewords lives in four machine words and shifting it by one
    // codeword never goes through memory (a byte-wise shift stalls on store forwarding).
    std::array<std::array<std::uint64_t, 4>, 64> packed{};
    std::array<std::array<std::uint8_t, 64>, 64> product{};
    explicit ShiftTable(int k) {
        const std::vector<int>& g = generator(k);
        for (int f = 0; f < 64; ++f)
            for (int j = 0; j < k; ++j) {
                product[f][j] = static_cast<std::uint8_t>(multiply(f, g[k - 1 - j]));
                if (j < 32) packed[f][j / 8] |= std::uint64_t{product[f][j]} << (8 * (j % 8));
            }
    }
};

void checkCodewords(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    const int k = std::clamp(static_cast<int>(out.size()), 1, 62);
    // The three sizes MaxiCode uses are kept; any other k is built for the call.
    static const ShiftTable t10(10), t20(20), t28(28);
    std::optional<ShiftTable> other;
    const ShiftTable* table = k == 10 ? &t10 : k == 20 ? &t20 : k == 28 ? &t28 : &other.emplace(k);
    if (k < 32) {
        std::uint64_t w0 = 0, w1 = 0, w2 = 0, w3 = 0; // codeword j of the register in byte j
        for (std::uint8_t d : data) {
            const auto& row = table->packed[(d & 63) ^ (w0 & 0xff)];
            w0 = ((w0 >> 8) | (w1 << 56)) ^ row[0];
            w1 = ((w1 >> 8) | (w2 << 56)) ^ row[1];
            w2 = ((w2 >> 8) | (w3 << 56)) ^ row[2];
            w3 = (w3 >> 8) ^ row[3];
        }
        const std::uint64_t words[4] = {w0, w1, w2, w3};
        for (int j = 0; j < k && j < static_cast<int>(out.size()); ++j)
            out[j] = static_cast<std::uint8_t>(words[j / 8] >> (8 * (j % 8)));
        return;
    }
    std::array<std::uint8_t, 65> r{}; // r[0] is the highest power; r[k..] stay zero
    for (std::uint8_t d : data) {
        const auto& row = table->product[(d & 63) ^ r[0]];
        for (int j = 0; j < 64; ++j)
            r[j] = static_cast<std::uint8_t>(r[j + 1] ^ row[j]);
    }
    std::copy_n(r.begin(), std::min<std::size_t>(out.size(), k), out.begin());
}

std::vector<std::uint8_t> checkCodewords(std::span<const std::uint8_t> data, int k) {
    std::vector<std::uint8_t> out(std::clamp(k, 1, 62));
    checkCodewords(data, out);
    return out;
}

std::vector<int> syndromes(std::span<const std::uint8_t> codewords, int k) {
    std::vector<int> s(k);
    for (int i = 1; i <= k; ++i) {
        int v = 0;
        for (std::uint8_t c : codewords)
            v = multiply(v, kField.exp[i]) ^ (c & 63);
        s[i - 1] = v;
    }
    return s;
}

} // namespace maxirs

} // namespace quill::barcode
