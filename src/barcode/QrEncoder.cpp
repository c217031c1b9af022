#include "barcode/QrEncoder.h"

#include "barcode/QrTables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

namespace quill::barcode {

using namespace qrtables;

namespace {

// ---- Reed-Solomon over GF(256) with the prime polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D), 7.5.2.
// The generator of n check codewords has the roots a^0 .. a^(n-1).

struct Gf256 {
    std::array<std::uint8_t, 512> exp{};
    std::array<std::uint8_t, 256> log{};
    constexpr Gf256() {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<std::uint8_t>(v);
            exp[i + 255] = static_cast<std::uint8_t>(v);
            log[v] = static_cast<std::uint8_t>(i);
            v <<= 1;
            if (v & 0x100) v ^= 0x11d;
        }
        exp[510] = exp[0];
        exp[511] = exp[1];
    }
    constexpr std::uint8_t mul(int a, int b) const { return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]]; }
};
constexpr Gf256 kGf;
static_assert(kGf.exp[8] == 0x1d && kGf.exp[255] == 1);

inline constexpr int kMaxEcPerBlock = 30;

// Generators for every block length up to 30, g[n][j] the coefficient of x^(n-1-j) (x^n implied).
struct Generators {
    std::array<std::array<std::uint8_t, kMaxEcPerBlock>, kMaxEcPerBlock + 1> g{};
    constexpr Generators() {
        for (int n = 1; n <= kMaxEcPerBlock; ++n) {
            // poly[i] = coefficient of x^i, built as the product of (x - a^i).
            std::array<std::uint8_t, kMaxEcPerBlock + 1> poly{};
            poly[0] = 1;
            for (int i = 0; i < n; ++i) {
                const int root = kGf.exp[i];
                for (int j = i + 1; j >= 1; --j)
                    poly[j] = static_cast<std::uint8_t>(poly[j - 1] ^ kGf.mul(poly[j], root));
                poly[0] = kGf.mul(poly[0], root);
            }
            for (int j = 0; j < n; ++j)
                g[n][j] = poly[n - 1 - j];
        }
    }
};
constexpr Generators kGenerators;
// Annex A lists the generator of 7 check codewords as exponents 87 229 146 149 238 102 21.
static_assert(kGenerators.g[7][0] == kGf.exp[87] && kGenerators.g[7][6] == kGf.exp[21]);

void reedSolomon(std::span<const std::uint8_t> data, std::span<std::uint8_t> check) {
    const int n = static_cast<int>(check.size());
    const auto& g = kGenerators.g[n];
    std::array<int, kMaxEcPerBlock> logG{};
    for (int j = 0; j < n; ++j)
        logG[j] = kGf.log[g[j]];
    std::array<std::uint8_t, kMaxEcPerBlock + 1> r{};
    for (std::uint8_t d : data) {
        const int f = d ^ r[0];
        if (f == 0) {
            std::copy(r.begin() + 1, r.begin() + n, r.begin());
            r[n - 1] = 0;
            continue;
        }
        const int lf = kGf.log[f];
        for (int j = 0; j < n - 1; ++j)
            r[j] = static_cast<std::uint8_t>(r[j + 1] ^ kGf.exp[lf + logG[j]]);
        r[n - 1] = kGf.exp[lf + logG[n - 1]];
    }
    std::copy_n(r.begin(), n, check.begin());
}

// ---- Data encoding, 7.4.

enum Mode : std::uint8_t { kNumeric, kAlphanumeric, kByte };

inline constexpr std::array<int, 3> kModeIndicator = {0b0001, 0b0010, 0b0100};
inline constexpr int kEciIndicator = 0b0111;
inline constexpr int kFnc1FirstIndicator = 0b0101;
inline constexpr int kUtf8Eci = 26;

// Character count indicator lengths, Table 3, for versions 1-9, 10-26 and 27-40.
inline constexpr std::array<std::array<int, 3>, 3> kCountBits = {{{10, 9, 8}, {12, 11, 16}, {14, 13, 16}}};

constexpr int versionClass(int version) {
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}
inline constexpr std::array<int, 3> kClassLast = {9, 26, 40};

