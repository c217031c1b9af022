/*
 * Tests for TDatasheet, the grid model whose column 0 and row 0 hold the fixed column and the
 * headers, so data cells start at column 1 and row 1. Each test builds a sheet through fill, which
 * uses only the model's public commands, and then checks one feature: column lookup by name, the
 * print list that repeats rows by a quantity column, row and column commands, code and file
 * checks, or the ongoing search. The print-list tests also cover TPrintList, which stores its
 * entries as runs of one repeated value.
 */
#include "data/Datasheet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quill::data;

namespace {

// A datasheet with the given header and rows, typed in through the model's own commands.
void fill(TDatasheet& sheet, const QStringList& header, const std::vector<QStringList>& rows) {
    // Reset first so the sheet starts with one data column ("Data1") and one empty row; the loop
    // below then adds only header.size() - 1 more columns.
    sheet.ResetDatasheet();
    for (int c = 1; c < header.size(); ++c)
        ASSERT_TRUE(sheet.AddColumn(QStringLiteral("column %1").arg(c + 1)).isEmpty());
    for (int c = 0; c < header.size(); ++c) {
        sheet.SetCell(c + 1, 0, header[c]);
        QStringList values;
        for (const auto& row : rows)
            values << row.value(c);
        // FillDown writes the values from data row 1 down and grows the grid as needed, so the row
        // count follows the longest column.
        sheet.FillDown(c + 1, 1, values);
    }
}

// Builds a two-column sheet whose second header is " tag-qty ", with one row per quantity, and
// returns the print list as a flat vector of data row numbers.
std::vector<int> printList(const QStringList& quantities) {
    TDatasheet sheet;
    std::vector<QStringList> rows;
    for (const auto& q : quantities)
        rows.push_back({QStringLiteral("v"), q});
    // The blanks and lower case in the header check that the quantity column is found by the same
    // trimmed, case-ignoring lookup that FindColumn uses.
    fill(sheet, {QStringLiteral("Code"), QStringLiteral(" tag-qty ")}, rows);
    sheet.BuildPrintList();
    return sheet.PrintList().ToVector();
}

} // namespace

TEST(Datasheet, FreshDatasheetIsOneColumnDataOneAndOneEmptyRow) {
    TDatasheet sheet;
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.DataRowCount(), 1);
    EXPECT_EQ(sheet.ColumnNames(), QStringList{QStringLiteral("Data1")});
    EXPECT_EQ(sheet.CurrentRow(), 1);
    EXPECT_FALSE(sheet.Modified());
    // The stream gives the column and row counts, then the column widths, then the cells. The
    // empty data cell (1,1) is not written; only the header "Data1" appears.
    EXPECT_EQ(sheet.SaveGridStream(), "2,2\r\ncw 0,60\r\ncw 1,64\r\n1,0,Data1\r\n");
}

TEST(Datasheet, FindColumnTrimsIgnoresAsciiCaseAndTakesTheLeftmost) {
    TDatasheet sheet;
    fill(sheet,
         {QStringLiteral(" Name "), QStringLiteral("Price"), QStringLiteral("NAME"),
          QStringLiteral("Übersicht")},
         {{QStringLiteral("left"), QStringLiteral("1"), QStringLiteral("right"), QStringLiteral("s")}});
    struct Case {
        const char* name;
        int column;
    };
    // Only ASCII letters are case-folded. "ÜBERSICHT" matches the header "Übersicht" because its Ü
    // is already upper case, while "übersicht" does not. "name" gives column 1 rather than 3
    // because the leftmost match wins.
    const Case cases[] = {{"name", 1},       {"  NaMe\t", 1}, {"price", 2}, {"ÜBERSICHT", 4},
                          {"übersicht", -1}, {"", -1},        {"Pric", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheet.FindColumn(QString::fromUtf8(c.name)), c.column);
    }
    EXPECT_EQ(sheet.CellByName(QStringLiteral("NAME"), 1), QStringLiteral("left"));
    // Row 2 is past the only data row, so the lookup gives an empty string rather than failing.
    EXPECT_EQ(sheet.CellByName(QStringLiteral("NAME"), 2), QString());
    EXPECT_EQ(sheet.CellByName(QStringLiteral("nothing"), 1), QString());
    // Lookup trims only the name searched for; the stored headers keep their blanks.
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{QStringLiteral(" Name "), QStringLiteral("Price"),
                                                QStringLiteral("NAME"), QStringLiteral("Übersicht")}));
}

