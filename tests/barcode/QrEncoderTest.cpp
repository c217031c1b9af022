// QR Code: the worked example of ISO/IEC 18004 Annex I codeword for codeword, the segmentation
// against an exhaustive search, and symbols read back by zxing-cpp as a scanner would.

#define ZX_USE_UTF8
#include "barcode/QrEncoder.h"
#include "barcode/QrTables.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <QImage>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace quill::barcode;

namespace {

// Tests the QR encoder in four ways. An eight-digit input must give fixed codewords. Segment
// lengths must equal a brute-force minimum over every assignment of modes. Encoded matrices are
// rendered to grayscale images and must decode again with zxing-cpp. Byte data must give the same
// modules as zint. The helpers render a TModuleMatrix with a quiet zone, decode it into a Read
// record, build TQrOptions and walk the data bit stream. streamBits and exhaustiveBits assume the
// count-indicator widths of versions 1 to 9, so the tests that use them force version 1. Refusal
// tests check the Refusal kind, Position and exact Error text.
struct Read {
    // Raw decoded bytes, compared with the input in every round trip whatever the ECI or GS1
    // setting.
    std::string bytes;
    // Text as zxing-cpp interprets it; the round trip compares it only when the UTF-8 ECI option
    // is on.
    std::string text;
    std::string ecLevel;
    // Symbology identifier reported by the reader; GS1 cases expect ]Q3.
    std::string symbology;
    bool gs1 = false;
    bool eci = false;
};

// Draws each dark module as a scale-by-scale black square, offset by quiet white modules on every
// side; with the defaults a 21-module version 1 symbol becomes a (21 + 8) * 3 = 87 pixel square.
QImage render(const TModuleMatrix& m, int scale = 3, int quiet = 4) {
    QImage image((m.Width + 2 * quiet) * scale, (m.Height + 2 * quiet) * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x)
            if (m.At(x, y))
                for (int dy = 0; dy < scale; ++dy) {
                    // Rows go through scanLine because a Grayscale8 image may pad each line; that
                    // padding is also why decode passes bytesPerLine as the stride.
                    uchar* line = image.scanLine((y + quiet) * scale + dy);
                    for (int dx = 0; dx < scale; ++dx)
                        line[(x + quiet) * scale + dx] = 0;
                }
    return image;
}

// Returns nullopt when no valid QR Code is found, so callers assert has_value before reading any
// field.
std::optional<Read> decode(const TModuleMatrix& m) {
    const QImage image = render(m);
    ZXing::DecodeHints hints;
    // Limiting the formats to QR Code keeps the reader from reporting any other symbology.
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return std::nullopt;
    return Read{
        std::string(r.bytes().begin(), r.bytes().end()), r.text(),  r.ecLevel(), r.symbologyIdentifier(),
        r.contentType() == ZXing::ContentType::GS1,      r.hasECI()};
}

// Version 0 asks for the smallest version that fits, and mask -1 leaves the choice to the encoder,
// as the refusal messages below spell out.
TQrOptions opts(char ecc, int version = 0, int mask = -1) {
    TQrOptions o;
    o.Ecc = ecc;
    o.Version = version;
    o.Mask = mask;
    return o;
}

// Holds every byte value 0 to 255 once, in order, so the round trip covers NUL and bytes above
// 127.
std::string allBytes() {
    std::string s(256, '\0');
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<char>(i);
    return s;
}

// Bits of the data stream up to the terminator (or the end), read back from the data codewords of a
// one-block symbol of versions 1 to 9.
int streamBits(const TQrResult& r, int dataCodewords) {
    // Reading is bounded by the data codewords only, so the error-correction codewords that follow
    // in Codewords are never parsed as stream bits.
    const int end = dataCodewords * 8;
    int at = 0;
    // Pulls n bits most significant first across codeword boundaries, advancing the shared
    // position at.
    auto take = [&](int n) {
        int v = 0;
        for (int i = 0; i < n; ++i, ++at)
            v = v << 1 | ((r.Codewords[at >> 3] >> (7 - (at & 7))) & 1);
        return v;
    };
    // Stops once fewer than four bits remain, because a terminator can be cut short or left out at
    // full capacity; the bits read so far are then the stream length.
    while (end - at >= 4) {
        const int start = at;
        const int mode = take(4);
        // A zero mode indicator is the terminator; its start is returned so the terminator bits
        // are not counted.
        if (mode == 0) return start;
        if (mode == 0b0111) {
            // An ECI header is skipped as eight bits after its indicator.
            take(8);
        } else if (mode == 0b0001) {
            const int c = take(10);
            // Numeric payload is ten bits per three digits plus 4 or 7 bits for one or two left
            // over; eight digits take 10 * 2 + 7 = 27 bits.
            at += 10 * (c / 3) + std::array{0, 4, 7}[c % 3];
        } else if (mode == 0b0010) {
            const int c = take(9);
            // Alphanumeric payload is eleven bits per pair plus six for an odd last character;
            // five characters take 11 * 2 + 6 = 28 bits.
            at += 11 * (c / 2) + 6 * (c % 2);
        } else if (mode == 0b0100) {
            at += 8 * take(8);
        } else if (mode != 0b0101) {
            ADD_FAILURE() << "unexpected mode indicator " << mode;
            return -1;
        }
    }
    return at;
}

// The fewest bits any assignment of modes to characters needs (versions 1 to 9), by trying all.
int exhaustiveBits(const std::string& s, bool gs1) {
    // Tries all 3^n assignments of numeric, alphanumeric and byte mode to the characters. It drops
    // those that put a character in a mode that cannot hold it. For the rest it sums, over each
    // run of equal modes, a 4-bit indicator, the count bits and the payload. Byte mode accepts
    // anything, so at least one assignment always survives.
    const int n = static_cast<int>(s.size());
    auto alnumLen = [&](unsigned char c) {
        // In GS1 data the separator 0x1D is written as one alphanumeric '%' and a literal '%' as
        // two, so they count as 1 and 2 characters.
        if (gs1 && c == 0x1d) return 1;
        if (gs1 && c == '%') return 2;
        return std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:").find(static_cast<char>(c)) !=
                       std::string_view::npos
                   ? 1
                   : 0;
    };
    int best = 1 << 30;
    // Callers keep strings to nine characters, so there are at most 3^9 = 19683 assignments to
    // try.
    int combos = 1;
    for (int i = 0; i < n; ++i)
        combos *= 3;
    for (int code = 0; code < combos; ++code) {
        std::vector<int> mode(n);
        bool ok = true;
        for (int i = 0, c = code; i < n; ++i, c /= 3) {
            mode[i] = c % 3; // 0 numeric, 1 alphanumeric, 2 byte
            const unsigned char ch = static_cast<unsigned char>(s[i]);
            if ((mode[i] == 0 && (ch < '0' || ch > '9')) || (mode[i] == 1 && alnumLen(ch) == 0)) ok = false;
        }
        if (!ok) continue;
        int bits = 0;
        for (int i = 0; i < n;) {
            int j = i, units = 0;
            while (j < n && mode[j] == mode[i])
                units += mode[i] == 1 ? alnumLen(static_cast<unsigned char>(s[j++])) : (++j, 1);
            // Count indicators are 10, 9 and 8 bits for numeric, alphanumeric and byte mode; nine
            // digits as one run cost 4 + 10 + 30 = 44 bits.
            if (mode[i] == 0) bits += 4 + 10 + 10 * (units / 3) + std::array{0, 4, 7}[units % 3];
            if (mode[i] == 1) bits += 4 + 9 + 11 * (units / 2) + 6 * (units % 2);
            if (mode[i] == 2) bits += 4 + 8 + 8 * units;
            i = j;
        }
        best = std::min(best, bits);
    }
    return best;
}

} // namespace

