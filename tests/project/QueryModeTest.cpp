// Projects whose datasheet is a database query: saving keeps the connection string and the SQL,
// opening runs the query again, and a database that cannot be reached does not stop the open.

#include "TestFiles.h"
#include "common/SqliteFiles.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quill;
using project::TProjectDocument;
using project::test::TestFolder;

TEST(QueryMode, OpeningRunsTheStoredQueryAgain) {
    const QString folder = TestFolder();
    const QString db = folder + QStringLiteral("/items.db");
    test::WriteItemsDatabase(db);
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + db;
    const QString sql =
        QStringLiteral("SELECT Name, Code, Qty AS \"TAG-QTY\"\r\nFROM items\r\nORDER BY rowid");

    TProjectDocument doc;
    doc.File.SetQuery(conn, sql);
    EXPECT_EQ(doc.File.Info.OwnGridDataFrom, 1);
    EXPECT_TRUE(doc.File.IsProjectModified());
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
    EXPECT_EQ(back.Datasheet.PrintList(), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_FALSE(back.File.IsProjectModified());
}

TEST(QueryMode, AnUnreachableDatabaseOpensTheProjectWithoutRecords) {
    const QString folder = TestFolder();
    const QString db = folder + QStringLiteral("/items.db");
    test::WriteItemsDatabase(db);
    const QString conn = QStringLiteral("Driver=QSQLITE;Database=") + db;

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
        test::WriteItemsDatabase(db + QStringLiteral(".tmp"));
        QFile::remove(db);
        ASSERT_TRUE(QFile::rename(db + QStringLiteral(".tmp"), db));
        const QString file = folder + QStringLiteral("/query.qvx");
        {
            TProjectDocument doc;
            // Saved while the query still ran, so the file holds what a user would have.
            doc.File.SetQuery(conn, QStringLiteral("SELECT * FROM items"));
            doc.File.Info.SqlText = c.sql;
            doc.File.SaveProject(file);
        }
        if (c.removeDatabase) {
            ASSERT_TRUE(QFile::remove(db));
        }

        TProjectDocument back;
        back.Datasheet.SetCell(1, 1, QStringLiteral("rows of the project shown before"));
        ASSERT_TRUE(back.File.OpenProject(file));
        ASSERT_EQ(back.File.Info.Warnings().size(), 1);
        EXPECT_TRUE(back.File.Info.Warnings()[0].contains(QString::fromUtf8(c.says)))
            << back.File.Info.Warnings()[0].toStdString();
        EXPECT_EQ(back.File.Info.OwnGridDataFrom, 1);
        EXPECT_TRUE(back.Datasheet.QueryMode());
        EXPECT_FALSE(back.Datasheet.QueryConnected());
        EXPECT_EQ(back.Datasheet.ColumnNames(), QStringList{"Data1"});
        EXPECT_EQ(back.Datasheet.Cell(1, 1), QString());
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
    const char* bad[] = {"Driver=QSQLITE;Database=/nonexistent/x.db", "Driver=QSQLITE;Database=x.db;Mode=ro"};
    for (const char* conn : bad) {
        SCOPED_TRACE(conn);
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
    QDir(folder).mkpath(QStringLiteral("job/data"));
    test::WriteItemsDatabase(folder + QStringLiteral("/job/data/items.db"));
    const QString relative = QStringLiteral("Driver=QSQLITE;Database=data/items.db");
    const QString file = folder + QStringLiteral("/job/query.qvx");
    {
        TProjectDocument doc;
        const QString start = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder + QStringLiteral("/job")));
        doc.File.SetQuery(relative, QStringLiteral("SELECT Name FROM items ORDER BY rowid"));
        QDir::setCurrent(start);
        doc.File.SaveProject(file);
    }
    // Opened from another folder: the file is looked for beside the project, the string stays.
    const QString start = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    TProjectDocument back;
    const bool opened = back.File.OpenProject(file);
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
