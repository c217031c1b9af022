// Data Matrix ECC 200: codewords checked against ISO/IEC 16022's worked example and values worked
// out by hand from its tables, and every kind of symbol read back by zxing-cpp.

#include "barcode/DataMatrixEncoder.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace quill::barcode;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The matrix with a quiet zone of two modules, `scale` pixels per module.
QImage render(const TModuleMatrix& m, int scale = 4) {
    // Two modules of quiet zone on each side and scale pixels per module, so a 10x10 matrix at the
    // default scale becomes a 56x56 image; dark modules are 0, the rest stay 255.
    const int quiet = 2;
    QImage image((m.Width + 2 * quiet) * scale, (m.Height + 2 * quiet) * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x)
            if (m.At(x, y))
                for (int py = 0; py < scale; ++py) {
                    uchar* line = image.scanLine((y + quiet) * scale + py);
                    for (int px = 0; px < scale; ++px)
                        line[(x + quiet) * scale + px] = 0;
                }
    return image;
}

struct Read {
    std::string bytes;
    std::string symbologyIdentifier;
};

// Reads the rendered matrix with zxing-cpp, told to expect a pure Data Matrix and to try harder;
// an unreadable image gives nullopt, otherwise the raw bytes and the symbology identifier, which
// shows whether GS1 was signalled.
std::optional<Read> decode(const TModuleMatrix& m) {
    const QImage image = render(m);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix);
    hints.setTryHarder(true);
    hints.setIsPure(true);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return std::nullopt;
    const auto& b = r.bytes();
    return Read{std::string(b.begin(), b.end()), r.symbologyIdentifier()};
}

// Makes data fit for a trace message: printable ASCII stays, any other byte becomes \x and two
// upper-case hex digits (0xE9 gives \xE9), and output longer than 60 characters is cut to 60 plus
// "...".
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127)
            out += static_cast<char>(c);
        else
            out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
    return out.size() > 60 ? out.substr(0, 60) + "..." : out;
}

// The same alphabet, length and seed always give the same string, so a failing case reruns
// exactly.
std::string randomFrom(const std::string& alphabet, std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

// n bytes drawn from the whole range 0 to 255, likewise fixed by the seed.
std::string allBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Every block of the symbol's codewords has all its syndromes zero.
void expectValidBlocks(const TDataMatrixResult& r, const TDataMatrixSize& s) {
    // k is the number of check codewords per block, ErrorCodewords being shared evenly among the
    // blocks; each block's data and check codewords together must give k zero syndromes.
    const int blocks = s.Blocks;
    const int k = s.ErrorCodewords / blocks;
    for (int b = 0; b < blocks; ++b) {
        // Codeword i of the symbol belongs to block i mod B, data and check codewords alike.
        Bytes block;
        for (std::size_t i = static_cast<std::size_t>(b); i < r.Codewords.size();
             i += static_cast<std::size_t>(blocks))
            block.push_back(r.Codewords[i]);
        EXPECT_EQ(dmrs::syndromes(block, k), std::vector<int>(static_cast<std::size_t>(k), 0))
            << "block " << b;
    }
}

} // namespace

TEST(DataMatrixEncoder, WorkedExampleOfTheStandard) {
    const TDataMatrixResult r = EncodeDataMatrix("123456");
    // Digit pairs take 130 plus the pair's value: 12 gives 142, 34 gives 164, 56 gives 186; 10x10
    // holds these 3 data codewords and 5 check codewords, 8 in all.
    ASSERT_TRUE(r) << r.Error;
    EXPECT_EQ(r.Matrix.Width, 10);
    EXPECT_EQ(r.Matrix.Height, 10);
    EXPECT_EQ(r.DataCodewords, 3);
    EXPECT_EQ(r.Codewords, (Bytes{142, 164, 186, 114, 25, 5, 88, 102}));
    // Finder: solid left column and bottom row; clock: alternating top row and right column.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(r.Matrix.At(0, i));
        EXPECT_TRUE(r.Matrix.At(i, 9));
        EXPECT_EQ(r.Matrix.At(i, 0), i % 2 == 0) << i;
        EXPECT_EQ(r.Matrix.At(9, i), i % 2 == 1) << i;
    }
    const auto read = decode(r.Matrix);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "123456");
}