// Version 1-M has 16 data and 10 error-correction codewords, so both the padded data stream and
// the error correction must match byte for byte.
TEST(QrEncoder, AnnexIWorkedExampleCodewordForCodeword) {
    const TQrResult r = EncodeQr("01234567", opts('M', 1));
    ASSERT_TRUE(r) << r.Error;
    EXPECT_EQ(r.Version, 1);
    EXPECT_EQ(r.Matrix.Width, 21);
    const std::vector<std::uint8_t> expected = {
        // data: 0001 0000001000 0000001100 0101011001 1000011 0000, padding
        0x10, 0x20, 0x0c, 0x56, 0x61, 0x80, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11, 0xec, 0x11,
        // error correction
        0xa5, 0x24, 0xd4, 0xc1, 0xed, 0x36, 0xc7, 0x87, 0x2c, 0x55};
    EXPECT_EQ(r.Codewords, expected);
    // The automatic version is the same.
    EXPECT_EQ(EncodeQr("01234567", opts('M')).Codewords, expected);
}

// Encodes each string at version 1-L and compares the bits up to the terminator with the
// brute-force minimum; GS1 strings add the 4-bit FNC1 indicator, which exhaustiveBits does not
// count.
TEST(QrEncoder, SegmentationIsAsShortAsAnyAssignmentOfModes) {
    std::vector<std::pair<std::string, bool>> cases = {
        {"123456789", false},
        {"A1B2C3D4E", false},
        {"ab1234567", false},
        {"HELLO 123", false},
        {"1234ABCD%", false},
        {"12%3\x1d"
         "45",
         true},
        {"%%%%1", true},
        {"01\x1d"
         "99AB",
         true},
        {"a", false},
        {"1", false},
    };
    // The fixed seed keeps the 150 random strings the same on every run; the alphabet mixes
    // digits, alphanumeric-only characters, a byte-only lowercase letter, '%' and the separator.
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789AZ %a\x1d";
    for (int i = 0; i < 150; ++i) {
        std::string s(1 + rng() % 9, ' ');
        for (char& c : s)
            c = alphabet[rng() % alphabet.size()];
        // Every other string is encoded as GS1, so 0x1D and '%' are seen both as plain bytes and
        // as GS1 escapes.
        cases.emplace_back(s, i % 2 == 0);
    }
    for (const auto& [s, gs1] : cases) {
        TQrOptions o = opts('L', 1);
        o.Gs1 = gs1;
        const TQrResult r = EncodeQr(s, o);
        ASSERT_TRUE(r) << r.Error;
        // 19 is the number of data codewords in version 1-L, the bound streamBits reads up to.
        EXPECT_EQ(streamBits(r, 19), (gs1 ? 4 : 0) + exhaustiveBits(s, gs1)) << s;
    }
}

