// The query builder and its connection dialog driven through their widgets on the offscreen
// platform, over SQLite files the tests write; questions are answered by the test.

#include "data/ui/SqlWizard.h"
#include "common/SqliteFiles.h"
#include "data/DbConnection.h"
#include "data/ui/ConnectionDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::data;

namespace {

// One folder for every output of this file. mkpath leaves existing files in place, so tests remove
// their own files before writing them.
QString outputDir() {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/sql-wizard/");
    QDir().mkpath(dir);
    return dir;
}

// A file of the running test's own, so that tests may run side by side.
QString testFile(const char* suffix) {
    // The running test's name plus the suffix, for example "<TestName>-shop.sqlite".
    return outputDir() +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           QString::fromLatin1(suffix);
}

// A shop: items in groups, and a table whose names are SQL keywords and hold a blank.
QString shopDatabase() {
    // The old file is removed, so the tables are created afresh rather than in a file left by an
    // earlier run.
    const QString path = testFile("-shop.sqlite");
    QFile::remove(path);
    // Three items (two in group 1, one in group 2), two groups and one order row. The preview row
    // counts checked later follow from these.
    test::WriteSqlite(
        path,
        {"CREATE TABLE items (Code TEXT, Name TEXT, Price REAL, GroupId INTEGER)",
         "CREATE TABLE groups (Id INTEGER, Title TEXT)",
         "CREATE TABLE \"order\" (\"group\" TEXT, \"unit price\" REAL)",
         "INSERT INTO items VALUES ('A1', 'Bolt', 0.5, 1)", "INSERT INTO items VALUES ('A2', 'Nut', 0.2, 1)",
         "INSERT INTO items VALUES ('B1', 'Saw', 12.0, 2)", "INSERT INTO groups VALUES (1, 'Fixings')",
         "INSERT INTO groups VALUES (2, 'Tools')", "INSERT INTO \"order\" VALUES ('Tools', 3.5)"});
    return path;
}

// The key=value connection string form used by every test here.
QString sqliteString(const QString& path) {
    return "Driver=QSQLITE;Database=" + path;
}

// A builder whose questions are answered from queues and whose messages are kept.
struct Wizard {
    TFM_SQLWizard w;
    std::deque<bool> answers;
    std::deque<QString> chosenStrings;
    QStringList questions, errors, infos, helps, connectionAsks;

    Wizard() {
        // One answerer serves both question hooks. It records the question and pops the next
        // queued reply; an empty queue answers no.
        const auto answer = [this](const QString& q) {
            questions << q;
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty()) answers.pop_front();
            return yes;
        };
        w.AskYesNo = answer;
        w.AskYesCancel = answer;
        w.ShowError = [this](const QString& m) { errors << m; };
        w.ShowInfo = [this](const QString& m) { infos << m; };
        w.ShowHelp = [this](const QString& t) { helps << t; };
        // The string the dialog was shown is recorded. With nothing queued the same string comes
        // back, which the tests treat as the dialog being cancelled.
        w.AskConnectionString = [this](const QString& current, QString&) {
            connectionAsks << current;
            if (chosenStrings.empty()) return current;
            const QString s = chosenStrings.front();
            chosenStrings.pop_front();
            return s;
        };
    }
    // Looks up the table node, or the field node when a field is given. A missing node fails the
    // current test, but nullptr is still returned, so callers must not rely on it.
    QTreeWidgetItem* node(const QString& table, const QString& field = {}) {
        QTreeWidgetItem* n = field.isEmpty() ? w.TableNode(table) : w.FieldNode(table, field);
        EXPECT_NE(n, nullptr) << table.toStdString() << "." << field.toStdString();
        return n;
    }
    int state(const QString& table, const QString& field = {}) {
        return TFM_SQLWizard::State(node(table, field));
    }
    // Goes through PressStateImage, the same path as a click on the node's state picture.
    void press(const QString& table, const QString& field = {}) { w.PressStateImage(node(table, field)); }
    bool drop(QTableWidget* grid, const QString& table, const QString& field) {
        return w.DropField(grid, node(table, field));
    }
    // The joins tab is hidden rather than removed, so the visibility of its tab index is what
    // tells whether it shows.
    bool joinsShown() { return w.Pag_Query->isTabVisible(w.Pag_Query->indexOf(w.TabJoins)); }
    // Every data row of a grid, its cells joined by "|".
    static QStringList rows(const QTableWidget* grid) {
        QStringList out;
        for (int r = 1; r <= TFM_SQLWizard::DataRowCount(grid); ++r) {
            QStringList cells;
            for (int c = 1; c < grid->columnCount(); ++c)
                cells << TFM_SQLWizard::CellText(grid, r, c);
            out << cells.join(u'|');
        }
        return out;
    }
};