// A segment never outgrows its count indicator: the largest count of each mode already needs more
// bits than the largest version of the class holds, so no segment of data that fits is split.
constexpr bool countsSuffice() {
    for (int cls = 0; cls < 3; ++cls) {
        const int capacity = dataCodewords(kClassLast[cls], 0) * 8;
        const int n = (1 << kCountBits[cls][0]) - 1, a = (1 << kCountBits[cls][1]) - 1,
                  b = (1 << kCountBits[cls][2]) - 1;
        const int numericBits = 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0);
        if (numericBits <= capacity || 11 * (a / 2) + 6 * (a % 2) <= capacity || 8 * b <= capacity)
            return false;
    }
    return true;
}
static_assert(countsSuffice());

// Values of the alphanumeric set, Table 5; -1 outside it.
constexpr std::array<std::int8_t, 256> makeAlphanumericValues() {
    std::array<std::int8_t, 256> v{};
    for (auto& x : v)
        x = -1;
    const char* set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int i = 0; i < 45; ++i)
        v[static_cast<unsigned char>(set[i])] = static_cast<std::int8_t>(i);
    return v;
}
constexpr auto kAlphanumericValue = makeAlphanumericValues();
static_assert(kAlphanumericValue[':'] == 44 && kAlphanumericValue['a'] == -1);

inline constexpr std::uint8_t kGs = 0x1d;
inline constexpr int kPercentValue = 38;

struct Segment {
    Mode mode;
    int begin;
    int end;
};

// Alphanumeric characters a byte takes: in GS1 data the separator is written as '%' and a literal
// '%' doubled; 0 = not in the set.
inline int alphanumericLength(std::uint8_t c, bool gs1) {
    if (gs1) {
        if (c == kGs) return 1;
        if (c == '%') return 2;
    }
    return kAlphanumericValue[c] >= 0 ? 1 : 0;
}

// The shortest segmentation, found by a dynamic programme over the bytes. A state is the mode of the
// segment the byte ends and how far its last numeric triple or alphanumeric pair is filled, so each
// byte adds exactly the bits it costs: digits 4, 3, 3 (10 per triple, 7 for a pair, 4 for one),
// alphanumeric 6, 5 (11 per pair, 6 for one), bytes 8. Opening a segment adds the mode indicator
// and the count.
class Segmenter {
public:
    enum State : std::uint8_t { kStart, kN0, kN1, kN2, kA0, kA1, kB, kStates };

