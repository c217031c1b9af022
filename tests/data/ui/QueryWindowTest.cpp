// The datasheet window over a query: records come in as the view scrolls, and a server that
// refuses the login gets its password from the "Database password" dialog.

#include "data/ui/DatasheetWindow.h"
#include "data/ui/PasswordDialog.h"
#include "draw/BarcodeShape.h"
#include "project/ProjectFile.h"

#include "common/PostgresServer.h"
#include "common/SqliteFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::data;

namespace {

// Removing the folder and then recreating it means each run starts in an empty folder that always
// exists, so files from an earlier run cannot sway the results. Returns the absolute path.
QString outputDir(const char* name) {
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/query-window/") + QString::fromLatin1(name));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

// A project document with a datasheet window attached to its file. Errors and infos the window
// reports are collected in lists, not shown, so tests can check them.
struct Fixture {
    project::TProjectDocument doc;
    TFM_Datasheet window;
    QStringList errors, infos;

    Fixture() {
        // The message hooks are set before Attach, so a message raised while attaching already
        // lands in the lists.
        window.ShowError = [this](const QString& m) { errors << m; };
        window.ShowInfo = [this](const QString& m) { infos << m; };
        window.Attach(doc.File);
        // Showing the window and waiting until it is exposed gives the grid a real viewport, which
        // the scroll checks below need.
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The grid's model holds only what has been read so far, so this count can be below the
    // query's total.
    int viewRows() const { return window.GRD_Data->model()->rowCount(); }
};

// Answers the "Database password" dialogs as they come, in turn: a password, or nothing for
// Cancel. Each dialog's message goes to `shown`.
class PasswordAnswers {
public:
    // The dialogs open while the test is blocked inside a call such as OpenProject or a Refresh
    // trigger. Only a timer run by the event loop can reach them then, so the queue is polled
    // every 5 ms.
    PasswordAnswers(std::vector<std::optional<QString>> answers, QStringList* shown = nullptr)
        : m_answers(std::move(answers)), m_shown(shown) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start(5);
    }
    // A queued answer whose dialog never appeared leaves this false.
    bool AllUsed() const { return m_next == m_answers.size(); }

private:
    void answer() {
        auto* dialog = qobject_cast<TFM_DbPassword*>(QApplication::activeModalWidget());
        // The "answered" property marks a dialog already handled. A second timer tick before the
        // dialog closes then does not type into it or click it again.
        if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool()) return;
        dialog->setProperty("answered", true);
        // An extra dialog is rejected rather than left open. The blocked call then returns, and
        // the test ends with a failure instead of hanging.
        if (m_next >= m_answers.size()) {
            ADD_FAILURE() << "a password dialog more than expected";
            dialog->reject();
            return;
        }
        // Each dialog must hide what is typed and start blank, so no password is shown or carried
        // over from an earlier ask.
        EXPECT_EQ(dialog->EDT_Password->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog->EDT_Password->text().isEmpty());
        if (m_shown) *m_shown << dialog->LAB_Message->text();
        // For a look at the dialog as the user sees it.
        dialog->grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/query-window/password-dialog.png"));
        // The index moves on before any click. AllUsed is therefore already true when the last
        // click lets the blocked call return to the test.
        const std::optional<QString> password = m_answers[m_next++];
        // The dialogs after these are for the next answerer.
        if (AllUsed()) m_poll.stop();
        // A password is typed key by key and confirmed with OK. An empty optional presses Cancel
        // instead.
        if (password) {
            QTest::keyClicks(dialog->EDT_Password, *password);
            dialog->findChild<QPushButton*>(QStringLiteral("BTN_OK"))->click();
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("BTN_Cancel"))->click();
        }
    }
    // Replies in dialog order; std::nullopt stands for Cancel.
    std::vector<std::optional<QString>> m_answers;
    std::size_t m_next = 0;
    // Collects each dialog's message; null when the test does not look at messages.
    QStringList* m_shown;
    // Started in the constructor and stopped once the queue is used up.
    QTimer m_poll;
};

} // namespace

