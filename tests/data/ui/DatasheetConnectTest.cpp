// "Connect to database ..." and "Refresh data from database" of the datasheet window, end to end:
// the query builder is driven by the test where the user would work in it, over a real project and
// SQLite files the test writes.

#include "common/SqliteFiles.h"
#include "data/DbConnection.h"
#include "data/ui/DatasheetWindow.h"
#include "data/ui/SqlWizard.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::data;

namespace {

QString databasePath(const char* name) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/datasheet-connect/");
    QDir().mkpath(dir);
    const QString path = dir + QString::fromLatin1(name);
    QFile::remove(path);
    test::WriteItemsDatabase(path);
    return path;
}

struct Fixture {
    project::TProjectDocument doc;
    TFM_Datasheet window;
    QStringList errors;
    // What the user does in the builder; its return value is how the builder closes.
    std::function<int(TFM_SQLWizard&)> user;
    int builderRuns = 0;

    Fixture() {
        window.ShowError = [this](const QString& m) { errors << m; };
        window.RunSqlWizard = [this](TFM_SQLWizard& w) {
            ++builderRuns;
            return user ? user(w) : int(QDialog::Rejected);
        };
        window.Attach(doc.File);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    TDatasheet& sheet() { return doc.Datasheet; }
    void connect() { window.Action("MNU_Connect")->trigger(); }
    QString header(int col) {
        return window.GRD_Data->model()->headerData(col - 1, Qt::Horizontal).toString();
    }
};

// The user ticks every field of "items", makes the SQL text and presses OK.
int pickAllItems(TFM_SQLWizard& w, const QString& connectionString) {
    if (w.ConnectionString() != connectionString) w.OpenConnection(connectionString);
    QTreeWidgetItem* all = w.FieldNode("items", TFM_SQLWizard::kSelectAllFields);
    if (TFM_SQLWizard::State(all) != TFM_SQLWizard::tsFieldTicked) w.PressStateImage(all);
    w.MakeSql();
    return QDialog::Accepted;
}

} // namespace

TEST(DatasheetConnect, TheBuildersQueryFillsTheSheetInDatabaseMode) {
    Fixture f;
    const QString cs = "Driver=QSQLITE;Database=" + databasePath("items.sqlite");
    f.sheet().SetCell(1, 1, "typed");
    f.sheet().ClearModified();

    // Cancel in the builder changes nothing.
    f.connect();
    EXPECT_EQ(f.builderRuns, 1);
    EXPECT_EQ(f.doc.File.Info.OwnGridDataFrom, 0);
    EXPECT_EQ(f.sheet().Cell(1, 1), "typed");
    EXPECT_FALSE(f.sheet().Modified());

    f.user = [&](TFM_SQLWizard& w) { return pickAllItems(w, cs); };
    f.connect();
    EXPECT_EQ(f.errors, QStringList{});
    EXPECT_EQ(f.doc.File.Info.OwnGridDataFrom, 1);
    EXPECT_EQ(f.doc.File.Info.ConnectionString, cs);
    EXPECT_EQ(f.doc.File.Info.SqlText, "SELECT  items.*  \nFROM items");
    EXPECT_EQ(f.window.ModeText(), "  Database data");
    EXPECT_EQ(f.sheet().DataRowCount(), 3);
    EXPECT_EQ(f.header(1), "Name");
    EXPECT_EQ(f.header(2), "Code");
    EXPECT_EQ(f.window.GRD_Data->model()->index(2, 0).data().toString(), "Washer");
    EXPECT_FALSE(f.window.GRD_Data->model()->flags(f.window.GRD_Data->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    EXPECT_EQ(f.sheet().ColWidth(0), TGridData::kFixedColWidth);
    EXPECT_TRUE(f.sheet().Modified());
    EXPECT_TRUE(f.doc.File.IsProjectModified());
    EXPECT_TRUE(f.window.Action("MNU_Refresh")->isEnabled());
    EXPECT_FALSE(f.window.Action("MNU_InsertRow")->isEnabled());
    f.window.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/datasheet-connect/query-mode.png"));

    // The same connection and text again: nothing happens.
    f.sheet().ClearModified();
    f.user = [](TFM_SQLWizard&) { return int(QDialog::Accepted); };
    f.connect();
    EXPECT_FALSE(f.sheet().Modified());

    // A query the database refuses: its message, and the sheet as it was.
    f.user = [](TFM_SQLWizard& w) {
        w.mSQL->setPlainText("SELECT Name FROM nowhere");
        return int(QDialog::Accepted);
    };
    f.connect();
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("nowhere")) << f.errors[0].toStdString();
    EXPECT_EQ(f.doc.File.Info.SqlText, "SELECT  items.*  \nFROM items");
    EXPECT_EQ(f.sheet().DataRowCount(), 3);
    EXPECT_EQ(f.window.ModeText(), "  Database data");
    EXPECT_FALSE(f.sheet().Modified());

    // Refresh re-runs the query and shows rows added since.
    test::WriteSqlite(f.sheet().Connection()->Settings().Database,
                      {"INSERT INTO items VALUES ('Hinge', '4006381333962', 5, NULL)"});
    f.window.Action("MNU_Refresh")->trigger();
    EXPECT_EQ(f.sheet().DataRowCount(), 4);
    EXPECT_EQ(f.sheet().CellByName("Name", 4), "Hinge");
    // The builder is one for the window's life, with its design.
    EXPECT_EQ(&f.window.SqlWizard(), &f.window.SqlWizard());
    EXPECT_EQ(f.window.SqlWizard().SqlText(), "SELECT Name FROM nowhere");
    // Its Help goes where the window's own help goes.
    QStringList topics;
    f.window.ShowHelp = [&](const QString& topic) { topics << topic; };
    f.window.SqlWizard().BTN_Help->click();
    EXPECT_EQ(topics, QStringList{"datasheet_sql.htm"});
}

TEST(DatasheetConnect, TheBuilderOpensTheSheetsDatabaseWhenItHasNone) {
    const QString path = databasePath("items2.sqlite");
    const QString cs = "Driver=QSQLITE;Database=" + path;
    Fixture f;
    f.doc.File.SetQuery(cs, "SELECT Code FROM items");
    ASSERT_TRUE(f.sheet().QueryConnected());
    bool connectedWhenShown = false;
    QString shownString;
    f.user = [&](TFM_SQLWizard& w) {
        connectedWhenShown = w.Connected();
        shownString = w.ConnectionString();
        return int(QDialog::Rejected);
    };
    f.connect();
    EXPECT_TRUE(connectedWhenShown);
    EXPECT_EQ(shownString, cs);
    EXPECT_NE(f.window.SqlWizard().TableNode("items"), nullptr);

    // A database the builder cannot open leaves it unconnected; the command still runs.
    Fixture g;
    g.doc.File.SetQuery(cs, "SELECT Code FROM items");
    ASSERT_TRUE(QFile::remove(path));
    g.user = [&](TFM_SQLWizard& w) {
        connectedWhenShown = w.Connected();
        return int(QDialog::Rejected);
    };
    g.connect();
    EXPECT_EQ(g.builderRuns, 1);
    EXPECT_FALSE(connectedWhenShown);
    EXPECT_EQ(g.errors, QStringList{});
}