TEST(DataMatrixEncoder, ReedSolomonOfTheWorkedExample) {
    // The 5 check codewords of the 3 data codewords give a word whose syndromes are all zero;
    // changing 186 to 187 makes them non-zero.
    EXPECT_EQ(dmrs::checkCodewords(Bytes{142, 164, 186}, 5), (Bytes{114, 25, 5, 88, 102}));
    EXPECT_EQ(dmrs::syndromes(Bytes{142, 164, 186, 114, 25, 5, 88, 102}, 5),
              (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_NE(dmrs::syndromes(Bytes{142, 164, 187, 114, 25, 5, 88, 102}, 5),
              (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(DataMatrixEncoder, CodewordsOfEachScheme) {
    struct Case {
        const char* name;
        std::string data;
        bool gs1;
        Bytes expected;
    };
    // Worked values: 'A' is 65 + 1 = 66; "12345" gives 142, 164 and '5' + 1 = 54; 0xE9 takes the
    // upper shift 235, then 0xE9 - 128 + 1 = 106. In C40, A, I, M have the values 14, 22, 26, and
    // 1600·14 + 40·22 + 26 + 1 = 23307 = 91·256 + 11, hence 91, 11; Text gives lower case the same
    // values.
    const Case cases[] = {
        {"ASCII character", "A", false, {66}},
        {"digit pairs and a lone digit", "12345", false, {142, 164, 54}},
        {"upper shift", "\xE9", false, {235, 106}},
        {"C40 triplets, closed by the unlatch", "AIMAIMAIM", false, {230, 91, 11, 91, 11, 91, 11, 254}},
        {"Text triplets", "aimaimaim", false, {239, 91, 11, 91, 11, 91, 11, 254}},
        {"X12 triplets", "A>B*C>D*E>F*", false, {238, 87, 224, 8, 195, 106, 123, 15, 122, 254}},
        {"Base 256 with 255-state randomising",
         "\xAB\xE4\xF6\xFC\xE9\xBB",
         false,
         {231, 50, 108, 59, 226, 126, 1, 104}},
        {"GS1: FNC1 first and for the separator",
         "10A1\x1D"
         "2112",
         true,
         {232, 140, 66, 50, 232, 151, 142}},
    };
    // The X12 case makes four triplets, 8 codewords plus latch and unlatch, 10 in all; Base 256
    // has its latch, a length and six bytes, 8 in all; the GS1 case gives 232 first, "10" as 140,
    // 'A' 66, '1' 50, the separator again as 232, "21" as 151 and "12" as 142.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DataMatrixDataCodewords(c.data, c.gs1), c.expected);
    }
}

TEST(DataMatrixEncoder, PadsAfterTheFirstAreRandomised) {
    TDataMatrixOptions o;
    // After the three digit pairs, the first pad is the plain 129 and the pads after it are
    // randomised values, not further 129s.
    o.Rows = o.Columns = 16; // 12 data codewords
    const TDataMatrixResult r = EncodeDataMatrix("123456", o);
    ASSERT_TRUE(r) << r.Error;
    EXPECT_EQ(Bytes(r.Codewords.begin(), r.Codewords.begin() + 8),
              (Bytes{142, 164, 186, 129, 115, 11, 161, 56}));
}

// Near the end of a symbol a reader returns to ASCII by itself, so the last character fits where
// an unlatch and the character would not.
TEST(DataMatrixEncoder, LastCharacterInAsciiWithoutUnlatch) {
    const struct {
        std::string data;
        int rows, columns;
        Bytes expected;
    } cases[] = {
        // C40: latch and four triplets (9), then 'a' in the tenth and last codeword.
        {"AIMAIMAIMAIMa", 8, 32, {230, 91, 11, 91, 11, 91, 11, 91, 11, 98}},
        // EDIFACT: latch and two groups (7), then 'a' in the eighth and last.
        {".-/.-/.-a", 14, 14, {240, 186, 219, 238, 182, 251, 173, 98}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        TDataMatrixOptions o;
        o.AllowRectangular = true;
        // Rectangles are allowed so that 8x32 can be picked; the last data codeword is 'a' + 1 =
        // 98, with no unlatch before it.
        const TDataMatrixResult r = EncodeDataMatrix(c.data, o);
        ASSERT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Matrix.Height, c.rows);
        EXPECT_EQ(r.Matrix.Width, c.columns);
        EXPECT_EQ(Bytes(r.Codewords.begin(), r.Codewords.begin() + r.DataCodewords), c.expected);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, c.data);
    }
}

TEST(DataMatrixEncoder, TripletsFillingTheSymbolNeedNoUnlatch) {
    // Five codewords: C40 fits 12x12 exactly, ASCII would need six.
    const TDataMatrixResult r = EncodeDataMatrix("AIMAIM");
    ASSERT_TRUE(r) << r.Error;
    EXPECT_EQ(r.Matrix.Width, 12);
    EXPECT_EQ(Bytes(r.Codewords.begin(), r.Codewords.begin() + 5), (Bytes{230, 91, 11, 91, 11}));
    const auto read = decode(r.Matrix);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "AIMAIM");
}

// Each scheme comes into play, alone and mixed; ends of data fall at every offset inside a triplet
// or an EDIFACT group and at every distance from the end of the symbol.
TEST(DataMatrixEncoder, ReadBackByAnIndependentReader) {
    struct Alphabet {
        const char* name;
        std::string chars;
    };
    const Alphabet alphabets[] = {
        {"digits", "0123456789"},
        {"upper case (C40)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "},
        {"lower case (Text)", "abcdefghijklmnopqrstuvwxyz0123456789 "},
        {"X12", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r"},
        {"EDIFACT", "ABCDEFGHIJ0123456789./:;<=>?@[\\]^_!\"#$%&'()*+,-"},
        {"high bytes (Base 256)", std::string("\x80\x9F\xA0\xC3\xE9\xFF\xFE\x81", 8)},
        {"mixed ASCII", "ABCabc0123!@#{}~ \t\x7F"},
    };
    for (const Alphabet& a : alphabets) {
        for (std::size_t n = 1; n <= 48; ++n) {
            // The seed is the length itself, so each length gets its own string and reruns alike.
            const std::string data = randomFrom(a.chars, n, static_cast<unsigned>(n));
            SCOPED_TRACE(std::string(a.name) + " '" + printable(data) + "'");
            const TDataMatrixResult r = EncodeDataMatrix(data);
            ASSERT_TRUE(r) << r.Error;
            const auto read = decode(r.Matrix);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->bytes, data);
        }
    }
    // Runs of different kinds after one another, and all 256 byte values.
    const std::string mixes[] = {
        "ABCDEFGHIJKLMNOPabcdefghijklmnop0123456789012345",
        "HELLO WORLD 2026 hello world ..../..../.... \xE9\xE8\xE0\xF9\xFC\xF6\xE4 ABC>DEF*GHI>",
        "1234567890AB.CD/EF:GH" + allBytes(300, 7) + "XYZ987654321",
        "Lot 4711 / best before 2027-01-31 / 12 x 250 g / MADE IN EU",
        allBytes(256, 3),
    };
    for (const std::string& data : mixes) {
        SCOPED_TRACE(printable(data));
        const TDataMatrixResult r = EncodeDataMatrix(data);
        ASSERT_TRUE(r) << r.Error;
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, data);
    }
}

// Every size of Table 7 in turn, filled with data that ends near its capacity.
TEST(DataMatrixEncoder, EverySizeIsReadBack) {
    for (const TDataMatrixSize& s : DataMatrixSizes()) {
        SCOPED_TRACE(std::to_string(s.Rows) + "x" + std::to_string(s.Columns));
        TDataMatrixOptions o;
        o.Rows = s.Rows;
        o.Columns = s.Columns;
        // Digit pairs: two digits per data codeword, one codeword left for a pad.
        const std::string data =
            randomFrom("0123456789", static_cast<std::size_t>(2 * (s.DataCodewords - 1)), 11);
        const TDataMatrixResult r = EncodeDataMatrix(data, o);
        ASSERT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Matrix.Width, s.Columns);
        EXPECT_EQ(r.Matrix.Height, s.Rows);
        // The codewords hold the chosen size's data and check codewords exactly; for 10x10 that is
        // 4 digits as 2 pair codewords, one pad, then 5 check codewords.
        ASSERT_EQ(r.Codewords.size(), static_cast<std::size_t>(s.DataCodewords + s.ErrorCodewords));
        expectValidBlocks(r, s);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, data);
    }
}

