// GS1 element strings: good texts give the exact element string (with the separator only where
// the receiver cannot find the end of a value by itself) and human-readable text; bad texts give
// the exact reason and the offset of the fault. zint, an independent GS1 validator, agrees on
// which texts are good, and zxing-cpp reads the GS1-128 symbol of each good text back to the same
// element string.

#define ZX_USE_UTF8
#include "LinearRender.h"

#include "barcode/Gs1.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>

using namespace quill::barcode;

namespace {

struct Good {
    std::string input;
    std::string elementString;
    std::string humanText;
};

// Published GS1 examples: GTIN 09501101530003 and GLN 9501101020016 (GS1 example company
// prefix 950110), SSCCs 106141411234567897 and 376104250021234569 (General Specifications).
const std::vector<Good> kGood = {
    {"(01)09501101530003(17)270101(10)ABC123",
     "010950110153000317270101"
     "10ABC123",
     "(01)09501101530003(17)270101(10)ABC123"},
    // A variable value ends with the separator when another element follows.
    {"(10)ABC123(01)09501101530003",
     "10ABC123\x1D"
     "0109501101530003",
     "(10)ABC123(01)09501101530003"},
    // The same element twice is redundant, not contradictory.
    {"(10)A(10)A",
     "10A\x1D"
     "10A",
     "(10)A(10)A"},
    {"(21)12345(10)LOT7(17)270131",
     "2112345\x1D"
     "10LOT7\x1D"
     "17270131",
     "(21)12345(10)LOT7(17)270131"},
    // Measures are of predefined length: no separator after them.
    {"(01)09501101530003(3103)000525(15)271200",
     "0109501101530003"
     "3103000525"
     "15271200",
     "(01)09501101530003(3103)000525(15)271200"},
    {"(3922)1299(01)09501101530003",
     "39221299\x1D"
     "0109501101530003",
     "(3922)1299(01)09501101530003"},
    // Fixed length, yet not in the predefined table: a separator follows all the same.
    {"(422)250(01)09501101530003",
     "422250\x1D"
     "0109501101530003",
     "(422)250(01)09501101530003"},
    {"(00)106141411234567897", "00106141411234567897", "(00)106141411234567897"},
    {"(00)376104250021234569(403)ROUTE-7(401)950110ABC/12",
     "00376104250021234569"
     "403ROUTE-7\x1D"
     "401950110ABC/12",
     "(00)376104250021234569(403)ROUTE-7(401)950110ABC/12"},
    {"(414)9501101020016(254)A1",
     "4149501101020016"
     "254A1",
     "(414)9501101020016(254)A1"},
    {"(02)09501101530003(37)24(11)240229",
     "0209501101530003"
     "3724\x1D"
     "11240229",
     "(02)09501101530003(37)24(11)240229"},
    // Key with a check digit followed by an optional serial.
    {"(253)9501101530003ABC(8200)https://example.com/p?x=1",
     "2539501101530003ABC\x1D"
     "8200https://example.com/p?x=1",
     "(253)9501101530003ABC(8200)https://example.com/p?x=1"},
    {"(7003)2701012359(7007)270101270115",
     "70032701012359\x1D"
     "7007270101270115",
     "(7003)2701012359(7007)270101270115"},
    {"(8006)095011015300030102(8020)REF9(415)9501101020016",
     "8006095011015300030102\x1D"
     "8020REF9\x1D"
     "4159501101020016",
     "(8006)095011015300030102(8020)REF9(415)9501101020016"},
    {"(90)A!\"%&'*+,-./:;<=>?_z(99)9",
     "90A!\"%&'*+,-./:;<=>?_z\x1D"
     "999",
     "(90)A!\"%&'*+,-./:;<=>?_z(99)9"},
    // Blanks between the elements and inside the brackets are layout.
    {"  (01) 09501101530003 ( 17 )270101\t",
     "0109501101530003"
     "17270101",
     "(01)09501101530003(17)270101"},
    // An escaped bracket is part of the value.
    {"(10)A\\(B\\)(21)7",
     "10A(B)\x1D"
     "217",
     "(10)A(B)(21)7"},
};

struct Bad {
    std::string input;
    TGs1Fault fault;
    int position;
    std::string error;
};

const std::vector<Bad> kBad = {
    {"(01)09501101530004", TGs1Fault::BadCheckDigit, 17, "AI (01): check digit 4 should be 3"},
    {"(00)106141411234567890", TGs1Fault::BadCheckDigit, 21, "AI (00): check digit 0 should be 7"},
    {"(10)X(414)9501101020017", TGs1Fault::BadCheckDigit, 22, "AI (414): check digit 7 should be 6"},
    {"(01)09501101530003(17)271301", TGs1Fault::BadDate, 24, "AI (17): month 13 is not a month"},
    {"(11)270001", TGs1Fault::BadDate, 6, "AI (11): month 00 is not a month"},
    {"(15)270431", TGs1Fault::BadDate, 8, "AI (15): day 31 is not a day of month 04"},
    {"(17)230229", TGs1Fault::BadDate, 8,
     "AI (17): day 29 of month 02 needs a leap year, and year 23 is not one"},
    {"(7006)270100", TGs1Fault::BadDate, 10,
     "AI (7006): day 00 is not a day (only dates that may leave the day open take 00)"},
    {"(7003)2701012400", TGs1Fault::BadDate, 12, "AI (7003): hour 24 is not an hour"},
    {"(7003)2701012360", TGs1Fault::BadDate, 14, "AI (7003): minute 60 is not a minute"},
    {"(10)ABCDEFGHIJKLMNOPQRSTU", TGs1Fault::BadLength, 24,
     "AI (10): value of 21 characters is too long, at most 20"},
    {"(01)095011015300031", TGs1Fault::BadLength, 18, "AI (01): value of 15 digits is too long, needs 14"},
    {"(01)0950110153000(10)A", TGs1Fault::BadLength, 4, "AI (01): value of 13 digits is too short, needs 14"},
    {"(3103)12345", TGs1Fault::BadLength, 6, "AI (3103): value of 5 digits is too short, needs 6"},
    {"(253)950110153000", TGs1Fault::BadLength, 5,
     "AI (253): value of 12 characters is too short, needs at least 13"},
    {"(01)09501101530003(10)", TGs1Fault::BadLength, 22, "AI (10): no value at position 22"},
    {"(01)(10)A", TGs1Fault::BadLength, 4, "AI (01): no value at position 4"},
    {"(23)12", TGs1Fault::UnknownAi, 1, "unknown AI (23) at position 1"},
    {"(01)09501101530003(3106)000525", TGs1Fault::UnknownAi, 19, "unknown AI (3106) at position 19"},
    {"(10)AB~C", TGs1Fault::BadCharacter, 6, "AI (10): '~' at position 6 is not in GS1 character set 82"},
    {"(10)ABC 123", TGs1Fault::BadCharacter, 7, "AI (10): ' ' at position 7 is not in GS1 character set 82"},
    {"(10)\xC3\xA9", TGs1Fault::BadCharacter, 4,
     "AI (10): 0xC3 at position 4 is not in GS1 character set 82"},
    {"(01)0950110153000A", TGs1Fault::BadCharacter, 17, "AI (01): 'A' at position 17 is not a digit"},
    {"(8010)AB-c", TGs1Fault::BadCharacter, 9, "AI (8010): 'c' at position 9 is not in GS1 character set 39"},
    {"(10)A(01)09501101530003(10)B", TGs1Fault::RepeatedAi, 24,
     "AI (10) at position 24 repeats the one at position 1 with another value"},
    {"(01)09501101530003(17", TGs1Fault::Syntax, 18, "the bracket at position 18 is not closed"},
    {"(01(17)270101", TGs1Fault::Syntax, 0, "the bracket at position 0 is not closed"},
    {"(01)09501101530003)", TGs1Fault::Syntax, 18,
     "AI (01): the bracket ')' at position 18 closes none; a bracket in a value is written \\)"},
    {"01)09501101530003", TGs1Fault::Syntax, 0,
     "GS1 data starts with an AI in brackets, e.g. (01); found '0' at position 0"},
    {"", TGs1Fault::Syntax, 0,
     "no GS1 data: type AIs in brackets with their values, e.g. (01)09501101530003"},
    {" \t ", TGs1Fault::Syntax, 0,
     "no GS1 data: type AIs in brackets with their values, e.g. (01)09501101530003"},
    {"()123", TGs1Fault::Syntax, 0, "empty brackets at position 0: an AI goes inside"},
    {"(1A)123", TGs1Fault::Syntax, 2, "AI (1A) at position 1 is not a number: 'A' at position 2"},
    {"(12345)1", TGs1Fault::Syntax, 1, "AI (12345) at position 1 has 5 digits; AIs have 2 to 4"},
    {"(0)1", TGs1Fault::Syntax, 1, "AI (0) at position 1 has 1 digit; AIs have 2 to 4"},
};

// zint's GS1 checks, with round brackets; its text for GS1-128 is the human-readable form. It
// reports a value that breaks the rules of its AI as a warning (non-compliant), so only a clean
// encoding counts as accepted.
struct ZintVerdict {
    bool accepted = false;
    std::string text;
    std::string error;
};

ZintVerdict zintGs1128(const std::string& bracketed) {
    zint_symbol* z = ZBarcode_Create();
    z->symbology = BARCODE_GS1_128;
    z->input_mode = GS1_MODE | GS1PARENS_MODE;
    const int rc = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(bracketed.data()),
                                   static_cast<int>(bracketed.size()));
    ZintVerdict v{rc == 0, reinterpret_cast<const char*>(z->text), z->errtxt};
    ZBarcode_Delete(z);
    return v;
}

} // namespace

