/*
 * Tests reading tabular files into TGridData and writing them back out. It covers delimiter
 * detection, delimited-text parsing with quotes, ragged rows, line ends and encodings, and the
 * refusal of padding that far exceeds the text. It also covers import of CSV, tab-separated and
 * xlsx files through ReadDataFile and TDatasheet, CSV and xlsx export, and a block-wise file
 * reader that must match parsing the whole text at once. Every grid keeps a column 0 that the
 * parsers leave blank; rowsOf drops that column and fixedColumnEmpty checks it.
 */
#include "data/DataFiles.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

using namespace quill::data;

namespace {

const QString kFixtures = QStringLiteral(QUILL_TEST_FIXTURES "/data/");

// The folder is shared by the tests in this file, so those that write use distinct file names.
QString outputDir() {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/data-files/");
    QDir().mkpath(dir);
    return dir;
}

// Rows of the grid as text, header row first, the fixed column left out: {"a|b", ...}.
std::vector<std::string> rowsOf(const TGridData& grid) {
    std::vector<std::string> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        std::string line;
        for (int c = 1; c < grid.ColCount(); ++c)
            line += std::string(c > 1 ? "|" : "") +
                    std::string(grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
        rows.push_back(line);
    }
    return rows;
}

// Column 0 is the number column, and it must stay blank in every row; only the data columns come
// from the text.
bool fixedColumnEmpty(const TGridData& grid) {
    for (std::size_t r = 0; r < grid.Cells[0].size(); ++r)
        if (!grid.Cells[0][r].empty()) return false;
    return true;
}

} // namespace

TEST(DelimitedText, DelimiterIsTheFirstCandidatePresentOutsideQuotes) {
    struct Case {
        std::string line;
        char delimiter;
    };
    // The first candidate present wins no matter where it sits: "a,b;c" gives ',' and "a#b|c"
    // gives '#'. Delimiters inside quotes do not count, so "\"a,b\";c" gives ';'. A line with no
    // candidate, including the empty one, gives ','.
    const Case cases[] = {
        {"a,b;c", ','},  {"Code;TAG-QTY", ';'}, {"a#b|c", '#'},       {"x\ty|z", '\t'}, {"a|b@c", '|'},
        {"a@b*c", '@'},  {"a*b-c", '*'},        {"Item-No+Qty", '-'}, {"1+2&3", '+'},   {"R&D", '&'},
        {"single", ','}, {"\"a,b\";c", ';'},    {"\"x;y\"", ','},     {"", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DetectDelimiter(c.line), c.delimiter);
    }
}

