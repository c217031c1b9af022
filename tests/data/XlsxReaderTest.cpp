// Workbooks written with libxlsxwriter (an independent writer) and damaged workbooks made by hand.

#include "data/DataFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace quill::data;

namespace {

// Each test file goes into an "xlsx" folder under the test output directory. mkpath creates the
// folder on first use and does nothing when it already exists, so the tests need no setup step.
QString outputPath(const QString& name) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/xlsx");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

} // namespace

TEST(XlsxReader, ReadsNumbersDatesBooleansAndTextsAsShown) {
    for (const bool constantMemory : {false, true}) { // shared strings, then inline strings
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QString path = outputPath(QStringLiteral("typed-%1.xlsx").arg(constantMemory));
        // In constant_memory mode libxlsxwriter writes each string inline in its cell instead of
        // in the shared-string table. The two passes therefore cover both ways the reader must
        // resolve cell text.
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        ASSERT_NE(book, nullptr);
        // This sheet comes first in the workbook, but none of its text appears in the expected
        // grid. The reader must take the active sheet, not the first one.
        lxw_worksheet* first = workbook_add_worksheet(book, "Unused");
        worksheet_write_string(first, 0, 0, "not the active sheet", nullptr);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* stamp = workbook_add_format(book);
        format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00 \"EUR\"");
        // The data starts at B3: the used range, not A1, gives the first column and the header row.
        const char* header[] = {"Name", "Price", "Shipped", "Stamp", "Ok"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(sheet, 2, static_cast<lxw_col_t>(c + 1), header[c], nullptr);
        worksheet_write_string(sheet, 3, 1, "Größe 日本", nullptr);
        worksheet_write_number(sheet, 3, 2, 12.5, money);
        worksheet_write_number(sheet, 3, 3, 45356, date);               // 2024-03-05
        worksheet_write_number(sheet, 3, 4, 45356.379895833333, stamp); // 09:07:03
        worksheet_write_boolean(sheet, 3, 5, 1, nullptr);
        worksheet_write_number(sheet, 4, 2, 0.1 + 0.2, nullptr);
        worksheet_write_number(sheet, 4, 3, 1e21, nullptr);
        worksheet_write_boolean(sheet, 4, 5, 0, nullptr);
        // libxlsxwriter makes the first added sheet active unless another one is activated, so
        // without this call "Unused" would be read.
        worksheet_activate(sheet);
        // The file is only written when the workbook closes, so the read must come after a
        // successful close.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        const TGridData grid = ReadXlsxFile(path);
        // There are six columns for the five written ones. The checks below read grid indices 1 to
        // 5 and leave index 0 alone. The three rows are the header at row 3 plus two data rows;
        // the empty rows above it are not counted.
        ASSERT_EQ(grid.ColCount(), 6);
        ASSERT_EQ(grid.RowCount(), 3);
        // Values come back as they would be displayed. 0.1 + 0.2 gives "0.3", 1e21 gives "1E21",
        // the date and stamp formats turn serial numbers into ISO text, and the money format's
        // grouping and currency suffix reduce to "12.5". Cells never written read as "".
        const std::vector<std::vector<std::string>> expected = {
            {"Name", "Price", "Shipped", "Stamp", "Ok"},
            {"Größe 日本", "12.5", "2024-03-05", "2024-03-05 09:07:03", "TRUE"},
            {"", "0.3", "1E21", "", "FALSE"},
        };
        // Cells is indexed column first, then row. Grid column c is compared with header entry c -
        // 1.
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < 6; ++c)
                EXPECT_EQ(grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)],
                          expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(c - 1)])
                    << "row " << r << " column " << c;
    }
}

TEST(XlsxReader, DamagedWorkbooksGiveTheReason) {
    struct Case {
        const char* file;
        const char* messagePart;
    };
    // Each fixture is damaged in one way. Only a part of each message is matched, so the wording
    // around it can change without breaking the test.
    const Case cases[] = {
        {"missing-sheet.xlsx", "\"xl/worksheets/sheet1.xml\" is missing"},
        {"bad-shared-string.xlsx", "cell B1 refers to a shared string that does not exist"},
        {"broken-xml.xlsx", "is not well-formed XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            ReadXlsxFile(QStringLiteral(QUILL_TEST_FIXTURES "/data/") + QString::fromLatin1(c.file));
            // Reaching this line means the damaged file was read without an error. Any exception
            // other than EDataError escapes the catch and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const EDataError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
}