    // Fills segments and returns the bits of all segments; firstOver receives the index of the first
    // byte at which even the best stream of the prefix exceeds budget bits (or -1).
    int run(std::span<const std::uint8_t> data, int cls, bool gs1, int budget, std::vector<Segment>& segments,
            int& firstOver) {
        const int n = static_cast<int>(data.size());
        from_.assign(static_cast<std::size_t>(n) * kStates, kStart);
        std::array<int, kStates> cost{};
        cost.fill(kInf);
        cost[kStart] = 0;
        const int openN = 4 + kCountBits[cls][kNumeric];
        const int openA = 4 + kCountBits[cls][kAlphanumeric];
        const int openB = 4 + kCountBits[cls][kByte];
        firstOver = -1;
        for (int i = 0; i < n; ++i) {
            std::array<int, kStates> next;
            next.fill(kInf);
            std::uint8_t* back = &from_[static_cast<std::size_t>(i) * kStates];
            auto relax = [&](State to, State from, int c) {
                if (c < next[to]) {
                    next[to] = c;
                    back[to] = from;
                }
            };
            // The cheapest state not in a given mode, for opening a segment of that mode.
            auto bestOutside = [&](State lo, State hi, int& best) {
                State arg = kStart;
                best = kInf;
                for (int s = 0; s < kStates; ++s)
                    if ((s < lo || s > hi) && cost[s] < best) {
                        best = cost[s];
                        arg = static_cast<State>(s);
                    }
                return arg;
            };
            const std::uint8_t c = data[i];
            if (c >= '0' && c <= '9') {
                relax(kN1, kN0, cost[kN0] + 4);
                relax(kN2, kN1, cost[kN1] + 3);
                relax(kN0, kN2, cost[kN2] + 3);
                int best;
                const State s = bestOutside(kN0, kN2, best);
                if (best < kInf) relax(kN1, s, best + openN + 4);
            }
            if (const int len = alphanumericLength(c, gs1)) {
                if (len == 1) {
                    relax(kA1, kA0, cost[kA0] + 6);
                    relax(kA0, kA1, cost[kA1] + 5);
                } else {
                    relax(kA0, kA0, cost[kA0] + 11);
                    relax(kA1, kA1, cost[kA1] + 11);
                }
                int best;
                const State s = bestOutside(kA0, kA1, best);
                if (best < kInf) relax(len == 1 ? kA1 : kA0, s, best + openA + (len == 1 ? 6 : 11));
            }
            relax(kB, kB, cost[kB] + 8);
            int best;
            const State s = bestOutside(kB, kB, best);
            if (best < kInf) relax(kB, s, best + openB + 8);
            cost = next;
            if (firstOver < 0 && *std::min_element(cost.begin(), cost.end()) > budget) firstOver = i;
        }
        // Walk back; a run of states of one mode is one segment (a new segment of the mode the last
        // byte was in is never cheaper, so the programme never opens one).
        State s = static_cast<State>(std::min_element(cost.begin(), cost.end()) - cost.begin());
        const int total = cost[s];
        segments.clear();
        int end = n;
        for (int i = n - 1; i >= 0; --i) {
            const State prev = static_cast<State>(from_[static_cast<std::size_t>(i) * kStates + s]);
            if (modeOf(prev) != modeOf(s)) {
                segments.push_back({modeOf(s), i, end});
                end = i;
            }
            s = prev;
        }
        std::reverse(segments.begin(), segments.end());
        return n == 0 ? 0 : total;
    }

private:
    static constexpr int kInf = INT_MAX / 4;
    static Mode modeOf(State s) {
        return s >= kN0 && s <= kN2   ? kNumeric
               : s == kA0 || s == kA1 ? kAlphanumeric
               : s == kB              ? kByte
                                      : Mode(255);
    }
    std::vector<std::uint8_t> from_;
};

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) { bytes_.clear(); }
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if ((length_ & 7) == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (length_ & 7));
            ++length_;
        }
    }
    int length() const { return length_; }

private:
    std::vector<std::uint8_t>& bytes_;
    int length_ = 0;
};

void writeSegment(BitWriter& w, std::span<const std::uint8_t> data, const Segment& seg, int cls, bool gs1) {
    w.put(kModeIndicator[seg.mode], 4);
    const int countBits = kCountBits[cls][seg.mode];
    switch (seg.mode) {
    case kNumeric: {
        w.put(static_cast<unsigned>(seg.end - seg.begin), countBits);
        int i = seg.begin;
        for (; i + 3 <= seg.end; i += 3)
            w.put(
                static_cast<unsigned>((data[i] - '0') * 100 + (data[i + 1] - '0') * 10 + (data[i + 2] - '0')),
                10);
        if (seg.end - i == 2) w.put(static_cast<unsigned>((data[i] - '0') * 10 + (data[i + 1] - '0')), 7);
        if (seg.end - i == 1) w.put(static_cast<unsigned>(data[i] - '0'), 4);
        break;
    }
    case kAlphanumeric: {
        int count = 0;
        for (int i = seg.begin; i < seg.end; ++i)
            count += alphanumericLength(data[i], gs1);
        w.put(static_cast<unsigned>(count), countBits);
        int pending = -1;
        auto emit = [&](int v) {
            if (pending < 0) {
                pending = v;
            } else {
                w.put(static_cast<unsigned>(pending * 45 + v), 11);
                pending = -1;
            }
        };
        for (int i = seg.begin; i < seg.end; ++i) {
            const std::uint8_t c = data[i];
            if (gs1 && c == kGs) {
                emit(kPercentValue);
            } else if (gs1 && c == '%') {
                emit(kPercentValue);
                emit(kPercentValue);
            } else {
                emit(kAlphanumericValue[c]);
            }
        }
        if (pending >= 0) w.put(static_cast<unsigned>(pending), 6);
        break;
    }
    case kByte:
        w.put(static_cast<unsigned>(seg.end - seg.begin), countBits);
        for (int i = seg.begin; i < seg.end; ++i)
            w.put(data[i], 8);
        break;
    }
}