// Digits have one best encodation (digit pairs), so another encoder must give the same symbol module
// for module: placement, interleaving (including the uneven blocks of 144x144) and pads.
TEST(DataMatrixEncoder, DigitsGiveTheSameSymbolAsZint) {
    // The first 24 sizes are compared, each against zint forced to square symbols; spare 0 fills
    // the size exactly with digit pairs, spare 2 leaves two codewords for pads.
    for (const TDataMatrixSize& s : DataMatrixSizes().first(24)) {
        for (int spare : {0, 2}) {
            const std::string data =
                randomFrom("0123456789", static_cast<std::size_t>(2 * (s.DataCodewords - spare)), 17);
            SCOPED_TRACE(std::to_string(s.Rows) + "x" + std::to_string(s.Columns) + ", " +
                         std::to_string(spare) + " codewords to pad");
            const TDataMatrixResult ours = EncodeDataMatrix(data);
            ASSERT_TRUE(ours) << ours.Error;
            // ZBarcode_Delete frees zint's symbol when the unique_ptr leaves scope, also when an
            // ASSERT returns early.
            const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(),
                                                                              ZBarcode_Delete);
            zint_symbol* z = symbol.get();
            z->symbology = BARCODE_DATAMATRIX;
            z->option_3 = DM_SQUARE;
            // Results below ZINT_ERROR, warnings included, are accepted; only errors stop the
            // case.
            ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size())),
                      ZINT_ERROR)
                << z->errtxt;
            ASSERT_EQ(z->rows, ours.Matrix.Height);
            ASSERT_EQ(z->width, ours.Matrix.Width);
            int differing = 0;
            // zint packs each row into bytes, eight modules each, module x in bit x & 7 of byte x
            // >> 3; every module must match.
            for (int y = 0; y < z->rows; ++y)
                for (int x = 0; x < z->width; ++x)
                    differing +=
                        ((z->encoded_data[y][x >> 3] >> (x & 7)) & 1) != (ours.Matrix.At(x, y) ? 1 : 0);
            EXPECT_EQ(differing, 0);
        }
    }
}