TEST(Datasheet, PrintListRepeatsRowsByTagQty) {
    struct Case {
        QStringList quantities;
        std::vector<int> expected;
    };
    // Non-integer or blank quantities count as 1, zero and negatives count as 0, and blanks around
    // a number are trimmed. Traced: {"2","0","x","1"} prints row 1 twice, row 2 never, and rows 3
    // and 4 once, giving {1,1,3,4}. "99999999999" does not fit an int and counts as 1, unlike the
    // in-range 2000000000 in the next test, which is refused.
    const Case cases[] = {
        {{"2", "0", "x", "1"}, {1, 1, 3, 4}},
        {{" 3 ", "-2", "", "+1"}, {1, 1, 1, 3, 4}},
        {{"1.5", "99999999999", "0"}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantities.join(u'|').toStdString());
        EXPECT_EQ(printList(c.quantities), c.expected);
    }

    TDatasheet plain;
    fill(plain, {QStringLiteral("Code")}, {{"a"}, {"b"}, {"c"}});
    plain.BuildPrintList();
    // Without a quantity column, every row is printed once.
    EXPECT_EQ(plain.PrintList(), (std::vector<int>{1, 2, 3}));
}

TEST(Datasheet, HugeQuantityIsRefusedAndKeepsThePreviousList) {
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("Code"), QStringLiteral("TAG-QTY")}, {{"a", "2"}});
    sheet.BuildPrintList();
    sheet.SetCell(2, 1, QStringLiteral("2000000000"));
    // The refused build throws EDataError and keeps the list from the earlier build, row 1 twice.
    EXPECT_THROW(sheet.BuildPrintList(), EDataError);
    EXPECT_EQ(sheet.PrintList(), (std::vector<int>{1, 1}));

    // The largest allowed quantity is one run: indexing and counting work without the entries.
    sheet.SetCell(2, 1, QStringLiteral("99999999"));
    sheet.BuildPrintList();
    const TPrintList& list = sheet.PrintList();
    EXPECT_EQ(list.size(), 99'999'999u);
    // Ninety-nine million equal entries are held as a single run, so size, indexing and
    // FirstIndexOf are all answered from the runs.
    EXPECT_EQ(list.Runs().size(), 1u);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[99'999'998], 1);
    EXPECT_EQ(list.FirstIndexOf(1), 0);
    EXPECT_EQ(list.FirstIndexOf(2), -1);
}

TEST(Datasheet, PrintListRunsIndexLikeTheEntries) {
    const std::vector<int> entries = {1, 1, 3, 3, 3, 2, 5, 5};
    const TPrintList list(entries);
    // The entries form four runs: 1 twice, 3 three times, 2 once and 5 twice. Indexing, iteration
    // and ToVector must expand them back in order.
    EXPECT_EQ(list.Runs().size(), 4u);
    ASSERT_EQ(list.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(list[i], entries[i]) << i;
    EXPECT_EQ(list.ToVector(), entries);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), entries);
    // Index 5 holds the first 2, after the two 1s and the three 3s.
    EXPECT_EQ(list.FirstIndexOf(2), 5);
    EXPECT_TRUE(TPrintList().empty());
    TPrintList cleared(entries);
    cleared.Clear();
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(cleared.begin(), cleared.end());
    // Append(value, count) adds a run, here 7 twice.
    cleared.Append(7, 2);
    EXPECT_EQ(cleared.ToVector(), (std::vector<int>{7, 7}));
}

TEST(Datasheet, RowCommands) {
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("A"), QStringLiteral("B")}, {{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}});
    sheet.ClearModified();

    // InsertRow(2) puts an empty row before data row 2 and pushes "a2" down to row 3.
    sheet.InsertRow(2);
    EXPECT_TRUE(sheet.Modified());
    EXPECT_EQ(sheet.DataRowCount(), 4);
    EXPECT_EQ(sheet.Cell(1, 2), QString());
    EXPECT_EQ(sheet.Cell(1, 3), QStringLiteral("a2"));

    sheet.ClearRow(1);
    EXPECT_EQ(sheet.Cell(1, 1), QString());
    EXPECT_EQ(sheet.Cell(2, 1), QString());
    // Clearing a row leaves the header row untouched.
    EXPECT_EQ(sheet.Cell(1, 0), QStringLiteral("A"));

    sheet.DeleteRow(1);
    EXPECT_EQ(sheet.DataRowCount(), 3);
    EXPECT_EQ(sheet.Cell(1, 2), QStringLiteral("a2"));

    sheet.SetCurrentCell(1, 3);
    // The current row was 3. After all rows are removed it goes back to the single empty row 1,
    // and the headers stay.
    sheet.DeleteAllRows();
    EXPECT_EQ(sheet.DataRowCount(), 1);
    EXPECT_EQ(sheet.Cell(1, 1), QString());
    EXPECT_EQ(sheet.CurrentRow(), 1);
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // The only data row is emptied, never removed.
    sheet.SetCell(2, 1, QStringLiteral("last"));
    sheet.DeleteRow(1);
    EXPECT_EQ(sheet.DataRowCount(), 1);
    EXPECT_EQ(sheet.Cell(2, 1), QString());
}