// Short names keep the step tables below readable.
constexpr int T1 = TFM_SQLWizard::tsTableTicked;
constexpr int UN = TFM_SQLWizard::tsUnticked;
constexpr int F3 = TFM_SQLWizard::tsFieldTicked;
constexpr int S4 = TFM_SQLWizard::tsSomeFields;
const char* const kAll = TFM_SQLWizard::kSelectAllFields;

} // namespace

TEST(SqlWizard, ListsTablesWithSelectAllFirstAndEveryNodeUnticked) {
    Wizard f;
    EXPECT_EQ(f.w.windowTitle(), "Database connection");
    // Each test opens its own copy of the shop database, written fresh by shopDatabase.
    f.w.OpenConnection(sqliteString(shopDatabase()));
    ASSERT_TRUE(f.w.Connected());
    QStringList tables;
    for (int i = 0; i < f.w.Tree_Tabels->topLevelItemCount(); ++i)
        tables << f.w.Tree_Tabels->topLevelItem(i)->text(0);
    // Sorted before comparing, so the check does not depend on the order the tree lists tables in.
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"groups", "items", "order"}));
    QTreeWidgetItem* items = f.node("items");
    // The four columns plus the select-all child at index 0 make five children.
    ASSERT_EQ(items->childCount(), 5);
    EXPECT_EQ(items->child(0)->text(0), "* [Select all fields]");
    EXPECT_EQ(items->child(1)->text(0), "Code");
    EXPECT_EQ(items->child(4)->text(0), "GroupId");
    // The iterator walks every node, tables and fields alike.
    for (QTreeWidgetItemIterator it(f.w.Tree_Tabels); *it; ++it)
        EXPECT_EQ(TFM_SQLWizard::State(*it), UN) << (*it)->text(0).toStdString();
    EXPECT_FALSE(f.joinsShown());
    // The pages, grids and controls as the user meets them.
    QStringList pages;
    for (int i = 0; i < f.w.Pag_Query->count(); ++i)
        pages << f.w.Pag_Query->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Jions", "Where", "Sorting", "Browse preview"}));
    EXPECT_EQ(f.w.lbJoins->columnCount(), 5);
    EXPECT_EQ(f.w.lbJoins->horizontalHeaderItem(1)->text(), "Left Field");
    EXPECT_EQ(f.w.lbWhere->horizontalHeaderItem(3)->text(), "Criteria");
    EXPECT_EQ(f.w.lbSort->horizontalHeaderItem(1)->text(), "ASC/DESC");
    // Each grid starts with a single row to drop into.
    for (const QTableWidget* grid :
         {static_cast<QTableWidget*>(f.w.lbJoins), static_cast<QTableWidget*>(f.w.lbWhere),
          static_cast<QTableWidget*>(f.w.lbSort)})
        EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.w.CheckBox1->text(), "&DISTINCT");
    // Every visible button, item view and plain text editor must carry an accessible name. A
    // failure names the widget by object name and class.
    for (QWidget* widget : f.w.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&f.w) &&
            (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
             qobject_cast<QPlainTextEdit*>(widget))) {
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->objectName().toStdString() << " " << widget->metaObject()->className();
        }
    }
}

TEST(SqlWizard, TickingFollowsTheTableSelectAllAndFieldRules) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    struct Step {
        const char* table;
        const char* field; // nullptr: the table node
        int table_, all, code, name;
        bool joins;
    };
    // Each step presses one node, then checks the items table, its select-all child, Code, Name
    // and the joins tab. States carry over from step to step, so the order matters: after the
    // first step only Code is ticked, so select-all reads S4.
    const Step steps[] = {
        {"items", "Code", T1, S4, F3, UN, false},  // one field: select-all shows "some"
        {"items", nullptr, UN, UN, UN, UN, false}, // unticking the table unticks every field
        {"items", kAll, T1, F3, F3, F3, false},    // select-all ticks the fields and the table
        {"items", "Name", T1, S4, F3, UN, false},  // one field off: "some" again
        {"items", kAll, T1, F3, F3, F3, false},    // state 4 pressed ticks all
        {"items", kAll, T1, UN, UN, UN, false},    // all off: the table stays ticked
        {"groups", nullptr, T1, UN, UN, UN, true}, // two tables ticked show "Jions"
        {"items", nullptr, UN, UN, UN, UN, false}, // one left hides it
        {"items", nullptr, T1, UN, UN, UN, true},  // a table alone ticks no field
        {"items", "Code", T1, S4, F3, UN, true},   {"items", "Name", T1, S4, F3, F3, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.table) + "." + (s.field ? s.field : "(table)"));
        f.press(s.table, s.field ? QString(s.field) : QString());
        EXPECT_EQ(f.state("items"), s.table_);
        EXPECT_EQ(f.state("items", kAll), s.all);
        EXPECT_EQ(f.state("items", "Code"), s.code);
        EXPECT_EQ(f.state("items", "Name"), s.name);
        EXPECT_EQ(f.joinsShown(), s.joins);
    }
    // Every field ticked one by one gives select-all 3.
    f.press("items", "Price");
    f.press("items", "GroupId");
    EXPECT_EQ(f.state("items", kAll), F3);
}