// The shortest encodation is never beaten by another encoder's choice: over mixed random data our
// symbol holds no more data codewords than zint's for the same input, and reads back.
TEST(DataMatrixEncoder, SymbolNoLargerThanZints) {
    const std::string alphabets[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
        "abcdefghijklmnopqrstuvwxyz0123456789 ",
        "ABCDEFGHIJ0123456789./:;<=>?@[\\]^_!\"#$%&'()*+,-",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r",
        std::string("AbCdEf0123.-/ \x1D\x80\xE9"),
    };
    // The data capacity of a given size, or 0 for a size not in the table.
    const auto capacity = [](int rows, int columns) {
        for (const TDataMatrixSize& s : DataMatrixSizes())
            if (s.Rows == rows && s.Columns == columns) return s.DataCodewords;
        return 0;
    };
    std::mt19937 rng(2026);
    for (int i = 0; i < 400; ++i) {
        // Runs from different alphabets, so that the search has to weigh switches.
        std::string data;
        // The first 350 inputs are up to 60 bytes long, the last 50 up to 1200.
        const std::size_t length = 1 + rng() % (i < 350 ? 60 : 1200);
        while (data.size() < length) {
            const std::string& a = alphabets[rng() % std::size(alphabets)];
            data += randomFrom(a, 1 + rng() % 12, static_cast<unsigned>(rng()));
        }
        data.resize(length);
        SCOPED_TRACE(printable(data));
        TDataMatrixOptions o;
        o.AllowRectangular = i % 2 == 1;
        const TDataMatrixResult ours = EncodeDataMatrix(data, o);
        ASSERT_TRUE(ours) << ours.Error;
        const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
        symbol->symbology = BARCODE_DATAMATRIX;
        // zint is held to squares exactly when rectangles are not allowed here.
        symbol->option_3 = o.AllowRectangular ? 0 : DM_SQUARE;
        ASSERT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<int>(data.size())),
                  ZINT_ERROR);
        // Our symbol's data capacity may equal zint's but never exceed it.
        EXPECT_LE(capacity(ours.Matrix.Height, ours.Matrix.Width), capacity(symbol->rows, symbol->width));
        const auto read = decode(ours.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, data);
    }
}

