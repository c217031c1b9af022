// The datasheet window driven through its menus, keys and dialogs on the offscreen platform, over
// a real project (canvas, datasheet, project file); questions to the user are answered by the test.

#include "data/ui/DatasheetWindow.h"
#include "data/ui/FindDialog.h"
#include "data/ui/SequenceDialog.h"
#include "data/ui/TableChooser.h"
#include "draw/BarcodeShape.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::data;

namespace {

// This folder holds checked-in inputs such as the Access database and the broken workbook, which
// the tests only read.
const QString kFixtures = QStringLiteral(QUILL_TEST_FIXTURES "/data/");

// The returned path ends in a slash, so callers append a bare file name.
QString outputDir() {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/datasheet-window/");
    QDir().mkpath(dir);
    return dir;
}

// Truncate makes reruns replace the old content. The QFile goes out of scope, closing and flushing
// the file before any caller opens the returned path.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = outputDir() + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// A window over a fresh project whose questions are answered from queues and whose messages are kept.
struct Fixture {
    // Members are built in declaration order and destroyed in reverse. The document therefore
    // exists before the window attaches to doc.File, and it outlives the window.
    project::TProjectDocument doc;
    TFM_Datasheet window;
    // Each Confirm call takes one answer from the front. An empty queue answers No, so a question
    // the test did not expect never agrees to anything.
    std::deque<bool> confirmAnswers;
    // A std::nullopt entry, like an empty queue, acts as Cancel in the text prompt.
    std::deque<std::optional<QString>> textAnswers;
    // questions records every prompt of both kinds in the order asked. Tests can check the exact
    // wording, or check that nothing was asked.
    QStringList questions, errors, infos;

    Fixture() {
        window.Confirm = [this](const QString& q) {
            questions << q;
            const bool yes = !confirmAnswers.empty() && confirmAnswers.front();
            if (!confirmAnswers.empty()) confirmAnswers.pop_front();
            return yes;
        };
        window.AskText = [this](const QString& title, const QString& prompt,
                                const QString& text) -> std::optional<QString> {
            // The title, prompt and default text are joined with " | "; the column-name test
            // matches that exact form.
            questions << title + " | " + prompt + " | " + text;
            if (textAnswers.empty()) return std::nullopt;
            auto answer = textAnswers.front();
            textAnswers.pop_front();
            return answer;
        };
        window.ShowError = [this](const QString& m) { errors << m; };
        window.ShowInfo = [this](const QString& m) { infos << m; };
        window.Attach(doc.File);
        window.show();
        window.activateWindow();
        // Key clicks go to the focused grid, so the tests need the window active, not just
        // exposed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    TDatasheet& sheet() { return doc.Datasheet; }
    void trigger(const char* action) {
        QAction* a = window.Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void key(Qt::Key k) {
        // The grid takes focus first so that F2, F3, F5 and F6 reach the window's handlers through
        // it.
        window.GRD_Data->setFocus();
        QTest::keyClick(window.GRD_Data, k);
    }
    // col and row are 1-based like the datasheet's own numbering, while model indices start at 0.
    // For example, select(2, 3) makes index(2, 1) current.
    void select(int col, int row) {
        window.GRD_Data->setCurrentIndex(window.GRD_Data->model()->index(row - 1, col - 1));
    }
    QString header(int col) {
        return window.GRD_Data->model()->headerData(col - 1, Qt::Horizontal).toString();
    }
};

} // namespace

TEST(DatasheetWindow, ShowsTheSheetWithNamesAboveAndRowNumbersLeft) {
    Fixture f;
    EXPECT_EQ(f.window.windowTitle(), "Datasheet");
    // AddColumn reports a problem as text, so an empty result means the column was added.
    ASSERT_TRUE(f.sheet().AddColumn("Code").isEmpty());
    f.sheet().FillDown(2, 1, {"A1", "A2", "A3"});
    const QAbstractItemModel* model = f.window.GRD_Data->model();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(f.header(2), "Code");
    // Vertical headers show 1-based row numbers: model row 2 is labelled 3.
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toInt(), 3);
    EXPECT_EQ(model->index(1, 1).data().toString(), "A2");
    EXPECT_EQ(f.window.GRD_Data->columnWidth(0), TGridData::kDataColWidth);