TEST(SqlWizard, AMouseClickTicksOnlyOnTheStatePicture) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    QTreeWidgetItem* code = f.node("items", "Code");
    const QRect picture = f.w.Tree_Tabels->StateImageRect(code);
    ASSERT_TRUE(picture.isValid());
    const QRect text = f.w.Tree_Tabels->visualItemRect(code);
    // A click near the right end of the row's text, away from the picture, must leave the field
    // unticked.
    QTest::mouseClick(f.w.Tree_Tabels->viewport(), Qt::LeftButton, {},
                      QPoint(text.right() - 4, text.center().y()));
    EXPECT_EQ(TFM_SQLWizard::State(code), UN);
    // A click on the centre of the state picture ticks the field, and with it its table.
    QTest::mouseClick(f.w.Tree_Tabels->viewport(), Qt::LeftButton, {}, picture.center());
    EXPECT_EQ(TFM_SQLWizard::State(code), F3);
    EXPECT_EQ(f.state("items"), T1);
    // Space ticks the current node as a press on its picture does.
    f.w.Tree_Tabels->setCurrentItem(f.node("groups"));
    QTest::keyClick(f.w.Tree_Tabels, Qt::Key_Space);
    EXPECT_EQ(f.state("groups"), T1);
    EXPECT_TRUE(f.joinsShown());
    f.w.grab().save(outputDir() + "sql-wizard.png");
}

TEST(SqlWizard, DroppedFieldsFillTheGridsByTheirRules) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    struct Drop {
        QTableWidget* grid;
        const char* table;
        const char* field;
        QStringList rows; // the grid afterwards
    };
    // Each entry's rows are the grid's whole content after the drop. The where and sort grids add
    // a row per drop, and the where grid puts AND on the row before. The joins grid first fills
    // the empty right field of its last row: groups.Id after items.GroupId completes
    // "items.GroupId|=|groups.Id|" instead of adding a row.
    const Drop drops[] = {
        {f.w.lbWhere, "items", "Code", {"items.Code|=||"}},
        {f.w.lbWhere, "groups", "Title", {"items.Code|=||AND", "groups.Title|=||"}},
        {f.w.lbJoins, "items", "GroupId", {"items.GroupId|=||"}},
        {f.w.lbJoins, "groups", "Id", {"items.GroupId|=|groups.Id|"}},
        {f.w.lbJoins, "items", "Code", {"items.GroupId|=|groups.Id|AND", "items.Code|=||"}},
        {f.w.lbSort, "items", "Price", {"ASC|items.Price"}},
        {f.w.lbSort, "groups", "Title", {"ASC|items.Price", "ASC|groups.Title"}},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(std::string(d.table) + "." + d.field + " onto " + d.grid->objectName().toStdString());
        EXPECT_TRUE(f.drop(d.grid, d.table, d.field));
        EXPECT_EQ(Wizard::rows(d.grid), d.rows);
        // The dropped field's table is ticked; its fields are not.
        EXPECT_EQ(f.state(d.table), T1);
        EXPECT_EQ(f.state(d.table, kAll), UN);
    }
    EXPECT_TRUE(f.joinsShown());
    // The select-all child and table nodes are refused by every grid and change nothing.
    for (TDropGrid* grid : {f.w.lbJoins, f.w.lbWhere, f.w.lbSort}) {
        const QStringList before = Wizard::rows(grid);
        EXPECT_FALSE(f.drop(grid, "order", kAll));
        EXPECT_FALSE(f.w.DropField(grid, f.node("order")));
        EXPECT_EQ(Wizard::rows(grid), before);
        // Accepts is also checked without dropping: the select-all child is refused, while a plain
        // field of the same table is accepted.
        EXPECT_FALSE(grid->Accepts(f.node("order", kAll)));
        EXPECT_TRUE(grid->Accepts(f.node("order", "group")));
    }
    // The refused drops left the order table unticked.
    EXPECT_EQ(f.state("order"), UN);
    // The field lists of the cell editors hold the ticked tables' fields in tree order.
    QStringList expected;
    // The drops ticked only items and groups, so order is skipped. Child 0 is select-all and is
    // skipped too, which leaves "table.field" for every real column.
    for (int i = 0; i < f.w.Tree_Tabels->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* t = f.w.Tree_Tabels->topLevelItem(i);
        if (t->text(0) == "order") continue;
        for (int c = 1; c < t->childCount(); ++c)
            expected << t->text(0) + "." + t->child(c)->text(0);
    }
    EXPECT_EQ(f.w.FieldReferences(), expected);
}

