/*
 * Drives the main window's file commands (New, Open, Save, opening and saving by path, PDF export)
 * with every dialog replaced by a lambda from Harness, and checks files on disk, the title, the
 * current file name and the modified flag. Harness records each prompt and error and answers with
 * preset values, so a test sets answer, saveName or openName before calling a command. Helpers
 * save a second project, build unsaved work over a named file and damage saved bytes; tests then
 * check that a refused or failed open or save leaves the canvas, datasheet, title and file name as
 * they were. One test writes a SQLite database and opens a query project whose datasheet loads its
 * records in blocks.
 */
#include "AppTest.h"
#include "app/MainWindow.h"
#include "common/SqliteFiles.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/ui/CanvasWidget.h"
#include "page/PrintRange.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using quill::app::TFM_Main;
using Answer = TFM_Main::TSaveAnswer;

namespace {

// The lines without their leading blanks: a new label's frame is saved as built and read back in
// the markup writer's indented layout.
std::string unindented(const std::string& text) {
    // Drops only spaces at the start of each line; spaces later in a line stay. For "a\n  <b
    // x='1'/>" the result is "a\n<b x='1'/>".
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == ' ') continue;
        // True at the start and after each newline; the first other character ends skipping for
        // that line.
        lineStart = c == '\n';
        out += c;
    }
    return out;
}

// A rectangle 1 in by 0.5 in centred on the origin; the round trip expects the bounds (-0.5,
// -0.25, 1, 0.5).
const std::string kRect =
    "<Rectangle><Figure Left='-0.5' Top='-0.25' Right='0.5' Bottom='0.25'/></Rectangle>";

struct Harness {
    TFM_Main window{quill::test::TemporarySettings()};
    QTemporaryDir dir;
    QStringList errors, questions;
    int prompts = 0;
    // No lets a command go on without saving.
    Answer answer = Answer::No;
    QString saveName, openName;

    Harness() {
        // Each prompt is counted and recorded, and gets whatever answer the test has set.
        window.AskSaveChanges = [this](const QString& question) {
            questions << question;
            ++prompts;
            return answer;
        };
        // An empty name stands for a cancelled dialog.
        window.AskSaveFileName = [this] { return saveName; };
        window.AskOpenFileName = [this] { return openName; };
        window.ShowError = [this](const QString& m) { errors << m; };
        window.show();
    }
    // A failed assert here ends the test and returns from draw.
    void draw() { ASSERT_TRUE(window.Canvas()->AddShapeFromMarkup(quill::draw::skRectangle, kRect)); }
};

} // namespace

TEST(FileCommands, SaveAsNewOpenRoundTrip) {
    Harness h;
    EXPECT_EQ(h.window.windowTitle(), "Quillmark Enterprise 6 - [ Untitled ]");
    h.draw();
    EXPECT_TRUE(h.window.Project().IsProjectModified());

    h.saveName = h.dir.filePath("label.qvx");
    // The file is untitled and modified, so Save goes through AskSaveFileName.
    h.window.Save(); // untitled and modified: through the save dialog
    EXPECT_TRUE(QFile::exists(h.saveName));
    EXPECT_TRUE(h.window.FileNamed());
    EXPECT_EQ(h.window.windowTitle(), "Quillmark Enterprise 6 - [ " + h.saveName + " ]");
    EXPECT_FALSE(h.window.Project().IsProjectModified());

    // Nothing changed since the save, so no prompt is asked.
    h.window.New(); // not modified: no prompt
    EXPECT_EQ(h.prompts, 0);
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 0);
    EXPECT_EQ(h.window.CurrentFileName(), "Untitled");

    h.openName = h.saveName;
    h.window.Open();
    ASSERT_EQ(h.window.Canvas()->ShapeCount(), 1);
    EXPECT_EQ(h.window.Canvas()->ShapeAt(0)->Bounds, QRectF(-0.5, -0.25, 1, 0.5));
    EXPECT_TRUE(h.errors.isEmpty());
}

TEST(FileCommands, ModifiedPromptDecides) {
    Harness h;
    h.draw();
    h.answer = Answer::Cancel;
    h.window.New();
    // Cancel stops New before it clears anything.
    EXPECT_EQ(h.prompts, 1);
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1); // cancelled: nothing changed

    // Yes on an untitled project asks for a name; cancelling that dialog abandons the command.
    h.answer = Answer::Yes;
    h.saveName.clear();
    // Yes with an empty name: the dialog counts as cancelled, so New stops and the shape stays.
    h.window.New();
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1);

    h.saveName = h.dir.filePath("kept.qvx");
    // Yes with a name: the work is saved under it, then New clears the canvas.
    h.window.New();
    EXPECT_TRUE(QFile::exists(h.saveName));
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 0);

    h.draw();
    h.answer = Answer::No;
    // close must return true: answering No discards the work and lets the window close.
    EXPECT_FALSE(h.window.close() == false);
}