    // Typing into a cell edits the datasheet in place and marks it modified.
    f.sheet().ClearModified();
    f.select(2, 3);
    // Typing a printable key on a cell opens its editor with that key as the text. The editor
    // therefore holds "B" before "3" is added.
    QTest::keyClick(f.window.GRD_Data, 'B');
    auto* editor =
        qobject_cast<QLineEdit*>(f.window.GRD_Data->indexWidget(f.window.GRD_Data->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "B");
    QTest::keyClicks(editor, "3");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits from a queued call
    EXPECT_EQ(f.sheet().Cell(2, 3), "B3");
    EXPECT_TRUE(f.sheet().Modified());

    // Widths the user drags are the datasheet's.
    f.window.GRD_Data->horizontalHeader()->resizeSection(1, 120);
    EXPECT_EQ(f.sheet().ColWidth(2), 120);
}

TEST(DatasheetWindow, RowCommandsAskFirstAndDeletingTheOnlyRowLeavesAnEmptyOne) {
    Fixture f;
    f.sheet().SetCell(1, 1, "only");
    f.select(1, 1);
    f.confirmAnswers = {false};
    // F3 deletes the current row after a Confirm. The queued false answers the question with
    // Cancel.
    f.key(Qt::Key_F3);
    EXPECT_EQ(f.questions, QStringList{"Are you sure delete this row?"});
    EXPECT_EQ(f.sheet().Cell(1, 1), "only"); // Cancel changes nothing

    f.confirmAnswers = {true};
    // Deleting the only row leaves a single empty row rather than none.
    f.key(Qt::Key_F3);
    EXPECT_EQ(f.sheet().DataRowCount(), 1);
    EXPECT_EQ(f.sheet().Cell(1, 1), QString());

    // F2 inserts before the current row without asking.
    f.sheet().FillDown(1, 1, {"a", "b"});
    f.select(1, 2);
    f.questions.clear();
    // F2 on row 2 gives a, "", b: three rows, with "b" moved down to row 3.
    f.key(Qt::Key_F2);
    EXPECT_TRUE(f.questions.isEmpty());
    EXPECT_EQ(f.sheet().DataRowCount(), 3);
    EXPECT_EQ(f.sheet().Cell(1, 2), QString());
    EXPECT_EQ(f.sheet().Cell(1, 3), "b");

    f.confirmAnswers = {true};
    f.trigger("MNU_DeleteAllRows");
    EXPECT_EQ(f.questions.last(), "Are you sure delete all rows?");
    EXPECT_EQ(f.sheet().DataRowCount(), 1);
}

TEST(DatasheetWindow, ColumnNamesFollowTheAddAndRenameRules) {
    Fixture f;
    struct Step {
        const char* action;
        const char* answer;
        const char* error; // "" when accepted
    };
    // Each step answers the name prompt once. Names are trimmed ("  Code " becomes "Code") and
    // compared without regard to case. A blank name is refused when adding but ignored when
    // renaming. Renaming column 1 to exactly its own name passes, while a change of case only
    // counts as a clash.
    const Step steps[] = {
        {"MNU_AddColumn", "  Code ", ""},
        {"MNU_AddColumn", "CODE", "You input a blank name or this name has been exist!"},
        {"MNU_AddColumn", "   ", "You input a blank name or this name has been exist!"},
        {"MNU_RenameColumn", "Data1", ""},                               // its own name: nothing happens
        {"MNU_RenameColumn", "data1", "Column 'data1' has been exist!"}, // its own name, other case
        {"MNU_RenameColumn", "code", "Column 'code' has been exist!"},   // another column's name
        {"MNU_RenameColumn", "", ""},                                    // blank: nothing happens
        {"MNU_RenameColumn", " Serial ", ""},
    };
    // Both renames act on the current column, column 1, which starts out as "Data1".
    f.select(1, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " '" + s.answer + "'");
        f.errors.clear();
        f.textAnswers = {QString::fromUtf8(s.answer)};
        f.trigger(s.action);
        EXPECT_EQ(f.errors.join(""), QString::fromUtf8(s.error));
    }
    EXPECT_EQ(f.sheet().ColumnNames(), (QStringList{"Serial", "Code"}));
    EXPECT_EQ(f.header(1), "Serial");
    EXPECT_TRUE(f.questions.contains("Change Column Name | Please input the column name: | Data1"));
    // The rename prompt offers the column's current name as default text. The first prompt of the
    // run was the add prompt.
    EXPECT_TRUE(f.questions.first().startsWith("Inset a Column | Please input the column name:"));

