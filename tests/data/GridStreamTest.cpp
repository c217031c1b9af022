/*
 * Checks the grid stream form of a TDatasheet. SaveGridStream writes a "columns,rows" line, one
 * "cw column,width" line per column and one "column,row,text" line per non-empty cell, each ended
 * by CR LF in Windows-1252. LoadGridStream reads that text back and returns how many bytes it
 * used. A load that is refused must leave the sheet exactly as it was.
 */
#include "data/Datasheet.h"

#include "markup/StoredText.h"

#include <gtest/gtest.h>

using namespace quill::data;

TEST(GridStream, WritesWindows1252WithCrLfAndEncodedLineBreaks) {
    TDatasheet sheet;
    ASSERT_TRUE(sheet.RenameColumn(1, QStringLiteral("Café")).isEmpty());
    ASSERT_TRUE(sheet.AddColumn(QStringLiteral("Note")).isEmpty());
    // The empty middle value leaves cell 1,2 out of the stream entirely, so no "1,2," line is
    // expected.
    sheet.FillDown(1, 1, {QStringLiteral("€5"), QString(), QStringLiteral("x,y")});
    sheet.SetCell(2, 1, QStringLiteral("first\r\nsecond"));
    sheet.SetCell(2, 2, QStringLiteral("one\ntwo"));
    sheet.SetColWidth(2, 120);
    // The 3,4 header counts the fixed column and the header row. Cells come row by row. CR LF
    // inside a cell becomes tab plus backspace, and a lone LF becomes backspace, so each cell
    // stays on one line. The comma in "x,y" needs no escape because the text runs to the end of
    // the line.
    const std::string expected = "3,4\r\n"
                                 "cw 0,60\r\ncw 1,64\r\ncw 2,120\r\n"
                                 "1,0,Caf\xE9\r\n2,0,Note\r\n"
                                 "1,1,\x80"
                                 "5\r\n"
                                 "2,1,first\t\bsecond\r\n"
                                 "2,2,one\btwo\r\n"
                                 "1,3,x,y\r\n";
    EXPECT_EQ(sheet.SaveGridStream(), expected);
}

TEST(GridStream, RoundTripKeepsTextsWidthsAndMultiLineCells) {
    TDatasheet sheet;
    ASSERT_TRUE(sheet.AddColumn(QStringLiteral("Ünïcödé ½")).isEmpty());
    sheet.FillDown(1, 1, {QStringLiteral("a, b, c"), QStringLiteral(" padded ")});
    sheet.SetCell(2, 1, QStringLiteral("line one\r\nline two"));
    sheet.SetCell(2, 2, QStringLiteral("tab\there"));
    sheet.SetColWidth(1, 91);
    const std::string stream = sheet.SaveGridStream();

    TDatasheet back;
    // Loading a whole stream consumes every byte, so the return value equals its size.
    EXPECT_EQ(back.LoadGridStream(stream), stream.size());
    EXPECT_EQ(back.ColCount(), 3);
    EXPECT_EQ(back.RowCount(), 3);
    EXPECT_EQ(back.ColWidth(1), 91);
    EXPECT_EQ(back.Cell(2, 0), QStringLiteral("Ünïcödé ½"));
    EXPECT_EQ(back.Cell(1, 1), QStringLiteral("a, b, c"));
    EXPECT_EQ(back.Cell(1, 2), QStringLiteral(" padded "));
    EXPECT_EQ(back.Cell(2, 1), QStringLiteral("line one\r\nline two")); // both lines come back
    // A tab that is not followed by a backspace stays a tab and is not read as a line break.
    EXPECT_EQ(back.Cell(2, 2), QStringLiteral("tab\there"));
}

TEST(GridStream, ReadingStopsAtTheFirstLineThatIsNotACell) {
    const std::string stream = "2,3\r\ncw 0,60\r\ncw 1,70\r\n1,0,Code\r\n1,1,A\r\nNEXT STREAM\r\n1,2,B\r\n";
    TDatasheet sheet;
    // The returned offset is where NEXT STREAM begins, so the 1,2,B line after it is never loaded.
    EXPECT_EQ(sheet.LoadGridStream(stream), stream.find("NEXT"));
    EXPECT_EQ(sheet.DataRowCount(), 2);
    EXPECT_EQ(sheet.Cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(sheet.Cell(1, 2), QString());
    EXPECT_EQ(sheet.ColWidth(1), 70);
}

TEST(GridStream, BadStreamsLeaveTheDatasheetAsItWas) {
    struct Case {
        const char* name;
        std::string stream;
        bool conversion; // markup::EConvertError rather than EDataError
    };
    const Case cases[] = {
        {"bad size", "2,x\r\n1,0,Data1\r\n", true},
        {"bad width", "2,2\r\ncw 1,wide\r\n", true},
        {"bad row number", "2,2\r\n1,0,Code\r\n1,one,A\r\n", true},
        {"cell outside", "2,2\r\n1,0,Code\r\n5,1,A\r\n", false},
        {"negative cell", "2,2\r\n-1,1,A\r\n", false},
        {"huge grid", "100000,100000\r\n", false},
        {"columns without rows", "82358235,0\r\n", false},
        {"no rows, 2^26 columns", "67108864,0\r\n", false},
        {"no rows, a million columns in 12 bytes", "1048576,0\r\n", false},
        {"columns the stream has no room for", "5000,2\r\n1,0,A\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDatasheet sheet;
        sheet.FillDown(1, 1, {QStringLiteral("keep"), QStringLiteral("me")});
        const std::string before = sheet.SaveGridStream();
        // Text that is not a number throws the markup conversion error; numbers that parse but
        // give an impossible grid or cell throw EDataError.
        if (c.conversion)
            EXPECT_THROW(sheet.LoadGridStream(c.stream), quill::markup::EConvertError);
        else
            EXPECT_THROW(sheet.LoadGridStream(c.stream), EDataError);
        // Comparing the saved streams proves that a refused load changed no cell, width or size.
        EXPECT_EQ(sheet.SaveGridStream(), before);
    }
}

TEST(GridStream, EmptyStreamChangesNothing) {
    TDatasheet sheet;
    sheet.SetCell(1, 1, QStringLiteral("kept"));
    EXPECT_EQ(sheet.LoadGridStream(""), 0u);
    // A first line that is empty is not a size header, so nothing is read, even though a cell line
    // follows.
    EXPECT_EQ(sheet.LoadGridStream("\r\n1,1,x\r\n"), 0u);
    EXPECT_EQ(sheet.Cell(1, 1), QStringLiteral("kept"));
}

TEST(GridStream, DegenerateSizesStillGiveOneDataCell) {
    TDatasheet sheet;
    sheet.LoadGridStream("1,1\r\n");
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 2);
}