// 7.4.8.2: in GS1 data an alphanumeric '%' stands for FNC1 (our 0x1D) and a literal '%' is doubled.
TEST(QrEncoder, Gs1SeparatorAndPercentInAlphanumericSegments) {
    // Alphanumeric pairs are coded as 45 * first + second, with A to F as 10 to 15 and '%' as 38,
    // and a lone last character goes in six bits.
    struct Case {
        std::string data;
        std::vector<std::pair<int, int>> fields; // (value, bits) after the FNC1 indicator
    };
    // A literal '%' becomes %% and so adds to the count, while the separator becomes one '%'
    // paired with whatever follows it.
    const std::vector<Case> cases = {
        // "AB" "CD" "%%" "EF": count 8
        {"ABCD%EF",
         {{0b0010, 4},
          {8, 9},
          {10 * 45 + 11, 11},
          {12 * 45 + 13, 11},
          {38 * 45 + 38, 11},
          {14 * 45 + 15, 11}}},
        // "AB" "%C" "D": count 5
        {"AB\x1d"
         "CD",
         {{0b0010, 4}, {5, 9}, {10 * 45 + 11, 11}, {38 * 45 + 12, 11}, {13, 6}}},
    };
    for (const auto& c : cases) {
        TQrOptions o = opts('M', 1);
        o.Gs1 = true;
        const TQrResult r = EncodeQr(c.data, o);
        ASSERT_TRUE(r) << r.Error;
        std::vector<std::uint8_t> expected;
        int length = 0;
        // Appends value most significant bit first, starting a new zero byte whenever the length
        // reaches a multiple of eight.
        auto put = [&](int value, int bits) {
            for (int i = bits - 1; i >= 0; --i, ++length) {
                if (length % 8 == 0) expected.push_back(0);
                if ((value >> i) & 1) expected.back() |= static_cast<std::uint8_t>(0x80 >> (length % 8));
            }
        };
        put(0b0101, 4);
        for (auto [value, bits] : c.fields)
            put(value, bits);
        put(0, 4); // terminator
        // Zero bits fill out the last codeword before the pad bytes start.
        while (length % 8)
            put(0, 1);
        // Pad codewords alternate 0xEC and 0x11 until the 16 data codewords of version 1-M are
        // full.
        for (int pad = 0; expected.size() < 16; pad ^= 1)
            expected.push_back(pad ? 0x11 : 0xec);
        // Only the data codewords are compared here; the worked-example test already checks error
        // correction derived from data.
        EXPECT_EQ(std::vector<std::uint8_t>(r.Codewords.begin(), r.Codewords.begin() + 16), expected)
            << c.data;
    }
}