TEST(FileCommands, RefusedAndFailedFilesKeepTheWork) {
    Harness h;
    h.draw();
    const QString text = h.dir.filePath("notes.qvx");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a project");
    }
    // Plain text fails to open with one known message, and the current work and name stay.
    EXPECT_FALSE(h.window.OpenProjectFile(text));
    ASSERT_EQ(h.errors.size(), 1);
    EXPECT_EQ(h.errors.front(), "Unknown file format!");
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1);
    EXPECT_EQ(h.window.CurrentFileName(), "Untitled");

    // A folder that does not exist: the save fails with a message, the work stays modified.
    EXPECT_FALSE(h.window.SaveProjectFile(h.dir.filePath("no/such/folder/x.qvx")));
    // A second error is reported for the failed save.
    EXPECT_EQ(h.errors.size(), 2);
    EXPECT_TRUE(h.window.Project().IsProjectModified());
    EXPECT_EQ(h.window.CurrentFileName(), "Untitled");
}

TEST(FileCommands, OpensAProjectWithEveryDataBoundKind) {
    Harness h;
    // One data property shared by the barcode and the text, so both data-bound kinds are saved and
    // read back.
    const std::string data = "<DataProperty DataValue='QUILL-2026' DataExpression='' DataOrigin='0'/>";
    ASSERT_TRUE(h.window.Canvas()->AddShapeFromMarkup(
        quill::draw::skBarcode, "<Barcode><Figure Left='-1.1' Top='-0.6' Right='0.9' Bottom='0.1'/>" + data +
                                    "<BarcodeProperty BarType='CODE128'/></Barcode>"));
    ASSERT_TRUE(h.window.Canvas()->AddShapeFromMarkup(
        quill::draw::skText,
        "<Text><Figure Left='-1.1' Top='0.2' Right='0.2' Bottom='0.6' BrushColor='0'/>" + data + "</Text>"));
    ASSERT_TRUE(h.window.Canvas()->AddShapeFromMarkup(
        quill::draw::skPicture,
        "<Picture><Figure Left='0.35' Top='0.2' Right='1.1' Bottom='0.65'/></Picture>"));
    const QString path = h.dir.filePath("objects.qvx");
    ASSERT_TRUE(h.window.SaveProjectFile(path));
    // New between the save and the open, so every shape counted after comes from the file, in the
    // order it was drawn.
    h.window.New();
    ASSERT_TRUE(h.window.OpenProjectFile(path));
    ASSERT_EQ(h.window.Canvas()->ShapeCount(), 3);
    EXPECT_EQ(h.window.Canvas()->ShapeAt(0)->Kind, quill::draw::skBarcode);
    EXPECT_EQ(h.window.Canvas()->ShapeAt(1)->Kind, quill::draw::skText);
    EXPECT_EQ(h.window.Canvas()->ShapeAt(2)->Kind, quill::draw::skPicture);
    // A picture of the window for a person to look at.
    QDir().mkpath(QUILL_TEST_OUTPUT);
    h.window.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/window-with-objects.png"));
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // An empty array means the file could not be opened; callers check isEmpty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The same bytes with `from` replaced by `to` (equal lengths: the container stays readable and
// only the stream that holds the text is damaged).
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
    // `from` must occur exactly once; if it is missing the bytes come back unchanged and the
    // expectation reports it.
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    EXPECT_EQ(bytes.indexOf(from, at + 1), -1) << from.constData();
    if (at >= 0) bytes.replace(at, from.size(), to);
    return bytes;
}

// Another project, saved by the program: two ellipses and a datasheet of its own.
QString saveOtherProject(Harness& h) {
    const QString path = h.dir.filePath("other.qvx");
    for (const char* figure : {"<Figure Left='-1' Top='-0.5' Right='0' Bottom='0.5'/>",
                               "<Figure Left='0.2' Top='-0.4' Right='0.9' Bottom='0.3'/>"})
        EXPECT_TRUE(h.window.Canvas()->AddShapeFromMarkup(quill::draw::skEllipse,
                                                          std::string("<Ellipse>") + figure + "</Ellipse>"));
    // The datasheet saves this cell as "1,1,other row", the text the damage cases edit.
    h.window.Project().Datasheet().SetCell(1, 1, QStringLiteral("other row"));
    EXPECT_TRUE(h.window.SaveProjectFile(path));
    // The project was just saved, so New asks no question and the prompt count stays 0.
    h.window.New();
    return path;
}

