/*
 * Checks help page lookup and the one shared help window. FindHelpPage turns a topic name into the
 * path of a readable page, empty when there is none; ShowHelpTopic opens a topic in
 * THelpWindow::Instance, which is reused across calls. The window's back and forward buttons and
 * links inside pages move between pages. A folder named by QUILLMARK_HELP_DIR is searched before
 * the compiled ":/help" pages.
 */
#include "app/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quill::app;

namespace {

QString shownPage() {
    // Only the file name of the browser's current source is compared.
    return QFileInfo(THelpWindow::Instance()->Browser()->source().path()).fileName();
}

} // namespace

TEST(Help, EveryTopicTheProgramOpensIsThere) {
    for (const char* topic :
         {"qvx.htm", "print.htm", "labelsetting.htm", "datasheet.htm", "datasheet_sql.htm", "properties.htm",
          "options.htm", "sequence.htm", "database.htm", "shortcuts.htm", "labdes_barpro.htm",
          "labdes_txtpro.htm", "labdes_picpro.htm", "labdes_edtobj_datasource.htm"}) {
        const QString path = FindHelpPage(QLatin1String(topic));
        EXPECT_FALSE(path.isEmpty()) << topic;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << topic;
        EXPECT_TRUE(f.readAll().contains("<title>")) << topic;
    }
    EXPECT_TRUE(FindHelpPage(QStringLiteral("nosuch.htm")).isEmpty());
    // A relative path that climbs out of the help pages is not found.
    EXPECT_TRUE(FindHelpPage(QStringLiteral("../qvx.htm")).isEmpty());
}

TEST(Help, WindowOpensTopicsAndGoesBackAndForward) {
    QWidget owner;
    ShowHelpTopic(&owner, QStringLiteral("print.htm"));
    THelpWindow* w = THelpWindow::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shownPage(), QStringLiteral("print.htm"));
    EXPECT_EQ(w->Browser()->documentTitle(), QStringLiteral("Printing and preview"));
    auto* contents = w->findChild<QListWidget*>(QStringLiteral("LST_HelpContents"));
    // Each contents item keeps its page name under Qt::UserRole, and the shown page is the current
    // item.
    EXPECT_EQ(contents->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("print.htm"));

    // The old help file's topic path names the same page; the window is reused.
    ShowHelpTopic(&owner, QStringLiteral("C:\\Quillmark\\help.chm::/html\\labelsetting.htm"));
    EXPECT_EQ(THelpWindow::Instance(), w);
    EXPECT_EQ(shownPage(), QStringLiteral("labelsetting.htm"));

    // Back returns to the first page and enables forward.
    w->findChild<QToolButton*>(QStringLiteral("BTN_Help_Back"))->click();
    EXPECT_EQ(shownPage(), QStringLiteral("print.htm"));
    auto* forward = w->findChild<QToolButton*>(QStringLiteral("BTN_Help_Forward"));
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(shownPage(), QStringLiteral("labelsetting.htm"));

    // A link inside a page leads to the page it names.
    w->Browser()->setSource(QUrl(QStringLiteral("options.htm")));
    EXPECT_TRUE(
        w->Browser()->toPlainText().contains(QStringLiteral("Count of Recent Files Listed in File Menu")));
}

TEST(Help, AMissingTopicSaysSo) {
    QWidget owner;
    ShowHelpTopic(&owner, QStringLiteral("nosuch.htm"));
    const QString text = THelpWindow::Instance()->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Help page not found")));
    EXPECT_TRUE(text.contains(QStringLiteral("nosuch.htm")));
    // An empty topic opens the start page, qvx.htm.
    ShowHelpTopic(&owner, QString());
    EXPECT_EQ(shownPage(), QStringLiteral("qvx.htm"));
}

TEST(Help, AFolderOfPagesComesBeforeTheCompiledOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("print.htm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Local printing notes</title></head><body>Ask the office.</body></html>");
    f.close();
    // The variable is set just before the lookups, which read it then.
    qputenv("QUILLMARK_HELP_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(FindHelpPage(QStringLiteral("print.htm")), f.fileName());
    // A page missing from the folder still comes from the compiled resources.
    EXPECT_EQ(FindHelpPage(QStringLiteral("qvx.htm")), QStringLiteral(":/help/qvx.htm"));
    QWidget owner;
    ShowHelpTopic(&owner, QStringLiteral("print.htm"));
    EXPECT_EQ(THelpWindow::Instance()->Browser()->documentTitle(), QStringLiteral("Local printing notes"));
    // Unset so later tests find only the compiled pages.
    qunsetenv("QUILLMARK_HELP_DIR");
}
