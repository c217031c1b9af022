// Projects whose datasheet is a database query: saving keeps the connection string and the SQL,
// opening runs the query again, and a database that cannot be reached does not stop the open.

#include "TestFiles.h"
#include "common/SqliteFiles.h"
#include "draw/BaseShape.h"
#include "page/PrintJob.h"
#include "page/PrintRange.h"
#include "project/ProjectFile.h"

#include <QBuffer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace quill;
using project::TProjectDocument;
using project::test::TestFolder;

// Exercises projects whose datasheet comes from a database query by driving TProjectDocument
// through SetQuery, SaveProject and OpenProject, then checking its File.Info texts, warnings and
// Datasheet state. Each test takes a folder from TestFolder, builds SQLite files there, and opens
// saved projects in a fresh document so that nothing carries over in memory. The big-table tests
// share bigQueryProject, which writes the database and the saved project, and errorOf, which turns
// a thrown std::exception into its message. Later tests check that reading records lazily,
// building print lists and running jobs never mark the project modified.
TEST(QueryMode, OpeningRunsTheStoredQueryAgain) {
    const QString folder = TestFolder();
    const QString db = folder + QStringLiteral("/items.db");
    test::WriteItemsDatabase(db);
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + db;
    // The SQL keeps CRLF line breaks and a quoted, hyphenated alias so the later comparison shows
    // the stored text returns byte for byte.
    const QString sql =
        QStringLiteral("SELECT Name, Code, Qty AS \"TAG-QTY\"\r\nFROM items\r\nORDER BY rowid");

    TProjectDocument doc;
    doc.File.SetQuery(conn, sql);
    // OwnGridDataFrom is 1 once a query is set; the failed-connect test shows it stays 0 when
    // SetQuery throws.
    EXPECT_EQ(doc.File.Info.OwnGridDataFrom, 1);
    EXPECT_TRUE(doc.File.IsProjectModified());
    // Column names come from the query's result, so the alias replaces Qty.
    EXPECT_EQ(doc.Datasheet.ColumnNames(), (QStringList{"Name", "Code", "TAG-QTY"}));
    doc.File.SaveProject(folder + QStringLiteral("/query.qvx"));

    // The database changes between save and open: the open shows what it holds now.
    test::WriteSqlite(db, {"UPDATE items SET Name = 'Hex bolt' WHERE Name = 'Bolt'"});
    TProjectDocument back;
    ASSERT_TRUE(back.File.OpenProject(folder + QStringLiteral("/query.qvx")));
    EXPECT_TRUE(back.File.Info.Warnings().isEmpty());
    EXPECT_EQ(back.File.Info.OwnGridDataFrom, 1);
    EXPECT_EQ(back.File.Info.ConnectionString, conn);
    EXPECT_EQ(back.File.Info.SqlText, sql);
    EXPECT_TRUE(back.Datasheet.QueryConnected());
    EXPECT_EQ(back.Datasheet.QueryRecordCount(), 3);
    EXPECT_EQ(back.Datasheet.CellByName(QStringLiteral("Name"), 1), QStringLiteral("Hex bolt"));
    // Row 1 appears twice, so the list holds one entry per label asked for, not one per record;
    // the big-table test shows the same with 40 entries for one row.
    EXPECT_EQ(back.Datasheet.PrintList(), (std::vector<int>{1, 1, 2, 3}));
    // Running the query again during the open is not an edit.
    EXPECT_FALSE(back.File.IsProjectModified());
}