TEST(SqlWizard, CellEditorsOfferTheListsOfTheirColumn) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    // Pressing the table nodes ticks them without their fields, giving six references: four from
    // items and two from groups.
    f.press("groups");
    f.press("items");
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    const QStringList fields = f.w.FieldReferences();
    ASSERT_EQ(fields.size(), 6);
    struct Case {
        QTableWidget* grid;
        int col;
        QStringList items; // empty: a plain text editor
        bool editable;
    };
    // For each column: the list the editor must offer in order (or none, for a line edit), and
    // whether typing is allowed. The field columns of the where and sort grids take typed text;
    // join fields and every operator column only pick from their list.
    const Case cases[] = {
        {f.w.lbWhere, TFM_SQLWizard::wcField, fields, true},
        {f.w.lbWhere, TFM_SQLWizard::wcEquate, {"=", ">", "<", "<>", ">=", "<="}, false},
        {f.w.lbWhere, TFM_SQLWizard::wcCriteria, {}, true},
        {f.w.lbWhere, TFM_SQLWizard::wcAndOr, {"AND", "OR"}, false},
        {f.w.lbJoins, TFM_SQLWizard::jcLeftField, fields, false},
        {f.w.lbJoins, TFM_SQLWizard::jcEquate, {"=", ">", "<", "<>", ">=", "<="}, false},
        {f.w.lbJoins, TFM_SQLWizard::jcRightField, fields, false},
        {f.w.lbJoins, TFM_SQLWizard::jcAndOr, {"AND", "OR"}, false},
        {f.w.lbSort, TFM_SQLWizard::scAscDesc, {"ASC", "DESC"}, false},
        {f.w.lbSort, TFM_SQLWizard::scField, fields, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString() + " column " + std::to_string(c.col));
        // The grid's tab is made current first, so the grid is visible when its editor opens.
        f.w.Pag_Query->setCurrentWidget(c.grid->parentWidget());
        const QModelIndex index = c.grid->model()->index(0, c.col);
        c.grid->setCurrentIndex(index);
        c.grid->edit(index);
        QWidget* editor = c.grid->indexWidget(index);
        ASSERT_NE(editor, nullptr);
        if (c.items.isEmpty()) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(line, nullptr);
            line->setText("42");
        } else {
            auto* box = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(box, nullptr);
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            EXPECT_EQ(items, c.items);
            EXPECT_EQ(box->isEditable(), c.editable);
            // The last item is chosen, so after Return the cell must hold it. For example, the
            // where operator column ends as "<=".
            box->setCurrentIndex(box->count() - 1);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // View row 0 is data row 1 for CellText.
        EXPECT_EQ(TFM_SQLWizard::CellText(c.grid, 1, c.col), c.items.isEmpty() ? "42" : c.items.back());
    }
    // The row marker column takes no input.
    f.w.Pag_Query->setCurrentWidget(f.w.TabWhere);
    // Asking to edit column 0 must open no editor at all.
    f.w.lbWhere->edit(f.w.lbWhere->model()->index(0, 0));
    EXPECT_EQ(f.w.lbWhere->indexWidget(f.w.lbWhere->model()->index(0, 0)), nullptr);
}

TEST(SqlWizard, DeleteCurrentRowAsksAndEmptiesTheLastRowInsteadOfRemovingIt) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    // Two where rows: items.Code, then items.Name.
    f.drop(f.w.lbWhere, "items", "Code");
    f.drop(f.w.lbWhere, "items", "Name");
    f.w.Pag_Query->setCurrentWidget(f.w.TabWhere);
    // Row 0 is current, so the confirmed deletion removes items.Code and leaves items.Name.
    f.w.lbWhere->setCurrentCell(0, 1);
    QAction* command = f.w.PopupMenu1->findChild<QAction*>("MNU_DeleteRow");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Delete current row");

    f.answers = {false};
    command->trigger();
    EXPECT_EQ(f.questions, QStringList{"Are you sure delete this row?"});
    EXPECT_EQ(Wizard::rows(f.w.lbWhere).size(), 2);

    f.answers = {true};
    command->trigger();
    EXPECT_EQ(Wizard::rows(f.w.lbWhere), QStringList{"items.Name|=||"});
    // Deleting the only row left empties its cells instead, so the grid keeps one blank row,
    // "|||".
    f.answers = {true};
    command->trigger();
    EXPECT_EQ(Wizard::rows(f.w.lbWhere), QStringList{"|||"});
    // Only the grid of the current page is touched.
    f.drop(f.w.lbSort, "items", "Code");
    f.answers = {true};
    command->trigger();
    EXPECT_EQ(Wizard::rows(f.w.lbSort), QStringList{"ASC|items.Code"});
}