TEST(Gs1, GoodTextsGiveElementStringAndHumanText) {
    for (const Good& c : kGood) {
        SCOPED_TRACE(c.input);
        const TGs1Result r = ParseGs1(c.input);
        EXPECT_TRUE(r) << r.Error;
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Position, -1);
        EXPECT_EQ(r.Fault, TGs1Fault::None);
        EXPECT_EQ(r.ElementString, c.elementString);
        EXPECT_EQ(r.HumanText, c.humanText);
        // The human text reads back to the same element string.
        if (c.input.find('\\') == std::string::npos) {
            EXPECT_EQ(ParseGs1(r.HumanText).ElementString, c.elementString);
        }
    }
}

TEST(Gs1, BadTextsGiveReasonAndPosition) {
    for (const Bad& c : kBad) {
        SCOPED_TRACE(c.input);
        const TGs1Result r = ParseGs1(c.input);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Error, c.error);
        EXPECT_EQ(r.Position, c.position);
        EXPECT_EQ(r.Fault, c.fault);
        EXPECT_EQ(r.ElementString, "");
        EXPECT_EQ(r.HumanText, "");
    }
}

TEST(Gs1, ZintAgreesOnGoodAndBadValues) {
    for (const Good& c : kGood) {
        if (c.input.find_first_of(" \t\\") != std::string::npos) continue; // our own layout and escapes
        SCOPED_TRACE(c.input);
        const ZintVerdict z = zintGs1128(c.humanText);
        EXPECT_TRUE(z.accepted) << z.error;
        EXPECT_EQ(z.text, c.humanText);
    }
    for (const Bad& c : kBad) {
        // Faults of the values and AIs only: bracket syntax is ours, and zint does not compare
        // repeated AIs.
        if (c.fault == TGs1Fault::Syntax || c.fault == TGs1Fault::RepeatedAi) continue;
        SCOPED_TRACE(c.input);
        EXPECT_FALSE(zintGs1128(c.input).accepted);
    }
}