TEST(QueryWindow, RecordsComeInAsTheViewScrollsDown) {
    const QString folder = outputDir("scroll");
    const QString db = folder + QStringLiteral("/numbers.db");
    // 20000 rows is far more than the first fetch, so the lazy loading shows in the counts. Every
    // 1000th row gets the code 'bad!', giving 20000 / 1000 = 20 bad rows for the barcode check.
    const int total = 20000;
    // The SQL's modulo sign is written "%%" and turned into a single "%" only after arg() has
    // filled in %1. The recursive CTE writes n from 1 to total, with code 'ITEM' || n for the
    // other rows.
    test::WriteSqlite(
        db, {"CREATE TABLE numbers (n INTEGER, code TEXT)",
             QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                            "INSERT INTO numbers SELECT n, CASE WHEN n %% 1000 = 0 THEN 'bad!' ELSE "
                            "'ITEM' || n END FROM s")
                 .arg(total)
                 .replace(QStringLiteral("%%"), QStringLiteral("%"))});
    Fixture f;
    f.doc.File.SetQuery(QStringLiteral("Driver=QSQLITE;Database=") + db,
                        QStringLiteral("SELECT n, code FROM numbers ORDER BY n"));
    f.window.UpdateMode();
    // Pending events run before counting, so rows that reach the grid through queued work are
    // included.
    QApplication::processEvents();
    // The first screens only.
    EXPECT_EQ(f.viewRows(), TDatasheet::kFirstFetch);
    EXPECT_LT(f.doc.Datasheet.LoadedRowCount(), total + 1);

    // Scrolling to the end of what is shown brings the next block.
    f.window.GRD_Data->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(f.viewRows(), TDatasheet::kFirstFetch);
    EXPECT_LT(f.viewRows(), total);
    // Rows are ordered by n, so zero-based row r holds n = r + 1. For example, with 300 rows
    // shown, row 299 must read "ITEM300".
    EXPECT_EQ(f.window.GRD_Data->model()->index(f.viewRows() - 1, 1).data().toString(),
              QStringLiteral("ITEM%1").arg(f.viewRows()));

    // Find reads on until its hit, and the view goes there.
    f.window.FindNext(QStringLiteral("ITEM15001"));
    EXPECT_TRUE(f.infos.isEmpty());
    EXPECT_GE(f.viewRows(), 15001);
    EXPECT_EQ(f.window.GRD_Data->currentIndex().row(), 15000);
    EXPECT_EQ(f.window.GRD_Data->currentIndex().data().toString(), QStringLiteral("ITEM15001"));

    // A bound Code 39 barcode refuses "bad!": the count covers every record of the query.
    f.doc.Canvas.AppendShape(
        draw::CreateShapeFromMarkup("<Barcode><Figure Left='-1' Top='-0.5' Right='1' Bottom='0.5'/>"
                                    "<DataProperty DataValue='A' DataExpression='code' DataOrigin='1'/>"
                                    "<BarcodeProperty BarType='CODE39'></BarcodeProperty></Barcode>",
                                    &f.doc.Canvas));
    // The check is rerun and finished before the count is read. The expected 20 is 20000 / 1000,
    // which counts rows the view never fetched.
    f.window.RecheckLabel();
    f.window.FinishCheckNow();
    EXPECT_EQ(f.window.BadRowCount(), total / 1000);

    // Refresh from the top starts over with the first screens; closing builds the whole print list.
    f.window.GRD_Data->setCurrentIndex(f.window.GRD_Data->model()->index(0, 0));
    f.window.Action(QStringLiteral("MNU_Refresh"))->trigger();
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(f.viewRows(), TDatasheet::kFirstFetch);
    // Closing with Accepted must build the print list from all 20000 records, not just from the
    // rows loaded into the view.
    f.window.done(QDialog::Accepted);
    EXPECT_EQ(f.doc.Datasheet.PrintList().size(), static_cast<std::size_t>(total));
}

TEST(QueryWindow, ClosingLeavesTheRestOfTheRecordsToTheFirstJob) {
    const QString folder = outputDir("close");
    const QString db = folder + QStringLiteral("/numbers.db");
    // Three fetch blocks leave records unread after the first screens, so closing early has
    // something left over.
    const int total = 3 * TDatasheet::kFetchBlock;
    test::WriteSqlite(db,
                      {"CREATE TABLE numbers (n INTEGER)",
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                                      "n < %1) INSERT INTO numbers SELECT n FROM s")
                           .arg(total)});
    Fixture f;
    f.doc.File.SetQuery(QStringLiteral("Driver=QSQLITE;Database=") + db,
                        QStringLiteral("SELECT n FROM numbers ORDER BY n"));
    f.window.UpdateMode();
    QApplication::processEvents();
    // Closing right after the first fetch leaves records unread: PrintListPending and CanFetchMore
    // are both true. Asking for PrintList then reads the rest (3 × kFetchBlock records), after
    // which nothing is left to fetch.
    f.window.done(QDialog::Accepted);
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    EXPECT_TRUE(f.doc.Datasheet.PrintListPending());
    EXPECT_TRUE(f.doc.Datasheet.CanFetchMore());
    EXPECT_EQ(f.doc.Datasheet.PrintList().size(), static_cast<std::size_t>(total));
    EXPECT_FALSE(f.doc.Datasheet.CanFetchMore());
}