// Index of the first byte that breaks UTF-8 (overlong forms, surrogates and values above U+10FFFF
// included), or -1.
int invalidUtf8At(std::span<const std::uint8_t> s) {
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n;) {
        const std::uint8_t c = s[i];
        int len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return i;
            cp = cp << 6 | (s[i + k] & 0x3f);
        }
        static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return i;
        i += len;
    }
    return -1;
}

// ---- Symbol construction, 7.7 to 7.10.
//
// The eight trial symbols are built and scored as packed lines: every row and every column of the
// symbol is one 192-bit line, module i at bit i + 4, so that the quiet zone (4 light modules) lies
// inside the line and the penalty rules become a few shifts, masks and population counts per line.

inline constexpr int kPad = 4;

struct Line {
    std::array<std::uint64_t, 3> w{};
    void set(int i, bool on) {
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        w[i >> 6] = on ? w[i >> 6] | bit : w[i >> 6] & ~bit;
    }
    bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1; }
    friend Line operator&(const Line& a, const Line& b) {
        return {{a.w[0] & b.w[0], a.w[1] & b.w[1], a.w[2] & b.w[2]}};
    }
    friend Line operator|(const Line& a, const Line& b) {
        return {{a.w[0] | b.w[0], a.w[1] | b.w[1], a.w[2] | b.w[2]}};
    }
    friend Line operator^(const Line& a, const Line& b) {
        return {{a.w[0] ^ b.w[0], a.w[1] ^ b.w[1], a.w[2] ^ b.w[2]}};
    }
    Line operator~() const { return {{~w[0], ~w[1], ~w[2]}}; }
    // result bit i = bit i + k (1 <= k <= 63)
    Line down(int k) const {
        return {{w[0] >> k | w[1] << (64 - k), w[1] >> k | w[2] << (64 - k), w[2] >> k}};
    }
    // result bit i = bit i - k (1 <= k <= 63)
    Line up(int k) const { return {{w[0] << k, w[1] << k | w[0] >> (64 - k), w[2] << k | w[1] >> (64 - k)}}; }
    int count() const { return std::popcount(w[0]) + std::popcount(w[1]) + std::popcount(w[2]); }
};
static_assert(symbolSize(kVersions) + 2 * kPad <= 192);

// Everything about a version that does not depend on the data, built once per version.
struct Layout {
    int size = 0;
    std::vector<Line> rows, columns;    // the function patterns, format information light
    std::vector<std::uint8_t> function; // 1 = function module, row-major
    std::vector<std::pair<std::uint8_t, std::uint8_t>> dataOrder; // (x, y) of each data bit in turn
    std::array<std::vector<Line>, 8> maskRows, maskColumns;       // data modules each mask inverts
    std::array<std::array<std::uint8_t, 3>, 30> formatCells{};    // x, y and bit of format information
    Line pairs; // bits of modules i with i + 1 in the symbol too
};

