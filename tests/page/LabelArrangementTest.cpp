#include "page/PageInfo.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quill::page;

namespace {

// Expected positions are given to four decimals. Some lie on a rounding boundary (2.56695), so half a
// unit of the fourth decimal plus a few float steps is allowed.
void expectCell(const TPageInfo& info, int index, double x, double y) {
    constexpr double kTolerance = 0.00005 + 1e-6;
    const std::optional<TLabelCell> cell = info.LabelCell(index);
    ASSERT_TRUE(cell.has_value());
    EXPECT_NEAR(cell->X, x, kTolerance);
    EXPECT_NEAR(cell->Y, y, kTolerance);
}

} // namespace

TEST(LabelArrangement, WorkedExampleWithTheDefaults) {
    TPageInfo info;
    ASSERT_EQ(info.AutoRows(), 6);
    ASSERT_EQ(info.AutoCols(), 2);
    struct Case {
        int order;
        int index;
        double x, y;
    };
    const Case cases[] = {
        {0, 0, 1.2107, 0.8806}, {0, 1, 4.5573, 0.8806}, {0, 2, 1.2107, 2.5669}, {0, 12, 1.2107, 0.8806},
        {1, 0, 1.2107, 9.3124}, {4, 1, 1.2107, 2.5669}, {7, 0, 4.5573, 9.3124}, {2, 0, 4.5573, 0.8806},
        {3, 1, 1.2107, 9.3124}, {5, 1, 1.2107, 7.6260}, {6, 6, 1.2107, 0.8806}, {0, -1, 4.5573, 9.3124},
        {9, 1, 4.5573, 0.8806}, // an order beyond 7 counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " label " << c.index);
        info.Order = static_cast<std::uint8_t>(c.order);
        expectCell(info, c.index, c.x, c.y);
    }
}

TEST(LabelArrangement, CustomStyleFollowsLabelSizePlusGap) {
    TPageInfo info;
    info.HStyle = info.VStyle = 0;
    info.HSpace = info.VSpace = 0.125f;
    info.Rows = 6, info.Cols = 2;
    expectCell(info, 0, 0.7874, 0.7874);
    expectCell(info, 3, 3.4124, 2.4124);
    // A typed-in grid may run past the margins; labels still go where the arithmetic puts them.
    info.Cols = 5;
    expectCell(info, 4, 0.7874 + 4 * 2.625, 0.7874);
}

TEST(LabelArrangement, AutomaticCounts) {
    struct Case {
        std::uint8_t style;
        float space;
        int rows;
    };
    // Printable height 10 in, labels 3 in high.
    const Case cases[] = {{0, 0.5f, 3}, {0, 0.6f, 2}, {2, 0.5f, 3}, {2, 0.6f, 3}, {1, 5.0f, 3}, {0, 0.0f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " space " << c.space);
        TPageInfo info;
        info.PaperHeight = 12;
        info.MarginTop = info.MarginBottom = 1;
        info.LabelHeight = 3;
        info.VStyle = c.style;
        info.VSpace = c.space;
        EXPECT_EQ(info.AutoRows(), c.rows);
    }
    TPageInfo tooBig;
    tooBig.LabelWidth = 7;
    EXPECT_EQ(tooBig.AutoCols(), 0);
    tooBig.SetAutoCalc(false);
    tooBig.Cols = 9;
    tooBig.SetAutoCalc(true);
    EXPECT_EQ(tooBig.Cols, 0);
}

TEST(LabelArrangement, EmptyGridPlacesNothing) {
    TPageInfo info;
    for (const auto [rows, cols] : {std::pair{0, 2}, {6, 0}, {-1, 3}, {0, 0}}) {
        info.Rows = rows;
        info.Cols = cols;
        EXPECT_FALSE(info.LabelCell(0).has_value());
        EXPECT_FALSE(info.LabelCell(123).has_value());
    }
}

TEST(LabelArrangement, CountsFromAStreamBeyondTheIntRange) {
    // Nothing checks counts read from a project, and their product or the count of gaps must not
    // overflow on the way to the page.
    TPageInfo info;
    info.ReadStream("<PageInfo><PageLayout><Space VStyle='0' HStyle='0'/>"
                    "<Arrange AutoCalc='0' Rows='65536' Cols='65536'/></PageLayout></PageInfo>");
    EXPECT_EQ(info.LabelsPerPage(), INT32_MAX);
    info.ReadStream("<PageInfo><PageLayout>"
                    "<Arrange Rows='-2147483648' Cols='-2147483648'/></PageLayout></PageInfo>");
    EXPECT_EQ(info.LabelsPerPage(), 0);
    EXPECT_FALSE(info.LabelCell(0).has_value());
    EXPECT_TRUE(std::isfinite(info.MaxLeftMargin()));
    EXPECT_TRUE(std::isfinite(info.MaxTopMargin()));
}

TEST(LabelArrangement, WideLabelsOverlapUnderEqualCells) {
    TPageInfo info;
    info.LabelWidth = 4.0f; // wider than its 3.3466 in cell
    info.Cols = 2;
    info.HStyle = 2;
    expectCell(info, 0, 0.7874 - 0.3267, 0.8806);
    info.HStyle = 3;
    expectCell(info, 0, 0.7874 - 0.6534, 0.8806);
    info.HStyle = 9; // beyond 3 counts as "Custom"
    expectCell(info, 1, 0.7874 + 4.0, 0.8806);
}

TEST(LabelArrangement, Limits) {
    TPageInfo info;
    // Centre: the gap does not count.
    info.HSpace = 0.5f;
    EXPECT_NEAR(info.MaxLeftMargin(), 8.268 - 0.7874 - 2 * 2.5, 1e-5);
    EXPECT_NEAR(info.MaxTopMargin(), 11.693 - 0.7874 - 6 * 1.5, 1e-5);
    info.HStyle = info.VStyle = 0;
    info.VSpace = 0.1f;
    EXPECT_NEAR(info.MaxLeftMargin(), 8.268 - 0.7874 - 2 * 2.5 - 0.5, 1e-5);
    EXPECT_NEAR(info.MaxTopMargin(), 11.693 - 0.7874 - 6 * 1.5 - 5 * 0.1, 1e-5);
    EXPECT_NEAR(info.MaxHSpace(), 6.6932 - 5.0, 1e-5);
    EXPECT_NEAR(info.MaxVSpace(), (10.1182 - 9.0) / 5, 1e-5);
    info.Cols = 1;
    info.Rows = 1;
    EXPECT_NEAR(info.MaxHSpace(), 6.6932 - 2.5, 1e-5); // one column: the room beside the label
    EXPECT_NEAR(info.MaxVSpace(), 10.1182 - 1.5, 1e-5);
}