// Unsaved work over a named file: one shape and a cell saved, a second shape and another cell not.
QString makeUnsavedWork(Harness& h) {
    const QString path = h.dir.filePath("work.qvx");
    h.draw();
    h.window.Project().Datasheet().SetCell(1, 1, QStringLiteral("saved cell"));
    // After this save the file holds the rectangle and "saved cell"; the line and new cell below
    // exist only in the window.
    EXPECT_TRUE(h.window.SaveProjectFile(path));
    EXPECT_TRUE(h.window.Canvas()->AddShapeFromMarkup(
        quill::draw::skLine, "<Line><Figure Left='-1' Top='0.4' Right='1' Bottom='0.45'/></Line>"));
    h.window.Project().Datasheet().SetCell(1, 1, QStringLiteral("unsaved cell"));
    EXPECT_TRUE(h.window.Project().IsProjectModified());
    return path;
}

} // namespace

TEST(FileCommands, AQueryProjectOpensOnItsFirstRecordsAndExportReadsTheRest) {
    Harness h;
    // Three fetch blocks, so opening cannot load every row in one go.
    const int rows = 3 * quill::data::TDatasheet::kFetchBlock;
    const QString db = h.dir.filePath("numbers.db");
    // The recursive query fills the table with the numbers 1 to rows.
    quill::test::WriteSqlite(db,
                             {"CREATE TABLE numbers (n INTEGER)",
                              QString("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                                      "n < %1) INSERT INTO numbers SELECT n FROM s")
                                  .arg(rows)});
    const QString path = h.dir.filePath("query.qvx");
    {
        // Built and saved in its own scope, apart from the window, so only the file links them.
        quill::project::TProjectDocument doc;
        ASSERT_TRUE(doc.Canvas.AddShapeFromMarkup(
            quill::draw::skBarcode, "<Barcode><Figure Left='-1' Top='-0.4' Right='1' Bottom='0.4'/>"
                                    "<DataProperty DataValue='X' DataExpression='code' DataOrigin='1'/>"
                                    "<BarcodeProperty BarType='CODE128'/></Barcode>"));
        // The query's `code` column is the one the barcode's DataExpression names, giving values
        // from C-1 to C-<rows>.
        doc.File.SetQuery("Driver=QSQLITE;Database=" + db,
                          "SELECT 'C-' || n AS code FROM numbers ORDER BY n");
        doc.File.SaveProject(path);
    }
    ASSERT_TRUE(h.window.OpenProjectFile(path));
    EXPECT_TRUE(h.errors.isEmpty()) << h.errors.join('\n').toStdString();
    const quill::data::TDatasheet& sheet = h.window.Document().Datasheet;
    EXPECT_TRUE(sheet.CanFetchMore());
    // Opening loads only the first blocks, so fewer than rows + 1 rows are present.
    EXPECT_LT(sheet.LoadedRowCount(), rows + 1);
    // Partial loading is not a change to the project.
    EXPECT_FALSE(h.window.Project().IsProjectModified());

    // The last two rows as a PDF: the job reads every record to find them.
    quill::page::TPageInfo& info = h.window.Document().PageInfo;
    info.RangeMode = quill::page::rmRows;
    // Range rows - 1 to rows: the last two records.
    info.RangeFrom = rows - 1;
    info.RangeTo = rows;
    const QString pdf = h.dir.filePath("tail.pdf");
    h.window.AskPdfFileName = [&] { return pdf; };
    h.window.ExportPdf();
    EXPECT_TRUE(h.errors.isEmpty()) << h.errors.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // Exporting fetched the rest: no more to fetch and a print entry for every row.
    EXPECT_FALSE(sheet.CanFetchMore());
    EXPECT_EQ(sheet.PrintList().size(), static_cast<std::size_t>(rows));
    EXPECT_FALSE(h.window.Project().IsProjectModified());
}