TEST(SqlWizard, MakeSqlWritesTheTextOfTheTreeAndGridsAndItRuns) {
    Wizard f;
    f.w.OpenConnection(sqliteString(shopDatabase()));
    // Tables in the tree's order, for the expected texts.
    const bool itemsFirst = f.w.Tree_Tabels->indexOfTopLevelItem(f.node("items")) <
                            f.w.Tree_Tabels->indexOfTopLevelItem(f.node("groups"));
    const QString both = itemsFirst ? "items, groups" : "groups, items";
    struct Case {
        const char* name;
        std::function<void(Wizard&)> design;
        QString sql;
        int rows; // what Test SQL shows
    };
    // Row counts follow from the data. Items alone gives 3; items with groups and no join gives 3
    // × 2 = 6; the join plus Price > 0.3 keeps Bolt (0.5) and Saw (12.0), 2; Id=1 OR Title='Tools'
    // keeps both groups, 2; order has 1 row. The texts keep the builder's spacing: two blanks
    // after SELECT without DISTINCT, and "DISTINCT " in that place with it.
    const Case cases[] = {
        {"one table with select-all", [](Wizard& w) { w.press("items", kAll); },
         "SELECT  items.*  \nFROM items", 3},
        {"some fields",
         [](Wizard& w) {
             w.press("items", "Name");
             w.press("items", "Code");
         },
         "SELECT  items.Code, items.Name \nFROM items", 3},
        {"a table without fields is in FROM only",
         [](Wizard& w) {
             w.press("items", "Name");
             w.press("groups");
         },
         QString("SELECT  items.Name \nFROM ") + both, 6},
        {"a join and a condition",
         [](Wizard& w) {
             w.press("items", "Name");
             w.press("groups", "Title");
             w.drop(w.w.lbJoins, "items", "GroupId");
             w.drop(w.w.lbJoins, "groups", "Id");
             w.drop(w.w.lbWhere, "items", "Price");
             // The drop already put "=" in the operator cell, so its text is changed. The empty
             // criteria cell gets a new item instead.
             w.w.lbWhere->item(0, TFM_SQLWizard::wcEquate)->setText(">");
             w.w.lbWhere->setItem(0, TFM_SQLWizard::wcCriteria, new QTableWidgetItem("0.3"));
         },
         QString(itemsFirst ? "SELECT  items.Name, groups.Title \n" : "SELECT  groups.Title, items.Name \n") +
             "FROM " + both + "\nWHERE (\n (items.GroupId=groups.Id) \n AND  (items.Price>0.3) \n)",
         2},
        {"conditions with OR, sorting with DESC and DISTINCT",
         [](Wizard& w) {
             w.press("groups", kAll);
             w.drop(w.w.lbWhere, "groups", "Id");
             w.w.lbWhere->setItem(0, TFM_SQLWizard::wcCriteria, new QTableWidgetItem("1"));
             w.drop(w.w.lbWhere, "groups", "Title");
             // The second drop added AND to row 0; it is changed to OR.
             w.w.lbWhere->item(0, TFM_SQLWizard::wcAndOr)->setText("OR");
             w.w.lbWhere->setItem(1, TFM_SQLWizard::wcCriteria, new QTableWidgetItem("'Tools'"));
             w.drop(w.w.lbSort, "groups", "Title");
             // Blanks and lower case are set here; the expected text reads "DESC".
             w.w.lbSort->item(0, TFM_SQLWizard::scAscDesc)->setText(" desc ");
             w.w.CheckBox1->setChecked(true);
         },
         "SELECT DISTINCT groups.*  \nFROM groups\nWHERE (\n (groups.Id=1) OR (groups.Title='Tools') \n)\n"
         "ORDER BY groups.Title DESC",
         2},
        {"names that are keywords or hold a blank are quoted",
         [](Wizard& w) {
             w.press("order", "unit price");
             w.drop(w.w.lbWhere, "order", "group");
             w.w.lbWhere->setItem(0, TFM_SQLWizard::wcCriteria, new QTableWidgetItem("'Tools'"));
             w.drop(w.w.lbSort, "order", "unit price");
         },
         "SELECT  \"order\".\"unit price\" \nFROM \"order\"\nWHERE (\n (\"order\".\"group\"='Tools') \n)\n"
         "ORDER BY \"order\".\"unit price\"",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wizard for each case, so tick states and grid rows from one case do not leak
        // into the next.
        Wizard w;
        w.w.OpenConnection(sqliteString(testFile("-shop.sqlite")));
        c.design(w);
        w.w.BTN_MakeSQL->click();
        EXPECT_EQ(w.w.mSQL->toPlainText(), c.sql);
        w.w.BTN_TestSQL->click();
        EXPECT_EQ(w.errors, QStringList{});
        EXPECT_EQ(w.w.Pag_Query->currentWidget(), w.w.TabPreview);
        EXPECT_EQ(w.w.Preview()->rowCount(), c.rows);
    }
}

TEST(SqlWizard, TestSqlShowsRowsAsTheGridScrollsOrTheDatabasesMessage) {
    Wizard f;
    const QString path = testFile("-many.sqlite");
    QFile::remove(path);
    test::WriteSqlite(path,
                      {"CREATE TABLE n (i INTEGER)",
                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
                       "INSERT INTO n SELECT x FROM c"});
    // Blank text runs nothing.
    EXPECT_FALSE(f.w.TestSql());
    f.w.mSQL->setPlainText("SELECT i FROM n");
    EXPECT_FALSE(f.w.TestSql());
    ASSERT_EQ(f.errors.size(), 1) << "no connection yet";
    f.errors.clear();

    f.w.OpenConnection(sqliteString(path));
    f.w.show();
    ASSERT_TRUE(f.w.TestSql());
    EXPECT_EQ(f.w.Pag_Query->currentWidget(), f.w.TabPreview);
    // The first rows are there; the rest waits until the grid scrolls to them.
    EXPECT_GT(f.w.Preview()->rowCount(), 10);
    EXPECT_LT(f.w.Preview()->rowCount(), 20000);
    EXPECT_TRUE(f.w.Preview()->canFetchMore());
    EXPECT_EQ(f.w.Preview()->data(f.w.Preview()->index(0, 0)).toInt(), 1);
    f.w.DBGrid1->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(f.w.Preview()->rowCount(), 256);
    // Preview cells carry no editable flag.
    EXPECT_FALSE(f.w.DBGrid1->model()->flags(f.w.Preview()->index(0, 0)) & Qt::ItemIsEditable);

    // The misspelled keyword makes SQLite refuse the text. Its message, which contains "syntax
    // error", goes to ShowError, and the preview is left with no rows.
    f.w.mSQL->setPlainText("SELEC i FROM n");
    EXPECT_FALSE(f.w.TestSql());
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("syntax error")) << f.errors[0].toStdString();
    EXPECT_EQ(f.w.Preview()->rowCount(), 0);
}

