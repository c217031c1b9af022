// quillmark-batch on projects whose datasheet is an SQLite query: info lists the query's columns
// and records, render and print merge its rows, and a query that cannot run stops a job.

#define ZX_USE_UTF8
#include "common/BatchTool.h"
#include "common/LabelShapes.h"
#include "common/PostgresServer.h"
#include "common/SqliteFiles.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quill;

namespace {

using test::ToolRun;

// Drops any QUILLMARK_DB_PASSWORD inherited from the caller, so a run sees the variable only when
// `password` is non-empty and the results do not depend on the shell the tests start from. Each
// run gets 120000 ms.
ToolRun runBatch(const QStringList& args, const QString& password = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUILLMARK_DB_PASSWORD"));
    if (!password.isEmpty()) env.insert(QStringLiteral("QUILLMARK_DB_PASSWORD"), password);
    return test::RunProgram(QStringLiteral(QUILLMARK_BATCH), args, 120000, env);
}

// Every test in this file writes its databases, projects and images into this one "cli-query"
// folder, so each test writes its own database before using it.
QString outputFolder() {
    return test::TestOutputFolder(QStringLiteral("cli-query"));
}

// A label with one Code 128 barcode bound to the column "Code", its rows from `sql`.
void writeQueryProject(const QString& file, const QString& connection, const QString& sql) {
    project::TProjectDocument doc;
    // The figure's box runs from -1.2 to 1.2 across and from -0.6 to 0.6 down, 2.4 by 1.2, which
    // fits inside this 3 by 2 label.
    doc.PageInfo.LabelWidth = 3;
    doc.PageInfo.LabelHeight = 2;
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    auto shape = draw::CreateShapeFromMarkup(
        "<Barcode>\r\n<Figure Left='-1.2' Top='-0.6' Right='1.2' Bottom='0.6'/>"
        "<DataProperty DataValue='DESIGN' DataExpression='Code' DataOrigin='1'/>"
        "<BarcodeProperty BarType='CODE128' ShowCodeAlign='0'></BarcodeProperty>\r\n</Barcode>",
        &doc.Canvas);
    // A fatal assertion in a void helper returns only from the helper, so the calling test goes on
    // with the project file unwritten.
    ASSERT_NE(shape, nullptr);
    doc.Canvas.AppendShape(std::move(shape));
    // The query is set before the save, so the written project file holds the connection and the
    // SQL that the batch tool reads back.
    doc.File.SetQuery(connection, sql);
    doc.File.SaveProject(file);
}

// Turns the info output into a key-to-value map split at the first ": ". For example, "query
// records: 3" gives m["query records"] = "3". Lines without ": ", or that begin with it (at == 0),
// are skipped, and a repeated key keeps its last value. Callers read with at(), which throws on a
// missing key and so fails the test.
std::map<std::string, std::string> infoLines(const std::string& out) {
    std::map<std::string, std::string> m;
    for (const QString& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QLatin1String(": "));
        if (at > 0) m[line.left(at).toStdString()] = line.mid(at + 2).toStdString();
    }
    return m;
}

} // namespace