TEST(DelimitedText, ParsesQuotesRaggedRowsAndLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // The width is the widest record, so in "short and long rows" the header gains an empty third
    // cell. A header alone still yields one empty data row.
    const Case cases[] = {
        {"crlf and final newline", "A,B\r\n1,2\r\n", {"A|B", "1|2"}},
        {"no final newline, lone CR", "A,B\r1,2", {"A|B", "1|2"}},
        {"quoted delimiter and quotes", "A;B\n\"x;y\";\"say \"\"hi\"\"\"\n", {"A|B", "x;y|say \"hi\""}},
        {"quoted line break", "A,B\n\"one\r\ntwo\",z\n", {"A|B", "one\r\ntwo|z"}},
        {"short and long rows", "A,B\n1\n1,2,3\n", {"A|B|", "1||", "1|2|3"}},
        {"blank line is an empty row", "A\n\nB\n", {"A", "", "B"}},
        {"empty fields", "A,B,C\n,,\n", {"A|B|C", "||"}},
        {"header only", "A,B\n", {"A|B", "|"}},
        {"text after closing quote", "A\n\"q\"tail\n", {"A", "qtail"}},
        {"unterminated quote", "A\n\"open,end", {"A", "open,end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridData grid = ParseDelimitedText(c.text);
        EXPECT_EQ(rowsOf(grid), c.rows);
        EXPECT_TRUE(fixedColumnEmpty(grid));
    }
}

TEST(DelimitedText, DecodesUtf8AndWindows1252) {
    // Valid UTF-8 is kept as UTF-8. Bytes that are not valid UTF-8 are read as Windows-1252 (0xFC
    // is ü and 0x80 is €), and a leading FF FE marks UTF-16 little-endian.
    EXPECT_EQ(rowsOf(ParseDelimitedText("N\r\nM\xC3\xBCller\r\n"))[1], "Müller");
    EXPECT_EQ(rowsOf(ParseDelimitedText("N\r\nM\xFCller \x80\r\n"))[1], "Müller €");
    EXPECT_EQ(rowsOf(ParseDelimitedText(std::string("\xFF\xFEN\0\n\0\xE9\0", 8)))[1], "é");
    // Empty text still gives a grid with the header Data1 and one empty data row.
    EXPECT_EQ(rowsOf(ParseDelimitedText("")), (std::vector<std::string>{"Data1", ""}));
}

TEST(DelimitedText, EmptyCellsFarBeyondTheTextAreRefused) {
    // 6 KB of text each: 2050 columns over 2050 rows are padded with 4.2 million empty cells that
    // no byte of the file stands for. Taken, a few times the text would cost gigabytes.
    std::string wide;
    // 2049 "a," pairs plus a final "a" make 2050 fields.
    for (int i = 0; i < 2049; ++i)
        wide += "a,";
    wide += "a\n";
    const std::string blankLines(2049, '\n');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"wide record over blank lines", wide + blankLines},
                 {"blank lines under a wide record", blankLines + wide}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ParseDelimitedText(c.text), EDataError);
        // The file reader must refuse the same text, and its message names the file.
        const QString path = outputDir() + QStringLiteral("padded.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.data(), static_cast<qint64>(c.text.size()));
        file.close();
        try {
            (void)ReadDelimitedFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EDataError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("padded.csv\" is too large"), std::string::npos) << message;
        }
    }
}

TEST(DataFiles, ReadsSemicolonWindows1252Csv) {
    const TGridData grid = ReadDataFile(kFixtures + QStringLiteral("semicolon-cp1252.csv"));
    EXPECT_EQ(rowsOf(grid),
              (std::vector<std::string>{"Code|Name|Price|TAG-QTY", "4006381333931|Crème brûlée|3,50|2",
                                        "0012345678905|Müller \"Spezial\"|12,00|0",
                                        "9780201379624|Zürich; Genève|7,25|x"}));
    TDatasheet sheet;
    sheet.ImportFile(kFixtures + QStringLiteral("semicolon-cp1252.csv"));
    // The import counts as a change to the sheet.
    EXPECT_TRUE(sheet.Modified());
    sheet.BuildPrintList();
    // The expectation follows TAG-QTY: row 1 holds 2 and is listed twice, row 2 holds 0 and is
    // left out, and row 3 holds the non-number "x" and is listed once.
    EXPECT_EQ(sheet.PrintList(), (std::vector<int>{1, 1, 3}));
    // The name lookup ignores case, and the leading zero of the code is kept as text.
    EXPECT_EQ(sheet.CellByName(QStringLiteral("code"), 2), QStringLiteral("0012345678905"));
}

TEST(DataFiles, ReadsTabSeparatedUtf8WithByteOrderMark) {
    const TGridData grid = ReadDataFile(kFixtures + QStringLiteral("tab-utf8-bom.txt"));
    EXPECT_EQ(rowsOf(grid), (std::vector<std::string>{"Serial|Description|Qty", "A-0001|Ελληνικά & 日本語|1",
                                                      "A-0002|line with, comma|3"}));
}

TEST(DataFiles, ReadsTheActiveSheetOfXlsx) {
    // The workbook's second sheet is the active one; its formula cell gives its cached value.
    const TGridData grid = ReadDataFile(kFixtures + QStringLiteral("SampleSS.xlsx"));
    EXPECT_EQ(rowsOf(grid), (std::vector<std::string>{"Start of 2nd sheet|||", "Sheet 2 row 2|||", "|||",
                                                      "I'm in bold blue, on a yellow background|||", "|||",
                                                      "cb=1|cb=10|cb=2|cb=sum", "1|10|2|13"}));
}