TEST(SqlWizard, OkRefusesABlankTextAndCancelKeepsTheDesign) {
    Wizard f;
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    // OK is enabled by any text at all, whitespace included. The click then refuses
    // whitespace-only text with an info message and keeps the dialog open and not accepted.
    EXPECT_FALSE(f.w.BTN_OK->isEnabled());
    f.w.mSQL->setPlainText("  \n\t\n ");
    EXPECT_TRUE(f.w.BTN_OK->isEnabled());
    f.w.BTN_OK->click();
    EXPECT_EQ(f.infos, QStringList{"SQL query command is blank! "});
    EXPECT_TRUE(f.w.isVisible());
    EXPECT_NE(f.w.result(), QDialog::Accepted);

    f.w.mSQL->setPlainText("SELECT 1");
    f.w.BTN_OK->click();
    EXPECT_EQ(f.w.result(), QDialog::Accepted);
    EXPECT_EQ(f.w.SqlText(), "SELECT 1");

    // The same window is shown again. Escape rejects it, but the text stays.
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    QTest::keyClick(&f.w, Qt::Key_Escape);
    EXPECT_EQ(f.w.result(), QDialog::Rejected);
    EXPECT_EQ(f.w.SqlText(), "SELECT 1") << "the window keeps its state between uses";

    // Help hands over the name of its topic page.
    f.w.BTN_Help->click();
    EXPECT_EQ(f.helps, QStringList{"datasheet_sql.htm"});
}

