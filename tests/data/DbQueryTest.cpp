// Connection strings and query mode of the datasheet, against SQLite files the tests write.

#include "data/Datasheet.h"
#include "data/DbConnection.h"

#include "common/SqliteFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quill::data;

namespace {

// Gives each test its own empty folder named after the running test, first removing whatever an
// earlier run left there.
QString outputFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/dbquery/") + QString::fromUtf8(info->name()));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

void writeDatabase(const QString& path, const QStringList& statements) {
    quill::test::WriteSqlite(path, statements);
}

// The items table has the fields Name, Code, Qty and Photo and three records, as
// RunsAQueryIntoAGrid shows.
QString itemsDatabase(const QString& folder) {
    const QString path = folder + QStringLiteral("/items.db");
    quill::test::WriteItemsDatabase(path);
    return path;
}

// Runs f and returns the message of any EDataError it throws, or "(no error)" when it returns
// normally. Any other exception passes through and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDataError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(ConnectionString, DriverKeysChooseTheQtDriver) {
    struct Case {
        const char* text;
        TConnectionSettings::TKind kind;
        const char* database;
        const char* host;
        int port;
        const char* user;
        const char* odbc;
    };
    // The QSQLITE and QPSQL keys are matched ignoring case, values are trimmed, and braces let a
    // value contain ';'. Any other driver, or a DSN, becomes an ODBC connection that keeps the
    // whole string in OdbcString, while Database, Host and User stay empty and Port stays -1. A
    // lone "DSN=stock" gets a closing ';', but the DRIVER string is kept exactly as given.
    const Case cases[] = {
        {"Driver=QSQLITE;Database=/tmp/a b.db", TConnectionSettings::ckSqlite, "/tmp/a b.db", "", -1, "", ""},
        {"driver=qsqlite; database = {x;y.db} ;", TConnectionSettings::ckSqlite, "x;y.db", "", -1, "", ""},
        {"Driver=QPSQL;Host=/run/pg;Port=5433;Database=shop;User=ann", TConnectionSettings::ckPostgres,
         "shop", "/run/pg", 5433, "ann", ""},
        {"DRIVER={PostgreSQL Unicode};Server=h;Database=d", TConnectionSettings::ckOdbc, "", "", -1, "",
         "DRIVER={PostgreSQL Unicode};Server=h;Database=d"},
        {"DSN=stock;", TConnectionSettings::ckOdbc, "", "", -1, "", "DSN=stock;"},
        {"DSN=stock", TConnectionSettings::ckOdbc, "", "", -1, "", "DSN=stock;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TConnectionSettings s = ParseConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(s.Kind, c.kind);
        EXPECT_EQ(s.Database.toStdString(), std::string(c.database));
        EXPECT_EQ(s.Host.toStdString(), std::string(c.host));
        EXPECT_EQ(s.Port, c.port);
        EXPECT_EQ(s.User.toStdString(), std::string(c.user));
        EXPECT_EQ(s.OdbcString.toStdString(), std::string(c.odbc));
    }
}

TEST(ConnectionString, BadStringsAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each message must contain the listed text: unknown keys are named in the order they appear,
    // the port must be a number from 1 to 65535, and SQLite needs a database.
    const Case cases[] = {
        {"Driver=QSQLITE;Database=a.db;Timeout=5", "does not know: \"Timeout\""},
        {"Driver=QPSQL;Host=h;Database=d;Server=x;Pwd=1", "does not know: \"Server\", \"Pwd\""},
        {"Driver=QPSQL;Host=h;Port=port;Database=d", "\"port\""},
        {"Driver=QPSQL;Host=h;Port=70000;Database=d", "1 to 65535"},
        {"Driver=QSQLITE", "names no database"},
        {"  ", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = errorOf([&] { ParseConnectionString(QString::fromUtf8(c.text)); });
        // Only part of each message is checked, so the wording around these key facts may change.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(DbConnection, AMissingSqliteFileIsRefusedAndNotCreated) {
    const QString path = outputFolder() + QStringLiteral("/absent.db");
    const std::string error =
        errorOf([&] { TDbConnection connection(QStringLiteral("Driver=QSQLITE;Database=") + path); });
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // The failed attempt must not leave a new database file behind at the given path.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DbConnection, RunsAQueryIntoAGrid) {
    const QString db = itemsDatabase(outputFolder());
    TDbConnection connection(QStringLiteral("Driver=QSQLITE;Database=") + db);
    EXPECT_EQ(connection.Tables(), QStringList{"items"});
    // Fields keeps the column order of the table.
    EXPECT_EQ(connection.Fields(QStringLiteral("items")), (QStringList{"Name", "Code", "Qty", "Photo"}));
    // Identifiers are wrapped in double quotes, so names containing blanks can be used in
    // generated SQL.
    EXPECT_EQ(connection.QuoteIdentifier(QStringLiteral("my table")), QStringLiteral("\"my table\""));

    long long records = -1;
    // The number of records comes back through the pointer.
    const TGridData grid =
        connection.RunQuery(QStringLiteral("SELECT * FROM items ORDER BY rowid"), &records);
    EXPECT_EQ(records, 3);
    // There is one column more than the four fields, because column 0 is the fixed column with its
    // own width constant. Row 0 holds the field names, so three records give four rows.
    ASSERT_EQ(grid.ColCount(), 5);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColWidths[0], TGridData::kFixedColWidth);
    // NULL values come back as empty cells, and the blob in Photo as a note of its size in bytes.
    const char* expected[4][4] = {{"Name", "Code", "Qty", "Photo"},
                                  {"Bolt", "4006381333931", "2", "(binary data, 3 bytes)"},
                                  {"Nut", "4006381333948", "", ""},
                                  {"Washer", "4006381333955", "1", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.Cells[c + 1][r], expected[r][c]) << r << "," << c;

    // No records: the field names and one empty row, as a fresh datasheet has.
    const TGridData none =
        connection.RunQuery(QStringLiteral("SELECT Name FROM items WHERE Qty > 99"), &records);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(none.ColCount(), 2);
    EXPECT_EQ(none.RowCount(), 2);
    EXPECT_EQ(none.Cells[1][0], "Name");
}

TEST(DbConnection, FailingSqlGivesTheDatabasesMessage) {
    const QString folder = outputFolder();
    const QString db = itemsDatabase(folder);
    QStringList wide;
    // The loop runs from 0 to kMaxQueryColumns inclusive, so the SELECT has one column over the
    // limit. The expected "1001 columns" text means kMaxQueryColumns is 1000.
    for (int i = 0; i <= kMaxQueryColumns; ++i)
        wide << QStringLiteral("%1 AS c%1").arg(i);
    TDbConnection connection(QStringLiteral("Driver=QSQLITE;Database=") + db);
    struct Case {
        QString sql;
        const char* says;
    };
    // SQLite's own message is passed on for bad SQL. A statement that returns no records and a
    // blank query are refused with messages of their own.
    const Case cases[] = {
        {QStringLiteral("SELEKT * FROM items"), "syntax error"},
        {QStringLiteral("SELECT * FROM nowhere"), "no such table: nowhere"},
        {QStringLiteral("UPDATE items SET Qty = 5 WHERE 0"), "returns no records"},
        {QStringLiteral("SELECT ") + wide.join(u','), "1001 columns"},
        {QStringLiteral(" \r\n"), "SQL query command is blank!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.left(40).toStdString());
        const std::string error = errorOf([&] { connection.RunQuery(c.sql); });
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(DatasheetQuery, QueryModeReadsTheRecordsAndAFailureKeepsTheSheet) {
    const QString folder = outputFolder();
    const QString db = itemsDatabase(folder);
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + db;
    TDatasheet sheet;
    // Typed data that must survive the failing connect below.
    sheet.SetCell(1, 1, QStringLiteral("typed"));

    // A failing query leaves the datasheet as it was.
    EXPECT_NE(
        errorOf([&] { sheet.ConnectQuery(conn, QStringLiteral("SELECT nope FROM items")); }).find("nope"),
        std::string::npos);
    EXPECT_FALSE(sheet.QueryMode());
    EXPECT_EQ(sheet.Cell(1, 1), QStringLiteral("typed"));

    // The alias makes Qty the quantity column for the print list.
    sheet.ConnectQuery(conn, QStringLiteral("SELECT Code, Qty AS \"TAG-QTY\" FROM items ORDER BY rowid"));
    EXPECT_TRUE(sheet.QueryMode());
    EXPECT_TRUE(sheet.QueryConnected());
    EXPECT_EQ(sheet.QueryRecordCount(), 3);
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{"Code", "TAG-QTY"}));
    EXPECT_EQ(sheet.CellByName(QStringLiteral("code"), 3), QStringLiteral("4006381333955"));
    sheet.BuildPrintList();
    // Qty 2, NULL (not an integer: 1), 1.
    EXPECT_EQ(sheet.PrintList(), (std::vector<int>{1, 1, 2, 3}));

    // Refresh sees what changed in the database.
    writeDatabase(db, {"INSERT INTO items VALUES ('Pin', '4006381333962', 1, NULL)"});
    // RefreshQuery runs the stored query again, so the inserted Pin row appears as record 4.
    sheet.RefreshQuery();
    EXPECT_EQ(sheet.QueryRecordCount(), 4);
    EXPECT_EQ(sheet.Cell(1, 4), QStringLiteral("4006381333962"));

    // A database that went away: Refresh fails and the records shown stay.
    ASSERT_TRUE(QFile::remove(db));
    EXPECT_NE(errorOf([&] { sheet.RefreshQuery(); }), "(no error)");
    EXPECT_EQ(sheet.DataRowCount(), 4);
    EXPECT_TRUE(sheet.QueryMode());

    // ShowUnconnectedQuery keeps the connection string and SQL but runs nothing, so the grid
    // becomes a fresh one-column sheet and QueryConnected is false.
    sheet.ShowUnconnectedQuery(conn, QStringLiteral("SELECT 1"));
    EXPECT_TRUE(sheet.QueryMode());
    EXPECT_FALSE(sheet.QueryConnected());
    EXPECT_EQ(sheet.SqlText(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(sheet.ColumnNames(), QStringList{"Data1"});

    // Resetting leaves query mode and forgets the connection string.
    sheet.ResetDatasheet();
    EXPECT_FALSE(sheet.QueryMode());
    EXPECT_TRUE(sheet.ConnectionString().isEmpty());
}

// A numbers table of `rows` rows: n, and a text of n.
QString numbersDatabase(const QString& folder, int rows) {
    const QString path = folder + QStringLiteral("/numbers.db");
    // The recursive query counts n from 1 to rows and inserts each n with the label "item n".
    writeDatabase(
        path, {"CREATE TABLE numbers (n INTEGER, label TEXT)",
               QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                              "INSERT INTO numbers SELECT n, 'item ' || n FROM s")
                   .arg(rows)});
    return path;
}

TEST(DatasheetQuery, RecordsAreReadAsTheyAreAskedFor) {
    const QString folder = outputFolder();
    // Five full fetch blocks plus 17 rows, so the last read is a partial block.
    const int total = 5 * TDatasheet::kFetchBlock + 17;
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + numbersDatabase(folder, total);
    TDatasheet sheet;
    sheet.ConnectQuery(conn, QStringLiteral("SELECT n, label FROM numbers ORDER BY n"));

    // The first screens only.
    EXPECT_EQ(sheet.LoadedRowCount(), TDatasheet::kFirstFetch + 1);
    EXPECT_TRUE(sheet.CanFetchMore());
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{"n", "label"}));

    // A cell further down reads up to its row, not to the end.
    EXPECT_EQ(sheet.Cell(2, 1500), QStringLiteral("item 1500"));
    EXPECT_GE(sheet.LoadedRowCount(), 1501);
    EXPECT_LT(sheet.LoadedRowCount(), total + 1);
    EXPECT_TRUE(sheet.HasRow(2000));
    EXPECT_EQ(sheet.CellByName(QStringLiteral("N"), 2000), QStringLiteral("2000"));
    // FetchMore returns the number of records it read, here all ten asked for because more remain.
    EXPECT_EQ(sheet.FetchMore(10), 10);

    // Whatever needs every row sees every row.
    EXPECT_EQ(sheet.DataRowCount(), total);
    EXPECT_FALSE(sheet.CanFetchMore());
    EXPECT_EQ(sheet.QueryRecordCount(), total);
    EXPECT_EQ(sheet.Cell(2, total), QStringLiteral("item %1").arg(total));
    // Past the last record, Cell gives an empty string and HasRow gives false.
    EXPECT_EQ(sheet.Cell(1, total + 1), QString());
    EXPECT_FALSE(sheet.HasRow(total + 1));

    // Each of these reads the rest itself.
    const std::function<void(TDatasheet&)> readers[] = {
        [](TDatasheet& s) { s.BuildPrintList(); },
        [&](TDatasheet& s) { EXPECT_FALSE(s.FindNext(QStringLiteral("no such item"))); },
        [](TDatasheet& s) { EXPECT_EQ(s.FirstMissingFile(QStringLiteral("label")), 1); },
        [](TDatasheet& s) {
            const int rows = s.Grid().RowCount();
            EXPECT_EQ(rows, s.LoadedRowCount());
        },
        [&](TDatasheet& s) { s.ExportFile(folder + QStringLiteral("/all.csv")); },
        [](TDatasheet& s) { s.LeaveQueryMode(); },
    };
    for (const auto& read : readers) {
        TDatasheet fresh;
        fresh.ConnectQuery(conn, QStringLiteral("SELECT n, label FROM numbers ORDER BY n"));
        ASSERT_TRUE(fresh.CanFetchMore());
        read(fresh);
        EXPECT_FALSE(fresh.CanFetchMore());
        EXPECT_EQ(fresh.LoadedRowCount(), total + 1);
        EXPECT_EQ(fresh.Cell(2, total), QStringLiteral("item %1").arg(total));
    }
    TDatasheet printed;
    printed.ConnectQuery(conn, QStringLiteral("SELECT n FROM numbers"));
    printed.BuildPrintList();
    // With no quantity column every record is printed once, so the list has one entry per record.
    EXPECT_EQ(printed.PrintList().size(), static_cast<std::size_t>(total));
    QFile csv(folder + QStringLiteral("/all.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // One line per record plus the header line.
    EXPECT_EQ(csv.readAll().count('\n'), total + 1);
}

TEST(DatasheetQuery, AFailureWhileReadingKeepsTheRecordsReadAndStopsJobs) {
    const QString folder = outputFolder();
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + numbersDatabase(folder, 3000);
    // SQLite raises "integer overflow" when it reaches row 2000, long after the first screen (no
    // ORDER BY: sorting would evaluate every row before the first one comes).
    const QString sql =
        QStringLiteral("SELECT n, CASE WHEN n = 2000 THEN abs(-9223372036854775807 - 1) ELSE label END AS v "
                       "FROM numbers");
    TDatasheet sheet;
    sheet.ConnectQuery(conn, sql);
    // Connecting succeeds because the row that overflows has not been read yet.
    EXPECT_TRUE(sheet.FetchError().isEmpty());
    const std::string error = errorOf([&] { sheet.FetchAll(); });
    // The message gives the number of records read before the failure, 1999, and SQLite's reason.
    EXPECT_NE(error.find("1999"), std::string::npos) << error;
    EXPECT_NE(error.find("overflow"), std::string::npos) << error;
    EXPECT_FALSE(sheet.CanFetchMore());
    // The 1999 records read before the failure stay in the grid, and no further reads are tried.
    EXPECT_EQ(sheet.DataRowCount(), 1999);
    EXPECT_EQ(sheet.Cell(2, 1999), QStringLiteral("item 1999"));
    // A print list over a part of the records would pass for the whole job.
    EXPECT_NE(errorOf([&] { sheet.BuildPrintList(); }), "(no error)");
    EXPECT_NE(errorOf([&] { sheet.ExportFile(folder + QStringLiteral("/part.csv")); }), "(no error)");
    // A refresh that reads cleanly mends it.
    writeDatabase(conn.mid(QStringLiteral("Driver=QSQLITE;Database=").size()),
                  {"DELETE FROM numbers WHERE n >= 2000"});
    // Once the bad rows are deleted, the refresh reads all 1999 rows without error and clears
    // FetchError, so the print list can be built again.
    sheet.RefreshQuery();
    EXPECT_TRUE(sheet.FetchError().isEmpty());
    EXPECT_EQ(sheet.DataRowCount(), 1999);
    EXPECT_NO_THROW(sheet.BuildPrintList());
}

TEST(DatasheetQuery, APrintListLeftForLaterIsBuiltByItsFirstReader) {
    const QString folder = outputFolder();
    // Two full blocks and three rows, enough to leave records unread after the first screen.
    const int total = 2 * TDatasheet::kFetchBlock + 3;
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + numbersDatabase(folder, total);
    const QString sql = QStringLiteral("SELECT n, label FROM numbers ORDER BY n");
    TDatasheet sheet;
    sheet.ConnectQuery(conn, sql);
    sheet.ClearModified();
    // While records are still unread, UpdatePrintList only marks the list as pending and does not
    // read the rest.
    sheet.UpdatePrintList();
    EXPECT_TRUE(sheet.PrintListPending());
    EXPECT_TRUE(sheet.CanFetchMore());
    EXPECT_EQ(sheet.LoadedRowCount(), TDatasheet::kFirstFetch + 1);
    // PrintList builds a pending list on first use by reading every record. It gives one entry per
    // record because there is no quantity column, and building it does not mark the sheet as
    // modified.
    EXPECT_EQ(sheet.PrintList().size(), static_cast<std::size_t>(total));
    EXPECT_FALSE(sheet.PrintListPending());
    EXPECT_FALSE(sheet.CanFetchMore());
    EXPECT_FALSE(sheet.Modified());
    // Every record read: the list is built at once, as for the datasheet's own rows.
    sheet.UpdatePrintList();
    EXPECT_FALSE(sheet.PrintListPending());

    // A new set of rows never inherits the list of the old one.
    TGridData two = TGridData::Fresh();
    two.Resize(2, 3);
    const std::function<void(TDatasheet&)> newRows[] = {
        [&](TDatasheet& s) { s.ConnectQuery(conn, QStringLiteral("SELECT n FROM numbers WHERE n <= 2")); },
        [&](TDatasheet& s) { s.ReplaceGrid(two); },
        [](TDatasheet& s) { s.LoadGridStream("2,3\r\n1,0,Data1\r\n1,1,a\r\n1,2,b\r\n"); },
        [](TDatasheet& s) {
            s.ResetDatasheet();
            s.FillDown(1, 1, {QStringLiteral("a"), QStringLiteral("b")});
        },
    };
    // Each case builds a list for three rows and then replaces the rows with two. EnsurePrintList
    // must then give {1,2}, not the old {1,2,3}.
    for (std::size_t i = 0; i < std::size(newRows); ++i) {
        SCOPED_TRACE(i);
        TDatasheet s;
        s.FillDown(1, 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        s.BuildPrintList();
        newRows[i](s);
        EXPECT_EQ(s.EnsurePrintList(), (std::vector<int>{1, 2}));
    }
}

TEST(DatasheetQuery, EditingAQueryFirstReadsAllOfIt) {
    const QString folder = outputFolder();
    const int total = 3 * TDatasheet::kFetchBlock;
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + numbersDatabase(folder, total);
    // Row and column commands on a sheet still reading a query: none may mix up the columns.
    const std::function<void(TDatasheet&)> edits[] = {
        [](TDatasheet& s) { EXPECT_TRUE(s.AddColumn(QStringLiteral("Extra")).isEmpty()); },
        [](TDatasheet& s) { s.DeleteColumn(1); },
        [](TDatasheet& s) { s.InsertRow(1); },
        [](TDatasheet& s) { s.ClearColumn(1); },
    };
    for (const auto& edit : edits) {
        TDatasheet sheet;
        sheet.ConnectQuery(conn, QStringLiteral("SELECT n, label FROM numbers ORDER BY n"));
        edit(sheet);
        EXPECT_FALSE(sheet.CanFetchMore());
        // Every column, the fixed one included, must have exactly one cell per row.
        for (int c = 0; c < sheet.ColCount(); ++c)
            EXPECT_EQ(static_cast<int>(sheet.Grid().Cells[static_cast<std::size_t>(c)].size()),
                      sheet.RowCount());
        EXPECT_EQ(sheet.CellByName(QStringLiteral("label"), sheet.DataRowCount()),
                  QStringLiteral("item %1").arg(total));
    }
}

TEST(DatasheetQuery, ARelativeSqliteFileIsTakenFromTheDatabaseFolder) {
    const QString folder = outputFolder();
    itemsDatabase(folder);
    TDatasheet sheet;
    // SetDatabaseFolder sets the folder that a relative SQLite file name is resolved against.
    sheet.SetDatabaseFolder(folder);
    sheet.ConnectQuery(QStringLiteral("Driver=QSQLITE;Database=items.db"),
                       QStringLiteral("SELECT Name FROM items"));
    EXPECT_EQ(sheet.QueryRecordCount(), 3);
    // The connection string is kept as written, with the relative name.
    EXPECT_EQ(sheet.ConnectionString(), QStringLiteral("Driver=QSQLITE;Database=items.db"));
    // Without the folder the name is looked for in the current folder, where there is none.
    TDatasheet elsewhere;
    EXPECT_NE(errorOf([&] {
                  elsewhere.ConnectQuery(QStringLiteral("Driver=QSQLITE;Database=items.db"),
                                         QStringLiteral("SELECT Name FROM items"));
              }).find("does not exist"),
              std::string::npos);
}
