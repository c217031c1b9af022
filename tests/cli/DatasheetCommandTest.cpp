// quillmark-batch datasheet, run as a separate process: imports saved into the project (Access
// included), exports, and the statuses of files that cannot be read.

#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quill;

namespace {

struct BatchRun {
    int status = -1;
    std::string out, err;
};

// Same run record as the barcode tests, but the wait is 120 seconds. On a timeout or a crash,
// status stays -1 and out and err stay empty.
BatchRun datasheet(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUILLMARK_BATCH), QStringList{QStringLiteral("datasheet")} + args);
    BatchRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Makes a folder named after the running test, wiped and created anew, so files from an earlier
// run cannot satisfy a check. The returned path ends in '/' so file names can be appended
// directly.
QString folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/cli/") + QString::fromUtf8(info->name()));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath() + u'/';
}

const QString kData = QStringLiteral(QUILL_TEST_FIXTURES "/data/");

// Saves a project whose cell (1,1) holds "kept", so a later check can tell whether an import
// replaced the datasheet.
QString newProject(const QString& path) {
    project::TProjectDocument doc;
    doc.Datasheet.SetCell(1, 1, QStringLiteral("kept"));
    doc.File.SaveProject(path);
    return path;
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DatasheetCommand, ImportsAnAccessTableIntoTheProjectAndExportsIt) {
    const QString dir = folder();
    const QString in = newProject(dir + "in.qvx");
    const BatchRun r = datasheet({in, "--import", kData + "testV1997.mdb", "--table", "Table1", "-o",
                                  dir + "out.qvx", "--export", dir + "out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "9 columns, 2 rows\n");

    project::TProjectDocument back;
    ASSERT_TRUE(back.File.OpenProject(dir + "out.qvx"));
    EXPECT_EQ(back.Datasheet.ColumnNames(), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    EXPECT_EQ(back.Datasheet.Cell(2, 2), "hijklmnop");
    // The export must start with the header row and use CRLF line ends.
    EXPECT_TRUE(fileBytes(dir + "out.csv").startsWith("A,B,C,D,E,F,G,H,I\r\na,b,0,"));

    // Without -o the import goes back into the project itself.
    ASSERT_EQ(datasheet({in, "--import", kData + "semicolon-cp1252.csv"}).status, 0);
    project::TProjectDocument again;
    ASSERT_TRUE(again.File.OpenProject(in));
    EXPECT_NE(again.Datasheet.Cell(1, 1), "kept");
}

TEST(DatasheetCommand, FilesThatCannotBeReadEndWithStatusTwoAndLeaveTheProject) {
    const QString dir = folder();
    const QString in = newProject(dir + "in.qvx");
    // The project's bytes are kept, so each refused command can be shown to leave the file
    // unchanged.
    const QByteArray before = fileBytes(in);
    QFile fake(dir + "fake.mdb");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a database");
    fake.close();

    struct Case {
        const char* what;
        QStringList args;
        int status;
        const char* says;
    };
    // Files that cannot be read must give status 2 and name the file. --table without --import is
    // a command-line mistake and gives status 1.
    const Case cases[] = {
        {"damaged Access file", {in, "--import", dir + "fake.mdb"}, 2, "fake.mdb"},
        {"workbook that is text", {in, "--import", kData + "not-a-workbook.xlsx"}, 2, "not-a-workbook.xlsx"},
        {"missing data file", {in, "--import", dir + "absent.csv"}, 2, "absent.csv"},
        {"missing project",
         {dir + "absent.qvx", "--import", kData + "semicolon-cp1252.csv"},
         2,
         "absent.qvx"},
        {"table without import", {in, "--table", "T"}, 1, "--table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchRun r = datasheet(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(fileBytes(in), before);
    }
}