TEST(SqlWizard, DatabaseAsksBeforeLosingTheDesignAndStartsAfresh) {
    Wizard f;
    const QString shop = sqliteString(shopDatabase());
    const QString other = testFile("-other.sqlite");
    QFile::remove(other);
    // A second database with a single table, labels, to switch to.
    test::WriteSqlite(other, {"CREATE TABLE labels (Text TEXT)"});

    // No connection yet: no warning, the dialog starts blank.
    f.chosenStrings = {shop};
    f.w.BTN_Database->click();
    EXPECT_EQ(f.questions, QStringList{});
    EXPECT_EQ(f.connectionAsks, QStringList{""});
    EXPECT_EQ(f.w.ConnectionString(), shop);
    ASSERT_NE(f.w.TableNode("items"), nullptr);

    // A design in all three grids plus SQL text, which the next presses may discard.
    f.drop(f.w.lbWhere, "items", "Code");
    f.drop(f.w.lbWhere, "items", "Name");
    f.drop(f.w.lbSort, "items", "Code");
    f.drop(f.w.lbJoins, "items", "Code");
    f.w.BTN_MakeSQL->click();

    // No: nothing asked further, nothing lost.
    f.answers = {false};
    f.w.BTN_Database->click();
    EXPECT_EQ(f.questions, QStringList{"If you proceed the existing design will be lost, Proceed?"});
    EXPECT_EQ(f.connectionAsks.size(), 1);
    EXPECT_EQ(Wizard::rows(f.w.lbWhere).size(), 2);

    // Yes, then the dialog cancelled (the same string back): nothing changes.
    f.answers = {true};
    f.w.BTN_Database->click();
    EXPECT_EQ(f.connectionAsks.back(), shop);
    EXPECT_EQ(Wizard::rows(f.w.lbWhere).size(), 2);
    EXPECT_FALSE(f.w.SqlText().isEmpty());

    // Yes and another database: grids back to one empty row, text cleared, the new tables listed.
    f.answers = {true};
    f.chosenStrings = {sqliteString(other)};
    f.w.BTN_Database->click();
    EXPECT_EQ(f.w.ConnectionString(), sqliteString(other));
    for (const QTableWidget* grid :
         {static_cast<QTableWidget*>(f.w.lbJoins), static_cast<QTableWidget*>(f.w.lbWhere),
          static_cast<QTableWidget*>(f.w.lbSort)}) {
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(Wizard::rows(grid).front().remove(u'|'), "");
    }
    EXPECT_EQ(f.w.SqlText(), "");
    // With one table the joins tab is hidden, so the where tab is the first page shown.
    EXPECT_EQ(f.w.Pag_Query->currentWidget(), f.w.TabWhere) << "the first page shown (Jions is hidden)";
    ASSERT_EQ(f.w.Tree_Tabels->topLevelItemCount(), 1);
    EXPECT_EQ(f.w.Tree_Tabels->topLevelItem(0)->text(0), "labels");
    EXPECT_EQ(f.errors, QStringList{});

    // A file that is not there: the reason is shown, no empty database is made, the tree is empty.
    const QString missing = testFile("-missing.sqlite");
    QFile::remove(missing);
    f.answers = {true};
    f.chosenStrings = {sqliteString(missing)};
    f.w.BTN_Database->click();
    EXPECT_FALSE(f.w.Connected());
    EXPECT_EQ(f.w.Tree_Tabels->topLevelItemCount(), 0);
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("does not exist")) << f.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // Once the file is there, choosing the same string again connects without a reset.
    QFile::copy(other, missing);
    f.answers = {true};
    f.w.BTN_Database->click();
    EXPECT_TRUE(f.w.Connected());
    EXPECT_EQ(f.w.Tree_Tabels->topLevelItemCount(), 1);
}