// Data mask conditions of Table 10 (i = row, j = column).
bool maskCondition(int mask, int j, int i) {
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

Layout buildLayout(int version) {
    Layout l;
    const int size = symbolSize(version);
    l.size = size;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(size) * size, 0);
    l.function.assign(dark.size(), 0);
    auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * size + x; };
    auto set = [&](int x, int y, bool on) {
        dark[at(x, y)] = on ? 1 : 0;
        l.function[at(x, y)] = 1;
    };
    for (int i = 0; i < size; ++i) {
        set(6, i, i % 2 == 0);
        set(i, 6, i % 2 == 0);
    }
    // Finder patterns with their separators.
    const int far = size - 4;
    for (auto [cx, cy] : {std::pair{3, 3}, std::pair{far, 3}, std::pair{3, far}})
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                const int d = std::max(std::abs(dx), std::abs(dy));
                set(x, y, d != 2 && d != 4);
            }
    std::array<int, 7> pos{};
    const int n = alignmentPositions(version, pos);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // The three corners the finder patterns occupy.
            if ((a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    set(pos[a] + dx, pos[b] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    // Format information, 7.9.1 (bit 0 the least significant of 15), in two copies; the modules
    // stay light here and each trial writes its own.
    int cell = 0;
    auto format = [&](int x, int y, int bit) {
        set(x, y, false);
        l.formatCells[cell++] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(bit)};
    };
    for (int i = 0; i <= 5; ++i)
        format(8, i, i);
    format(8, 7, 6);
    format(8, 8, 7);
    format(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        format(14 - i, 8, i);
    for (int i = 0; i < 8; ++i)
        format(size - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        format(8, size - 15 + i, i);
    set(8, size - 8, true); // the dark module
    if (version >= 7) {
        const int bits = versionBits(version);
        for (int i = 0; i < 18; ++i) {
            const bool on = (bits >> i) & 1;
            const int a = size - 11 + i % 3, b = i / 3;
            set(a, b, on);
            set(b, a, on);
        }
    }
    // Data modules in placement order, 7.7.3: pairs of columns from the right, skipping the vertical
    // timing pattern, alternately upwards and downwards.
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int v = 0; v < size; ++v) {
            const int y = upward ? size - 1 - v : v;
            for (int j = 0; j < 2; ++j)
                if (!l.function[at(right - j, y)])
                    l.dataOrder.emplace_back(static_cast<std::uint8_t>(right - j),
                                             static_cast<std::uint8_t>(y));
        }
    }
    l.rows.assign(size, Line{});
    l.columns.assign(size, Line{});
    for (int mask = 0; mask < 8; ++mask) {
        l.maskRows[mask].assign(size, Line{});
        l.maskColumns[mask].assign(size, Line{});
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (dark[at(x, y)]) {
                l.rows[y].set(x + kPad, true);
                l.columns[x].set(y + kPad, true);
            }
            if (l.function[at(x, y)]) continue;
            for (int mask = 0; mask < 8; ++mask)
                if (maskCondition(mask, x, y)) {
                    l.maskRows[mask][y].set(x + kPad, true);
                    l.maskColumns[mask][x].set(y + kPad, true);
                }
        }
    for (int i = kPad; i + 1 < size + kPad; ++i)
        l.pairs.set(i, true);
    return l;
}

const Layout& layoutOf(int version) {
    static std::array<std::once_flag, kVersions> once;
    static std::array<std::unique_ptr<const Layout>, kVersions> layouts;
    std::call_once(once[version - 1],
                   [&] { layouts[version - 1] = std::make_unique<const Layout>(buildLayout(version)); });
    return *layouts[version - 1];
}

// Rules 1 and 3 of 7.8.3 on one line.
int linePenalty(const Line& b, const Line& pairs) {
    // Rule 1: each run of five or more modules of one colour scores 3 + (length - 5). same5 marks the
    // starts of five equal modules: a run of length r has r - 4 of them, the first not preceded by
    // another.
    const Line same = ~(b ^ b.down(1)) & pairs;
    const Line same5 = same & same.down(1) & same.down(2) & same.down(3);
    int score = same5.count() + 2 * (same5 & ~same5.up(1)).count();
    // Rule 3: dark-light-dark-dark-dark-light-dark with four light modules before or after it scores
    // 40, once; the quiet zone is light.
    const Line light = ~b;
    const Line pattern = b & light.down(1) & b.down(2) & b.down(3) & b.down(4) & light.down(5) & b.down(6);
    const Line before = light.up(1) & light.up(2) & light.up(3) & light.up(4);
    const Line after = light.down(7) & light.down(8) & light.down(9) & light.down(10);
    score += 40 * (pattern & (before | after)).count();
    return score;
}

int penalty(std::span<const Line> rows, std::span<const Line> columns, const Line& pairs) {
    const int size = static_cast<int>(rows.size());
    int score = 0;
    int dark = 0;
    for (int i = 0; i < size; ++i) {
        score += linePenalty(rows[i], pairs) + linePenalty(columns[i], pairs);
        dark += rows[i].count();
    }
    // Rule 2: every 2 x 2 block of one colour scores 3.
    for (int y = 0; y + 1 < size; ++y) {
        const Line& a = rows[y];
        const Line& b = rows[y + 1];
        score += 3 * (~(a ^ b) & ~(a ^ a.down(1)) & ~(b ^ b.down(1)) & pairs).count();
    }
    // Rule 4: 10 points for every full 5 % the dark share departs from 50 %.
    const int total = size * size;
    score += std::abs(dark * 20 - total * 10) / total * 10;
    return score;
}

TQrResult refuse(TQrRefusal kind, std::string message, int position = -1) {
    TQrResult r;
    r.Refusal = kind;
    r.Error = std::move(message);
    r.Position = position;
    return r;
}

std::string format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

} // namespace

