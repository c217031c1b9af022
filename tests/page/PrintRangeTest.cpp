// The print range and the labels of each page, without a printer or a painter.

#include "page/PrintRange.h"
#include "data/Datasheet.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace quill::page;

namespace {

std::vector<int> rowsOneTo(int n) {
    std::vector<int> list(static_cast<std::size_t>(n));
    std::iota(list.begin(), list.end(), 1);
    return list;
}

// The defaults' A4 sheet with a 6 x 2 grid, 12 labels per page, and a print range.
struct SixByTwo : TPageInfo {
    explicit SixByTwo(std::uint8_t mode, int from = 0, int to = 0, int quantity = 1) {
        TPageInfo& info = *this;
        info.SetAutoCalc(false);
        info.Rows = 6;
        info.Cols = 2;
        info.RangeMode = mode;
        info.RangeFrom = from;
        info.RangeTo = to;
        info.LabelCount = quantity;
    }
};

// Running numbers and rows of the labels of a page.
std::vector<std::pair<int, int>> indexAndRow(const std::vector<TPageLabel>& labels) {
    std::vector<std::pair<int, int>> out;
    for (const auto& l : labels)
        out.emplace_back(l.Index, l.Row);
    return out;
}

} // namespace

TEST(PrintRange, RangesOverThePrintList) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        int from, to, quantity;
        std::vector<int> list;
        int first, count, pages;
    };
    const std::vector<int> tagQty = {1, 2, 2, 4, 4, 4};
    const Case cases[] = {
        {"14 labels, all pages", rmAllPages, 0, 0, 1, rowsOneTo(14), 0, 14, 2},
        {"25 entries, pages 1 to 3", rmPages, 1, 3, 1, rowsOneTo(25), 0, 25, 3},
        {"25 entries, pages 2 to 3", rmPages, 2, 3, 1, rowsOneTo(25), 12, 13, 2},
        {"25 entries, pages 3 to 3", rmPages, 3, 3, 1, rowsOneTo(25), 24, 1, 1},
        {"25 entries, pages 3 to 4", rmPages, 3, 4, 1, rowsOneTo(25), 24, 0, 0},
        {"24 entries, pages 2 to 2", rmPages, 2, 2, 1, rowsOneTo(24), 12, 12, 1},
        {"pages 0 to 1", rmPages, 0, 1, 1, rowsOneTo(25), -12, 0, 0},
        {"pages 3 to 2", rmPages, 3, 2, 1, rowsOneTo(25), 24, 0, 0},
        {"empty list, page 1", rmPages, 1, 1, 1, {}, 0, 0, 0},
        {"rows 2 to 4", rmRows, 2, 4, 1, tagQty, 1, 5, 1},
        {"rows 1 to 2", rmRows, 1, 2, 1, tagQty, 0, 3, 1},
        {"rows 4 to 9", rmRows, 4, 9, 1, tagQty, 3, 3, 1},
        {"rows 3 to 4: row 3 has no entry", rmRows, 3, 4, 1, tagQty, -1, 0, 0},
        {"rows 4 to 2", rmRows, 4, 2, 1, tagQty, 3, 0, 0},
        {"quantity 30", rmQuantity, 5, 9, 30, rowsOneTo(3), 0, 30, 3},
        {"quantity 0", rmQuantity, 0, 0, 0, rowsOneTo(3), 0, 0, 0},
        {"not a range choice", 4, 1, 1, 1, rowsOneTo(3), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SixByTwo info(c.mode, c.from, c.to, c.quantity);
        EXPECT_EQ(info.FirstLabelIndex(c.list), c.first);
        EXPECT_EQ(info.RangeLabelCount(c.list), c.count);
        EXPECT_EQ(JobPageCount(info, c.list), c.pages);
        int labels = 0;
        for (int page = 1; page <= c.pages + 1; ++page)
            labels += static_cast<int>(PageLabels(info, c.list, page).size());
        EXPECT_EQ(labels, c.count);
    }
}

TEST(PrintRange, FourteenLabelsFillPageOneAndTwoSlotsOfPageTwo) {
    const SixByTwo info(rmAllPages);
    const std::vector<int> list = rowsOneTo(14);
    const auto page1 = PageLabels(info, list, 1);
    const auto page2 = PageLabels(info, list, 2);
    ASSERT_EQ(page1.size(), 12u);
    ASSERT_EQ(page2.size(), 2u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(page1[k].Index, k);
        EXPECT_EQ(page1[k].Row, k + 1);
        EXPECT_EQ(page1[k].Cell.X, info.LabelCell(k)->X);
        EXPECT_EQ(page1[k].Cell.Y, info.LabelCell(k)->Y);
    }
    EXPECT_EQ(indexAndRow(page2), (std::vector<std::pair<int, int>>{{12, 13}, {13, 14}}));
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(page2[k].Cell.X, page1[k].Cell.X);
        EXPECT_EQ(page2[k].Cell.Y, page1[k].Cell.Y);
    }
    EXPECT_TRUE(PageLabels(info, list, 3).empty());
    EXPECT_TRUE(PageLabels(info, list, 0).empty());
    EXPECT_TRUE(PageLabels(info, list, -1).empty());
}