TEST(QueryWindow, TheWindowAsksForTheServersPassword) {
    test::PostgresServer server;
    QUILL_REQUIRE_POSTGRES(server);
    // The password user is given read access to the table that the saved query selects from.
    server.Exec({"CREATE TABLE items (name TEXT, code TEXT)",
                 "INSERT INTO items VALUES ('Bolt', '4006381333931'), ('Nut', '4006381333948')",
                 "GRANT SELECT ON items TO keeper"});
    const QString folder = outputDir("password");
    const QString file = folder + QStringLiteral("/server.qvx");
    const QString connection =
        server.QtConnectionString(QString::fromLatin1(test::PostgresServer::kPasswordUser));
    const QString password = QString::fromLatin1(test::PostgresServer::kPassword);
    {
        project::TProjectDocument doc;
        doc.File.DatasheetPart().PasswordFor = [&](const QString&) { return password; };
        doc.File.SetQuery(connection, QStringLiteral("SELECT name, code FROM items ORDER BY name"));
        doc.File.SaveProject(file);
    }

    // Opening asks; the dialog names the server's refusal and never the password.
    {
        Fixture f;
        QStringList dialogs;
        // The answerer must exist before OpenProject, since the dialog opens while OpenProject is
        // still running.
        PasswordAnswers answers({password}, &dialogs);
        ASSERT_TRUE(f.doc.File.OpenProject(file));
        EXPECT_TRUE(answers.AllUsed());
        ASSERT_EQ(dialogs.size(), 1);
        const QString shown = dialogs.front();
        EXPECT_TRUE(shown.contains(QStringLiteral("password"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("keeper"))) << shown.toStdString();
        // Two rows ordered by name, "Bolt" then "Nut", so zero-based row 1 holds "Nut".
        EXPECT_EQ(f.doc.Datasheet.QueryRecordCount(), 2);
        f.window.UpdateMode();
        EXPECT_EQ(f.window.ModeText(), QStringLiteral("  Database data"));
        EXPECT_EQ(f.viewRows(), 2);
        EXPECT_EQ(f.window.GRD_Data->model()->index(1, 0).data().toString(), QStringLiteral("Nut"));
        // Refresh logs in with the password in memory: no dialog.
        f.window.Action(QStringLiteral("MNU_Refresh"))->trigger();
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
        EXPECT_EQ(f.viewRows(), 2);
        // Every line edit left in the application is checked, so the typed password lingers in
        // none of them.
        for (auto* edit : QApplication::allWidgets()) {
            if (auto* line = qobject_cast<QLineEdit*>(edit)) {
                EXPECT_NE(line->text(), password);
            }
        }
    }
    // Cancel: the project opens with an empty datasheet in query mode; Refresh asks again.
    {
        Fixture f;
        // Cancelling the only ask still lets OpenProject succeed. The grid is expected to show 1
        // row here, against 2 after a successful login.
        PasswordAnswers cancel({std::nullopt});
        ASSERT_TRUE(f.doc.File.OpenProject(file));
        EXPECT_TRUE(cancel.AllUsed());
        EXPECT_EQ(f.doc.File.Info.OwnGridDataFrom, 1);
        EXPECT_FALSE(f.doc.Datasheet.QueryConnected());
        f.window.UpdateMode();
        EXPECT_EQ(f.window.ModeText(), QStringLiteral("  Database data"));
        EXPECT_EQ(f.viewRows(), 1);
        // A wrong password is expected to bring the dialog back, so two answers are queued:
        // "wrong", then Cancel.
        PasswordAnswers wrongThenCancel({QStringLiteral("wrong"), std::nullopt});
        f.window.Action(QStringLiteral("MNU_Refresh"))->trigger();
        EXPECT_TRUE(wrongThenCancel.AllUsed());
        // Cancel is the user's choice, not an error to report.
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
        // A new answerer is needed for each call, since the one before stopped its timer once its
        // queue ran out.
        PasswordAnswers right({password});
        f.window.Action(QStringLiteral("MNU_Refresh"))->trigger();
        EXPECT_TRUE(right.AllUsed());
        EXPECT_EQ(f.doc.Datasheet.QueryRecordCount(), 2);
        EXPECT_EQ(f.viewRows(), 2);
    }
}
