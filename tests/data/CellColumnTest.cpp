/*
 * Tests TCellColumn, a column of text cells addressed by row that reports its row count and the
 * bytes of text it holds. The checks cover blank rows that cost no text bytes, rewrites that stay
 * in place or append, a set whose argument is text from the same column, compaction of dead text,
 * and pop_back giving back a row's bytes.
 */
#include "data/CellColumn.h"

#include <gtest/gtest.h>

using quill::data::TCellColumn;

namespace {

// Each cell is copied out, so the result stays valid after later changes to the column.
std::vector<std::string> all(const TCellColumn& column) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < column.size(); ++r)
        out.emplace_back(column[r]);
    return out;
}

} // namespace

// Traced: 3 rows, push_back makes 4, insert makes 5, erase makes 4, and setting an empty text
// keeps textBytes at 0.
TEST(CellColumn, BlankColumnHoldsOnlyItsRowCountUntilTextArrives) {
    TCellColumn column(3);
    column.push_back({});
    column.insert(1);
    column.erase(0);
    column.set(2, {});
    EXPECT_EQ(column.size(), 4u);
    EXPECT_EQ(column.textBytes(), 0u);
    column.set(2, "x");
    EXPECT_EQ(all(column), (std::vector<std::string>{"", "", "x", ""}));
    column.resize(2);
    EXPECT_EQ(all(column), (std::vector<std::string>{"", ""}));
}

TEST(CellColumn, RewritesInPlaceAppendsAndCopesWithItsOwnText) {
    TCellColumn column;
    for (const char* text : {"alpha", "", "gamma delta"})
        column.push_back(text);
    column.set(0, "beta");              // shorter: in place
    column.set(1, "a longer text");     // longer: appended
    column.set(2, column[2].substr(6)); // a part of itself
    column.set(0, column[1]);           // another cell's text, which appending may move
    // Traced: before insert the cells are "a longer text", "a longer text", "delta"; insert(1)
    // adds a blank row, and erase(3) drops "delta".
    column.insert(1);
    column.erase(3);
    EXPECT_EQ(all(column), (std::vector<std::string>{"a longer text", "", "a longer text"}));
}

TEST(CellColumn, CompactsWhenMostTextIsDead) {
    TCellColumn column(2);
    const std::string big(100000, 'b');
    // Ten texts of 100001 bytes would leave about 1 MB of dead text without compaction; the
    // expectation allows less than three of them.
    for (int i = 0; i < 10; ++i)
        column.set(0, big + std::to_string(i));
    column.set(1, "kept");
    EXPECT_LT(column.textBytes(), 3 * big.size());
    EXPECT_EQ(column[0], big + "9");
    EXPECT_EQ(column[1], "kept");
}

TEST(CellColumn, PopBackTakesBackTheLastRowAndItsText) {
    TCellColumn column(1);
    column.push_back("first");
    column.push_back("second");
    const std::size_t bytes = column.textBytes();
    column.pop_back();
    // "second" is 6 bytes, so popping it frees exactly that; the two pops after it remove "first"
    // and the blank row.
    EXPECT_EQ(column.textBytes(), bytes - 6);
    column.pop_back();
    column.pop_back();
    EXPECT_EQ(column.size(), 0u);
    column.push_back({});
    column.pop_back();
    EXPECT_EQ(column.size(), 0u);
    column.push_back("again");
    EXPECT_EQ(all(column), std::vector<std::string>{"again"});
}