TEST(Datasheet, AddAndRenameColumnRefusals) {
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("Code"), QStringLiteral("Name")}, {{"1", "n"}});
    const QString blankOrExists = QString::fromLatin1(messages::kBadNewColumnName);
    // A blank name and a name that matches an existing header after trimming and ignoring case
    // both get the same message.
    EXPECT_EQ(sheet.AddColumn(QStringLiteral("   ")), blankOrExists);
    EXPECT_EQ(sheet.AddColumn(QStringLiteral(" code ")), blankOrExists);
    EXPECT_EQ(sheet.AddColumn(QStringLiteral("  Price ")), QString());
    // The new header is stored trimmed.
    EXPECT_EQ(sheet.ColumnNames().last(), QStringLiteral("Price"));

    struct Case {
        const char* answer;
        const char* error;  // "" when accepted
        const char* header; // header of column 1 afterwards
    };
    // Renaming a column to its own name, even with blanks, does nothing, but a different
    // capitalisation of that name is refused like any other existing name. A blank answer is
    // ignored, and an accepted name is stored trimmed.
    const Case cases[] = {
        {"Code", "", "Code"},   // its own name: nothing happens
        {" Code ", "", "Code"}, // the same once trimmed
        {"CODE", "Column 'CODE' has been exist!", "Code"},
        {"name", "Column 'name' has been exist!", "Code"},
        {"   ", "", "Code"}, // blank: nothing happens
        {" Article ", "", "Article"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(sheet.RenameColumn(1, QString::fromLatin1(c.answer)), QString::fromLatin1(c.error));
        EXPECT_EQ(sheet.Cell(1, 0), QString::fromLatin1(c.header));
    }
}

