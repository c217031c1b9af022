// PDF417: compaction, layout, error correction, measuring and the fixed tables, checked against
// values worked out by hand from ISO/IEC 15438 (base-900 conversions done separately).

#include "barcode/Pdf417Barcode.h"
#include "barcode/Pdf417Tables.h"
#include "barcode/ReedSolomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace quill::barcode;

namespace {

std::vector<int> dataCodewords(const TStPDF417Barcode& b) {
    auto cws = b.Codewords();
    // Codewords() begins with the length descriptor, which is dropped so only the compacted data
    // is compared.
    return {cws.begin() + 1, cws.end()}; // without the descriptor
}

// Returns the what() text of a thrown E2DBarcodeError, or "(no error)" when nothing is thrown.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E2DBarcodeError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(Pdf417Compaction, HelloGivesTheWorkedExample) {
    TStPDF417Barcode b;
    b.SetNumColumns(4);
    b.SetCode("HELLO");
    // Text compaction pairs two values as 30*h + l: H=7, E=4 gives 214, L=11 and L=11 give 341,
    // and O=14 is padded with 29 to give 449.
    EXPECT_EQ(dataCodewords(b), (std::vector<int>{214, 341, 449}));
    EXPECT_EQ(b.CodewordCount(), 4);
    const TPdf417Layout l = b.Layout();
    EXPECT_EQ(l.level, 2);
    EXPECT_EQ(l.eccCount, 8);
    EXPECT_EQ(l.columns, 4);
    EXPECT_EQ(l.rows, 4);
    const auto symbol = b.SymbolCodewords();
    // 4 columns by 4 rows is 16 cells: 4 with the descriptor, 8 check codewords at level 2, and
    // the 4 cells left over padded with 900.
    ASSERT_EQ(symbol.size(), 16u);
    EXPECT_EQ(symbol[0], 8); // descriptor: 16 cells minus 8 check codewords
    EXPECT_EQ(std::vector<int>(symbol.begin() + 4, symbol.begin() + 8),
              (std::vector<int>{900, 900, 900, 900}));
}