// One round-trip case; its options carry the level, version, ECI and GS1 flags whose effects are
// checked after decoding.
struct RoundTrip {
    const char* name;
    std::string data;
    TQrOptions options;
    int version; // expected version, 0 = any
};

// Each case is encoded, checked for width 4 * version + 17 (21 at version 1, 177 at version 40),
// decoded, and compared for level, ECI flag, GS1 content and raw bytes.
TEST(QrEncoder, ZxingReadsBackEveryModeLevelAndOption) {
    auto with = [](TQrOptions o, bool utf8, bool gs1) {
        o.Utf8Eci = utf8;
        o.Gs1 = gs1;
        return o;
    };
    // The capacity cases sit on the edges: 41 digits fill 1-L while 42 move to version 2, and 2953
    // bytes and 3057 digits are the largest 40-L and 40-H payloads.
    const std::vector<RoundTrip> cases = {
        {"numeric", "0123456789012345678901234567890", opts('M'), 1},
        {"alphanumeric", "HELLO WORLD $%*+-./:", opts('Q'), 0},
        {"bytes", "hello, world", opts('L'), 1},
        {"mixed modes", "ABC-1234567890123456-xyz/ABCDEF 0042", opts('M'), 0},
        {"level L", "Quillmark label 42", opts('L'), 0},
        {"level M", "Quillmark label 42", opts('M'), 0},
        {"level Q", "Quillmark label 42", opts('Q'), 0},
        {"level H", "Quillmark label 42", opts('H'), 0},
        {"all bytes 0-255", allBytes(), opts('M'), 0},
        {"UTF-8 with ECI", "Grüße, ελληνικά, Привет, € and 😀", with(opts('M'), true, false), 0},
        {"GS1 numeric and separators",
         "0109501101530003172701011"
         "0ABC123\x1d"
         "21XYZ",
         with(opts('M'), false, true), 0},
        {"GS1 lowercase in byte mode",
         "01095011015300031"
         "0abc\x1d"
         "21x%y",
         with(opts('Q'), false, true), 0},
        // zxing-cpp before 2.2 drops what follows a "%%" inside an alphanumeric segment (its pull
        // request 675), so the escape is read back here only at the end of a segment; the stream
        // itself is checked bit for bit below.
        {"GS1 percent ending an alphanumeric segment",
         "0109501101530003"
         "10ABCDEFGHIJ\x1d"
         "21KLMNOPQR%",
         with(opts('M'), false, true), 0},
        {"GS1 with UTF-8 ECI",
         "0109501101530003"
         "10AB\x1d"
         "21XYZ",
         with(opts('L'), true, true), 0},
        {"fixed version 10", "short", opts('M', 10), 10},
        {"fixed version 27", "0123456789", opts('H', 27), 27},
        {"largest 1-L numeric", std::string(41, '7'), opts('L'), 1},
        {"one digit over 1-L", std::string(42, '7'), opts('L'), 2},
        {"largest 1-H alphanumeric", "ABCDEFGHIJ", opts('H'), 1},
        {"largest 10-M bytes", std::string(213, 'x'), opts('M', 10), 10},
        {"largest 40-L bytes", std::string(2953, 'q'), opts('L'), 40},
        {"largest 40-H numeric", std::string(3057, '5'), opts('H'), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TQrResult r = EncodeQr(c.data, c.options);
        ASSERT_TRUE(r) << r.Error;
        // A case with version 0 accepts whatever version the encoder picks.
        if (c.version) {
            EXPECT_EQ(r.Version, c.version);
        }
        EXPECT_EQ(r.Matrix.Width, 4 * r.Version + 17);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->ecLevel, std::string(1, c.options.Ecc));
        EXPECT_EQ(read->eci, c.options.Utf8Eci);
        // Only with UTF-8 ECI must the decoded text equal the UTF-8 input exactly.
        if (c.options.Utf8Eci) {
            EXPECT_EQ(read->text, c.data);
        }
        if (c.options.Gs1) {
            EXPECT_TRUE(read->gs1);
            // ]Q3 is the identifier for QR Code with FNC1 in first position, which only the GS1
            // option produces.
            EXPECT_EQ(read->symbology, "]Q3");
        }
        // Raw bytes must match in every case; for GS1 the test expects each separator back as
        // 0x1D.
        EXPECT_EQ(read->bytes, c.data);
    }
}