TEST(ConnectionDialog, BuildsAndReadsBackEachKindOfString) {
    struct Case {
        const char* name;
        std::function<void(TFM_ConnectionDialog&)> fill;
        QString string;
        TFM_ConnectionDialog::TKind kind;
    };
    // A ';' in a file name is wrapped in braces so it does not split the string. Postgres without
    // a host leaves out Host and keeps port 5432. The password is never written. ODBC text is
    // trimmed at both ends.
    const Case cases[] = {
        {"SQLite file",
         [](TFM_ConnectionDialog& d) {
             d.SetKind(TFM_ConnectionDialog::dkSqlite);
             d.EDT_File->setText("/data/shop.sqlite");
         },
         "Driver=QSQLITE;Database=/data/shop.sqlite", TFM_ConnectionDialog::dkSqlite},
        {"SQLite file whose name holds ';'",
         [](TFM_ConnectionDialog& d) {
             d.SetKind(TFM_ConnectionDialog::dkSqlite);
             d.EDT_File->setText("/data/a;b.sqlite");
         },
         "Driver=QSQLITE;Database={/data/a;b.sqlite}", TFM_ConnectionDialog::dkSqlite},
        {"PostgreSQL server, password left out",
         [](TFM_ConnectionDialog& d) {
             d.SetKind(TFM_ConnectionDialog::dkPostgres);
             d.EDT_Host->setText("db.example.org");
             d.SEDT_Port->setValue(5433);
             d.EDT_Database->setText("stock");
             d.EDT_User->setText("labels");
             d.EDT_Password->setText("secret");
         },
         "Driver=QPSQL;Host=db.example.org;Port=5433;Database=stock;User=labels",
         TFM_ConnectionDialog::dkPostgres},
        {"PostgreSQL on the local socket",
         [](TFM_ConnectionDialog& d) {
             d.SetKind(TFM_ConnectionDialog::dkPostgres);
             d.EDT_Database->setText("stock");
         },
         "Driver=QPSQL;Port=5432;Database=stock", TFM_ConnectionDialog::dkPostgres},
        {"ODBC string",
         [](TFM_ConnectionDialog& d) {
             d.SetKind(TFM_ConnectionDialog::dkOdbc);
             d.EDT_Odbc->setText(" Driver={PostgreSQL Unicode};Server=localhost;Database=stock; ");
         },
         "Driver={PostgreSQL Unicode};Server=localhost;Database=stock;", TFM_ConnectionDialog::dkOdbc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFM_ConnectionDialog d;
        c.fill(d);
        EXPECT_EQ(d.ConnectionString(), c.string);
        EXPECT_FALSE(d.ConnectionString().contains("secret"));
        // The string reads back into the same fields of a dialog that showed something else.
        TFM_ConnectionDialog back;
        back.SetKind(c.kind == TFM_ConnectionDialog::dkOdbc ? TFM_ConnectionDialog::dkSqlite
                                                            : TFM_ConnectionDialog::dkOdbc);
        back.EDT_Host->setText("old");
        back.SetConnectionString(c.string);
        EXPECT_EQ(back.Kind(), c.kind);
        EXPECT_EQ(back.ConnectionString(), c.string);
        // ODBC strings are passed through as typed, so only the other kinds go through
        // ParseConnectionString.
        if (c.kind != TFM_ConnectionDialog::dkOdbc) {
            EXPECT_NO_THROW(ParseConnectionString(c.string));
        }
    }
    // Keys the dialog has no field for are dropped when it reads a string back.
    TFM_ConnectionDialog d;
    // Keys match regardless of case. Port "x" is no number, so 5432 stands. The password and
    // sslmode keys are dropped, and the password field stays empty.
    d.SetConnectionString("driver=qpsql;host=h;port=x;database=d;password=p;sslmode=require");
    EXPECT_EQ(d.Kind(), TFM_ConnectionDialog::dkPostgres);
    EXPECT_EQ(d.ConnectionString(), "Driver=QPSQL;Host=h;Port=5432;Database=d");
    EXPECT_EQ(d.EDT_Password->text(), "");
}

TEST(ConnectionDialog, TestConnectionSaysWhetherTheDatabaseOpens) {
    TFM_ConnectionDialog d;
    QStringList errors, infos;
    d.ShowError = [&](const QString& m) { errors << m; };
    d.ShowInfo = [&](const QString& m) { infos << m; };
    // A missing file must give one "does not exist" error and must not be created by the test.
    const QString missing = testFile("-not-there.sqlite");
    QFile::remove(missing);
    d.SetConnectionString(sqliteString(missing));
    d.BTN_Test->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("does not exist")) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    d.SetConnectionString(sqliteString(shopDatabase()));
    // The shop database holds three tables, so the info message must mention "3 table".
    EXPECT_TRUE(d.TestConnection());
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains("3 table")) << infos[0].toStdString();

    // The file chooser fills the path; OK refuses a string without a database.
    d.ChooseFile = [](const QString&) { return QStringLiteral("/chosen/file.db"); };
    d.BTN_Browse->click();
    EXPECT_EQ(d.EDT_File->text(), "/chosen/file.db");
    // OK with an empty SQLite path reports a second error and keeps the dialog open. A Postgres
    // kind with a database and a user then lets OK accept.
    d.EDT_File->clear();
    d.show();
    d.BTN_OK->click();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(d.isVisible());
    d.SetKind(TFM_ConnectionDialog::dkPostgres);
    d.EDT_Database->setText("stock");
    d.EDT_User->setText("labels");
    d.grab().save(outputDir() + "connection-dialog.png");
    d.BTN_OK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}