TEST(Datasheet, ClearAndDeleteColumns) {
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("A"), QStringLiteral("B")}, {{"a1", "b1"}, {"a2", "b2"}});
    // ClearColumn empties only the data cells of the column and keeps its header.
    sheet.ClearColumn(1);
    EXPECT_EQ(sheet.Cell(1, 0), QStringLiteral("A"));
    EXPECT_EQ(sheet.Cell(1, 1), QString());
    EXPECT_EQ(sheet.Cell(2, 2), QStringLiteral("b2"));

    sheet.SetCurrentCell(2, 1);
    // The current cell was in column 2. Deleting column 1 shifts it to column 1, so it stays on
    // the same data.
    sheet.DeleteColumn(1);
    EXPECT_EQ(sheet.ColumnNames(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(sheet.CurrentCol(), 1);
    EXPECT_EQ(sheet.DataRowCount(), 2);

    // The last column becomes a fresh "Data1" with one empty row: nothing of it survives.
    sheet.DeleteColumn(1);
    EXPECT_EQ(sheet.ColumnNames(), QStringList{QStringLiteral("Data1")});
    EXPECT_EQ(sheet.DataRowCount(), 1);
    EXPECT_EQ(sheet.Cell(1, 1), QString());

    fill(sheet, {QStringLiteral("X"), QStringLiteral("Y")}, {{"1", "2"}});
    sheet.SetColWidth(0, 33);
    // Deleting all columns also resets the width set on column 0, so the stream equals that of a
    // fresh sheet.
    sheet.DeleteAllColumns();
    EXPECT_EQ(sheet.SaveGridStream(), "2,2\r\ncw 0,60\r\ncw 1,64\r\n1,0,Data1\r\n");
}

TEST(Datasheet, FillDownGrowsTheGridOnlyAsFarAsNeeded) {
    TDatasheet sheet;
    sheet.FillDown(1, 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(sheet.DataRowCount(), 3);
    // Writing inside the existing rows overwrites row 2 and leaves row 3 and the row count
    // unchanged.
    sheet.FillDown(1, 2, {QStringLiteral("x")});
    EXPECT_EQ(sheet.DataRowCount(), 3);
    EXPECT_EQ(sheet.Cell(1, 2), QStringLiteral("x"));
    EXPECT_EQ(sheet.Cell(1, 3), QStringLiteral("c"));
}

TEST(Datasheet, FirstInvalidCodeFindsTheFirstBadCharacter) {
    TDatasheet sheet;
    // EAN-13: a short code is a bad length and a wrong check digit a bad check character; only a bad
    // character counts. Blanks around a code are trimmed before the check.
    fill(sheet, {QStringLiteral("Code"), QStringLiteral("Text")},
         {{" 4006381333931 ", "CODE 39"},
          {"12345", "A-1"},
          {"4006381333932", "B@2"},
          {"40063813339X1", "X"},
          {"ABC", "#"}});
    using namespace quill::barcode;
    // Row 4 holds an 'X' among digits. Rows 2 and 3 pass because only the characters are checked,
    // not the length or the check digit.
    EXPECT_EQ(sheet.FirstInvalidCode(bcEAN_13, QStringLiteral("code")), 4);
    // None of these rows holds a character these symbologies reject, so the result is -1.
    EXPECT_EQ(sheet.FirstInvalidCode(bcCode128, QStringLiteral("code")), -1);
    EXPECT_EQ(sheet.FirstInvalidCode(bcInterleaved2of5, QStringLiteral("CODE")), 4);
    EXPECT_EQ(sheet.FirstInvalidCode(bcCode39, QStringLiteral("text")), 3); // '@' is not in Code 39
    EXPECT_EQ(sheet.FirstInvalidCode(bcPDF417, QStringLiteral("code")), -1);
    EXPECT_EQ(sheet.FirstInvalidCode(bcMaxiCode, QStringLiteral("text")), -1);
    // A column that does not exist gives -1, the same answer as when every code is valid.
    EXPECT_EQ(sheet.FirstInvalidCode(bcEAN_13, QStringLiteral("missing")), -1);
}

TEST(Datasheet, FirstMissingFile) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/datasheet-files");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/present.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("Picture")},
         {{QStringLiteral("  ") + file.fileName() + QStringLiteral(" ")}, {dir}, {file.fileName()}});
    EXPECT_EQ(sheet.FirstMissingFile(QStringLiteral("picture")), 2); // a folder is not a file
    sheet.SetCell(1, 2, file.fileName());
    EXPECT_EQ(sheet.FirstMissingFile(QStringLiteral("picture")), -1);
    sheet.SetCell(1, 3, QString());
    // An empty cell counts as a missing file.
    EXPECT_EQ(sheet.FirstMissingFile(QStringLiteral("picture")), 3);
    EXPECT_EQ(sheet.FirstMissingFile(QStringLiteral("nothing")), -1);
}

TEST(Datasheet, FindGoesOnAfterEachHitAndRestartsForNewText) {
    TDatasheet sheet;
    fill(sheet, {QStringLiteral("Name"), QStringLiteral("City")},
         {{"Anna", "Bern"}, {"Bernd", "Basel"}, {"Carla", "bERN"}});
    struct Step {
        const char* text;
        bool found;
        int col, row; // current cell afterwards
    };
    // The search runs through the data cells row by row, left to right, ignoring case, and goes on
    // after the last hit. When no further hit exists it returns false and leaves the current cell
    // where it was. A new text starts again: "AME" matches only the header "Name", so it fails,
    // and asking again does not wrap round. "carl" then finds row 3.
    const Step steps[] = {
        {"bern", true, 2, 1},  {"bern", true, 1, 2}, {"bern", true, 2, 3},
        {"bern", false, 2, 3}, {"AME", false, 2, 3}, // only in the header: found, but not a data cell
        {"AME", false, 2, 3},  {"carl", true, 1, 3}, {"zzz", false, 1, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(sheet.FindNext(QString::fromLatin1(s.text)), s.found);
        EXPECT_EQ(sheet.CurrentCol(), s.col);
        EXPECT_EQ(sheet.CurrentRow(), s.row);
    }
    // ResetSearch makes the same text start from the top again instead of going on after (2,3).
    sheet.ResetSearch();
    EXPECT_TRUE(sheet.FindNext(QStringLiteral("bern")));
    EXPECT_EQ(sheet.CurrentRow(), 1);
}