TEST(PrintRange, QuantityColumnRowRangeStartsAtTheFirstTwo) {
    // Rows 1..4 with TAG-QTY 1, 2, 0, 3: the real datasheet builds the list.
    quill::data::TDatasheet sheet;
    ASSERT_TRUE(sheet.RenameColumn(1, "Code").isEmpty());
    ASSERT_TRUE(sheet.AddColumn(" tag-qty ").isEmpty());
    sheet.FillDown(1, 1, {"A", "B", "C", "D"});
    sheet.FillDown(2, 1, {"1", "2", "0", "3"});
    sheet.BuildPrintList();
    ASSERT_EQ(sheet.PrintList(), (std::vector<int>{1, 2, 2, 4, 4, 4}));

    const SixByTwo info(rmRows, 2, 4);
    EXPECT_EQ(indexAndRow(PageLabels(info, sheet.PrintList(), 1)),
              (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST(PrintRange, PageRangeStartsOnItsFirstPageInTheFirstSlot) {
    // Pages 2 to 3 of 25: the labels keep their running numbers 0.., so page 2 of the job (the
    // list's page 3) holds one label in the first slot.
    const SixByTwo info(rmPages, 2, 3);
    const std::vector<int> list = rowsOneTo(25);
    const auto page1 = PageLabels(info, list, 1);
    ASSERT_EQ(page1.size(), 12u);
    EXPECT_EQ(page1.front().Row, 13);
    EXPECT_EQ(indexAndRow(PageLabels(info, list, 2)), (std::vector<std::pair<int, int>>{{12, 25}}));
}

TEST(PrintRange, QuantityIgnoresTheDatasheet) {
    const SixByTwo info(rmQuantity, 2, 4, 3);
    EXPECT_EQ(indexAndRow(PageLabels(info, {7, 8, 9, 10}, 1)),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(PrintRange, NothingSelectedGivesPagesWithoutLabels) {
    // A grid without cells, a range beyond the last page and entries naming no row.
    SixByTwo noGrid(rmAllPages);
    noGrid.Rows = 0;
    EXPECT_EQ(JobPageCount(noGrid, rowsOneTo(5)), 0);
    EXPECT_TRUE(PageLabels(noGrid, rowsOneTo(5), 1).empty());

    EXPECT_TRUE(PageLabels(SixByTwo(rmPages, 3, 4), rowsOneTo(25), 1).empty());

    const auto kept = PageLabels(SixByTwo(rmAllPages), {0, 5, -2, 6}, 1);
    EXPECT_EQ(indexAndRow(kept), (std::vector<std::pair<int, int>>{{1, 5}, {3, 6}}));

    // A grid too large for an int still counts its pages.
    SixByTwo huge(rmQuantity, 0, 0, 5000);
    huge.Rows = huge.Cols = 100000;
    EXPECT_EQ(PageSlots(huge), 10'000'000'000LL);
    EXPECT_EQ(JobPageCount(huge, {}), 1);
    EXPECT_EQ(PageLabels(huge, {}, 1).size(), 5000u);
}

TEST(PrintRange, AStartSlotLeavesTheUsedSlotsOfTheFirstSheetEmpty) {
    // 14 labels from slot 11 of a 6 x 2 sheet: two on page 1 (slots 10 and 11), twelve on page 2.
    const SixByTwo info(rmAllPages);
    const std::vector<int> list = rowsOneTo(14);
    EXPECT_EQ(JobPageCount(info, list, 10), 2);
    const auto page1 = PageLabels(info, list, 1, 10);
    ASSERT_EQ(indexAndRow(page1), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(page1[0].Cell.X, info.LabelCell(10)->X);
    EXPECT_EQ(page1[0].Cell.Y, info.LabelCell(10)->Y);
    const auto page2 = PageLabels(info, list, 2, 10);
    ASSERT_EQ(page2.size(), 12u);
    EXPECT_EQ(page2.front().Index, 2);
    EXPECT_EQ(page2.front().Cell.Y, info.LabelCell(0)->Y);
    EXPECT_TRUE(PageLabels(info, list, 3, 10).empty());
    // A 13th label would need a third page; a slot outside the sheet counts as the first.
    EXPECT_EQ(JobPageCount(info, rowsOneTo(15), 10), 3);
    EXPECT_EQ(JobPageCount(info, list, 12), 2);
    EXPECT_EQ(PageLabels(info, list, 1, -3).size(), 12u);
}