// Covers all 160 version and level pairs with random bytes sized to the largest byte segment that
// fits: data codewords times eight, less the mode and count bits, in whole bytes; for 1-L that is
// (19 * 8 - 4 - 8) / 8 = 17 bytes.
TEST(QrEncoder, EveryVersionAndLevelReadsBack) {
    std::mt19937 rng(3);
    for (int version = 1; version <= 40; ++version)
        for (char ecc : {'L', 'M', 'Q', 'H'}) {
            SCOPED_TRACE(std::to_string(version) + ecc);
            // Random bytes filling the symbol (in one byte segment at most; any digits or letters
            // among them only shorten the stream) exercise every block of the interleaving.
            const int level = static_cast<int>(std::string_view("LMQH").find(ecc));
            // Byte-mode count indicators widen from 8 to 16 bits at version 10.
            const int countBits = version <= 9 ? 8 : 16;
            std::string data((qrtables::dataCodewords(version, level) * 8 - 4 - countBits) / 8, '\0');
            for (char& c : data)
                c = static_cast<char>(rng() & 0xff);
            const TQrResult r = EncodeQr(data, opts(ecc, version));
            ASSERT_TRUE(r) << r.Error;
            const auto read = decode(r.Matrix);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->bytes, data);
        }
}

// Forces each of the eight masks at version 7-Q; the result must report that mask and still
// decode, with the data varied per mask by the appended number.
TEST(QrEncoder, EachForcedMaskReadsBack) {
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        const std::string data = "https://example.com/labels?id=" + std::to_string(mask * 1234567);
        const TQrResult r = EncodeQr(data, opts('Q', 7, mask));
        ASSERT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Mask, mask);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->bytes, data);
    }
}

// Encodes with the mask left to the encoder, then with each mask forced at the same version. No
// forced mask may score lower by QrMaskPenalty. Any lower-numbered mask must score strictly
// higher, so a tie goes to the lowest mask number.
TEST(QrEncoder, ChosenMaskHasTheLowestPenalty) {
    for (const std::string data : {"01234567", "HTTPS://EXAMPLE.COM/A", "mixed Case 123 text for a label"}) {
        const TQrResult best = EncodeQr(data, opts('M'));
        ASSERT_TRUE(best);
        const int bestPenalty = QrMaskPenalty(best.Matrix);
        for (int mask = 0; mask < 8; ++mask) {
            const int p = QrMaskPenalty(EncodeQr(data, opts('M', best.Version, mask)).Matrix);
            EXPECT_GE(p, bestPenalty) << data << " mask " << mask;
            if (mask < best.Mask) {
                EXPECT_GT(p, bestPenalty) << data << " mask " << mask;
            }
        }
    }
}

// zint, an independent encoder, segments bytes outside the alphanumeric set the same way (one byte
// segment), so its symbol must equal ours module for module: with each mask forced, and with the mask
// both choose by the penalty rules.
TEST(QrEncoder, SameModulesAsZintForByteData) {
    // Bytes 0x80 to 0xFF are neither digits nor alphanumeric characters, so both encoders use one
    // byte segment; lengths run from 5 to 304.
    std::mt19937 rng(11);
    for (int t = 0; t < 24; ++t) {
        std::string data(5 + rng() % 300, '\0');
        for (char& c : data)
            c = static_cast<char>(0x80 | (rng() & 0x7f));
        const char ecc = "LMQH"[t % 4];
        for (int mask = -1; mask < 8; ++mask) {
            SCOPED_TRACE(std::to_string(t) + ecc + " mask " + std::to_string(mask));
            const TQrResult r = EncodeQr(data, opts(ecc, 0, mask));
            ASSERT_TRUE(r) << r.Error;
            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_QRCODE;
            // zint numbers the levels 1 to 4 for L, M, Q and H, the same order as the "LMQH"
            // string indexed by t % 4.
            z->option_1 = 1 + t % 4;
            // zint is given the version ours chose, so only placement and masking can make the
            // modules differ.
            z->option_2 = r.Version;
            // zint takes a forced mask as mask + 1 shifted into the second byte of option_3; left
            // unset, zint chooses its own mask by penalty.
            if (mask >= 0) z->option_3 = (mask + 1) << 8;
            // A return below ZINT_ERROR is at most a warning and still yields a symbol.
            ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size())),
                      ZINT_ERROR);
            ASSERT_EQ(z->width, r.Matrix.Width);
            ASSERT_EQ(z->rows, r.Matrix.Height);
            int differ = 0;
            for (int y = 0; y < z->rows; ++y)
                for (int x = 0; x < z->width; ++x)
                    differ += ((z->encoded_data[y][x >> 3] >> (x & 7)) & 1) != (r.Matrix.At(x, y) ? 1 : 0);
            EXPECT_EQ(differ, 0);
            ZBarcode_Delete(z);
        }
    }
}