TEST(DataMatrixEncoder, LargestSymbolsCarryBinaryAndText) {
    const struct {
        std::string data;
        int size;
    } cases[] = {
        {allBytes(1555, 5), 144}, // Base 256 with a two-byte length field, 10 blocks
        {allBytes(1556, 6), 144}, // Base 256 to the end of the symbol: length 0
        {randomFrom("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", 2300, 9), 144},
        {randomFrom("0123456789", 3116, 13), 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.data));
        // The arithmetic of the cases: 1555 bytes take the latch, two length bytes and the data, 1
        // + 2 + 1555 = 1558; 1556 bytes take the latch and a length of 0, 1 + 1 + 1556 = 1558;
        // 3116 digits make exactly 1558 pairs.
        const TDataMatrixResult r = EncodeDataMatrix(c.data);
        ASSERT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Matrix.Width, c.size);
        // Index 23 of the size table is taken as the 144x144 size, all of whose blocks are
        // checked.
        expectValidBlocks(r, DataMatrixSizes()[23]);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, c.data);
    }
}

TEST(DataMatrixEncoder, AutomaticSizeIsTheSmallestThatFits) {
    const struct {
        std::string data;
        bool rectangular;
        int rows, columns;
    } cases[] = {
        {"123456", false, 10, 10},
        {"1234567", false, 12, 12},
        {"ABCDEFGHIJKL", false, 16, 16}, // C40: latch, 8 codewords, unlatch
        {"ABCDEFGHIJKL", true, 8, 32},
        {"1234567890", true, 12, 12},             // same capacity: the square first
        {"ABCDEFGHIJKLMNOPQRSTU", false, 18, 18}, // C40: latch, 14 codewords, unlatch
        {"ABCDEFGHIJKLMNOPQRSTU", true, 12, 26},
        {std::string(62, '7'), true, 16, 36},
        {std::string(62, '7'), false, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data + (c.rectangular ? " (rectangles allowed)" : ""));
        TDataMatrixOptions o;
        o.AllowRectangular = c.rectangular;
        // "1234567" needs 4 codewords, one more than 10x10 holds, hence 12x12; "1234567890" needs
        // 5, which 12x12 holds; 62 sevens make 31 pair codewords.
        const TDataMatrixResult r = EncodeDataMatrix(c.data, o);
        ASSERT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Matrix.Height, c.rows);
        EXPECT_EQ(r.Matrix.Width, c.columns);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, c.data);
    }
}

