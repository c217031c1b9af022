// A project whose query logs in to a PostgreSQL server with a password: the password is asked
// for while the server refuses, is never saved, and giving up leaves the datasheet empty in
// query mode.

#include "TestFiles.h"
#include "common/PostgresServer.h"
#include "project/ProjectFile.h"

#include <gtest/gtest.h>

using namespace quill;
using project::TProjectDocument;
using project::test::TestFolder;
using quill::test::PostgresServer;

namespace {

class PostgresProject : public ::testing::Test {
protected:
    // The server is created once for the whole suite. When no server runs, the table is never
    // created, so each test first checks the server with QUILL_REQUIRE_POSTGRES.
    static void SetUpTestSuite() {
        server = new PostgresServer;
        if (!server->Running()) return;
        // Two rows go in. ORDER BY name later returns Bolt first and Nut second.
        server->Exec({"CREATE TABLE items (name TEXT, code TEXT)",
                      "INSERT INTO items VALUES ('Bolt', '4006381333931'), ('Nut', '4006381333948')",
                      "GRANT SELECT ON items TO keeper"});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // The server is shared by every test of the suite; TearDownTestSuite deletes it and resets the
    // pointer to null.
    static PostgresServer* server;
};

PostgresServer* PostgresProject::server = nullptr;

} // namespace

TEST_F(PostgresProject, ThePasswordIsAskedForUntilTheServerTakesIt) {
    QUILL_REQUIRE_POSTGRES(*server);
    const QString folder = TestFolder();
    const QString file = folder + QStringLiteral("/server.qvx");
    const QString connection = server->QtConnectionString(QString::fromLatin1(PostgresServer::kPasswordUser));
    const QString sql = QStringLiteral("SELECT name, code FROM items ORDER BY name");
    const QString password = QString::fromLatin1(PostgresServer::kPassword);
    {
        TProjectDocument doc;
        // The server refuses the first answer and accepts the second. takeFirst consumes the
        // answers in order, so an empty list afterwards means exactly two questions were asked.
        QStringList answers{QStringLiteral("wrong"), password};
        doc.File.DatasheetPart().AskPassword = [&](const QString&, const QString&) -> std::optional<QString> {
            return answers.takeFirst();
        };
        doc.File.SetQuery(connection, sql);
        EXPECT_TRUE(answers.isEmpty());
        // Both inserted rows arrive once the right password is accepted.
        EXPECT_EQ(doc.Datasheet.QueryRecordCount(), 2);
        // Refresh reuses the password in memory: no question.
        doc.File.DatasheetPart().AskPassword = [](const QString&, const QString&) -> std::optional<QString> {
            ADD_FAILURE() << "asked again";
            return std::nullopt;
        };
        doc.File.SetQuery(connection, sql);
        doc.File.SaveProject(file);
    }
    // The raw bytes of the saved file must not contain the password anywhere.
    EXPECT_EQ(project::test::ReadFileBytes(file).find(PostgresServer::kPassword), std::string::npos);

    // The answers are handed out in order; records and connected describe what the open must leave
    // behind.
    struct Case {
        const char* what;
        std::vector<std::optional<QString>> answers;
        long long records;
        bool connected;
    };
    const Case cases[] = {
        {"right at once", {password}, 2, true},
        {"wrong, then right", {QStringLiteral("nope"), password}, 2, true},
        {"cancelled", {std::nullopt}, 0, false},
        {"wrong, then cancelled", {QStringLiteral("nope"), std::nullopt}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProjectDocument doc;
        std::size_t asked = 0;
        QStringList refusals;
        // Each call records the refusal text and returns the next answer. Past the end of the list
        // it returns std::nullopt, which the project treats as Cancel.
        doc.File.DatasheetPart().AskPassword = [&](const QString& cs, const QString& refusal) {
            EXPECT_EQ(cs, connection);
            refusals << refusal;
            return asked < c.answers.size() ? c.answers[asked++] : std::nullopt;
        };
        // OpenProject succeeds even after a Cancel; only the datasheet stays unconnected.
        ASSERT_TRUE(doc.File.OpenProject(file));
        // asked equals the number of answers, so the handler ran once per answer and no more.
        EXPECT_EQ(asked, c.answers.size());
        // The first refusal is the server's complaint about the password, which is what triggers
        // the question.
        EXPECT_TRUE(refusals.front().contains(QStringLiteral("password"))) << refusals.front().toStdString();
        EXPECT_EQ(doc.File.Info.OwnGridDataFrom, 1);
        EXPECT_TRUE(doc.Datasheet.QueryMode());
        EXPECT_EQ(doc.Datasheet.QueryConnected(), c.connected);
        EXPECT_EQ(doc.Datasheet.QueryRecordCount(), c.records);
        EXPECT_EQ(doc.File.Info.ConnectionString, connection);
        // The expected code belongs to Nut, the second row under ORDER BY name.
        if (c.connected)
            EXPECT_EQ(doc.Datasheet.CellByName(QStringLiteral("code"), 2), QStringLiteral("4006381333948"));
        else
            EXPECT_EQ(doc.Datasheet.ColumnNames(), QStringList{"Data1"});
        // Refresh after a Cancel asks again; a Cancel there keeps what is shown.
        if (!c.connected) {
            // A handler that always cancels makes the refresh throw EPasswordCancelled, and the
            // sheet stays in query mode.
            doc.File.DatasheetPart().AskPassword = [](const QString&, const QString&) {
                return std::nullopt;
            };
            EXPECT_THROW(doc.File.SetQuery(connection, doc.File.Info.SqlText), project::EPasswordCancelled);
            EXPECT_TRUE(doc.Datasheet.QueryMode());
        }
    }

    // Other refusals are not a question of the password.
    TProjectDocument doc;
    // Counts the questions. An unknown user and broken SQL must both throw without the handler
    // ever being asked.
    int asked = 0;
    doc.File.DatasheetPart().AskPassword = [&](const QString&, const QString&) -> std::optional<QString> {
        ++asked;
        return password;
    };
    EXPECT_THROW(doc.File.SetQuery(server->QtConnectionString(QStringLiteral("nobody_here")), sql),
                 std::exception);
    EXPECT_THROW(doc.File.SetQuery(server->QtConnectionString(), QStringLiteral("SELEC 1")), std::exception);
    EXPECT_EQ(asked, 0);
}