// For four version and level pairs, the largest byte count is accepted and one byte more is
// refused. The refusal must give TooLong, the index of the first byte that does not fit, a message
// naming the version and level, and an empty matrix.
TEST(QrEncoder, DataOneByteTooLongIsRefusedWithTheReason) {
    struct Limit {
        char ecc;
        int version;
        std::size_t bytes; // the largest byte-mode data that fits (ISO/IEC 18004 Table 7)
    };
    for (const Limit& l : {Limit{'M', 1, 14}, Limit{'H', 3, 24}, Limit{'Q', 5, 60}, Limit{'M', 10, 213}}) {
        SCOPED_TRACE(std::to_string(l.version) + l.ecc);
        EXPECT_TRUE(EncodeQr(std::string(l.bytes, 'a'), opts(l.ecc, l.version)));
        const TQrResult r = EncodeQr(std::string(l.bytes + 1, 'a'), opts(l.ecc, l.version));
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Refusal, TQrRefusal::TooLong);
        // Position counts from zero, so it equals the accepted length: 14 bytes fit 1-M, and index
        // 14 is the first that overflows.
        EXPECT_EQ(r.Position, static_cast<int>(l.bytes));
        EXPECT_NE(r.Error.find("data too long for version " + std::to_string(l.version) + "-" + l.ecc),
                  std::string::npos)
            << r.Error;
        EXPECT_TRUE(r.Matrix.Dark.empty());
    }
    // Without a fixed version the limit is version 40: 4 mode bits, 16 count bits and 2954 * 8
    // data bits make 23652 bits, rounded up to 2957 codewords against 2956; the message counts
    // that byte from one, while Position counts from zero.
    const TQrResult r = EncodeQr(std::string(2954, 'q'), opts('L'));
    EXPECT_EQ(r.Refusal, TQrRefusal::TooLong);
    EXPECT_EQ(r.Position, 2953);
    EXPECT_EQ(r.Error,
              "data too long for QR Code at level L: 2954 bytes need 2957 data codewords, at most 2956 "
              "(version 40); byte 2954 is the first that does not fit");
}

// Option refusals report position -1, while UTF-8 refusals give the zero-based offset of the bad
// lead byte and name it counting from one, as with 0xC3 at offset 3 reported as byte 4.
TEST(QrEncoder, BadOptionsAndBadUtf8AreRefused) {
    struct Bad {
        TQrOptions options;
        std::string data;
        TQrRefusal refusal;
        int position;
        std::string message;
    };
    TQrOptions utf8;
    // Only the UTF-8 check is switched on; every other field keeps its TQrOptions default.
    utf8.Utf8Eci = true;
    const std::vector<Bad> cases = {
        {opts('X'), "a", TQrRefusal::BadOption, -1, "error correction level 'X' is not one of L, M, Q and H"},
        {opts('M', 41), "a", TQrRefusal::BadOption, -1,
         "version 41 is out of range: 1 to 40, or 0 for the smallest that fits"},
        {opts('M', 0, 8), "a", TQrRefusal::BadOption, -1,
         "mask 8 is out of range: 0 to 7, or -1 for the best"},
        {utf8, "ok \xc3(", TQrRefusal::BadCharacter, 3, "invalid UTF-8 at byte 4 (0xC3)"},
        {utf8, "\xed\xa0\x80", TQrRefusal::BadCharacter, 0, "invalid UTF-8 at byte 1 (0xED)"}, // a surrogate
        {utf8, "ab\xc0\xaf", TQrRefusal::BadCharacter, 2, "invalid UTF-8 at byte 3 (0xC0)"},   // overlong
    };
    for (const auto& c : cases) {
        const TQrResult r = EncodeQr(c.data, c.options);
        EXPECT_EQ(r.Refusal, c.refusal);
        EXPECT_EQ(r.Position, c.position);
        EXPECT_EQ(r.Error, c.message);
    }
    // The same bytes without the UTF-8 option are raw bytes and encode.
    EXPECT_TRUE(EncodeQr("ok \xc3(", opts('M')));
}
