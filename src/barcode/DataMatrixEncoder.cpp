#include "barcode/DataMatrixEncoder.h"

#include "barcode/DataMatrixTables.h"

#include <algorithm>
#include <limits>

namespace quill::barcode {

using namespace datamatrix;

std::span<const TDataMatrixSize> DataMatrixSizes() {
    return kSymbolAttributes;
}

// ---------------------------------------------------------------------------------------------
// Reed-Solomon error correction: GF(256) on x^8+x^5+x^3+x^2+1, generator (x - 2)(x - 2^2)...(x - 2^k).

namespace dmrs {
namespace {

struct Field {
    std::array<std::uint8_t, 512> exp{};
    std::array<int, 256> log{};
    constexpr Field() {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<std::uint8_t>(v);
            exp[i + 255] = static_cast<std::uint8_t>(v);
            log[v] = i;
            v <<= 1;
            if (v & 0x100) v ^= 0x12D;
        }
    }
    constexpr int mul(int a, int b) const { return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]]; }
};
constexpr Field kField;

// Generators of every degree up to the largest block, highest power first without the leading 1:
// degree k starts at k(k-1)/2.
constexpr int generatorOffset(int k) {
    return k * (k - 1) / 2;
}
constexpr int kGeneratorTotal = generatorOffset(kMaxCheckCodewordsPerBlock + 1);

constexpr std::array<std::uint8_t, kGeneratorTotal> makeGenerators() {
    std::array<std::uint8_t, kGeneratorTotal> all{};
    // g[j] multiplies x^j here; copied out highest power first.
    std::array<int, kMaxCheckCodewordsPerBlock + 1> g{};
    g[0] = 1;
    for (int k = 1; k <= kMaxCheckCodewordsPerBlock; ++k) {
        const int root = kField.exp[k];
        for (int j = k; j >= 0; --j)
            g[j] = (j > 0 ? g[j - 1] : 0) ^ kField.mul(g[j], root);
        for (int j = 0; j < k; ++j)
            all[generatorOffset(k) + j] = static_cast<std::uint8_t>(g[k - 1 - j]);
    }
    return all;
}
constexpr auto kGenerators = makeGenerators();

constexpr void divide(const std::uint8_t* data, std::size_t n, std::uint8_t* r, int k) {
    const std::uint8_t* g = kGenerators.data() + generatorOffset(k);
    std::array<int, kMaxCheckCodewordsPerBlock> logG{};
    for (int j = 0; j < k; ++j)
        logG[j] = g[j] == 0 ? -1 : kField.log[g[j]];
    for (int j = 0; j < k; ++j)
        r[j] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int f = data[i] ^ r[0];
        if (f == 0) {
            for (int j = 0; j + 1 < k; ++j)
                r[j] = r[j + 1];
            r[k - 1] = 0;
            continue;
        }
        const int lf = kField.log[f];
        for (int j = 0; j + 1 < k; ++j)
            r[j] = static_cast<std::uint8_t>(r[j + 1] ^ (logG[j] < 0 ? 0 : kField.exp[lf + logG[j]]));
        r[k - 1] = logG[k - 1] < 0 ? 0 : kField.exp[lf + logG[k - 1]];
    }
}

// The worked example of ISO/IEC 16022 ("123456" in a 10x10 symbol) catches a wrong field,
// root or codeword order at build time.
constexpr bool workedExampleHolds() {
    const std::uint8_t data[3] = {142, 164, 186};
    std::uint8_t check[5] = {};
    divide(data, 3, check, 5);
    return check[0] == 114 && check[1] == 25 && check[2] == 5 && check[3] == 88 && check[4] == 102;
}
static_assert(workedExampleHolds(), "Reed-Solomon of the 10x10 example");

// For the block sizes of Table 7: the product of every field element with each generator
// coefficient, so that a step of the division register is one table row XORed in.
struct ProductTables {
    std::array<std::vector<std::uint8_t>, kMaxCheckCodewordsPerBlock + 1> byDegree;
    ProductTables() {
        for (const TDataMatrixSize& s : kSymbolAttributes) {
            const int k = s.ErrorCodewords / s.Blocks;
            auto& rows = byDegree[static_cast<std::size_t>(k)];
            if (!rows.empty()) continue;
            rows.resize(static_cast<std::size_t>(256 * k));
            const std::uint8_t* g = kGenerators.data() + generatorOffset(k);
            for (int f = 0; f < 256; ++f)
                for (int j = 0; j < k; ++j)
                    rows[static_cast<std::size_t>(f * k + j)] =
                        static_cast<std::uint8_t>(kField.mul(f, g[j]));
        }
    }
};

const ProductTables& productTables() {
    static const ProductTables tables;
    return tables;
}