TEST(QueryMode, AnUnreachableDatabaseOpensTheProjectWithoutRecords) {
    const QString folder = TestFolder();
    const QString db = folder + QStringLiteral("/items.db");
    test::WriteItemsDatabase(db);
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + db;

    // removeDatabase deletes the file after saving; says is a substring the single warning must
    // contain.
    struct Case {
        const char* what;
        QString sql;
        bool removeDatabase;
        const char* says;
    };
    const Case cases[] = {
        {"database gone", QStringLiteral("SELECT * FROM items"), true, "does not exist"},
        {"query fails", QStringLiteral("SELECT * FROM stock"), false, "no such table: stock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh database. It is written beside the real one and renamed
        // over it because QFile::rename does not replace an existing file, hence the remove just
        // before.
        test::WriteItemsDatabase(db + QStringLiteral(".tmp"));
        QFile::remove(db);
        ASSERT_TRUE(QFile::rename(db + QStringLiteral(".tmp"), db));
        const QString file = folder + QStringLiteral("/query.qvx");
        {
            TProjectDocument doc;
            // Saved while the query still ran, so the file holds what a user would have.
            doc.File.SetQuery(conn, QStringLiteral("SELECT * FROM items"));
            // SqlText is replaced after SetQuery ran the valid query, so the saved file carries a
            // query that was never run; for the failing case it names a table that does not exist.
            doc.File.Info.SqlText = c.sql;
            doc.File.SaveProject(file);
        }
        if (c.removeDatabase) {
            ASSERT_TRUE(QFile::remove(db));
        }

        TProjectDocument back;
        // A cell filled before the open shows that a failed query clears the earlier project's
        // rows instead of leaving them visible.
        back.Datasheet.SetCell(1, 1, QStringLiteral("rows of the project shown before"));
        ASSERT_TRUE(back.File.OpenProject(file));
        ASSERT_EQ(back.File.Info.Warnings().size(), 1);
        EXPECT_TRUE(back.File.Info.Warnings()[0].contains(QString::fromUtf8(c.says)))
            << back.File.Info.Warnings()[0].toStdString();
        EXPECT_EQ(back.File.Info.OwnGridDataFrom, 1);
        EXPECT_TRUE(back.Datasheet.QueryMode());
        EXPECT_FALSE(back.Datasheet.QueryConnected());
        // With no records the sheet falls back to a single column named Data1 while staying in
        // query mode.
        EXPECT_EQ(back.Datasheet.ColumnNames(), QStringList{"Data1"});
        EXPECT_EQ(back.Datasheet.Cell(1, 1), QString());
        // In the removal case the failed open must not have created the database file again.
        EXPECT_FALSE(QFile::exists(db) && c.removeDatabase);

        // The connection can be mended and saved: the texts are still the project's.
        back.File.SaveProject(folder + QStringLiteral("/again.qvx"));
        TProjectDocument again;
        ASSERT_TRUE(again.File.OpenProject(folder + QStringLiteral("/again.qvx")));
        EXPECT_EQ(again.File.Info.ConnectionString, conn);
        EXPECT_EQ(again.File.Info.SqlText, c.sql);
    }
}

TEST(QueryMode, AFailedConnectLeavesTheProjectAsItWas) {
    const QString folder = TestFolder();
    TProjectDocument doc;
    doc.Datasheet.SetCell(1, 1, QStringLiteral("typed"));
    doc.File.ClearModifiedFlags();
    // The first string points into a folder that does not exist; the second asks for read-only
    // mode on a relative file. Both must fail without creating anything.
    const char* bad[] = {"Driver=QSQLITE;Database=/nonexistent/x.db", "Driver=QSQLITE;Database=x.db;Mode=ro"};
    for (const char* conn : bad) {
        SCOPED_TRACE(conn);
        // SetQuery reports failure by throwing; the checks after it show that the mode, the typed
        // cell and the modified flag are untouched.
        EXPECT_THROW(doc.File.SetQuery(QString::fromUtf8(conn), QStringLiteral("SELECT 1")), std::exception);
        EXPECT_EQ(doc.File.Info.OwnGridDataFrom, 0);
        EXPECT_FALSE(doc.Datasheet.QueryMode());
        EXPECT_EQ(doc.Datasheet.Cell(1, 1), QStringLiteral("typed"));
        EXPECT_FALSE(doc.File.IsProjectModified());
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent/x.db")));
}

TEST(QueryMode, ARelativeSqliteFileIsFoundBesideTheProject) {
    const QString folder = TestFolder();
    // The database sits under job/data, so the relative path only resolves from the job folder
    // where the project is saved.
    QDir(folder).mkpath(QStringLiteral("job/data"));
    test::WriteItemsDatabase(folder + QStringLiteral("/job/data/items.db"));
    const QString relative = QStringLiteral("Driver=QSQLITE;Database=data/items.db");
    const QString file = folder + QStringLiteral("/job/query.qvx");
    {
        TProjectDocument doc;
        const QString start = QDir::currentPath();
        // SetQuery resolves the relative path against the current folder here, which is set to job
        // and restored before saving.
        ASSERT_TRUE(QDir::setCurrent(folder + QStringLiteral("/job")));
        doc.File.SetQuery(relative, QStringLiteral("SELECT Name FROM items ORDER BY rowid"));
        QDir::setCurrent(start);
        doc.File.SaveProject(file);
    }
    // Opened from another folder: the file is looked for beside the project, the string stays.
    const QString start = QDir::currentPath();
    // From the parent folder data/items.db does not exist, so a successful open proves the lookup
    // is made beside the project file.
    ASSERT_TRUE(QDir::setCurrent(folder));
    TProjectDocument back;
    const bool opened = back.File.OpenProject(file);
    // The current folder is restored before any assertion can return early.
    QDir::setCurrent(start);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(back.File.Info.Warnings().isEmpty()) << back.File.Info.Warnings().join(u'\n').toStdString();
    EXPECT_EQ(back.File.Info.ConnectionString, relative);
    EXPECT_EQ(back.Datasheet.QueryRecordCount(), 3);
    EXPECT_EQ(back.Datasheet.CellByName(QStringLiteral("Name"), 3), QStringLiteral("Washer"));
    // Refresh looks in the same place.
    back.File.SetQuery(back.File.Info.ConnectionString, back.File.Info.SqlText);
    EXPECT_EQ(back.Datasheet.QueryRecordCount(), 3);
    // Saved again, the string is still the relative one.
    back.File.SaveProject(file);
    TProjectDocument again;
    ASSERT_TRUE(again.File.OpenProject(file));
    EXPECT_EQ(again.File.Info.ConnectionString, relative);
}

namespace {

// A project over a table of `rows` items (n, Code, a quantity) with a barcode bound to "Code".
// Every row asks for one label except the two quantities past the first screens that `qty` sets.
QString bigQueryProject(const QString& folder, int rows, const QString& sql) {
    const QString db = folder + QStringLiteral("/big.db");
    // The recursive CTE fills n from 1 to rows with Code 'C' followed by n and Qty 1. Row rows-1
    // then gets 40 and row rows gets 0.
    test::WriteSqlite(db,
                      {"CREATE TABLE items (n INTEGER, Code TEXT, Qty INTEGER)",
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                                      "n < %1) INSERT INTO items SELECT n, 'C' || n, 1 FROM s")
                           .arg(rows),
                       QStringLiteral("UPDATE items SET Qty = 40 WHERE n = %1").arg(rows - 1),
                       QStringLiteral("UPDATE items SET Qty = 0 WHERE n = %1").arg(rows)});
    const QString file = folder + QStringLiteral("/big.qvx");
    TProjectDocument doc;
    // The barcode's DataExpression is Code, so jobs read that column of each record.
    doc.Canvas.AppendShape(draw::CreateShapeFromMarkup(
        "<Barcode>\r\n<Figure Left='-0.5' Top='-0.3' Right='0.5' Bottom='0.3'/>"
        "<DataProperty DataValue='DESIGN' DataExpression='Code' DataOrigin='1'/>"
        "<BarcodeProperty BarType='CODE128' ShowCodeAlign='0'></BarcodeProperty>\r\n</Barcode>",
        &doc.Canvas));
    doc.File.SetQuery(QStringLiteral("Driver=QSQLITE;Database=") + db, sql);
    doc.File.SaveProject(file);
    return file;
}

// Returns the message of a std::exception thrown by f, or "(no error)" so a comparison fails
// visibly when nothing is thrown.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(QueryMode, OpeningReadsTheFirstScreenAndJobsStillSeeEveryRecord) {
    const QString folder = TestFolder();
    // Three full fetch blocks plus 7 make a table far larger than one screen, with a partial last
    // block.
    const int rows = 3 * data::TDatasheet::kFetchBlock + 7;
    const QString file = bigQueryProject(
        folder, rows, QStringLiteral("SELECT n, Code, Qty AS \"TAG-QTY\" FROM items ORDER BY n"));
    // Every row once, the one before the last 40 times, the last none.
    const long long labels = rows - 2 + 40;

    const auto opened = [&](TProjectDocument& doc) {
        ASSERT_TRUE(doc.File.OpenProject(file));
        EXPECT_TRUE(doc.File.Info.Warnings().isEmpty());
        // rows + 1 is the loaded count once every record is in, as the loop below checks, so a
        // smaller count means the open stopped early.
        EXPECT_LT(doc.Datasheet.LoadedRowCount(), rows + 1);
        EXPECT_TRUE(doc.Datasheet.CanFetchMore());
        // The print list is not built at open; it is pending until a reader asks for it.
        EXPECT_TRUE(doc.Datasheet.PrintListPending());
        EXPECT_EQ(doc.Datasheet.CellByName(QStringLiteral("Code"), 1), QStringLiteral("C1"));
    };

    struct Reader {
        const char* what;
        std::function<void(TProjectDocument&)> read;
    };
    // Each reader is a different consumer that must pull the remaining records itself; after each
    // one the loop checks that the fetch finished.
    const Reader readers[] = {
        {"print list",
         [&](TProjectDocument& doc) {
             const data::TPrintList& list = doc.Datasheet.PrintList();
             EXPECT_EQ(static_cast<long long>(list.size()), labels);
             // Indices are zero-based. Rows 1 to rows-2 fill indices 0 to rows-3, so row rows-1
             // starts at rows-2 and its 40 copies run to the end. Row rows, with quantity 0, never
             // appears.
             EXPECT_EQ(list.FirstIndexOf(rows - 1), rows - 2);
             EXPECT_EQ(list[list.size() - 1], rows - 1);
             EXPECT_EQ(list.FirstIndexOf(rows), -1);
         }},
        {"job range counts",
         [&](TProjectDocument& doc) {
             page::TPageInfo& info = doc.PageInfo;
             info.RangeMode = page::rmAllPages;
             EXPECT_EQ(info.RangeLabelCount(doc.Datasheet.PrintList()), labels);
             info.RangeMode = page::rmRows;
             // Rows rows-1 to rows give 40 plus 0 labels.
             info.RangeFrom = rows - 1;
             info.RangeTo = rows;
             EXPECT_EQ(info.RangeLabelCount(doc.Datasheet.PrintList()), 40);
             info.RangeFrom = 1;
             info.RangeTo = rows;
             EXPECT_EQ(info.RangeLabelCount(doc.Datasheet.PrintList()), labels);
         }},
        {"print command",
         [&](TProjectDocument& doc) {
             page::TPrintCommandUi ui;
             QString warning;
             ui.Warn = [&](const QString& text) { warning = text; };
             long long counted = -1;
             // The list is measured when the dialog would open, proving it is complete by then.
             ui.ShowDialog = [&](bool) {
                 counted = static_cast<long long>(doc.Datasheet.PrintList().size());
                 return 0;
             };
             page::RunPrintCommand(doc.Canvas, doc.Datasheet, true, ui);
             EXPECT_EQ(warning, QString());
             EXPECT_EQ(counted, labels);
         }},
        {"record count", [&](TProjectDocument& doc) { EXPECT_EQ(doc.Datasheet.QueryRecordCount(), rows); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        TProjectDocument doc;
        opened(doc);
        r.read(doc);
        EXPECT_FALSE(doc.Datasheet.CanFetchMore());
        EXPECT_EQ(doc.Datasheet.LoadedRowCount(), rows + 1);
        EXPECT_EQ(doc.Datasheet.CellByName(QStringLiteral("Code"), rows), QStringLiteral("C%1").arg(rows));
        // Reading records is no edit.
        EXPECT_FALSE(doc.File.IsProjectModified());
    }

    // The list of the last project never stands for the next one's rows.
    TProjectDocument doc;
    // This document already holds a built list from a typed cell, so opening must drop it and
    // EnsurePrintList must count the query's labels.
    doc.Datasheet.SetCell(1, 1, QStringLiteral("x"));
    doc.Datasheet.BuildPrintList();
    opened(doc);
    EXPECT_EQ(static_cast<long long>(doc.Datasheet.EnsurePrintList().size()), labels);
}

TEST(QueryMode, AQueryFailingPastTheFirstScreenStopsJobsWithTheDatabasesMessage) {
    const QString folder = TestFolder();
    // Three fetch blocks put row 2000 past what the open reads.
    const int rows = 3 * data::TDatasheet::kFetchBlock;
    // SQLite raises "integer overflow" at row 2000, well after the records the open reads (no
    // ORDER BY: sorting would evaluate every row before the first one comes).
    const QString file = bigQueryProject(
        folder, rows,
        QStringLiteral(
            "SELECT n, CASE WHEN n = 2000 THEN abs(-9223372036854775807 - 1) ELSE Code END AS Code "
            "FROM items"));
    TProjectDocument doc;
    ASSERT_TRUE(doc.File.OpenProject(file));
    EXPECT_TRUE(doc.File.Info.Warnings().isEmpty());
    EXPECT_TRUE(doc.Datasheet.QueryConnected());
    EXPECT_EQ(doc.Datasheet.CellByName(QStringLiteral("Code"), 5), QStringLiteral("C5"));

    // EnsurePrintList pulls the remaining records and throws when the database reports the error.
    // The message must mention overflow and the text 1999.
    const std::string error = errorOf([&] { doc.Datasheet.EnsurePrintList(); });
    EXPECT_NE(error.find("overflow"), std::string::npos) << error;
    EXPECT_NE(error.find("1999"), std::string::npos) << error;
    // Never a part of the rows taken for the whole; asked again, the same refusal.
    EXPECT_TRUE(doc.Datasheet.PrintList().empty());
    EXPECT_EQ(errorOf([&] { doc.Datasheet.EnsurePrintList(); }), error);
    EXPECT_EQ(doc.Datasheet.PrintListError().toStdString(), error);

    // The print command says why and stops before its dialog.
    page::TPrintCommandUi ui;
    QString warning;
    bool dialogShown = false;
    ui.Warn = [&](const QString& text) { warning = text; };
    ui.ShowDialog = [&](bool) {
        dialogShown = true;
        return 1;
    };
    // The print command returns pcStopped, warns with the database's message and never calls
    // ShowDialog.
    EXPECT_EQ(page::RunPrintCommand(doc.Canvas, doc.Datasheet, true, ui), page::pcStopped);
    EXPECT_EQ(warning.toStdString(), error);
    EXPECT_FALSE(dialogShown);

    // A job over the rows refuses before its first page; one of the label as designed still runs.
    QBuffer pdf;
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    doc.PageInfo.RangeMode = page::rmAllPages;
    // Printing all pages needs every record, so WritePdfJob throws before writing any byte to the
    // buffer.
    EXPECT_EQ(errorOf([&] { page::WritePdfJob(doc.Canvas, doc.PageInfo, doc.Datasheet, pdf, {}); }), error);
    EXPECT_EQ(pdf.size(), 0);
    // A quantity job of one label does not read the records, so it still runs and reports one
    // label.
    doc.PageInfo.RangeMode = page::rmQuantity;
    doc.PageInfo.LabelCount = 1;
    EXPECT_EQ(page::WritePdfJob(doc.Canvas, doc.PageInfo, doc.Datasheet, pdf, {}).Labels, 1);
    // The failed fetch and both jobs leave the project unmodified.
    EXPECT_FALSE(doc.File.IsProjectModified());
}