TEST(DataMatrixEncoder, Gs1IsReadAsGs1) {
    const std::string elementStrings[] = {
        "0109501101530003"
        "17270101"
        "10ABC123",
        "0109501101530003"
        "10ABC123\x1D"
        "17270101",
        "21abcdefgh\x1D"
        "37250\x1D"
        "3103000250",
        "10ABCDEFGHIJKLMNOP\x1D"
        "21QRSTUVWXYZABCDEF", // the separator inside C40
        "21abcdefghijklmnop\x1D"
        "240qrstuvwxyzabcd", // and inside Text
    };
    for (const std::string& data : elementStrings) {
        SCOPED_TRACE(printable(data));
        TDataMatrixOptions o;
        o.Gs1 = true;
        const TDataMatrixResult r = EncodeDataMatrix(data, o);
        ASSERT_TRUE(r) << r.Error;
        // Codeword 232 first marks the data as GS1, and the reader must report the identifier
        // "]d2" and give back the same bytes, separators included.
        EXPECT_EQ(r.Codewords.front(), 232);
        const auto read = decode(r.Matrix);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->symbologyIdentifier, "]d2");
        EXPECT_EQ(read->bytes, data);
    }
}

TEST(DataMatrixEncoder, RefusesWhatDoesNotFit) {
    {
        // 1600 bytes exceed the largest symbol: the result has no modules, and Position 1556 is
        // the index of the first byte that does not fit.
        const TDataMatrixResult r = EncodeDataMatrix(allBytes(1600, 1));
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Kind, EDataMatrixError::DataTooLong);
        EXPECT_TRUE(r.Matrix.Dark.empty());
        EXPECT_NE(r.Error.find("144x144"), std::string::npos) << r.Error;
        EXPECT_NE(r.Error.find("at most 1558"), std::string::npos) << r.Error;
        // 1556 bytes fit after the latch and a length 0 ("to the end of the symbol").
        EXPECT_EQ(r.Position, 1556) << r.Error;
    }
    {
        const TDataMatrixResult r = EncodeDataMatrix(std::string(5000, 'A'));
        EXPECT_EQ(r.Kind, EDataMatrixError::DataTooLong);
        // C40 packs three characters into two codewords, so 1558 codewords hold roughly 2337
        // letters less the latch; the first letter that does not fit must fall between 2000 and
        // 2400.
        EXPECT_GT(r.Position, 2000) << r.Error;
        EXPECT_LT(r.Position, 2400) << r.Error;
    }
    {
        TDataMatrixOptions o;
        o.Rows = o.Columns = 10;
        // The pairs 12, 34, 56 fill the 3 codewords of 10x10 and the lone '7' needs a fourth;
        // Position counts from 0 (6) while the message counts from 1 ("byte 7").
        const TDataMatrixResult r = EncodeDataMatrix("1234567", o);
        EXPECT_EQ(r.Kind, EDataMatrixError::DataTooLong);
        EXPECT_EQ(
            r.Error,
            "data too long for Data Matrix 10x10: 7 bytes need 4 codewords, at most 3 fit; byte 7 is the "
            "first that does not");
        EXPECT_EQ(r.Position, 6);
    }
    {
        TDataMatrixOptions o;
        o.Rows = 11;
        o.Columns = 11;
        // 11x11 is no Data Matrix size, so the fixed size is refused as BadSize, not as data too
        // long.
        const TDataMatrixResult r = EncodeDataMatrix("1", o);
        EXPECT_EQ(r.Kind, EDataMatrixError::BadSize);
        EXPECT_NE(r.Error.find("11x11"), std::string::npos) << r.Error;
    }
}

TEST(DataMatrixEncoder, FixedRectangleHoldsItsData) {
    TDataMatrixOptions o;
    o.Rows = 8;
    o.Columns = 18;
    // An explicit 8x18 is used as given without AllowRectangular being set.
    const TDataMatrixResult r = EncodeDataMatrix("Ab1", o);
    ASSERT_TRUE(r) << r.Error;
    EXPECT_EQ(r.Matrix.Width, 18);
    EXPECT_EQ(r.Matrix.Height, 8);
    const auto read = decode(r.Matrix);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "Ab1");
}