void divideByRows(const std::uint8_t* data, std::size_t n, std::uint8_t* out, int k,
                  const std::uint8_t* rows) {
    std::array<std::uint8_t, kMaxCheckCodewordsPerBlock + 1> r{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = rows + static_cast<std::size_t>(data[i] ^ r[0]) * static_cast<std::size_t>(k);
        for (int j = 0; j < k; ++j)
            r[static_cast<std::size_t>(j)] = r[static_cast<std::size_t>(j) + 1] ^ p[j];
    }
    std::copy_n(r.begin(), k, out);
}

} // namespace

void checkCodewords(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    const int k = static_cast<int>(std::min<std::size_t>(out.size(), kMaxCheckCodewordsPerBlock));
    if (k == 0) return;
    const auto& rows = productTables().byDegree[static_cast<std::size_t>(k)];
    if (rows.empty())
        divide(data.data(), data.size(), out.data(), k);
    else
        divideByRows(data.data(), data.size(), out.data(), k, rows.data());
}

std::vector<std::uint8_t> checkCodewords(std::span<const std::uint8_t> data, int k) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::clamp(k, 0, kMaxCheckCodewordsPerBlock)));
    checkCodewords(data, out);
    return out;
}

std::vector<int> syndromes(std::span<const std::uint8_t> codewords, int k) {
    std::vector<int> s(static_cast<std::size_t>(std::max(k, 0)));
    for (int i = 0; i < k; ++i) {
        const int root = kField.exp[(i + 1) % 255];
        int v = 0;
        for (std::uint8_t c : codewords)
            v = kField.mul(v, root) ^ c;
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

} // namespace dmrs

namespace {

// ---------------------------------------------------------------------------------------------
// Encodation. The shortest codeword sequence is a shortest path: a node is (input
// position, scheme in force at a codeword boundary), an edge encodes the fewest input characters
// that end on a codeword boundary of its scheme (a C40 triplet, an X12 triplet, four EDIFACT
// values, one ASCII codeword or digit pair, one Base 256 byte), or switches scheme through ASCII.

// C40Padded and TextPadded are C40 and Text at the end of the data after a last triplet completed
// with a Shift 1: allowed only where the symbol ends with it (C40 end-of-data rules), so nothing leaves them.
enum Mode : std::uint8_t { Ascii, C40, Text, X12, Edifact, Base256, C40Padded, TextPadded, kModeCount };

constexpr bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

constexpr bool isGs(std::uint8_t c, bool gs1) {
    return gs1 && c == 0x1D;
}

// C40 / Text values of one character (the C40 and Text character sets of Annex C); up to four.
constexpr int tripletValues(std::uint8_t c, bool text, bool gs1, int* out) {
    if (isGs(c, gs1)) {
        out[0] = 1;
        out[1] = kShift2Fnc1;
        return 2;
    }
    int n = 0;
    if (c >= 128) {
        out[n++] = 1;
        out[n++] = kShift2UpperShift;
        c = static_cast<std::uint8_t>(c - 128);
    }
    const std::uint8_t upperBasic = text ? 'a' : 'A';
    const std::uint8_t upperShift3 = text ? 'A' : 'a';
    if (c == ' ') {
        out[n++] = 3;
    } else if (isDigit(c)) {
        out[n++] = c - '0' + 4;
    } else if (c >= upperBasic && c < upperBasic + 26) {
        out[n++] = c - upperBasic + 14;
    } else if (c < 32) {
        out[n++] = 0;
        out[n++] = c;
    } else if (c <= 47) {
        out[n++] = 1;
        out[n++] = c - 33;
    } else if (c >= 58 && c <= 64) {
        out[n++] = 1;
        out[n++] = c - 58 + 15;
    } else if (c >= 91 && c <= 95) {
        out[n++] = 1;
        out[n++] = c - 91 + 22;
    } else if (c >= upperShift3 && c < upperShift3 + 26) {
        out[n++] = 2;
        out[n++] = c - upperShift3 + 1;
    } else { // ` { | } ~ DEL
        out[n++] = 2;
        out[n++] = c == 96 ? 0 : c - 96;
    }
    return n;
}

// ANSI X12 value (its character set in Annex C) or -1.
int x12Value(std::uint8_t c) {
    if (c == 13) return 0;
    if (c == '*') return 1;
    if (c == '>') return 2;
    if (c == ' ') return 3;
    if (isDigit(c)) return c - '0' + 4;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 14;
    return -1;
}

bool isEdifact(std::uint8_t c) {
    return c >= 32 && c <= 94;
}

constexpr int kInfinite = std::numeric_limits<int>::max() / 2;

struct Node {
    int cost = kInfinite;
    int prevPos = -1;
    std::uint8_t prevMode = Ascii;
    std::int16_t run = 0; // Base 256: bytes in the run so far
};

// Characters a triplet edge of C40 / Text takes from `pos`, with the codewords it costs; 0 chars
// when no edge exists. At the end of the data two pending values are completed with a Shift 1.
struct TripletEdge {
    int chars = 0;
    int cost = 0;
    bool padded = false;
};

// A character's values may run over into the next triplet (a shifted character after a basic one),
// so an edge can take more than three characters. Past kMaxTripletRun characters without a triplet
// boundary (only a run of three-value characters does that, and those cost no less in ASCII) the
// edge is not offered, which keeps the search linear.
constexpr int kMaxTripletRun = 32;

// How many C40 (or Text) values each byte takes. FNC1 in GS1 data takes two like the control
// character 0x1D it stands for, so one table serves both.
constexpr std::array<std::uint8_t, 256> valueCounts(bool text) {
    std::array<std::uint8_t, 256> counts{};
    for (int c = 0; c < 256; ++c) {
        int v[4] = {};
        counts[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(tripletValues(static_cast<std::uint8_t>(c), text, false, v));
    }
    return counts;
}
constexpr auto kC40ValueCounts = valueCounts(false);
constexpr auto kTextValueCounts = valueCounts(true);
static_assert(kC40ValueCounts[0x1D] == 2 && kC40ValueCounts['A'] == 1 && kC40ValueCounts['a'] == 2 &&
              kC40ValueCounts[0xC1] == 3 && kTextValueCounts[0xE1] == 3 && kTextValueCounts[0xC1] == 4);

TripletEdge tripletEdge(std::string_view d, int pos, bool text) {
    const auto& counts = text ? kTextValueCounts : kC40ValueCounts;
    int values = 0;
    const int n = static_cast<int>(d.size());
    for (int j = pos; j < n && j < pos + kMaxTripletRun; ++j) {
        values += counts[static_cast<std::uint8_t>(d[static_cast<std::size_t>(j)])];
        if (values % 3 == 0) return {j - pos + 1, values / 3 * 2};
        if (j + 1 == n && values % 3 == 2) return {j - pos + 1, (values + 1) / 3 * 2, true};
    }
    return {};
}

int edifactFinalBytes(int chars) {
    return ((chars + 1) * 6 + 7) / 8;
}

class Encodation {
public:
    Encodation(std::string_view data, bool gs1) : d_(data), gs1_(gs1), n_(static_cast<int>(data.size())) {
        nodes_.resize(static_cast<std::size_t>(n_ + 1) * kModeCount);
        at(0, Ascii).cost = gs1 ? 1 : 0;
        for (int i = 0; i <= n_; ++i) {
            switches(i);
            if (i < n_) advance(i);
        }
    }

    // Codewords when the symbol has room after the data (the last scheme closed or closing itself).
    int openCost() const { return std::min(node(n_, Ascii).cost, node(n_, Base256).cost); }

    // Where the path for `capacity` ends: a node, and from its position to the end of the data a
    // tail in ASCII that a reader reaches without an unlatch. pos < 0 when nothing fits.
    struct End {
        int pos = -1;
        int mode = Ascii;
        bool toSymbolEnd = false; // a last Base 256 run with the length 0: "up to the end of the symbol"
    };
    End endFor(int capacity) const {
        if (openCost() <= capacity) return endOpen();
        // The data fills the symbol exactly, so the scheme in force needs no closing.
        for (int m = Ascii; m < kModeCount; ++m)
            if (node(n_, m).cost == capacity) return {n_, m};
        // A run that fills the rest of the symbol needs no two-byte length: the length 0 means "to the end".
        if (const Node& b = node(n_, Base256); b.run >= 250 && b.cost - 1 == capacity)
            return {n_, Base256, true};
        // End-of-data rules of C40/Text/X12 and EDIFACT: with one codeword left after triplets, or one or two
        // after EDIFACT groups, a reader is back in ASCII by itself and the last characters go there.
        for (int j = std::max(0, n_ - 4); j < n_; ++j) {
            const int tail = asciiCost(j);
            for (int m : {C40, Text, X12})
                if (tail == 1 && node(j, m).cost == capacity - 1) return {j, m};
            if (tail > 2) continue;
            const int e = node(j, Edifact).cost;
            if (e < kInfinite && capacity - e <= 2 && tail <= capacity - e) return {j, Edifact};
        }
        return {};
    }
    bool fits(int capacity) const { return endFor(capacity).pos >= 0; }

    // Codewords of the path chosen for `capacity`, padded to it. Precondition: fits(capacity).
    void emit(int capacity, std::vector<std::uint8_t>& out, bool pad = true) const;

private:
    using Step = std::pair<int, int>; // (position, mode)

    Node& at(int pos, int mode) { return nodes_[static_cast<std::size_t>(pos) * kModeCount + mode]; }
    const Node& node(int pos, int mode) const {
        return nodes_[static_cast<std::size_t>(pos) * kModeCount + mode];
    }
    std::uint8_t byte(int i) const { return static_cast<std::uint8_t>(d_[static_cast<std::size_t>(i)]); }

    void relax(int fromPos, int fromMode, int toPos, int toMode, int cost, int run = 0) {
        Node& t = at(toPos, toMode);
        // Base 256 runs of equal cost differ in what is still to pay: a run past 249 bytes has its
        // two-byte length already, a shorter one is the further from it the shorter it is.
        const bool better = cost < t.cost || (cost == t.cost && toMode == Base256 &&
                                              (run >= 250 ? t.run < 250 : t.run < 250 && run < t.run));
        if (better) {
            t.cost = cost;
            t.prevPos = fromPos;
            t.prevMode = static_cast<std::uint8_t>(fromMode);
            t.run = static_cast<std::int16_t>(run);
        }
    }

    void switches(int i) {
        for (int m : {C40, Text, X12})
            if (node(i, m).cost < kInfinite) relax(i, m, i, Ascii, node(i, m).cost + 1);
        if (node(i, Edifact).cost < kInfinite)
            relax(i, Edifact, i, Ascii, node(i, Edifact).cost + edifactFinalBytes(0));
        if (node(i, Base256).cost < kInfinite) relax(i, Base256, i, Ascii, node(i, Base256).cost);
        const int a = node(i, Ascii).cost;
        if (a >= kInfinite) return;
        for (int m : {C40, Text, X12, Edifact})
            relax(i, Ascii, i, m, a + 1);
        relax(i, Ascii, i, Base256, a + 2); // latch and a one-byte length
    }

    void advance(int i) {
        const std::uint8_t c = byte(i);
        if (const int a = node(i, Ascii).cost; a < kInfinite) {
            if (i + 1 < n_ && isDigit(c) && isDigit(byte(i + 1)))
                relax(i, Ascii, i + 2, Ascii, a + 1);
            else
                relax(i, Ascii, i + 1, Ascii, a + (c >= 128 && !isGs(c, gs1_) ? 2 : 1));
        }
        for (int m : {C40, Text}) {
            const int base = node(i, m).cost;
            if (base >= kInfinite) continue;
            const TripletEdge e = tripletEdge(d_, i, m == Text);
            if (e.chars > 0)
                relax(i, m, i + e.chars, e.padded ? (m == C40 ? C40Padded : TextPadded) : m, base + e.cost);
        }
        if (const int x = node(i, X12).cost; x < kInfinite && i + 3 <= n_) {
            if (x12Value(c) >= 0 && x12Value(byte(i + 1)) >= 0 && x12Value(byte(i + 2)) >= 0)
                relax(i, X12, i + 3, X12, x + 2);
        }
        if (const int e = node(i, Edifact).cost; e < kInfinite) {
            int k = 0;
            while (k < 4 && i + k < n_ && isEdifact(byte(i + k)))
                ++k;
            if (k == 4) relax(i, Edifact, i + 4, Edifact, e + 3);
            // The last group: one to three values, the unlatch, and the rest of the byte empty.
            for (int j = 1; j <= std::min(k, 3); ++j)
                relax(i, Edifact, i + j, Ascii, e + edifactFinalBytes(j));
        }
        if (const Node& b = node(i, Base256); b.cost < kInfinite && !isGs(c, gs1_)) {
            // A run longer than 249 bytes needs the two-byte length field.
            relax(i, Base256, i + 1, Base256, b.cost + (b.run == 249 ? 2 : 1), b.run + 1);
        }
    }

    End endOpen() const {
        return node(n_, Ascii).cost <= node(n_, Base256).cost ? End{n_, Ascii} : End{n_, Base256};
    }

    // ASCII codewords of the data from `pos` on, or kInfinite.
    int asciiCost(int pos) const {
        int cost = 0;
        for (int i = pos; i < n_; ++i) {
            const std::uint8_t c = byte(i);
            if (i + 1 < n_ && isDigit(c) && isDigit(byte(i + 1))) ++i;
            cost += c >= 128 && !isGs(c, gs1_) ? 2 : 1;
        }
        return cost;
    }

    // The ASCII codeword(s) of the character at `pos` (with the next when both are digits); returns
    // the position after them.
    int emitAscii(int pos, std::vector<std::uint8_t>& out) const {
        const std::uint8_t c = byte(pos);
        if (pos + 1 < n_ && isDigit(c) && isDigit(byte(pos + 1))) {
            out.push_back(static_cast<std::uint8_t>(kDigitPairBase + (c - '0') * 10 + (byte(pos + 1) - '0')));
            return pos + 2;
        }
        if (isGs(c, gs1_)) {
            out.push_back(kFnc1);
        } else if (c >= 128) {
            out.push_back(kUpperShift);
            out.push_back(static_cast<std::uint8_t>(c - 127));
        } else {
            out.push_back(static_cast<std::uint8_t>(c + 1));
        }
        return pos + 1;
    }

    std::vector<Step> pathTo(End end) const {
        std::vector<Step> path;
        Step s{end.pos, end.mode};
        while (s.first >= 0) {
            path.push_back(s);
            const Node& nd = node(s.first, s.second);
            s = {nd.prevPos, nd.prevMode};
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    std::string_view d_;
    bool gs1_;
    int n_;
    std::vector<Node> nodes_;
};

void packTriplets(const int* v, int count, std::vector<std::uint8_t>& out) {
    for (int i = 0; i + 2 < count; i += 3) {
        const int packed = 1600 * v[i] + 40 * v[i + 1] + v[i + 2] + 1;
        out.push_back(static_cast<std::uint8_t>(packed >> 8));
        out.push_back(static_cast<std::uint8_t>(packed & 0xFF));
    }
}

void packEdifact(const int* v, int count, std::vector<std::uint8_t>& out) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 6) | static_cast<std::uint32_t>(i < count ? v[i] : 0);
    const int bytes = (count * 6 + 7) / 8;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (16 - 8 * i)));
}

// 255-state randomising of Base 256 codewords (Annex B); `position` counts from 1.
std::uint8_t randomise255(int value, int position) {
    const int pseudo = 149 * position % 255 + 1;
    const int v = value + pseudo;
    return static_cast<std::uint8_t>(v <= 255 ? v : v - 256);
}

// 253-state randomising of the pads after the first (Annex B).
std::uint8_t randomise253(int value, int position) {
    const int pseudo = 149 * position % 253 + 1;
    const int v = value + pseudo;
    return static_cast<std::uint8_t>(v <= 254 ? v : v - 254);
}

void Encodation::emit(int capacity, std::vector<std::uint8_t>& out, bool pad) const {
    const End end = endFor(capacity);
    const auto path = pathTo(end);
    const auto remaining = [&] { return capacity - static_cast<int>(out.size()); };
    if (gs1_) out.push_back(kFnc1);
    std::vector<std::uint8_t> run; // Base 256 bytes, written with their length when the run ends
    const auto closeRun = [&] {
        const int len = static_cast<int>(run.size());
        const auto put = [&](int value) {
            out.push_back(randomise255(value, static_cast<int>(out.size()) + 1));
        };
        if (end.toSymbolEnd && static_cast<int>(out.size()) + 1 + len == capacity) {
            put(0);
        } else if (len <= 249) {
            put(len);
        } else {
            put(len / 250 + 249);
            put(len % 250);
        }
        for (std::uint8_t b : run)
            put(b);
        run.clear();
    };
    int v[16];
    for (std::size_t s = 1; s < path.size(); ++s) {
        const auto [fromPos, fromMode] = path[s - 1];
        const auto [toPos, toMode] = path[s];
        if (fromPos == toPos) { // a change of scheme
            if (fromMode == Ascii) {
                static constexpr std::uint8_t kLatch[] = {0,         kLatchC40,     kLatchText,
                                                          kLatchX12, kLatchEdifact, kLatchBase256};
                out.push_back(kLatch[toMode]);
            } else if (fromMode == Base256) {
                closeRun();
            } else if (remaining() <= (fromMode == Edifact ? 2 : 1)) {
                // Too close to the end for another triplet pair or EDIFACT group: a reader is back
                // in ASCII without the unlatch (end-of-data rules), and the unlatch would be misread.
            } else if (fromMode == Edifact) {
                v[0] = kEdifactUnlatch;
                packEdifact(v, 1, out);
            } else {
                out.push_back(kUnlatchTriplets);
            }
            continue;
        }
        switch (fromMode) {
        case Ascii:
            emitAscii(fromPos, out);
            break;
        case C40:
        case Text: {
            int count = 0;
            for (int j = fromPos; j < toPos; ++j) {
                count += tripletValues(byte(j), fromMode == Text, gs1_, v + count);
                const int whole = count / 3 * 3;
                packTriplets(v, whole, out);
                for (int i = whole; i < count; ++i)
                    v[i - whole] = v[i];
                count -= whole;
            }
            if (count > 0) {
                while (count < 3)
                    v[count++] = 0; // Shift 1 completes the last triplet
                packTriplets(v, 3, out);
            }
            break;
        }
        case X12:
            for (int j = 0; j < 3; ++j)
                v[j] = x12Value(byte(fromPos + j));
            packTriplets(v, 3, out);
            break;
        case Edifact: {
            const int count = toPos - fromPos;
            for (int j = 0; j < count; ++j)
                v[j] = byte(fromPos + j) & 0x3F;
            if (toMode == Edifact) {
                packEdifact(v, 4, out);
            } else if (remaining() <= 2) {
                // Too close to the end for another EDIFACT group: a reader has returned to ASCII
                // by itself, and the one character left costs one ASCII codeword.
                for (int j = fromPos; j < toPos; ++j)
                    out.push_back(static_cast<std::uint8_t>(byte(j) + 1));
            } else {
                v[count] = kEdifactUnlatch;
                packEdifact(v, count + 1, out);
            }
            break;
        }
        case Base256:
            run.push_back(byte(fromPos));
            break;
        default:
            break;
        }
    }
    if (!run.empty()) closeRun();
    for (int i = end.pos; i < n_;)
        i = emitAscii(i, out);
    if (!pad) return;
    // Pad characters: the first as it is, the rest 253-state randomised.
    if (static_cast<int>(out.size()) < capacity) out.push_back(kPad);
    while (static_cast<int>(out.size()) < capacity)
        out.push_back(randomise253(kPad, static_cast<int>(out.size()) + 1));
}

// ---------------------------------------------------------------------------------------------
// Module placement, Annex F: for every module of the symbol either a fixed colour or the bit of a
// codeword it shows. Computed once per size.

constexpr std::int32_t kFixedLight = -1;
constexpr std::int32_t kFixedDark = -2;

class Placement {
public:
    Placement(int nrow, int ncol)
        : nrow_(nrow), ncol_(ncol), cell_(static_cast<std::size_t>(nrow * ncol), 0) {
        int chr = 0;
        int row = 4;
        int col = 0;
        do {
            if (row == nrow_ && col == 0) corner1(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0) corner2(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4) corner3(chr++);
            if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0) corner4(chr++);
            do { // up and to the right
                if (row < nrow_ && col >= 0 && !cell(row, col)) utah(row, col, chr++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol_);
            row += 1;
            col += 3;
            do { // down and to the left
                if (row >= 0 && col < ncol_ && !cell(row, col)) utah(row, col, chr++);
                row += 2;
                col -= 2;
            } while (row < nrow_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow_ || col < ncol_);
        // The lower-right 2x2 square left over in some sizes is a fixed checker.
        if (!cell(nrow_ - 1, ncol_ - 1)) {
            cell(nrow_ - 1, ncol_ - 1) = 1 + kFixedDark;
            cell(nrow_ - 2, ncol_ - 2) = 1 + kFixedDark;
            cell(nrow_ - 1, ncol_ - 2) = 1 + kFixedLight;
            cell(nrow_ - 2, ncol_ - 1) = 1 + kFixedLight;
        }
    }
    // Bit index (codeword * 8 + bit, bit 0 the most significant) or a fixed colour.
    std::int32_t at(int row, int col) const { return cell_[static_cast<std::size_t>(row * ncol_ + col)] - 1; }

private:
    // Stored as value + 1 so that 0 means "not yet placed"; fixed colours end up at 0 and -1.
    std::int32_t& cell(int row, int col) { return cell_[static_cast<std::size_t>(row * ncol_ + col)]; }

    void module(int row, int col, int chr, int bit) {
        if (row < 0) {
            row += nrow_;
            col += 4 - ((nrow_ + 4) % 8);
        }
        if (col < 0) {
            col += ncol_;
            row += 4 - ((ncol_ + 4) % 8);
        }
        cell(row, col) = chr * 8 + bit + 1;
    }
    void utah(int row, int col, int chr) {
        module(row - 2, col - 2, chr, 0);
        module(row - 2, col - 1, chr, 1);
        module(row - 1, col - 2, chr, 2);
        module(row - 1, col - 1, chr, 3);
        module(row - 1, col, chr, 4);
        module(row, col - 2, chr, 5);
        module(row, col - 1, chr, 6);
        module(row, col, chr, 7);
    }
    void corner1(int chr) {
        module(nrow_ - 1, 0, chr, 0);
        module(nrow_ - 1, 1, chr, 1);
        module(nrow_ - 1, 2, chr, 2);
        module(0, ncol_ - 2, chr, 3);
        module(0, ncol_ - 1, chr, 4);
        module(1, ncol_ - 1, chr, 5);
        module(2, ncol_ - 1, chr, 6);
        module(3, ncol_ - 1, chr, 7);
    }
    void corner2(int chr) {
        module(nrow_ - 3, 0, chr, 0);
        module(nrow_ - 2, 0, chr, 1);
        module(nrow_ - 1, 0, chr, 2);
        module(0, ncol_ - 4, chr, 3);
        module(0, ncol_ - 3, chr, 4);
        module(0, ncol_ - 2, chr, 5);
        module(0, ncol_ - 1, chr, 6);
        module(1, ncol_ - 1, chr, 7);
    }
    void corner3(int chr) {
        module(nrow_ - 3, 0, chr, 0);
        module(nrow_ - 2, 0, chr, 1);
        module(nrow_ - 1, 0, chr, 2);
        module(0, ncol_ - 2, chr, 3);
        module(0, ncol_ - 1, chr, 4);
        module(1, ncol_ - 1, chr, 5);
        module(2, ncol_ - 1, chr, 6);
        module(3, ncol_ - 1, chr, 7);
    }
    void corner4(int chr) {
        module(nrow_ - 1, 0, chr, 0);
        module(nrow_ - 1, ncol_ - 1, chr, 1);
        module(0, ncol_ - 3, chr, 2);
        module(0, ncol_ - 2, chr, 3);
        module(0, ncol_ - 1, chr, 4);
        module(1, ncol_ - 3, chr, 5);
        module(1, ncol_ - 2, chr, 6);
        module(1, ncol_ - 1, chr, 7);
    }

    int nrow_;
    int ncol_;
    std::vector<std::int32_t> cell_;
};

// The whole symbol per size: the mapping matrix spread over the data regions, each region framed
// by its finder (solid left and bottom edges) and clock track (alternating top and right edges).
std::vector<std::int32_t> symbolLayout(const TDataMatrixSize& s) {
    const int regionsDown = s.Rows / (s.RegionRows + 2);
    const int regionsAcross = s.Columns / (s.RegionColumns + 2);
    const Placement p(regionsDown * s.RegionRows, regionsAcross * s.RegionColumns);
    std::vector<std::int32_t> layout(static_cast<std::size_t>(s.Rows * s.Columns));
    for (int y = 0; y < s.Rows; ++y) {
        const int ry = y % (s.RegionRows + 2);
        for (int x = 0; x < s.Columns; ++x) {
            const int rx = x % (s.RegionColumns + 2);
            std::int32_t v;
            if (rx == 0 || ry == s.RegionRows + 1)
                v = kFixedDark;
            else if (ry == 0)
                v = rx % 2 == 0 ? kFixedDark : kFixedLight;
            else if (rx == s.RegionColumns + 1)
                v = ry % 2 == 1 ? kFixedDark : kFixedLight;
            else
                v = p.at(y / (s.RegionRows + 2) * s.RegionRows + ry - 1,
                         x / (s.RegionColumns + 2) * s.RegionColumns + rx - 1);
            layout[static_cast<std::size_t>(y * s.Columns + x)] = v;
        }
    }
    return layout;
}

const std::vector<std::int32_t>& layoutOf(std::size_t sizeIndex) {
    static const auto all = [] {
        std::array<std::vector<std::int32_t>, kSymbolAttributes.size()> layouts;
        for (std::size_t i = 0; i < kSymbolAttributes.size(); ++i)
            layouts[i] = symbolLayout(kSymbolAttributes[i]);
        return layouts;
    }();
    return all[sizeIndex];
}

// Automatic sizes in the order they are tried: by data capacity, a square before a rectangle of the
// same capacity.
const std::array<std::size_t, kSymbolAttributes.size()>& sizesByCapacity() {
    static const auto order = [] {
        std::array<std::size_t, kSymbolAttributes.size()> o{};
        for (std::size_t i = 0; i < o.size(); ++i)
            o[i] = i;
        std::stable_sort(o.begin(), o.end(), [](std::size_t a, std::size_t b) {
            return kSymbolAttributes[a].DataCodewords < kSymbolAttributes[b].DataCodewords;
        });
        return o;
    }();
    return order;
}

std::string sizeName(const TDataMatrixSize& s) {
    return std::to_string(s.Rows) + "x" + std::to_string(s.Columns);
}

// More characters than this never fit: no scheme packs more than two characters in a codeword.
constexpr int kMaxInput = 2 * kMaxDataCodewords;

} // namespace

std::vector<std::uint8_t> DataMatrixDataCodewords(std::string_view data, bool gs1) {
    const Encodation e(data, gs1);
    std::vector<std::uint8_t> out;
    // Room to spare, so that the scheme in force at the end is closed as in a larger symbol.
    const int cost = e.openCost();
    e.emit(cost + 3, out, false);
    return out;
}

TDataMatrixResult EncodeDataMatrix(std::string_view data, const TDataMatrixOptions& options) {
    TDataMatrixResult result;
    const auto fail = [&](EDataMatrixError kind, std::string message, int position) {
        result.Kind = kind;
        result.Error = std::move(message);
        result.Position = position;
        return result;
    };

    int fixed = -1;
    if (options.Rows != 0 || options.Columns != 0) {
        for (std::size_t i = 0; i < kSymbolAttributes.size(); ++i)
            if (kSymbolAttributes[i].Rows == options.Rows && kSymbolAttributes[i].Columns == options.Columns)
                fixed = static_cast<int>(i);
        if (fixed < 0)
            return fail(
                EDataMatrixError::BadSize,
                "Data Matrix has no size " + std::to_string(options.Rows) + "x" +
                    std::to_string(options.Columns) +
                    ": squares 10x10 to 144x144, rectangles 8x18, 8x32, 12x26, 12x36, 16x36 and 16x48",
                -1);
    }

    const bool truncated = static_cast<int>(data.size()) > kMaxInput;
    const Encodation enc(truncated ? data.substr(0, static_cast<std::size_t>(kMaxInput) + 1) : data,
                         options.Gs1);

    std::size_t chosen = kSymbolAttributes.size();
    if (!truncated) {
        if (fixed >= 0) {
            if (enc.fits(kSymbolAttributes[static_cast<std::size_t>(fixed)].DataCodewords))
                chosen = static_cast<std::size_t>(fixed);
        } else {
            for (std::size_t i : sizesByCapacity()) {
                if (i >= static_cast<std::size_t>(kSquareCount) && !options.AllowRectangular) continue;
                if (enc.fits(kSymbolAttributes[i].DataCodewords)) {
                    chosen = i;
                    break;
                }
            }
        }
    }
    if (chosen == kSymbolAttributes.size()) {
        const TDataMatrixSize& limit = fixed >= 0 ? kSymbolAttributes[static_cast<std::size_t>(fixed)]
                                                  : kSymbolAttributes[kSquareCount - 1];
        // The longest prefix that still fits; only refusals pay for these searches.
        int fitting = 0;
        int failing = static_cast<int>(std::min<std::size_t>(data.size(), kMaxInput + 1));
        while (failing - fitting > 1) {
            const int mid = fitting + (failing - fitting) / 2;
            if (Encodation(data.substr(0, static_cast<std::size_t>(mid)), options.Gs1)
                    .fits(limit.DataCodewords))
                fitting = mid;
            else
                failing = mid;
        }
        const int position = fitting;
        std::string need = truncated ? "more than " + std::to_string(limit.DataCodewords) + " codewords"
                                     : std::to_string(enc.openCost()) + " codewords";
        return fail(EDataMatrixError::DataTooLong,
                    "data too long for Data Matrix " + sizeName(limit) + ": " + std::to_string(data.size()) +
                        " bytes need " + need + ", at most " + std::to_string(limit.DataCodewords) +
                        " fit; byte " + std::to_string(position + 1) + " is the first that does not",
                    position);
    }

    const TDataMatrixSize& size = kSymbolAttributes[chosen];
    std::vector<std::uint8_t>& cw = result.Codewords;
    cw.reserve(static_cast<std::size_t>(size.DataCodewords + size.ErrorCodewords));
    enc.emit(size.DataCodewords, cw);
    result.DataCodewords = size.DataCodewords;

    // Interleaving: codeword i of the whole symbol belongs to block i mod B. Where the data does not
    // divide evenly (144x144: eight blocks of 156, two of 155) the check codewords therefore start
    // with the first short block.
    const int blocks = size.Blocks;
    const int k = size.ErrorCodewords / blocks;
    cw.resize(static_cast<std::size_t>(size.DataCodewords + size.ErrorCodewords));
    std::array<std::uint8_t, 256> blockData{};
    std::array<std::uint8_t, kMaxCheckCodewordsPerBlock> check{};
    for (int b = 0; b < blocks; ++b) {
        std::size_t n = 0;
        for (int i = b; i < size.DataCodewords; i += blocks)
            blockData[n++] = cw[static_cast<std::size_t>(i)];
        dmrs::checkCodewords(std::span<const std::uint8_t>(blockData.data(), n),
                             std::span<std::uint8_t>(check.data(), static_cast<std::size_t>(k)));
        for (int j = 0; j < k; ++j)
            cw[static_cast<std::size_t>(b + (static_cast<int>(n) + j) * blocks)] =
                check[static_cast<std::size_t>(j)];
    }

    const std::vector<std::int32_t>& layout = layoutOf(chosen);
    TModuleMatrix& m = result.Matrix;
    m.Width = size.Columns;
    m.Height = size.Rows;
    m.Dark.resize(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::int32_t v = layout[i];
        m.Dark[i] =
            v >= 0 ? static_cast<std::uint8_t>((cw[static_cast<std::size_t>(v >> 3)] >> (7 - (v & 7))) & 1)
                   : static_cast<std::uint8_t>(v == kFixedDark);
    }
    return result;
}

} // namespace quill::barcode