    // F5 adds, F6 deletes the current column after asking.
    f.textAnswers = {QString("Qty")};
    // F5 appends the new column at the end.
    f.key(Qt::Key_F5);
    EXPECT_EQ(f.sheet().ColumnNames().last(), "Qty");
    // Column 2 is "Code" at this point; F6 removes it and keeps "Serial" and "Qty".
    f.select(2, 1);
    f.confirmAnswers = {true};
    f.key(Qt::Key_F6);
    EXPECT_EQ(f.questions.last(), "Are you sure delete this column?");
    EXPECT_EQ(f.sheet().ColumnNames(), (QStringList{"Serial", "Qty"}));
}

TEST(DatasheetWindow, ClosingBuildsThePrintListFromTagQty) {
    Fixture f;
    const QString csv =
        writeFile("tagqty.csv", "Code,Tag-Qty ,code\r\nA,2,first\r\nB,0,x\r\nC,x,y\r\nD,1,z\r\n");
    ASSERT_TRUE(f.window.ImportFrom(csv));
    // Two columns of one name: lookups take the leftmost.
    EXPECT_EQ(f.sheet().FindColumn("CODE"), 1);
    // The requested name " code" is trimmed and matched without case, so it resolves to column 1
    // ("Code"), not column 3.
    EXPECT_EQ(f.sheet().CellByName(" code", 1), "A");
    // Accepting the dialog both builds the print list and hides the window.
    f.window.done(QDialog::Accepted);
    EXPECT_EQ(f.sheet().PrintList(), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_FALSE(f.window.isVisible());
}

TEST(DatasheetWindow, FindMovesToTheNextHitOrSaysThereIsNone) {
    Fixture f;
    f.sheet().FillDown(1, 1, {"apple", "pear", "Apple pie"});
    f.trigger("MNU_Find");
    // The trigger returns with the dialog still showing, so the test drives the dialog directly.
    TFM_Find* find = f.window.FindDialog();
    ASSERT_TRUE(find->isVisible());
    find->EDT_Find->setText("APPLE");
    // The match ignores case and takes substrings: "APPLE" hits row 1 "apple", then row 3 "Apple
    // pie".
    QTest::mouseClick(find->BTN_FindNext, Qt::LeftButton);
    EXPECT_EQ(f.sheet().CurrentRow(), 1);
    QTest::mouseClick(find->BTN_FindNext, Qt::LeftButton);
    EXPECT_EQ(f.sheet().CurrentRow(), 3);
    // CurrentRow is 1-based; the grid's matching index row is 2.
    EXPECT_EQ(f.window.GRD_Data->currentIndex().row(), 2);
    EXPECT_TRUE(f.infos.isEmpty());
    find->EDT_Find->setText("plum");
    QTest::mouseClick(find->BTN_FindNext, Qt::LeftButton);
    EXPECT_EQ(f.infos, QStringList{"No such text in the datasheet!"});
}

TEST(DatasheetWindow, SequenceDialogChecksItsInputAndFillsDownFromTheCurrentCell) {
    Fixture f;
    TFM_Sdata* dialog = f.window.SequenceDialog();
    QStringList warnings, errors;
    dialog->Warn = [&](const QString& m) { warnings << m; };
    dialog->ShowError = [&](const QString& m) { errors << m; };
    EXPECT_EQ(dialog->windowTitle(), "Generate Sequence");

    dialog->Edt_Begin->setText("1x2y");
    // One setText on a non-numeric value gives two warnings. The test pins only the count and the
    // first text.
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings.first(), "Value must be numeric!");
    warnings.clear();
    dialog->Edt_Head->setText("A-"); // the prefix changing checks "From:" again
    EXPECT_EQ(warnings.size(), 2);

    dialog->Edt_Begin->setText("9");
    dialog->Edt_End->setText("3");
    // With Begin 9 above End 3, accept shows the error and the result stays 0, so the dialog is
    // not accepted.
    dialog->accept();
    EXPECT_EQ(errors, QStringList{"Begine number must less than End number!"});
    EXPECT_EQ(dialog->result(), 0);

    // Run from the menu: the dialog is modal, so it is answered once it shows.
    dialog->Edt_Begin->setText("1");
    // Worked example: the End text "0010" sets four digits. A step of 3 from 1 gives 1, 4, 7, 10,
    // repeat 2 writes each value twice, and each value gets the prefix "A-". The fill starts at
    // the current cell, row 2, overwrites "x" and grows the sheet to nine rows.
    dialog->Edt_End->setText("0010");
    dialog->RPT->setValue(2);
    dialog->SEdt_Step->setValue(3);
    f.sheet().FillDown(1, 1, {"keep", "x"});
    f.select(1, 2);
    // The zero-delay timer fires once the modal dialog's event loop is running and clicks its OK
    // button.
    QTimer::singleShot(0, dialog, [dialog] {
        QTest::mouseClick(dialog->findChild<QPushButton*>("BTN_OK"), Qt::LeftButton);
    });
    // The trigger returns only after the dialog has closed, so the checks below see the finished
    // fill.
    f.trigger("MNU_FillSequence");
    EXPECT_EQ(f.sheet().Cell(1, 1), "keep");
    QStringList column;
    for (int r = 2; r <= f.sheet().DataRowCount(); ++r)
        column << f.sheet().Cell(1, r);
    EXPECT_EQ(column,
              (QStringList{"A-0001", "A-0001", "A-0004", "A-0004", "A-0007", "A-0007", "A-0010", "A-0010"}));
}

TEST(DatasheetWindow, PicturePathsFillDownFromTheCurrentCell) {
    Fixture f;
    const QString a = writeFile("a.png", "x"), b = writeFile("b.png", "y");
    // This replaces the file chooser. Each returned path fills one row downward from the current
    // cell, row 1 by default.
    f.window.ChoosePictures = [&] { return QStringList{a, b}; };
    f.trigger("MNU_InsertPictures");
    EXPECT_EQ(f.sheet().DataRowCount(), 2);
    EXPECT_EQ(f.sheet().Cell(1, 1), a);
    EXPECT_EQ(f.sheet().Cell(1, 2), b);
}

TEST(DatasheetWindow, AccessImportListsTheTablesAndLoadsTheChosenOne) {
    Fixture f;
    QStringList offered;
    // The hook receives every table name in the database and returns the one to load, without
    // showing the chooser.
    f.window.ChooseTable = [&](const QStringList& tables) -> std::optional<QString> {
        offered = tables;
        return QString("Table3");
    };
    ASSERT_TRUE(f.window.ImportFrom(kFixtures + "testV1997.mdb")) << f.errors.join("\n").toStdString();
    EXPECT_EQ(offered, (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    EXPECT_EQ(f.sheet().ColumnNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(f.header(1), "a");
    EXPECT_TRUE(f.sheet().Modified());

    // The real chooser: first table preselected, Cancel imports nothing.
    f.window.ChooseTable = nullptr;
    TFM_GetTable chooser;
    chooser.SetTables({"T1", "T2"});
    EXPECT_EQ(chooser.windowTitle(), "Select Tabel from Access Database");
    // The real chooser preselects the first table it is given.
    EXPECT_EQ(chooser.SelectedTable(), "T1");
}

TEST(DatasheetWindow, FailedImportsSayWhyAndKeepTheSheet) {
    Fixture f;
    f.sheet().SetCell(1, 1, "precious");
    // SaveGridStream serialises the whole grid. Comparing two streams checks every cell and column
    // name at once.
    const std::string before = f.sheet().SaveGridStream();
    const QString fakeMdb = writeFile("fake.mdb", "not a database at all");
    const QString fakeXlsx = writeFile("fake.xlsx", "plain text");
    f.window.ChooseTable = [](const QStringList& t) -> std::optional<QString> { return t.first(); };
    for (const QString& path :
         {fakeMdb, fakeXlsx, kFixtures + "broken-xml.xlsx", outputDir() + "absent.csv"}) {
        SCOPED_TRACE(path.toStdString());
        f.errors.clear();
        EXPECT_FALSE(f.window.ImportFrom(path));
        ASSERT_EQ(f.errors.size(), 1);
        EXPECT_TRUE(f.errors.first().contains(QFileInfo(path).fileName())) << f.errors.first().toStdString();
        EXPECT_EQ(f.sheet().SaveGridStream(), before);
    }
}

TEST(DatasheetWindow, ExportWritesTheDataColumnsAndReimportsInPlace) {
    Fixture f;
    ASSERT_TRUE(f.sheet().AddColumn("Note").isEmpty());
    f.sheet().FillDown(1, 1, {"1", "2"});
    // The embedded newline tests that a multi-line cell survives both export formats.
    f.sheet().SetCell(2, 1, "two\nlines");
    for (const char* name : {"out.csv", "out.xls"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(f.window.ExportTo(outputDir() + name)) << f.errors.join("\n").toStdString();
        Fixture g;
        // Asking for "out.xls" writes "out.xlsx", so the reimport path appends the x. The CSV name
        // is used as given.
        const QString written = outputDir() + name + (QString(name).endsWith(".xls") ? "x" : "");
        ASSERT_TRUE(g.window.ImportFrom(written)) << g.errors.join("\n").toStdString();
        EXPECT_EQ(g.sheet().SaveGridStream(), f.sheet().SaveGridStream());
    }
    // After both exports, no hidden file matching ".quill-export-*" may remain in the output
    // folder.
    EXPECT_TRUE(QDir(outputDir()).entryList({".quill-export-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST(DatasheetWindow, DatabaseModeDisablesEditingAndSaysSo) {
    Fixture f;
    EXPECT_EQ(f.window.ModeText(), "  Customize data");
    EXPECT_FALSE(f.window.Action("MNU_Refresh")->isEnabled());
    // Info is changed directly here, so UpdateMode is called to update the actions and the mode
    // text.
    f.doc.File.Info.OwnGridDataFrom = 1;
    f.window.UpdateMode();
    EXPECT_EQ(f.window.ModeText(), "  Database data");
    EXPECT_TRUE(f.window.Action("MNU_Refresh")->isEnabled());
    EXPECT_TRUE(f.window.Action("BTN_Refresh")->isEnabled());
    for (const char* name : {"MNU_FillSequence", "MNU_InsertPictures", "BTN_AddColumn", "BTN_DeleteColumn",
                             "BTN_AddRow", "BTN_DeleteRow", "BTN_FillSequence", "BTN_InsertPictures"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(f.window.Action(name)->isEnabled());
    }
    EXPECT_FALSE(f.window.GRD_Data->model()->flags(f.window.GRD_Data->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    // F2 does nothing in this mode.
    f.key(Qt::Key_F2);
    // The default sheet has one row, and it still has one after F2.
    EXPECT_EQ(f.sheet().DataRowCount(), 1);
}

TEST(DatasheetWindow, CellsABoundBarcodeRefusesAreMarkedAndCounted) {
    Fixture f;
    ASSERT_TRUE(f.sheet().RenameColumn(1, "Code").isEmpty());
    // Rows 2 and 4 must be marked, and row 1 must stay clean. Row 3 is checked neither way, so the
    // count below is only bounded from below.
    f.sheet().FillDown(1, 1, {"590123412345", "59012341234X", "5901234123457", "12"});
    // The shape's DataExpression 'code' is lower case, while the column is named "Code".
    f.doc.Canvas.AppendShape(draw::CreateShapeFromMarkup(
        "<Barcode><Figure Left='-1' Top='-0.5' Right='1' Bottom='0.5'/>"
        "<DataProperty DataValue='590123412345' DataExpression='code' DataOrigin='1'/>"
        "<BarcodeProperty BarType='EAN13'></BarcodeProperty></Barcode>",
        &f.doc.Canvas));
    f.window.RecheckLabel();
    f.window.FinishCheckNow();
    const QAbstractItemModel* model = f.window.GRD_Data->model();
    EXPECT_TRUE(model->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());
    // A mark shows as a tooltip on the cell; model row 1 is datasheet row 2, the value containing
    // a letter.
    EXPECT_FALSE(model->index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_TRUE(model->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model->index(3, 0).data(Qt::ToolTipRole).toString().isEmpty());
    const int bad = f.window.BadRowCount();
    EXPECT_GE(bad, 2);
    // The check text starts with the number of bad rows.
    EXPECT_TRUE(f.window.CheckText().startsWith(QString::number(bad))) << f.window.CheckText().toStdString();

    // Mending the cells clears the marks.
    f.sheet().FillDown(1, 2, {"590123412345", "590123412345", "590123412345"});
    f.window.FinishCheckNow();
    EXPECT_EQ(f.window.BadRowCount(), 0);

    // Closing merges the current row into the label again.
    f.sheet().SetCell(1, 1, "400638133393");
    f.select(1, 1);
    f.window.done(QDialog::Accepted);
    auto* code = static_cast<draw::TxBarcode*>(f.doc.Canvas.ShapeAt(0));
    EXPECT_EQ(code->DataValue, "400638133393");
}

TEST(DatasheetWindow, ALongImportShowsProgressAndCancelKeepsTheSheet) {
    Fixture f;
    f.sheet().SetCell(1, 1, "precious");
    const std::string before = f.sheet().SaveGridStream();
    // An mdb-export that names its columns and then hangs, as one stuck on a damaged file does.
    const QString stall = writeFile("stall.sh", "#!/bin/sh\necho 'A,B'\nexec sleep 60\n");
    // The owner needs the execute bit for the script to be started as a program.
    QFile::setPermissions(stall, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.window.AccessOptions.ExportProgram = stall;
    f.window.ChooseTable = [](const QStringList& t) -> std::optional<QString> { return t.first(); };

    bool sawProgress = false;
    // The timer can only fire while ImportFrom is still running, so the import must process events
    // as it waits. Every 50 ms the timer looks for the visible progress dialog, checks that its
    // label names the file, and clicks its button.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* progress = f.window.findChild<QProgressDialog*>("PRG_Work");
            progress && progress->isVisible()) {
            sawProgress = true;
            EXPECT_TRUE(progress->labelText().contains("testV1997.mdb"));
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    poll.start(50);
    // A cancelled import returns false without an error message, leaves the grid stream unchanged
    // and keeps the window open.
    EXPECT_FALSE(f.window.ImportFrom(kFixtures + "testV1997.mdb"));
    poll.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString(); // a cancel is no error
    EXPECT_EQ(f.sheet().SaveGridStream(), before);
    EXPECT_FALSE(f.window.isHidden());
}