TEST(QueryProject, InfoRenderAndPrintReadTheQuerysRows) {
    const QString folder = outputFolder();
    const QString db = folder + "/items.db";
    test::WriteItemsDatabase(db);
    const QString file = folder + "/query.qvx";
    writeQueryProject(file, "Driver=QSQLITE;Database=" + db,
                      "SELECT Name, Code, Qty AS \"TAG-QTY\" FROM items ORDER BY rowid");

    const ToolRun info = runBatch({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    const auto m = infoLines(info.out);
    EXPECT_EQ(m.at("datasheet mode"), "1");
    EXPECT_EQ(m.at("query records"), "3");
    EXPECT_EQ(m.at("datasheet columns"), "3");
    EXPECT_EQ(m.at("column 1"), "Name");
    EXPECT_EQ(m.at("column 2"), "Code");
    EXPECT_EQ(m.at("column 3"), "TAG-QTY");
    EXPECT_EQ(m.at("datasheet rows"), "3");

    const ToolRun render =
        runBatch({"render", file, "-o", folder + "/row2.png", "--dpi", "200", "--row", "2"});
    ASSERT_EQ(render.status, 0) << render.err;
    // Rows are counted from 1, so --row 2 renders the second record's Code.
    EXPECT_EQ(test::DecodeCode128(QImage(folder + "/row2.png")), "4006381333948");

    // TAG-QTY 2, NULL (counts as 1), 1: four labels.
    const ToolRun print = runBatch({"print", file, "--pdf", folder + "/out.pdf"});
    ASSERT_EQ(print.status, 0) << print.err;
    // The label count is the sum of TAG-QTY over the rows, 2 + 1 + 1 = 4. The trailing space in
    // the expected text keeps a count such as "40" from passing.
    EXPECT_EQ(print.out.substr(0, 9), "4 labels ") << print.out;
}

TEST(QueryProject, AQueryThatCannotRunStopsAJobButNotInfo) {
    const QString folder = outputFolder();
    const QString db = folder + "/items.db";
    test::WriteItemsDatabase(db);
    const QString file = folder + "/query.qvx";
    writeQueryProject(file, "Driver=QSQLITE;Database=" + db, "SELECT Code FROM items");
    // The project still names the database, but the file is gone, so the query can no longer run.
    ASSERT_TRUE(QFile::remove(db));

    const ToolRun info = runBatch({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    // For info, a failed connection is a warning on stderr, and the exit status is still 0.
    EXPECT_NE(info.err.find("does not exist"), std::string::npos) << info.err;
    EXPECT_EQ(infoLines(info.out).at("query records"), "not connected");
    // The design alone still renders.
    EXPECT_EQ(runBatch({"render", file, "-o", folder + "/design.png"}).status, 0);

    const QStringList jobs[] = {{"render", file, "-o", folder + "/row.png", "--row", "1"},
                                {"print", file, "--pdf", folder + "/out.pdf"}};
    for (const QStringList& job : jobs) {
        SCOPED_TRACE(job.join(' ').toStdString());
        const ToolRun r = runBatch(job);
        // Jobs that need rows stop with status 2 instead of printing labels from the design value.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
        // A file database needs no password: no hint about one.
        EXPECT_EQ(r.err.find("QUILLMARK_DB_PASSWORD"), std::string::npos) << r.err;
    }
    // A job that fails before it starts leaves no partial PDF behind.
    EXPECT_FALSE(QFile::exists(folder + "/out.pdf"));
    // SQLite normally creates a missing database file when it opens one. This check shows the
    // failed jobs did not create it.
    EXPECT_FALSE(QFile::exists(db));
}

TEST(QueryProject, RecordsPastTheFirstScreensCountAndAFailureThereStopsTheTool) {
    const QString folder = outputFolder();
    const QString db = folder + "/big.db";
    // The 3000 rows are meant to reach past the records a first fetch returns, so the counts must
    // come from the whole result.
    const int rows = 3000;
    // Every item once, item 2999 forty times, item 3000 not at all.
    test::WriteSqlite(
        db, {"CREATE TABLE items (n INTEGER, Code TEXT, Qty INTEGER)",
             QString("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                     "INSERT INTO items SELECT n, 'C' || n, 1 FROM s")
                 .arg(rows),
             "UPDATE items SET Qty = 40 WHERE n = 2999", "UPDATE items SET Qty = 0 WHERE n = 3000"});
    const QString whole = folder + "/whole.qvx";
    writeQueryProject(whole, "Driver=QSQLITE;Database=" + db,
                      "SELECT n, Code, Qty AS \"TAG-QTY\" FROM items ORDER BY n");
    const ToolRun info = runBatch({"info", whole});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(infoLines(info.out).at("query records"), "3000");
    EXPECT_EQ(infoLines(info.out).at("datasheet rows"), "3000");
    const ToolRun sheet = runBatch({"datasheet", whole});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_EQ(sheet.out, "3 columns, 3000 rows\n");
    const ToolRun print =
        runBatch({"print", whole, "--pdf", folder + "/tail.pdf", "--range", "rows:2998-3000"});
    ASSERT_EQ(print.status, 0) << print.err;
    EXPECT_EQ(print.out.substr(0, 10), "41 labels ") << print.out;
    const ToolRun row =
        runBatch({"render", whole, "-o", folder + "/row.png", "--dpi", "200", "--row", "2999"});
    ASSERT_EQ(row.status, 0) << row.err;
    // With ORDER BY n and rows counted from 1, row 2999 is item n = 2999, whose Code is "C2999".
    EXPECT_EQ(test::DecodeCode128(QImage(folder + "/row.png")), "C2999");

    // SQLite raises "integer overflow" at item 2000 (no ORDER BY: sorting would meet it first).
    const QString broken = folder + "/broken.qvx";
    // abs() of the smallest 64-bit integer cannot be represented, so SQLite raises an error only
    // when it reaches n = 2000. Rows 1 to 1999 come back before that.
    writeQueryProject(broken, "Driver=QSQLITE;Database=" + db,
                      "SELECT n, CASE WHEN n = 2000 THEN abs(-9223372036854775807 - 1) ELSE Code END AS Code "
                      "FROM items");
    // Unlike the missing database, here info also fails, because the count has to read through row
    // 2000. Row 2500 lies past the error, and page 1 fails as well.
    const QStringList jobs[] = {{"info", broken},
                                {"datasheet", broken},
                                {"print", broken, "--pdf", folder + "/broken.pdf"},
                                {"render", broken, "-o", folder + "/page.png", "--page", "1"},
                                {"render", broken, "-o", folder + "/row.png", "--row", "2500"}};
    for (const QStringList& job : jobs) {
        SCOPED_TRACE(job.join(' ').toStdString());
        const ToolRun r = runBatch(job);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("overflow"), std::string::npos) << r.err;
        // A failing job prints nothing on stdout, not even a partial label count.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(QFile::exists(folder + "/broken.pdf"));
    EXPECT_FALSE(QFile::exists(folder + "/page.png"));
    // A row the records reached still renders.
    EXPECT_EQ(runBatch({"render", broken, "-o", folder + "/early.png", "--row", "1500"}).status, 0);
}

TEST(QueryProject, AServerQueryThatFailsNamesThePasswordVariable) {
    const QString folder = outputFolder();
    const QString file = folder + "/server.qvx";
    {
        project::TProjectDocument doc;
        // The connect hook is replaced with a no-op, so SetQuery runs no connection while the
        // project is built in this process.
        doc.File.DatasheetPart().OnConnectQuery = [](data::TDatasheet&, const QString&, const QString&) {};
        // A Unix socket folder where no server listens.
        doc.File.SetQuery("Driver=QPSQL;Host=" + folder + ";Database=shop;User=ann", "SELECT 1");
        doc.File.SaveProject(file);
    }
    const ToolRun r = runBatch({"print", file, "--pdf", folder + "/out.pdf"});
    // With no password in the environment, the error hint names QUILLMARK_DB_PASSWORD.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("QUILLMARK_DB_PASSWORD"), std::string::npos) << r.err;
    const ToolRun given = runBatch({"print", file, "--pdf", folder + "/out.pdf"}, "secret");
    EXPECT_EQ(given.status, 2);
    // Once the variable is set, the job still fails because no server is listening, but the hint
    // is no longer shown.
    EXPECT_EQ(given.err.find("QUILLMARK_DB_PASSWORD"), std::string::npos) << given.err;
}

TEST(QueryProject, AServerQueryTakesItsPasswordFromTheEnvironment) {
    test::PostgresServer server;
    QUILL_REQUIRE_POSTGRES(server);
    server.Exec({"CREATE TABLE items (name TEXT, code TEXT, qty INTEGER)",
                 "INSERT INTO items VALUES ('Bolt', '4006381333931', 2), ('Nut', '4006381333948', 1)",
                 "GRANT SELECT ON items TO keeper"});
    const QString folder = outputFolder();
    const QString user = QString::fromLatin1(test::PostgresServer::kPasswordUser);
    const QString password = QString::fromLatin1(test::PostgresServer::kPassword);
    // ORDER BY name puts "Bolt" first and "Nut" second, so --row 2 below is Nut's code.
    const QString sql = "SELECT name, code AS \"Code\", qty AS \"TAG-QTY\" FROM items ORDER BY name";
    struct Case {
        const char* driver;
        QString connection;
    };
    std::vector<Case> cases{{"QPSQL", server.QtConnectionString(user)}};
    // ODBC is tried only where an ODBC driver for the server was found. QPSQL always runs.
    if (!test::PostgresServer::OdbcDriverPath().isEmpty())
        cases.push_back({"ODBC", server.OdbcConnectionString(user)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        const QString file = folder + "/" + c.driver + ".qvx";
        {
            project::TProjectDocument doc;
            // The password comes from this lambda only while the project is built here. This lets
            // SetQuery connect and count 2 records.
            doc.File.DatasheetPart().PasswordFor = [&](const QString&) { return password; };
            doc.PageInfo.LabelWidth = 3;
            doc.PageInfo.LabelHeight = 2;
            project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
            test::AddShape(doc.Canvas, "Barcode", -1.2, -0.6, 1.2, 0.6,
                           "<DataProperty DataValue='DESIGN' DataExpression='Code' DataOrigin='1'/>"
                           "<BarcodeProperty BarType='CODE128' ShowCodeAlign='0'></BarcodeProperty>");
            doc.File.SetQuery(c.connection, sql);
            ASSERT_EQ(doc.Datasheet.QueryRecordCount(), 2);
            doc.File.SaveProject(file);
        }
        {
            QFile saved(file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // The saved project must not contain the password, so the batch tool can only get it
            // from the environment.
            EXPECT_FALSE(saved.readAll().contains(password.toLatin1()));
        }

        // Without the variable: a clear refusal naming it, and no output.
        const ToolRun refused = runBatch({"print", file, "--pdf", folder + "/refused.pdf"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("QUILLMARK_DB_PASSWORD"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("password"), std::string::npos) << refused.err;
        EXPECT_FALSE(QFile::exists(folder + "/refused.pdf"));

        // With the variable set, the same file connects and info reports both records.
        const ToolRun info = runBatch({"info", file}, password);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(infoLines(info.out).at("query records"), "2");
        const ToolRun render =
            runBatch({"render", file, "-o", folder + "/nut.png", "--dpi", "200", "--row", "2"}, password);
        ASSERT_EQ(render.status, 0) << render.err;
        EXPECT_EQ(test::DecodeCode128(QImage(folder + "/nut.png")), "4006381333948");
        // TAG-QTY 2 and 1: three labels.
        const ToolRun print = runBatch({"print", file, "--pdf", folder + "/out.pdf"}, password);
        ASSERT_EQ(print.status, 0) << print.err;
        EXPECT_EQ(print.out.substr(0, 9), "3 labels ") << print.out;
    }
}