TEST(Gs1, Code128TextStartsWithFnc1AndSeparatesWithFnc1) {
    EXPECT_EQ(Gs1Code128Text("10ABC\x1D"
                             "0109501101530003"),
              "\xC1"
              "10ABC\xC1"
              "0109501101530003");
    EXPECT_EQ(Gs1Code128Text(""), "\xC1");
}

TEST(Gs1, Gs1128SymbolsReadBackAsGs1) {
    for (const Good& c : kGood) {
        SCOPED_TRACE(c.input);
        const TGs1Result r = ParseGs1(c.input);
        ASSERT_TRUE(r) << r.Error;
        TStBarCode bc;
        bc.BeginLoad();
        bc.SetBarCodeType(bcCode128);
        bc.SetCode(Gs1Code128Text(r.ElementString));
        bc.EndLoad();
        ASSERT_GT(bc.Elements().Count(), 0);
        const QImage image = test_support::RenderSymbol(bc, 2);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        hints.setTryHarder(true);
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(image.bytesPerLine()));
        const ZXing::Result read = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(read.symbologyIdentifier(), "]C1"); // FNC1 in first position: GS1-128
        EXPECT_EQ(std::string(read.bytes().begin(), read.bytes().end()), r.ElementString);
    }
}

// GS1 General Specifications, figure 7.8.5-2: the AI prefixes whose element strings have a
// predefined length (AI and value together), so no separator need follow them.
TEST(Gs1, PredefinedLengthsAgreeWithTheTable) {
    const std::vector<std::pair<std::string, std::size_t>> predefined = {
        {"00", 20}, {"01", 16}, {"02", 16}, {"03", 16}, {"04", 18}, {"11", 8},  {"12", 8}, {"13", 8},
        {"14", 8},  {"15", 8},  {"16", 8},  {"17", 8},  {"18", 8},  {"19", 8},  {"20", 4}, {"23", 19},
        {"31", 10}, {"32", 10}, {"33", 10}, {"34", 10}, {"35", 10}, {"36", 10}, {"41", 16}};
    for (const TGs1AiFormat& f : Gs1AiTable()) {
        SCOPED_TRACE(std::string(f.First));
        const auto it = std::find_if(predefined.begin(), predefined.end(),
                                     [&](const auto& p) { return f.First.substr(0, 2) == p.first; });
        std::size_t length = f.First.size();
        for (int p = 0; p < f.PartCount; ++p)
            length += f.Parts[p].MaxLength;
        // Prefix 23 is held for a former AI; AI 235 under it is variable and takes a separator.
        if (it == predefined.end() || f.First == "235") {
            EXPECT_FALSE(f.PredefinedLength);
        } else {
            EXPECT_TRUE(f.PredefinedLength);
            EXPECT_EQ(length, it->second);
        }
    }
}

