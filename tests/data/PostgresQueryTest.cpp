// Query mode against a PostgreSQL server the tests start themselves, through Qt's PostgreSQL
// driver and through the PostgreSQL ODBC driver named by its file (no DSN).

#include "data/Datasheet.h"
#include "data/DbConnection.h"

#include "common/PostgresServer.h"

#include <gtest/gtest.h>

using namespace quill::data;
using quill::test::PostgresServer;

namespace {

// Runs f and returns the message of the EDataError it throws, or "(no error)" if it returns
// normally. Any other exception passes through to the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDataError& e) {
        return e.what();
    }
    return "(no error)";
}

// One server serves the whole suite. If it fails to start, no tables are made, and each test
// begins with QUILL_REQUIRE_POSTGRES before it touches the server.
class PostgresQuery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new PostgresServer;
        if (!server->Running()) return;
        // items holds a NULL quantity and photo on Nut and a zero quantity on Washer. "Big
        // Numbers" has a space in its name, so it must be quoted, and it holds 5000 rows for the
        // fetch-on-demand checks.
        server->Exec({"CREATE TABLE items (name TEXT, code TEXT, qty INTEGER, photo BYTEA)",
                      "INSERT INTO items VALUES ('Bolt', '4006381333931', 2, '\\x00ff10'), "
                      "('Nut', '4006381333948', NULL, NULL), ('Washer', '4006381333955', 0, '\\x')",
                      "CREATE TABLE \"Big Numbers\" AS SELECT n, 'item ' || n AS label FROM "
                      "generate_series(1, 5000) n",
                      "GRANT SELECT ON ALL TABLES IN SCHEMA public TO keeper"});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static PostgresServer* server;
};

PostgresServer* PostgresQuery::server = nullptr;

// The alias "TAG-QTY" needs quoting in SQL. ORDER BY name fixes the record order as Bolt, Nut,
// Washer, which every row number below relies on.
const char* const kItemsSql = "SELECT name, code, qty AS \"TAG-QTY\", photo FROM items ORDER BY name";

} // namespace

TEST_F(PostgresQuery, QtAndOdbcDriversReadTheSameRecords) {
    QUILL_REQUIRE_POSTGRES(*server);
    struct Case {
        const char* driver;
        QString connection;
    };
    // The Qt driver case always runs; the ODBC case is added only when its driver file is found,
    // and its absence is recorded as a failure.
    std::vector<Case> cases{{"QPSQL", server->QtConnectionString()}};
    if (!PostgresServer::OdbcDriverPath().isEmpty())
        cases.push_back({"ODBC", server->OdbcConnectionString()});
    else
        ADD_FAILURE() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        TDatasheet sheet;
        ASSERT_NO_THROW(sheet.ConnectQuery(c.connection, QString::fromLatin1(kItemsSql)));
        EXPECT_TRUE(sheet.QueryMode());
        EXPECT_EQ(sheet.ColumnNames(), (QStringList{"name", "code", "TAG-QTY", "photo"}));
        EXPECT_EQ(sheet.QueryRecordCount(), 3);
        // "Code" finds the column named "code", so lookup by name ignores case.
        EXPECT_EQ(sheet.CellByName(QStringLiteral("Code"), 1), QStringLiteral("4006381333931"));
        EXPECT_EQ(sheet.CellByName(QStringLiteral("name"), 3), QStringLiteral("Washer"));
        // A NULL is an empty cell; binary data is named, not dumped.
        EXPECT_EQ(sheet.CellByName(QStringLiteral("TAG-QTY"), 2), QString());
        // The photo '\x00ff10' is three bytes, so it is reported by size instead of its contents.
        EXPECT_EQ(sheet.CellByName(QStringLiteral("photo"), 1), QStringLiteral("(binary data, 3 bytes)"));
        EXPECT_EQ(sheet.CellByName(QStringLiteral("photo"), 2), QString());
        // Quantities 2, NULL (counts 1) and 0.
        sheet.BuildPrintList();
        // Each data row number appears once per unit of its quantity. Row 1 (Bolt, 2) appears
        // twice, row 2 (Nut, NULL) once, and row 3 (Washer, 0) not at all.
        EXPECT_EQ(sheet.PrintList(), (std::vector<int>{1, 1, 2}));

        // Thousands of records: the first screens come at once, the rest as asked for.
        sheet.ConnectQuery(c.connection, QStringLiteral("SELECT n, label FROM \"Big Numbers\" ORDER BY n"));
        // ConnectQuery on the same sheet replaces the earlier query. Fewer than header plus 5000
        // rows are loaded at first. Asking for row 4321 fetches it, while DataRowCount still
        // reports the full 5000.
        EXPECT_LT(sheet.LoadedRowCount(), 5001);
        EXPECT_EQ(sheet.Cell(2, 4321), QStringLiteral("item 4321"));
        EXPECT_EQ(sheet.DataRowCount(), 5000);
    }
}

