#include "app/FirstWindow.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using quill::app::TFirstWindow;
using Answer = TFirstWindow::TSaveAnswer;

namespace {

const std::string kRect =
    "<Rectangle><Figure Left='-0.5' Top='-0.25' Right='0.5' Bottom='0.25'/></Rectangle>";

struct Harness {
    TFirstWindow window;
    QTemporaryDir dir;
    QStringList errors;
    int prompts = 0;
    Answer answer = Answer::No;
    QString saveName, openName;

    Harness() {
        window.AskSaveChanges = [this] {
            ++prompts;
            return answer;
        };
        window.AskSaveFileName = [this] { return saveName; };
        window.AskOpenFileName = [this] { return openName; };
        window.ShowError = [this](const QString& m) { errors << m; };
        window.show();
    }
    void draw() { ASSERT_TRUE(window.Canvas()->AddShapeFromMarkup(quill::draw::skRectangle, kRect)); }
};

} // namespace

TEST(FileCommands, SaveAsNewOpenRoundTrip) {
    Harness h;
    EXPECT_EQ(h.window.windowTitle(), "Quillmark Enterprise 6 - [ Untitled ]");
    h.draw();
    EXPECT_TRUE(h.window.Project().IsProjectModified());

    h.saveName = h.dir.filePath("label.qvx");
    h.window.Save(); // untitled and modified: through the save dialog
    EXPECT_TRUE(QFile::exists(h.saveName));
    EXPECT_TRUE(h.window.FileNamed());
    EXPECT_EQ(h.window.windowTitle(), "Quillmark Enterprise 6 - [ " + h.saveName + " ]");
    EXPECT_FALSE(h.window.Project().IsProjectModified());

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
    EXPECT_EQ(h.prompts, 1);
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1); // cancelled: nothing changed

    // Yes on an untitled project asks for a name; cancelling that dialog abandons the command.
    h.answer = Answer::Yes;
    h.saveName.clear();
    h.window.New();
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1);

    h.saveName = h.dir.filePath("kept.qvx");
    h.window.New();
    EXPECT_TRUE(QFile::exists(h.saveName));
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 0);

    h.draw();
    h.answer = Answer::No;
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
    EXPECT_FALSE(h.window.OpenProjectFile(text));
    ASSERT_EQ(h.errors.size(), 1);
    EXPECT_EQ(h.errors.front(), "Unknown file format!");
    EXPECT_EQ(h.window.Canvas()->ShapeCount(), 1);
    EXPECT_EQ(h.window.CurrentFileName(), "Untitled");

    // A folder that does not exist: the save fails with a message, the work stays modified.
    EXPECT_FALSE(h.window.SaveProjectFile(h.dir.filePath("no/such/folder/x.qvx")));
    EXPECT_EQ(h.errors.size(), 2);
    EXPECT_TRUE(h.window.Project().IsProjectModified());
    EXPECT_EQ(h.window.CurrentFileName(), "Untitled");
}

TEST(FileCommands, OpensAProjectWithEveryDataBoundKind) {
    Harness h;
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