// Each import must throw EDataError with the given message part and leave the sheet's saved grid
// and its Modified flag exactly as they were. README has no extension that any importer accepts.
TEST(DataFiles, UnreadableFilesFailClearlyAndLeaveTheDatasheetAlone) {
    struct Case {
        const char* file;
        const char* messagePart;
    };
    const Case cases[] = {
        {"not-a-workbook.xlsx", "not a readable .xlsx workbook"},
        {"not-a-workbook.xls", "not a readable .xls workbook"},
        {"missing.csv", "Cannot open the file"},
        {"missing.xls", "Cannot open the file"},
        {"missing.xlsx", "Cannot open the file"},
        {"README", "cannot be imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TDatasheet sheet;
        sheet.FillDown(1, 1, {QStringLiteral("keep")});
        // Clearing the flag after filling a cell lets the test prove a failed import does not set
        // it again.
        sheet.ClearModified();
        const std::string before = sheet.SaveGridStream();
        try {
            sheet.ImportFile(kFixtures + QString::fromLatin1(c.file));
            ADD_FAILURE() << "no error";
        } catch (const EDataError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
        EXPECT_EQ(sheet.SaveGridStream(), before);
        EXPECT_FALSE(sheet.Modified());
    }
}

TEST(DataFiles, CsvExportQuotesAsStatedAndReimportsIntoTheSameColumns) {
    TDatasheet sheet;
    ASSERT_TRUE(sheet.AddColumn(QStringLiteral("Note")).isEmpty());
    sheet.FillDown(1, 1, {QStringLiteral("a,b"), QStringLiteral("Größe")});
    sheet.SetCell(2, 1, QStringLiteral("say \"hi\""));
    sheet.SetCell(2, 2, QStringLiteral("two\r\nlines"));
    // CsvText writes the number column with an empty quoted header and cells. Cells holding a
    // comma, a quote or a line break are quoted, with quotes doubled. Lines end in CR LF, and ö
    // and ß are written as the Windows-1252 bytes F6 and DF.
    EXPECT_EQ(CsvText(sheet.Grid()), "\"\",Data1,Note\r\n"
                                     "\"\",\"a,b\",\"say \"\"hi\"\"\"\r\n"
                                     "\"\",Gr\xF6\xDF"
                                     "e,\"two\r\nlines\"\r\n");

    const QString path = outputDir() + QStringLiteral("export.csv");
    EXPECT_EQ(sheet.ExportFile(path), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The number column stays behind: the file holds the data columns only.
    EXPECT_EQ(file.readAll().toStdString(), "Data1,Note\r\n"
                                            "\"a,b\",\"say \"\"hi\"\"\"\r\n"
                                            "Gr\xF6\xDF"
                                            "e,\"two\r\nlines\"\r\n");
    TDatasheet back;
    back.ImportFile(path);
    // Reimport must rebuild the same grid, so the number column left out of the file comes back
    // empty.
    EXPECT_EQ(back.SaveGridStream(), sheet.SaveGridStream());
}

TEST(DataFiles, CsvExportFallsBackToUtf8ForTextsOutsideTheCodePage) {
    TDatasheet sheet;
    sheet.SetCell(1, 1, QStringLiteral("日本"));
    // Japanese text has no Windows-1252 form, so the whole text is UTF-8 with a leading byte order
    // mark EF BB BF.
    EXPECT_EQ(CsvText(sheet.Grid()), "\xEF\xBB\xBF\"\",Data1\r\n\"\",日本\r\n");
}

TEST(DataFiles, SpreadsheetExportIsXlsxAndReadsBack) {
    TDatasheet sheet;
    ASSERT_TRUE(sheet.AddColumn(QStringLiteral("Zip")).isEmpty());
    sheet.FillDown(1, 1, {QStringLiteral("Ärger"), QStringLiteral("x")});
    sheet.FillDown(2, 1, {QStringLiteral("00123"), QStringLiteral("4.50")});
    const QString requested = outputDir() + QStringLiteral("export.xls");
    // A file left from an earlier run is removed, so the existence check proves that this export
    // wrote it.
    QFile::remove(requested + u'x');
    const QString written = sheet.ExportFile(requested);
    // A request for .xls is written as .xlsx, and the returned path says so.
    EXPECT_EQ(written, requested + u'x');
    ASSERT_TRUE(QFile::exists(written));

    const TGridData back = ReadXlsxFile(written);
    // Texts stay texts (leading zeros kept); the number column is not written.
    EXPECT_EQ(rowsOf(back), (std::vector<std::string>{"Data1|Zip", "Ärger|00123", "x|4.50"}));
}

TEST(DelimitedText, FileReadInBlocksMatchesTheWholeText) {
    // Over 3 MiB with records straddling the 1 MiB blocks in every way: quoted line breaks, doubled
    // quotes, CR LF pairs and a delimiter at a block's last byte; and a second file whose only
    // Windows-1252 byte comes after the first block.
    std::string text = "Id;Note;Tail\r\n";
    // Stops just past 3 MiB plus 1000 bytes; i % 4 cycles through quoted line breaks, doubled
    // quotes, plain text and an empty cell.
    for (int i = 0; text.size() < (3u << 20) + 1000; ++i) {
        text += std::to_string(i) + ';';
        switch (i % 4) {
        case 0:
            text += "\"multi\r\nline " + std::to_string(i) + "\"";
            break;
        case 1:
            text += "\"say \"\"" + std::to_string(i) + "\"\"\"";
            break;
        case 2:
            text += "plain";
            break;
        default:
            text += "";
            break;
        }
        // Tails of 0 to 36 x's change each record's length, so block boundaries fall at varied
        // offsets within records.
        text += ";" + std::string(static_cast<std::size_t>(i % 37), 'x') + "\r\n";
    }
    std::string latin = text;
    // The Windows-1252 bytes go just before the final CR LF, into the last Tail cell. The first
    // block alone is valid UTF-8, yet the whole file must still decode as Windows-1252.
    latin.insert(latin.size() - 2, "Gr\xFC\xDF");

    struct Case {
        const char* name;
        const std::string* bytes;
        const char* lastCell;
    };
    const Case cases[] = {{"utf-8", &text, nullptr}, {"windows-1252", &latin, "Grüß"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = outputDir() + QStringLiteral("blocks-%1.csv").arg(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes->data(), static_cast<qint64>(c.bytes->size()));
        file.close();
        const TGridData fromFile = ReadDelimitedFile(path);
        const TGridData whole = ParseDelimitedText(*c.bytes);
        ASSERT_EQ(fromFile.RowCount(), whole.RowCount());
        // 4 columns: the number column plus Id, Note and Tail.
        ASSERT_EQ(fromFile.ColCount(), 4);
        EXPECT_EQ(rowsOf(fromFile), rowsOf(whole));
        // Row 1 is record i = 0 with its quoted line break, and row 2 is i = 1 with doubled
        // quotes.
        EXPECT_EQ(fromFile.Cells[2][1], "multi\r\nline 0");
        EXPECT_EQ(fromFile.Cells[2][2], "say \"1\"");
        if (c.lastCell) {
            const std::string_view last =
                fromFile.Cells[3][static_cast<std::size_t>(fromFile.RowCount() - 1)];
            EXPECT_EQ(last.substr(last.size() - std::strlen(c.lastCell)), c.lastCell);
        }
    }
}

TEST(DelimitedText, RandomTextReadsTheSameInBlocksAsWhole) {
    // Texts made of the characters that matter to the parser, cut into blocks at arbitrary places.
    const char alphabet[] = {'a', 'b', ',', ',', '"', '"', '\r', '\n', '\n', ';', 'x'};
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::string text = "A,B,C\r\n";
        unsigned state = seed;
        // Past 1 MiB, the text spans more than one block, so the reader must carry open quotes and
        // split CR LF pairs across a boundary.
        while (text.size() < (1u << 20) + 300000) {
            // A linear congruential step with fixed seeds, so every run builds the same texts;
            // bits 16 and up pick the character.
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % sizeof(alphabet)];
        }
        const QString path = outputDir() + QStringLiteral("random-%1.csv").arg(seed);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        const TGridData fromFile = ReadDelimitedFile(path);
        const TGridData whole = ParseDelimitedText(text);
        ASSERT_EQ(fromFile.ColCount(), whole.ColCount());
        EXPECT_EQ(rowsOf(fromFile), rowsOf(whole));
    }
}