TEST_F(PostgresQuery, RefusalsGiveTheServersMessageAndKeepTheSheet) {
    QUILL_REQUIRE_POSTGRES(*server);
    struct Case {
        const char* what;
        QString connection;
        QString sql;
        const char* says;
    };
    const Case cases[] = {
        {"unknown user", server->QtConnectionString(QStringLiteral("nobody_here")),
         QString::fromLatin1(kItemsSql), "nobody_here"},
        {"password user without one",
         server->QtConnectionString(QString::fromLatin1(PostgresServer::kPasswordUser)),
         QString::fromLatin1(kItemsSql), "password"},
        {"SQL that does not parse", server->QtConnectionString(), QStringLiteral("SELEC name FROM items"),
         "syntax"},
        {"no such table", server->QtConnectionString(), QStringLiteral("SELECT * FROM stock"), "stock"},
        {"not a query", server->QtConnectionString(), QStringLiteral("SET search_path TO public"),
         "no records"},
        {"ODBC unknown user",
         PostgresServer::OdbcDriverPath().isEmpty() ? QString() : server->OdbcConnectionString("nobody_here"),
         QString::fromLatin1(kItemsSql), "nobody_here"},
    };
    for (const Case& c : cases) {
        // The ODBC case has an empty connection when the driver is absent and is skipped.
        if (c.connection.isEmpty()) continue;
        SCOPED_TRACE(c.what);
        TDatasheet sheet;
        sheet.SetCell(1, 1, QStringLiteral("typed"));
        // With the modified flag cleared first, the test can show that a failed connect does not
        // set it again.
        sheet.ClearModified();
        const std::string error = errorOf([&] { sheet.ConnectQuery(c.connection, c.sql); });
        // Only a telling part of the server's message is matched, such as the user name or
        // "syntax", because the full wording comes from the server.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(sheet.QueryMode());
        EXPECT_EQ(sheet.Cell(1, 1), QStringLiteral("typed"));
        EXPECT_FALSE(sheet.Modified());
    }
}

TEST_F(PostgresQuery, AQueryWithoutRecordsKeepsOneEmptyRow) {
    QUILL_REQUIRE_POSTGRES(*server);
    TDatasheet sheet;
    sheet.ConnectQuery(server->QtConnectionString(),
                       QStringLiteral("SELECT name, code FROM items WHERE qty > 100"));
    EXPECT_EQ(sheet.ColumnNames(), (QStringList{"name", "code"}));
    EXPECT_EQ(sheet.QueryRecordCount(), 0);
    // A query with no records still leaves one empty data row, with the query's column names kept.
    EXPECT_EQ(sheet.DataRowCount(), 1);
    EXPECT_EQ(sheet.Cell(1, 1), QString());
    EXPECT_FALSE(sheet.CanFetchMore());
}

TEST_F(PostgresQuery, APasswordUserGetsInWithItsPassword) {
    QUILL_REQUIRE_POSTGRES(*server);
    const QString user = QString::fromLatin1(PostgresServer::kPasswordUser);
    std::vector<QString> connections{server->QtConnectionString(user)};
    if (!PostgresServer::OdbcDriverPath().isEmpty())
        connections.push_back(server->OdbcConnectionString(user));
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        TDatasheet sheet;
        // A wrong one is refused as a login, which the window answers by asking again.
        try {
            sheet.ConnectQuery(connection, QString::fromLatin1(kItemsSql), QStringLiteral("wrong"));
            ADD_FAILURE() << "a wrong password was let in";
        } catch (const EDbConnectError& e) {
            // The failure must be an EDbConnectError whose text LooksLikeLoginRefusal recognises,
            // so that it can be told apart from other connection errors.
            EXPECT_TRUE(LooksLikeLoginRefusal(QString::fromUtf8(e.what()))) << e.what();
        }
        // The password holds ';' and '}', which must reach the server as they are.
        sheet.ConnectQuery(connection, QString::fromLatin1(kItemsSql),
                           QString::fromLatin1(PostgresServer::kPassword));
        EXPECT_EQ(sheet.QueryRecordCount(), 3);
        // The password is kept out of the stored connection string. Yet RefreshQuery, called
        // without a password, still reads all three records.
        EXPECT_FALSE(sheet.ConnectionString().contains(QString::fromLatin1(PostgresServer::kPassword)));
        sheet.RefreshQuery();
        EXPECT_EQ(sheet.QueryRecordCount(), 3);
    }
}