TEST(Gs1, CommonAisAreKnownAndOthersAreNot) {
    std::vector<std::string> known = {
        "00",   "01",   "02",   "10",   "11",   "12",   "13",   "15",   "16",   "17",   "20",
        "21",   "22",   "235",  "240",  "241",  "242",  "250",  "251",  "253",  "254",  "255",
        "30",   "37",   "400",  "401",  "402",  "403",  "8110", "8111", "8112", "8200", "90",
        "7001", "7002", "7003", "7004", "7005", "7006", "7007", "7008", "7009", "7010", "7020",
        "7021", "7022", "7023", "8001", "8002", "8003", "8004", "8005", "8006", "8007", "8008",
        "8009", "8010", "8011", "8012", "8013", "8017", "8018", "8019", "8020"};
    const auto range = [&](int first, int last) {
        for (int ai = first; ai <= last; ++ai)
            known.push_back(std::to_string(ai));
    };
    range(410, 417);
    range(420, 427);
    range(710, 715);
    range(7030, 7039);
    range(91, 99);
    range(3900, 3939);
    range(3940, 3943);
    range(3950, 3955);
    for (int measure :
         {310, 311, 312, 313, 314, 315, 316, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330,
          331, 332, 333, 334, 335, 336, 337, 340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350,
          351, 352, 353, 354, 355, 356, 357, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369})
        range(measure * 10, measure * 10 + 5);
    for (const std::string& ai : known)
        EXPECT_NE(FindGs1Ai(ai), nullptr) << ai;

    for (const char* ai :
         {"03",   "04",   "14",  "18",  "19",  "23",   "236", "31",   "3106", "3109", "3170",  "3380", "3580",
          "3944", "3956", "404", "418", "428", "7024", "716", "8014", "8021", "8113", "91000", ""})
        EXPECT_EQ(FindGs1Ai(ai), nullptr) << ai;
}

// Arbitrary bytes never crash the reader, and a fault always points inside the text.
TEST(Gs1, AnyBytesGiveAResultWithAPositionInside) {
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const std::string alphabet = "()0123456789\\ ABC~\x1D\xC1";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % 40);
        for (int k = 0; k < length; ++k)
            text += alphabet[(next() >> 8) % alphabet.size()];
        const TGs1Result r = ParseGs1(text);
        if (r) {
            EXPECT_EQ(r.Position, -1);
            EXPECT_FALSE(r.ElementString.empty());
        } else {
            EXPECT_GE(r.Position, 0) << text;
            EXPECT_LE(r.Position, static_cast<int>(text.size())) << text;
            EXPECT_FALSE(r.Error.empty());
        }
    }
}