TEST(Pdf417Compaction, CodewordsOfEachMode) {
    struct Case {
        const char* name;
        std::string code;
        std::vector<int> expected; // data codewords after the descriptor
    };
    // Worked examples: 13 digits latch to mixed with 28*30 + 1 = 841 and then pair the digits (23
    // gives 63); "GLI last of 926" follows from 810899 = 900 + 899*900 + 899; and 925 carries the
    // value minus 810900, here 0.
    const Case cases[] = {
        {"fourteen digits are numeric", "12345678901234", {902, 171, 209, 269, 12, 434}},
        {"thirteen digits stay text, mixed submode", "1234567890123", {841, 63, 125, 187, 249, 1, 63}},
        {"all four submodes", "Ab1;", {27, 58, 59, 29}},
        {"single character", "A", {29}},
        {"one byte", "\xe9", {901, 233}},
        {"six bytes make five codewords", "\x80\x81\x82\x83\x84\x85", {924, 215, 318, 502, 193, 33}},
        {"byte at the end counted to the last character",
         "ABCDEF\x80\x81",
         {1, 63, 125, 901, 128, 900, 901, 129}},
        {"lower case shift to alpha", "aBc", {810, 811, 89}},
        {"punctuation shift from alpha", "A;B", {29, 1}},
        {"escape: decimal character", "\\065B", {1}},
        {"escape: hexadecimal character", "\\x41\\X42", {1}},
        {"escape: raw codeword completes the half", "A\\C100B", {29, 100, 29 + 30}},
        {"escape: double backslash", "A\\\\", {29, 179}},
        {"lone backslash at the end", "A\\", {29, 179}},
        {"GLI below 900", "\\G000003AB", {927, 3, 1}},
        {"GLI two codewords", "\\G000900A", {926, 0, 0, 29}},
        {"GLI last of 926", "\\G810899A", {926, 899, 899, 29}},
        {"GLI 925", "\\g810900A", {925, 0, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStPDF417Barcode b;
        b.SetCode(c.code);
        EXPECT_EQ(dataCodewords(b), c.expected);
    }
}

TEST(Pdf417Compaction, LongNumericRunSplitsIntoGroupsOf44) {
    TStPDF417Barcode b;
    b.SetCode(std::string(45, '1'));
    const auto cws = dataCodewords(b);
    ASSERT_GE(cws.size(), 17u);
    // 45 ones are grouped as 44 and then 1, each converted in base 900 with a leading 1; the tail
    // "11" is the single codeword 11.
    EXPECT_EQ(cws[0], 902);
    // "1" + 44 ones, then "1" + the last digit.
    const std::vector<int> first = {485, 624, 195, 647, 193, 431, 299, 2, 752, 141, 640, 160, 581, 556, 711};
    EXPECT_EQ(std::vector<int>(cws.begin() + 1, cws.begin() + 16), first);
    EXPECT_EQ(std::vector<int>(cws.begin() + 16, cws.end()), (std::vector<int>{11}));
}

TEST(Pdf417Layout, RulesForColumnsAndRows) {
    struct Case {
        const char* name;
        int columns, rows;
        TStPDF417ECCLevels level;
        int expColumns, expRows, expLevel;
    };
    // HELLO: 4 codewords with the descriptor.
    const Case cases[] = {
        {"both automatic grow in turn", 0, 0, ecAuto, 3, 5, 2},
        {"columns given", 4, 0, ecAuto, 4, 4, 2},
        {"rows given", 0, 6, ecAuto, 3, 6, 2},
        {"both given", 7, 9, ecAuto, 7, 9, 2},
        {"fixed level 0", 1, 0, ecLevel0, 1, 7, 0},
        {"fixed level 8", 30, 0, ecLevel8, 30, 18, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStPDF417Barcode b;
        b.SetNumColumns(c.columns);
        b.SetNumRows(c.rows);
        b.SetECCLevel(c.level);
        b.SetCode("HELLO");
        const TPdf417Layout l = b.Layout();
        EXPECT_EQ(l.columns, c.expColumns);
        EXPECT_EQ(l.rows, c.expRows);
        EXPECT_EQ(l.level, c.expLevel);
        // The descriptor counts every cell except the check codewords, so the padding is included
        // in it.
        EXPECT_EQ(b.SymbolCodewords()[0], l.columns * l.rows - l.eccCount);
    }
}

TEST(Pdf417Layout, AutomaticLevelFollowsTheCodewordCount) {
    struct Case {
        int letters; // pairs of letters make one codeword each
        int level;
    };
    // count = 1 + letters / 2
    const Case cases[] = {{78, 2}, {80, 3}, {318, 3}, {320, 4}, {638, 4}, {640, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        TStPDF417Barcode b;
        b.SetCode(std::string(c.letters, 'A'));
        EXPECT_EQ(b.Layout().level, c.level);
    }
}

TEST(Pdf417ErrorCorrection, EveryLevelSatisfiesTheCode) {
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        TStPDF417Barcode b;
        b.SetECCLevel(static_cast<TStPDF417ECCLevels>(ecLevel0 + level));
        b.SetCode("Syndromes of every level, 0123456789012345678901234567890 \xc4\xd6\xdc");
        const auto symbol = b.SymbolCodewords();
        const TPdf417Layout l = b.Layout();
        // Each level has 2 << level check codewords: 2 at level 0 and 512 at level 8.
        ASSERT_EQ(l.eccCount, 2 << level);
        for (int s : pdf417rs::syndromes(symbol, level))
            EXPECT_EQ(s, 0);
        // A single changed codeword must be seen.
        auto damaged = symbol;
        // Taking the sum mod 929 keeps the damaged value a valid codeword, so only the syndromes
        // can reveal the change.
        damaged[1] = static_cast<std::uint16_t>((damaged[1] + 1) % 929);
        const auto syn = pdf417rs::syndromes(damaged, level);
        EXPECT_TRUE(std::any_of(syn.begin(), syn.end(), [](int v) { return v != 0; }));
    }
}

TEST(Pdf417Tables, ClustersHoldValidDistinctPatterns) {
    for (int cluster = 0; cluster < 3; ++cluster) {
        SCOPED_TRACE(cluster);
        std::set<std::uint32_t> seen;
        for (int value = 0; value < 929; ++value) {
            const std::uint32_t p = pdf417::kClusters[cluster][value];
            // The 929 patterns of each cluster must all differ, or two codewords would draw the
            // same bars.
            ASSERT_TRUE(seen.insert(p).second) << "pattern twice at " << value;
            // Starts with a bar and ends with a space, 8 elements of 1..6 modules.
            ASSERT_EQ(p >> 16, 1u) << value;
            ASSERT_EQ(p & 1u, 0u) << value;
            std::vector<int> widths;
            int run = 1;
            // The bits are walked from 15 down to 0, and each bit is compared with the one above
            // it to split the 17 modules into runs.
            for (int bit = 15; bit >= 0; --bit) {
                if (((p >> bit) & 1u) == ((p >> (bit + 1)) & 1u)) {
                    ++run;
                } else {
                    widths.push_back(run);
                    run = 1;
                }
            }
            widths.push_back(run);
            ASSERT_EQ(widths.size(), 8u) << value;
            for (int w : widths)
                ASSERT_TRUE(w >= 1 && w <= 6) << value;
            // Cluster number (b1 - b3 + b5 - b7 + 9) mod 9 of the bar widths.
            const int k = (widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9;
            // Clusters 0, 1 and 2 must give the cluster numbers 0, 3 and 6.
            ASSERT_EQ(k, cluster * 3) << value;
        }
    }
}

TEST(Pdf417Properties, RangesAndClamps) {
    TStPDF417Barcode b;
    EXPECT_EQ(messageOf([&] { b.SetNumColumns(31); }), "Invalid Number of columns");
    EXPECT_EQ(messageOf([&] { b.SetNumColumns(-1); }), "Invalid Number of columns");
    EXPECT_EQ(messageOf([&] { b.SetNumRows(91); }), "Invalid number of rows");
    // A refused value leaves columns and rows at 0, the automatic choice; 30 and 90 are the
    // largest taken.
    EXPECT_EQ(b.NumColumns(), 0);
    EXPECT_EQ(b.NumRows(), 0);
    b.SetNumColumns(30);
    b.SetNumRows(90);
    EXPECT_EQ(b.NumColumns(), 30);
    EXPECT_EQ(b.NumRows(), 90);

    b.SetBarWidth(0.005f);
    // The bar width is raised to at least 0.0075.
    EXPECT_FLOAT_EQ(b.BarWidth(), 0.0075f);
    b.SetBarWidth(0.02f);
    b.SetBarHeight(0.01f);
    // The bar height is raised to at least the bar width: 0.01 becomes 0.02.
    // SetBarHeightToWidth(3) then gives 3 * 0.02 = 0.06.
    EXPECT_FLOAT_EQ(b.BarHeight(), 0.02f);
    b.SetBarHeightToWidth(3);
    EXPECT_FLOAT_EQ(b.BarHeight(), 0.06f);
    EXPECT_EQ(b.BarHeightToWidth(), 3);
    EXPECT_EQ(messageOf([&] { b.SetBarHeightToWidth(-1); }), "BarHeightToWidth cannot be less than one");

    EXPECT_EQ(b.ECCLevel(), ecAuto);
    b.SetECCLevel(ecLevel6);
    EXPECT_EQ(b.ECCLevel(), ecLevel6);
    b.SetECCLevel(ecAuto);
    EXPECT_EQ(b.ECCLevel(), ecAuto);
}

TEST(Pdf417Measure, WidthHeightAndFitting) {
    TStPDF417Barcode b;
    b.SetNumColumns(4);
    b.SetCode("HELLO");
    b.SetBarWidth(0.01f);
    b.SetBarHeight(0.03f);
    // The full form adds 69 modules to 17 per data column (start 17, two row indicators of 17
    // each, stop 18), so 4 columns give 137 modules; the truncated form adds 35 (start, left
    // indicator and a one-module stop), giving 103. The height is rows * bar height.
    EXPECT_FLOAT_EQ(b.BarCodeWidth(), 0.01f * (17 * 4 + 69));
    EXPECT_FLOAT_EQ(b.BarCodeHeight(), 0.03f * 4);
    b.SetTruncated(true);
    EXPECT_FLOAT_EQ(b.BarCodeWidth(), 0.01f * (17 * 4 + 35));

    // SetBarCodeWidth divides by the module count: 1.03 / 103 and 1.37 / 137 both give 0.01.
    b.SetBarCodeWidth(1.03f); // 103 modules when truncated
    EXPECT_FLOAT_EQ(b.BarWidth(), 0.01f);
    b.SetTruncated(false);
    b.SetBarCodeWidth(1.37f);
    EXPECT_FLOAT_EQ(b.BarWidth(), 0.01f);
    b.SetBarCodeHeight(0.2f);
    // 0.2 inch over 4 rows gives 0.05.
    EXPECT_FLOAT_EQ(b.BarHeight(), 0.05f);
    b.SetBarCodeHeight(0.001f); // never below the module width
    EXPECT_FLOAT_EQ(b.BarHeight(), 0.01f);
}

TEST(Pdf417Errors, CapacityAndBadCodewords) {
    TStPDF417Barcode b;
    b.SetCode("first");
    // 1,900 letters need 950 codewords, more than a descriptor can count.
    EXPECT_EQ(messageOf([&] { b.SetCode(std::string(1900, 'A')); }), "Error");
    EXPECT_EQ(b.Code(), "first");
    // "first" is a lower-case latch plus five letters, six values that make three codewords.
    EXPECT_EQ(dataCodewords(b).size(), 3u);

    // A fixed layout too small for the data: 1 x 4 cells, 2 check codewords, room for "AB" only.
    TStPDF417Barcode f;
    f.SetECCLevel(ecLevel0);
    f.SetNumColumns(1);
    f.SetNumRows(4);
    f.SetCode("AB");
    EXPECT_EQ(messageOf([&] { f.SetCode("ABCDEFGHIJ"); }), "Error");
    EXPECT_EQ(f.Code(), "AB");
    // Raising the level beyond what the layout holds is refused the same way.
    EXPECT_EQ(messageOf([&] { f.SetECCLevel(ecLevel1); }), "Error");
    EXPECT_EQ(f.ECCLevel(), ecLevel0);
    // Even after the refusals, the 1 by 4 layout still gives 4 symbol codewords.
    EXPECT_EQ(f.SymbolCodewords().size(), 4u);

    TStPDF417Barcode gli;
    // 811800 is above 811799, the largest value of the 925 form (810900 + 899); the refusal leaves
    // the code empty.
    EXPECT_EQ(messageOf([&] { gli.SetCode("\\G811800"); }), "Error");
    EXPECT_EQ(gli.Code(), "");
    // Letters after \G are refused as well.
    EXPECT_EQ(messageOf([&] { gli.SetCode("\\Gabcdef"); }), "Error");

    TStPDF417Barcode raw;
    // SetCode accepts \C999, but 999 is not below 929, so the refusal only comes when painting.
    raw.SetCode("A\\C999");
    EXPECT_EQ(messageOf([&] { raw.PaintToRect(0, 0, 1, 1); }), "Invalid Codeword");

    TStPDF417Barcode wide; // a data region of more than 928 codewords cannot be described
    wide.SetNumColumns(30);
    // 30 columns by 90 rows is 2700 cells.
    wide.SetNumRows(90);
    wide.SetCode("A");
    EXPECT_EQ(messageOf([&] { wide.PaintToRect(0, 0, 1, 1); }), "Invalid Codeword");
}

TEST(Pdf417Drawing, RowsStartStopAndTruncation) {
    TStPDF417Barcode b;
    b.SetNumColumns(2);
    b.SetCode("PDF417");
    const auto rows = b.ModuleRows();
    const TPdf417Layout l = b.Layout();
    ASSERT_EQ(rows.size(), std::size_t(l.rows));
    // The start pattern is 17 modules and the stop pattern 18.
    const std::vector<bool> start = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    const std::vector<bool> stop = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    for (const auto& row : rows) {
        // 2 data columns give 17 * 2 + 69 = 103 modules per row.
        ASSERT_EQ(row.size(), std::size_t(17 * 2 + 69));
        EXPECT_EQ(std::vector<bool>(row.begin(), row.begin() + 17), start);
        EXPECT_EQ(std::vector<bool>(row.end() - 18, row.end()), stop);
    }
    b.SetTruncated(true);
    const auto truncated = b.ModuleRows();
    for (std::size_t r = 0; r < truncated.size(); ++r) {
        ASSERT_EQ(truncated[r].size(), std::size_t(17 * 2 + 35));
        // The truncated stop is a single dark module.
        EXPECT_TRUE(truncated[r].back());
        // Left indicator and data are the same as in the full form.
        EXPECT_TRUE(std::equal(truncated[r].begin(), truncated[r].end() - 1, rows[r].begin()));
    }

    // Geometry: the painted rectangles cover exactly the dark modules, rows stacked at BarHeight.
    b.SetTruncated(false);
    b.SetBarWidth(0.01f);
    b.SetBarHeight(0.04f);
    b.PaintToRect(1.0f, 2.0f, 0, 0);
    // cover counts the rectangles over each module; it must be 1 on dark and 0 on light modules,
    // so rectangles neither overlap nor leave gaps.
    std::vector<std::vector<int>> cover(rows.size(), std::vector<int>(rows[0].size(), 0));
    for (const auto& r : b.Geometry().rects) {
        // Rectangle edges are turned back into module and row indices by removing the origin (1,
        // 2), dividing by 0.01 and 0.04, and rounding.
        const int x0 = int(std::lround((r.x - 1.0f) / 0.01f)),
                  x1 = int(std::lround((r.x + r.width - 1.0f) / 0.01f));
        const int y0 = int(std::lround((r.y - 2.0f) / 0.04f)),
                  y1 = int(std::lround((r.y + r.height - 2.0f) / 0.04f));
        ASSERT_TRUE(x0 >= 0 && x1 <= int(rows[0].size()) && x0 < x1);
        ASSERT_TRUE(y0 >= 0 && y1 <= int(rows.size()) && y0 < y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ++cover[y][x];
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t m = 0; m < rows[r].size(); ++m)
            ASSERT_EQ(cover[r][m], rows[r][m] ? 1 : 0) << "row " << r << " module " << m;
}

TEST(Pdf417Drawing, EmptyCodeDrawsNothing) {
    TStPDF417Barcode b;
    // With no code there are no symbol codewords, so painting yields no rectangles.
    b.PaintToRect(0, 0, 1, 1);
    EXPECT_TRUE(b.Geometry().rects.empty());
    EXPECT_TRUE(b.SymbolCodewords().empty());
}
