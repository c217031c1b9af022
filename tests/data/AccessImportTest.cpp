/*
 * Tests the import of Access database files. It covers listing a file's tables, reading one table
 * into a grid whose row 0 holds the field names and whose column 0 is the number column, and
 * parsing the comma-separated export text. It also covers the errors raised when the file or the
 * helper programs fail. Fixtures are read from QUILL_TEST_FIXTURES and written files go under
 * QUILL_TEST_OUTPUT. TAccessOptions points the import at shell scripts so that a missing, crashing
 * or stalling child can be simulated.
 */
#include "data/AccessImport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quill::data;

namespace {

const QString kFixtures = QStringLiteral(QUILL_TEST_FIXTURES "/data/");

// The folder is shared by every test in this file, so tests that write must pick different file
// names; mkpath succeeds when the folder already exists.
QString outputDir() {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/access/");
    QDir().mkpath(dir);
    return dir;
}

// Truncate replaces a file left by an earlier run, so each run sees only the bytes given here.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = outputDir() + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// A shell script standing in for an mdbtools program that misbehaves.
QString script(const QString& name, const QByteArray& body) {
    // The body runs under /bin/sh, and the owner's execute bit lets the import start the file
    // directly as a program.
    const QString path = writeFile(name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Cells is indexed column first, then row; the view carries its own length, so the conversion
// passes the size rather than relying on a terminator.
QString cell(const TGridData& grid, int c, int r) {
    const std::string_view text = grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TEST(AccessImport, ListsTheTablesOfJet3AndJet4Files) {
    EXPECT_EQ(ListAccessTables(kFixtures + "testV1997.mdb"),
              (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    EXPECT_EQ(ListAccessTables(kFixtures + "testUnicodeCompV2003.mdb"), QStringList{"Table"});
}

TEST(AccessImport, TableRowsLoadWithFieldNamesAsHeaders) {
    const TGridData grid = ReadAccessTable(kFixtures + "testV1997.mdb", "Table1");
    ASSERT_EQ(grid.ColCount(), 10); // number column + A..I
    ASSERT_EQ(grid.RowCount(), 3);
    // Row 0 is the header row, and the number column has no field name, so its header is empty.
    EXPECT_EQ(cell(grid, 0, 0), QString());
    EXPECT_EQ(cell(grid, 1, 0), "A");
    EXPECT_EQ(cell(grid, 9, 0), "I");
    EXPECT_EQ(cell(grid, 1, 2), "abcdefg");
    EXPECT_EQ(cell(grid, 5, 2), "333333333");
    EXPECT_EQ(cell(grid, 7, 1), "1981-12-12 00:00:00");

    const TGridData unicode = ReadAccessTable(kFixtures + "testUnicodeCompV2003.mdb", "Table");
    EXPECT_EQ(cell(unicode, 2, 0), "Unicode");
    EXPECT_EQ(cell(unicode, 2, 2), "ääkkösiä");
    EXPECT_EQ(cell(unicode, 2, 3), "Мир");
}

// Without a table name, the first table of the listing is taken (Table1, with columns A..I);
// naming Table3 gives its fields a and b instead.
TEST(AccessImport, TheDatasheetImportTakesTheFirstTableUnlessOneIsNamed) {
    TDatasheet sheet;
    sheet.ReplaceGrid(ReadImportFile(kFixtures + "testV1997.mdb"));
    EXPECT_EQ(sheet.ColumnNames().first(), "A");
    sheet.ReplaceGrid(ReadImportFile(kFixtures + "testV1997.mdb", "Table3"));
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{"a", "b"}));
}

TEST(AccessImport, ExportTextWithQuotesLineBreaksAndRaggedRecords) {
    // Traced: the header gives 2 fields, and record 2 holds "2", the quoted two-line text and
    // "extra", so 3 fields plus the number column give ColCount 4. The header and three records
    // give RowCount 4, and record "3" is padded with empty cells.
    const TGridData grid = ParseAccessExport("Id,Note\n1,\"say \"\"hi\"\"\"\n2,\"two\nlines\",extra\n3\n");
    ASSERT_EQ(grid.ColCount(), 4);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(cell(grid, 2, 1), "say \"hi\"");
    EXPECT_EQ(cell(grid, 2, 2), "two\nlines");
    EXPECT_EQ(cell(grid, 3, 2), "extra");
    EXPECT_EQ(cell(grid, 1, 3), "3");
    EXPECT_EQ(cell(grid, 2, 3), QString());
}

TEST(AccessImport, BadFilesAndBadChildrenGiveAMessageNamingTheFile) {
    QByteArray truncated;
    {
        QFile full(kFixtures + "testV1997.mdb");
        ASSERT_TRUE(full.open(QIODevice::ReadOnly));
        // The first 50000 bytes make a file that is cut off partway through its contents.
        truncated = full.read(50000);
    }
    const QString cut = writeFile("truncated.mdb", truncated);
    const QString text = writeFile("not-access.mdb", "just some text\n");

    struct Case {
        const char* what;
        QString path;
        QString table;
        TAccessOptions options;
    };
    TAccessOptions missing;
    // Both helper program paths point nowhere, so listing and export each fail to start their
    // child.
    missing.TablesProgram = missing.ExportProgram = "/nonexistent/mdb-tool";
    TAccessOptions crashing;
    // The shell sends itself SIGSEGV, so the child ends by a signal instead of an exit code.
    crashing.ExportProgram = script("crash.sh", "kill -SEGV $$");
    TAccessOptions stalling;
    // The child prints a header and then sleeps for 30 s without ending; only the error is checked
    // here, not how long it took.
    stalling.ExportProgram = script("stall.sh", "echo 'A,B'; exec sleep 30");
    stalling.StallTimeoutMs = 300;
    const Case cases[] = {
        {"truncated", cut, "Table1", {}},
        {"not an Access file", text, "Table1", {}},
        {"no such table", kFixtures + "testV1997.mdb", "NoSuch", {}},
        {"missing file", outputDir() + "absent.mdb", "Table1", {}},
        {"mdbtools missing", kFixtures + "testV1997.mdb", "Table1", missing},
        {"child crashes", kFixtures + "testV1997.mdb", "Table1", crashing},
        {"child stalls", kFixtures + "testV1997.mdb", "Table1", stalling},
    };
    // Every case must throw EDataError with the file's path in its message. A normal return is
    // recorded as a failure, and any other exception type escapes and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadAccessTable(c.path, c.table, c.options);
            ADD_FAILURE() << "no error";
        } catch (const EDataError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.path)) << e.what();
        }
    }
    EXPECT_THROW(ListAccessTables(text), EDataError);
    EXPECT_THROW(ListAccessTables(kFixtures + "testV1997.mdb", missing), EDataError);
}

TEST(AccessImport, ExportTextThatWouldPadIntoBillionsOfCellsIsRefused) {
    // One wide record over many blank lines, and many short records under a wide one: a few
    // hundred kilobytes asking for far more cells than they hold.
    const std::string wide = std::string(20000, ',') + "\n";
    // Traced: 20000 commas make 20001 fields, and padding 100001 rows to that width asks for about
    // two billion cells from roughly 120 KB of text. The second text asks for about four billion.
    for (const std::string& text : {wide + std::string(100000, '\n'), std::string(200000, '\n') + wide}) {
        EXPECT_THROW(ParseAccessExport(text), EDataError);
    }
}