TEST(FileCommands, DamagedProjectLeavesTheWorkAsItWas) {
    struct Damage {
        const char* name;
        std::function<QByteArray(const QByteArray&)> apply;
        // nullptr means any non-empty message will do.
        const char* message; // the start of the error shown
    };
    const Damage damages[] = {
        {"cut in half", [](const QByteArray& b) { return b.left(b.size() / 2); }, nullptr},
        // The page info and the canvas are read before the datasheet fails.
        {"number in the datasheet", [](const QByteArray& b) { return replaced(b, "cw 1,64", "cw 1,6x"); },
         nullptr},
        {"cell outside the grid",
         [](const QByteArray& b) { return replaced(b, "1,1,other row", "1,7,other row"); }, "DataFile.dat: "},
        {"newer release", [](const QByteArray& b) { return replaced(b, "Release='6.00'", "Release='9.00'"); },
         "Can not open this file, please check the version of it!"},
    };
    // A fresh harness for each case, so errors and prompts count from zero.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Harness h;
        // The other project's bytes are read before the work is built over them.
        const QByteArray other = fileBytes(saveOtherProject(h));
        ASSERT_FALSE(other.isEmpty());
        const QString work = makeUnsavedWork(h);
        // Kept to check that a failed open leaves the window on the very same canvas object.
        const quill::draw::TBaseCanvas* canvas = h.window.Canvas();
        const std::string before = h.window.Canvas()->CanvasStreamText();
        const QString title = h.window.windowTitle();

        h.openName = h.dir.filePath("damaged.qvx");
        writeBytes(h.openName, damage.apply(other));
        h.answer = Answer::No; // go on without saving: the open alone must not lose the work
        h.window.Open();
        // The unsaved work makes Open ask once, before it reads the file.
        EXPECT_EQ(h.prompts, 1);
        ASSERT_EQ(h.errors.size(), 1);
        EXPECT_FALSE(h.errors.front().isEmpty());
        if (damage.message) {
            EXPECT_TRUE(h.errors.front().startsWith(damage.message)) << h.errors.front().toStdString();
        }

        EXPECT_EQ(h.window.Canvas(), canvas);
        EXPECT_EQ(h.window.Canvas()->ShapeCount(), 2);
        EXPECT_EQ(h.window.Canvas()->CanvasStreamText(), before);
        EXPECT_EQ(h.window.Project().Datasheet().Cell(1, 1), "unsaved cell");
        EXPECT_EQ(h.window.windowTitle(), title);
        EXPECT_EQ(h.window.CurrentFileName(), work);
        EXPECT_TRUE(h.window.Project().IsProjectModified());

        // Save writes the work, whole, over its own file.
        h.window.Save();
        // The save adds no error to the one from the open.
        EXPECT_EQ(h.errors.size(), 1);
        EXPECT_FALSE(h.window.Project().IsProjectModified());
        quill::project::TProjectDocument back;
        ASSERT_TRUE(back.File.OpenProject(work));
        // The file is written in the markup writer's indented layout, so leading spaces are
        // dropped before comparing.
        EXPECT_EQ(unindented(back.Canvas.CanvasStreamText()), unindented(before));
        EXPECT_EQ(back.Datasheet.Cell(1, 1), "unsaved cell");
    }
}

TEST(FileCommands, OpenOverUnsavedWorkAfterThePrompt) {
    // Each answer runs on a fresh harness with its own files.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        Harness h;
        const QString other = saveOtherProject(h);
        const QString work = makeUnsavedWork(h);
        const std::string workText = h.window.Canvas()->CanvasStreamText();

        h.answer = answer;
        h.openName = other;
        h.window.Open();
        EXPECT_EQ(h.prompts, 1);
        EXPECT_TRUE(h.errors.isEmpty());
        ASSERT_EQ(h.window.Canvas()->ShapeCount(), 2);
        EXPECT_EQ(h.window.Canvas()->ShapeAt(0)->Kind, quill::draw::skEllipse);
        EXPECT_EQ(h.window.Canvas()->ShapeAt(1)->Kind, quill::draw::skEllipse);
        EXPECT_EQ(h.window.Project().Datasheet().Cell(1, 1), "other row");
        EXPECT_EQ(h.window.CurrentFileName(), other);
        EXPECT_EQ(h.window.windowTitle(), "Quillmark Enterprise 6 - [ " + other + " ]");
        EXPECT_FALSE(h.window.Project().IsProjectModified());
        // The widget now shows the canvas of the opened project.
        EXPECT_EQ(h.window.CanvasWidget()->Canvas(), h.window.Canvas());

        // Yes saved the work first; No left its file as it was saved before.
        quill::project::TProjectDocument back;
        ASSERT_TRUE(back.File.OpenProject(work));
        // Yes saved the line and the new cell first, giving 2 shapes; No left the file with 1.
        EXPECT_EQ(back.Canvas.ShapeCount(), answer == Answer::Yes ? 2 : 1);
        EXPECT_EQ(back.Datasheet.Cell(1, 1), answer == Answer::Yes ? "unsaved cell" : "saved cell");
        if (answer == Answer::Yes) {
            EXPECT_EQ(unindented(back.Canvas.CanvasStreamText()), unindented(workText));
        }

        // The adopted canvas is the one the window edits: a new shape marks the project modified.
        h.draw();
        EXPECT_TRUE(h.window.Project().IsProjectModified());
    }
}