int QrMaskPenalty(const TModuleMatrix& matrix) {
    const int size = matrix.Width;
    if (size <= 0 || size + 2 * kPad > 192 || matrix.Height != size) return -1;
    std::vector<Line> rows(size), columns(size);
    Line pairs;
    for (int i = kPad; i + 1 < size + kPad; ++i)
        pairs.set(i, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (matrix.At(x, y)) {
                rows[y].set(x + kPad, true);
                columns[x].set(y + kPad, true);
            }
    return penalty(rows, columns, pairs);
}

TQrResult EncodeQr(std::string_view text, const TQrOptions& options) {
    static constexpr std::string_view kLevels = "LMQH";
    const auto levelPos = kLevels.find(options.Ecc);
    if (options.Ecc == '\0' || levelPos == std::string_view::npos)
        return refuse(TQrRefusal::BadOption,
                      format("error correction level '%c' is not one of L, M, Q and H", options.Ecc));
    const int level = static_cast<int>(levelPos);
    if (options.Version < 0 || options.Version > kVersions)
        return refuse(
            TQrRefusal::BadOption,
            format("version %d is out of range: 1 to 40, or 0 for the smallest that fits", options.Version));
    if (options.Mask < -1 || options.Mask > 7)
        return refuse(TQrRefusal::BadOption,
                      format("mask %d is out of range: 0 to 7, or -1 for the best", options.Mask));
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (options.Utf8Eci) {
        if (const int at = invalidUtf8At(data); at >= 0)
            return refuse(
                TQrRefusal::BadCharacter,
                format("invalid UTF-8 at byte %d (0x%02X)", at + 1, static_cast<unsigned>(data[at])), at);
    }

    const int headerBits = (options.Utf8Eci ? 4 + 8 : 0) + (options.Gs1 ? 4 : 0);
    const int firstClass = options.Version ? versionClass(options.Version) : 0;
    const int lastClass = options.Version ? firstClass : 2;
    thread_local Segmenter segmenter;
    std::vector<Segment> segments;
    int version = 0;
    int cls = firstClass;
    int firstOver = -1;
    int needed = 0;
    for (; cls <= lastClass; ++cls) {
        const int top = options.Version ? options.Version : kClassLast[cls];
        const int budget = dataCodewords(top, level) * 8 - headerBits;
        const int bits = headerBits + segmenter.run(data, cls, options.Gs1, budget, segments, firstOver);
        needed = bits;
        if (firstOver >= 0) continue;
        const int low = options.Version ? options.Version : cls == 0 ? 1 : kClassLast[cls - 1] + 1;
        for (int v = low; v <= top; ++v)
            if (bits <= dataCodewords(v, level) * 8) {
                version = v;
                break;
            }
        if (version) break;
    }
    if (!version) {
        const int top = options.Version ? options.Version : kVersions;
        const int neededCodewords = (needed + 7) / 8;
        const int capacity = dataCodewords(top, level);
        const std::string where = options.Version ? format("version %d-%c", top, options.Ecc)
                                                  : format("QR Code at level %c", options.Ecc);
        return refuse(TQrRefusal::TooLong,
                      format("data too long for %s: %zu bytes need %d data codewords, at most %d%s; "
                             "byte %d is the first that does not fit",
                             where.c_str(), data.size(), neededCodewords, capacity,
                             options.Version ? "" : " (version 40)", firstOver + 1),
                      firstOver);
    }

    // Bit stream, 7.4: headers, segments, terminator, padding to codewords, pad codewords.
    const int capacityCodewords = dataCodewords(version, level);
    std::vector<std::uint8_t> stream;
    stream.reserve(static_cast<std::size_t>(capacityCodewords));
    BitWriter w(stream);
    if (options.Utf8Eci) {
        w.put(kEciIndicator, 4);
        w.put(kUtf8Eci, 8);
    }
    if (options.Gs1) w.put(kFnc1FirstIndicator, 4);
    for (const Segment& seg : segments)
        writeSegment(w, data, seg, cls, options.Gs1);
    w.put(0, std::min(4, capacityCodewords * 8 - w.length()));
    if (w.length() % 8) w.put(0, 8 - w.length() % 8);
    for (bool flip = false; static_cast<int>(stream.size()) < capacityCodewords; flip = !flip)
        stream.push_back(flip ? 0x11 : 0xec);

    // Blocks and interleaving, 7.5 and 7.6.
    const int blocks = kBlockCount[level][version - 1];
    const int ecLen = kEcCodewordsPerBlock[level][version - 1];
    const int total = totalCodewords(version);
    const int longBlocks = total % blocks;
    const int shortData = total / blocks - ecLen;
    std::vector<std::uint8_t> ec(static_cast<std::size_t>(blocks) * ecLen);
    std::vector<int> blockStart(blocks + 1);
    for (int b = 0, at = 0; b < blocks; ++b) {
        blockStart[b] = at;
        const int len = shortData + (b >= blocks - longBlocks ? 1 : 0);
        reedSolomon(std::span(stream).subspan(at, len),
                    std::span(ec).subspan(static_cast<std::size_t>(b) * ecLen, ecLen));
        at += len;
        blockStart[b + 1] = at;
    }
    TQrResult result;
    result.Version = version;
    auto& out = result.Codewords;
    out.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i <= shortData; ++i)
        for (int b = 0; b < blocks; ++b)
            if (blockStart[b] + i < blockStart[b + 1]) out.push_back(stream[blockStart[b] + i]);
    for (int i = 0; i < ecLen; ++i)
        for (int b = 0; b < blocks; ++b)
            out.push_back(ec[static_cast<std::size_t>(b) * ecLen + i]);

    const Layout& layout = layoutOf(version);
    const int size = layout.size;
    std::vector<Line> dataRows(layout.rows), dataColumns(layout.columns);
    const int bits = static_cast<int>(out.size()) * 8;
    for (int bit = 0; bit < bits; ++bit)
        if ((out[bit >> 3] >> (7 - (bit & 7))) & 1) {
            const auto [x, y] = layout.dataOrder[bit];
            dataRows[y].set(x + kPad, true);
            dataColumns[x].set(y + kPad, true);
        }
    // The modules left after the last codeword are remainder bits (light).
    std::vector<Line> rows(size), columns(size);
    auto trial = [&](int mask) {
        for (int i = 0; i < size; ++i) {
            rows[i] = dataRows[i] ^ layout.maskRows[mask][i];
            columns[i] = dataColumns[i] ^ layout.maskColumns[mask][i];
        }
        const int formatWord = formatBits(level, mask);
        for (const auto& [x, y, bit] : layout.formatCells) {
            const bool on = (formatWord >> bit) & 1;
            rows[y].set(x + kPad, on);
            columns[x].set(y + kPad, on);
        }
    };
    if (options.Mask >= 0) {
        result.Mask = options.Mask;
    } else {
        int best = INT_MAX;
        for (int mask = 0; mask < 8; ++mask) {
            trial(mask);
            const int score = penalty(rows, columns, layout.pairs);
            if (score < best) {
                best = score;
                result.Mask = mask;
            }
        }
    }
    trial(result.Mask);
    result.Matrix.Width = result.Matrix.Height = size;
    result.Matrix.Dark.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            result.Matrix.Dark[static_cast<std::size_t>(y) * size + x] = rows[y].test(x + kPad) ? 1 : 0;
    return result;
}

} // namespace quill::barcode
