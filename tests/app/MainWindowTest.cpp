/*
 * Drives the main window through its menus, buttons and hooks, checking captions, status-bar
 * texts, saving and its questions, recent files, stored settings and the dialogs the window opens.
 * Each test builds a Main. Main points the window at a settings file in a fresh temporary
 * directory. It also swaps every question hook (save, open, error, message) for a lambda that
 * records what was asked and returns a canned answer, so no modal dialog blocks the run. Tests
 * find widgets and actions by object name, set the canned answers before triggering an action,
 * then read the result back from the canvas, the project, the status-bar panels or the settings
 * file.
 */
#include "app/MainWindow.h"
#include "AppTest.h"
#include "app/AboutWindow.h"
#include "app/ObjectProperties.h"
#include "app/OptionsDialog.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "draw/ui/CanvasWidget.h"
#include "draw/ui/Ruler.h"
#include "page/PageInfo.h"
#include "page/ui/PrintCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using quill::app::TFM_Main;
using Answer = TFM_Main::TSaveAnswer;

namespace {

// A 1 by 0.5 rectangle centred on the label origin, in the markup the canvas reads; draw() adds it
// so the project becomes modified.
const std::string kRect =
    "<Rectangle><Figure Left='-0.5' Top='-0.25' Right='0.5' Bottom='0.25'/></Rectangle>";

// A window over its own settings file, with every question answered here.
struct Main {
    // Declared first, so it exists before settingsPath is built from it, and it is destroyed after
    // the window, since members are destroyed in reverse order.
    QTemporaryDir dir;
    QString settingsPath = dir.filePath("settings.ini");
    std::unique_ptr<TFM_Main> window;
    // Everything the window's hooks were asked, in order: the errors and messages shown, and the
    // text of each save-changes question.
    QStringList errors, messages, questions;
    // The reply each save-changes question gets; No lets the window go on without saving.
    Answer answer = Answer::No;
    // What the save and open file dialogs return; the tests clear saveName to stand for a
    // cancelled dialog.
    QString saveName, openName;
    // Counts save dialogs, so a test can prove that Save never asked for a name.
    int saveDialogs = 0;

    // stored writes into the settings file before any window exists, so the window reads those
    // values at start-up; the QSettings closes at the end of the block and writes its changes
    // first.
    explicit Main(const std::function<void(QSettings&)>& stored = {}) {
        if (stored) {
            QSettings s(settingsPath, QSettings::IniFormat);
            stored(s);
        }
        open();
    }
    void open() {
        window = std::make_unique<TFM_Main>(new QSettings(settingsPath, QSettings::IniFormat));
        // Every hook is replaced before show(), so nothing the window does while showing itself
        // can reach a real dialog.
        window->AskSaveChanges = [this](const QString& q) {
            questions << q;
            return answer;
        };
        window->AskSaveFileName = [this] {
            ++saveDialogs;
            return saveName;
        };
        window->AskOpenFileName = [this] { return openName; };
        window->ShowError = [this](const QString& m) { errors << m; };
        window->ShowMessage = [this](const QString& m) { messages << m; };
        window->show();
        // Lets pending layout and paint events run, so sizes and visibility are settled before a
        // test reads them.
        QApplication::processEvents();
    }
    // Ends the run (the settings are written) and starts the next one over the same settings.
    void restart() {
        window.reset();
        open();
    }
    // Reads status-bar panel i by its object name; the tests use panel 1 for the scale, 2 for the
    // design unit and 4 for the label size.
    QString panel(int i) const {
        return window->findChild<QLabel*>(QStringLiteral("STB_Stat_Panel%1").arg(i))->text();
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    QAbstractButton* button(const char* name) const { return window->findChild<QAbstractButton*>(name); }
    void draw() { ASSERT_TRUE(window->Canvas()->AddShapeFromMarkup(quill::draw::skRectangle, kRect)); }
    // Adds the rectangle and saves the project under name in the temporary directory, so the
    // window ends with a named, unmodified project holding one shape; returns the full path.
    QString saved(const char* name) {
        const QString path = dir.filePath(name);
        draw();
        EXPECT_TRUE(window->SaveProjectFile(path));
        return path;
    }
};

// Collects menu captions in order with separators left out, so the expected lists need not follow
// where separators sit.
QStringList captions(const QMenu* menu) {
    QStringList list;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) list << a->text();
    return list;
}

} // namespace

TEST(MainWindow, LayoutCaptionsAndStatus) {
    Main m;
    TFM_Main& w = *m.window;
    EXPECT_EQ(w.objectName(), "TFM_Main");
    EXPECT_EQ(w.windowTitle(), "Quillmark Enterprise 6 - [ Untitled ]");
    EXPECT_EQ(w.size(), QSize(979, 597));

    QStringList top;
    for (const QAction* a : w.menuBar()->actions())
        top << a->text();
    EXPECT_EQ(w.menuBar()->objectName(), "MNU_Main");
    // Captions are compared exactly, leading and trailing spaces included, so any edit to a menu
    // text must also change these lists.
    EXPECT_EQ(top, (QStringList{"&File ", "&Edit ", "&Object ", "&Data ", "&View ", "&Help"}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_File")),
              (QStringList{"&New", "&Open...", "Recent Files", "&Save ", "Save &As...", "Page Setup ...",
                           "Page Preview", "Print", "Export PDF...", "E&xit"}));
    EXPECT_EQ(
        captions(w.findChild<QMenu*>("MNU_Edit")),
        (QStringList{"Undo", "Redo", "&Copy", "Cu&t", "&Paste", "Delete Selected Objects", "Options ..."}));
    EXPECT_EQ(
        captions(w.findChild<QMenu*>("MNU_Object")),
        (QStringList{"Insert Line", "Insert Rectangle ", "Insert Ellipse", "Insert Polygon", "Insert Barcode",
                     "Insert Text", "Insert Picture", "&Position ", "&Arrange ", "&Object Properties..."}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_Obj_Position")),
              (QStringList{"Align Left", "Align Right", "Align Top", "Align Bottom",
                           "Align Horizontal Center", "Align Vertical Center"}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_Obj_Arrange")),
              (QStringList{"Bring to Front", "Send to Back", "Bring to Top", "Send to Bottom"}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_Data")), QStringList{"Datasheets..."});
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_View")),
              (QStringList{" Toolbar", " Ruler", " State Bar", " Properties Panel", "Zoom"}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_View_Zoom")),
              (QStringList{"Actual Size 100%", "Zoom In", "Zoom Out"}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("MNU_Help")), (QStringList{"&Contents", "&About..."}));
    EXPECT_EQ(captions(w.findChild<QMenu*>("PMNU_Design")),
              (QStringList{"Copy", "Cut", "Paste", "Delete selected objects", "More properties ..."}));

    // Each action, found by object name, must carry exactly these keys; streaming the name into
    // the failure message shows which action missed.
    const struct {
        const char* name;
        QKeySequence keys;
    } shortcuts[] = {
        {"MNU_File_New", QKeySequence("Ctrl+N")},  {"MNU_File_Open", QKeySequence("Ctrl+O")},
        {"MNU_File_Save", QKeySequence("Ctrl+S")}, {"MNU_File_Print", QKeySequence("Ctrl+P")},
        {"MNU_Edit_Delete", QKeySequence("Del")},  {"MNU_Help_Contents", QKeySequence("F1")},
        {"MNU_Edit_Undo", QKeySequence("Ctrl+Z")}, {"MNU_Edit_Redo", QKeySequence("Ctrl+Shift+Z")},
        {"PMNU_Copy", QKeySequence("Ctrl+C")},     {"PMNU_Paste", QKeySequence("Ctrl+V")},
    };
    for (const auto& s : shortcuts)
        EXPECT_EQ(m.action(s.name)->shortcut(), s.keys) << s.name;
    // The recent-file list is off on a machine without settings.
    EXPECT_FALSE(w.findChild<QMenu*>("MNU_File_Recent")->menuAction()->isVisible());

    const char* banner[][2] = {
        {"BTN_Main_New", "New"},         {"BTN_Main_Open", "Open"},   {"BTN_Main_Save", "Save"},
        {"BTN_Main_Size", "Page"},       {"BTN_Main_Data", "Data"},   {"BTN_Main_Option", "Options"},
        {"BTN_Main_Preview", "Preview"}, {"BTN_Main_Print", "Print"}, {"BTN_Main_Help", "Help"}};
    // Each banner button must sit directly in Pnl_Top and carry its caption as accessible name;
    // ASSERT_NE ends the test before a missing button is dereferenced.
    for (const auto& [name, caption] : banner) {
        QAbstractButton* b = m.button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->parentWidget()->objectName(), "Pnl_Top");
        EXPECT_EQ(b->accessibleName(), caption);
    }
    const char* tools[][2] = {{"BTN_Tool_Copy", "Copy"},          {"BTN_Tool_Cut", "Cut"},
                              {"BTN_Tool_Paste", "Paste"},        {"BTN_Tool_MorePros", "Properties ..."},
                              {"BTN_Tool_ZoomIn", "Zoom In"},     {"BTN_Tool_ZoomOut", "Zoom Out"},
                              {"BTN_Tool_ActSize", "Actual Size"}};
    // Tool buttons show their caption both as text and as accessible name.
    for (const auto& [name, caption] : tools) {
        QAbstractButton* b = m.button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption);
        EXPECT_EQ(b->accessibleName(), caption);
    }
    // The toolbar strip height and the property bar width are fixed sizes the layout must keep.
    EXPECT_EQ(w.findChild<QWidget*>("PNL_Toolbar")->height(), 36);
    EXPECT_EQ(w.findChild<QWidget*>("PNL_PropertyBar")->width(), 227);
    // Every button of the window has a name a screen reader can say.
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        // Hidden buttons are skipped; a visible one passes with either an accessible name or a
        // text.
        if (b->isVisible()) {
            EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty())
                << b->objectName().toStdString();
        }
    }

    EXPECT_EQ(w.statusBar()->objectName(), "STB_Stat");
    EXPECT_EQ(m.panel(0), "");
    EXPECT_EQ(m.panel(1), "Scale: 100.00%");
    EXPECT_EQ(m.panel(2), "Design unit: cm");
    // The default label is 2.5 by 1.5 inches shown in cm: 2.5 × 2.54 = 6.35 and 1.5 × 2.54 = 3.81.
    EXPECT_EQ(m.panel(4), "  Label Size: [ Custom - Custom ] [6.35 x 3.81 ]");
    QApplication::processEvents();
    // The screenshot goes to the directory named by QUILL_TEST_OUTPUT for inspection; nothing
    // compares it.
    w.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/main-window-start.png"));
}

TEST(MainWindow, ZoomSequenceAndStatusTexts) {
    Main m;
    // The expected values fit zoom-in steps of 0.3 taken only while the scale is below 5: 1.0 plus
    // 13 steps gives 4.9, the 14th gives 5.2, and the remaining six clicks leave it there.
    for (int i = 0; i < 20; ++i)
        m.button("BTN_Tool_ZoomIn")->click();
    EXPECT_NEAR(m.window->Canvas()->ViewScale, 5.2f, 1e-4); // 4.9 is still below 5
    EXPECT_EQ(m.panel(1), "Scale: 520.00%");
    m.button("BTN_Tool_ActSize")->click();
    EXPECT_EQ(m.window->Canvas()->ViewScale, 1.0f);
    // After Actual Size the expected text has no decimals, while the zoom steps show two.
    EXPECT_EQ(m.panel(1), "Scale: 100%");
    std::vector<QString> texts;
    // Zoom-out steps of 0.3 stop at a floor of 0.1: 1.0 goes to 0.7, 0.4 and 0.1, and the next two
    // clicks stay at 0.1.
    for (int i = 0; i < 5; ++i) {
        m.action("MNU_View_ZoomOut")->trigger();
        texts.push_back(m.panel(1));
    }
    EXPECT_EQ(texts, (std::vector<QString>{"Scale: 70.00%", "Scale: 40.00%", "Scale: 10.00%", "Scale: 10.00%",
                                           "Scale: 10.00%"}));
    // From the 0.1 floor one zoom-in gives 0.4.
    m.action("MNU_View_ZoomIn")->trigger();
    EXPECT_EQ(m.panel(1), "Scale: 40.00%");
}

TEST(MainWindow, UnitsInStatusBar) {
    const struct {
        int units;
        const char* unit;
        const char* size;
    } cases[] = {
        {0, "Design unit: Inch", "  Label Size: [ Custom - Custom ] [2.50 x 1.50 ]"},
        {1, "Design unit: cm", "  Label Size: [ Custom - Custom ] [6.35 x 3.81 ]"},
        {2, "Design unit: mm", "  Label Size: [ Custom - Custom ] [63.50 x 38.10 ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        // Each case gets a window of its own, over settings that hold only the design unit; case 1
        // (cm) matches the default seen in the layout test.
        Main m([&](QSettings& s) { s.setValue("Options/DesignUnits", c.units); });
        EXPECT_EQ(m.panel(2), c.unit);
        // The same 2.5 by 1.5 inch label in each unit: for mm, 2.5 × 25.4 = 63.50 and 1.5 × 25.4 =
        // 38.10.
        EXPECT_EQ(m.panel(4), c.size);
        EXPECT_EQ(m.window->Canvas()->DesignUnit(), c.units);
        // UnitFactor multiplies inches into the design unit: 1 for inches, 2.54 for cm, 25.4 for
        // mm.
        EXPECT_EQ(m.window->UnitFactor(), c.units == 0 ? 1.0 : c.units == 1 ? 2.54 : 25.4);
    }
}

TEST(MainWindow, SaveOnlyWhenModifiedSaveAsAlways) {
    Main m;
    m.saveName = m.dir.filePath("never.qvx");
    m.action("MNU_File_Save")->trigger(); // untitled but unmodified: nothing
    EXPECT_EQ(m.saveDialogs, 0);
    EXPECT_FALSE(QFile::exists(m.saveName));

    // saved() leaves the project named and unmodified. Removing the file lets the next click prove
    // that Save writes nothing, because any write would create the file again.
    const QString path = m.saved("label.qvx");
    const auto before = QFileInfo(path).lastModified();
    QFile::remove(path);
    m.button("BTN_Main_Save")->click(); // named and unmodified: nothing either
    EXPECT_FALSE(QFile::exists(path));

    m.saveName = m.dir.filePath("copy.qvx");
    // Save As asks for a name even when nothing changed, writes the file and makes it the current
    // file shown in the title.
    m.action("MNU_File_SaveAs")->trigger();
    EXPECT_TRUE(QFile::exists(m.saveName));
    EXPECT_EQ(m.window->windowTitle(), "Quillmark Enterprise 6 - [ " + m.saveName + " ]");
    m.saveName.clear(); // a cancelled dialog changes nothing
    m.action("MNU_File_SaveAs")->trigger();
    // The cancelled dialog kept the earlier name.
    EXPECT_EQ(m.window->CurrentFileName(), m.dir.filePath("copy.qvx"));
    (void)before;
}

TEST(MainWindow, ModifiedPromptTexts) {
    Main m;
    m.draw();
    m.answer = Answer::Cancel;
    // New, Open and close() each ask the same question while the canvas holds an unsaved shape;
    // Cancel stops all three, so the shape stays and close() reports false.
    m.action("MNU_File_New")->trigger();
    m.action("MNU_File_Open")->trigger();
    EXPECT_FALSE(m.window->close());
    EXPECT_EQ(m.questions, QStringList(3, "Current file has been modified, save it? "));
    EXPECT_EQ(m.window->Canvas()->ShapeCount(), 1);

    // Yes on an untitled project with a cancelled save dialog keeps the window open.
    m.answer = Answer::Yes;
    // With an empty saveName the save dialog returns nothing, so the Yes branch cannot save and
    // the close is refused.
    m.saveName.clear();
    EXPECT_FALSE(m.window->close());
    m.answer = Answer::No;
    // No discards the changes, so the window closes without saving.
    EXPECT_TRUE(m.window->close());
}

TEST(MainWindow, RecentFiles) {
    Main first;
    const QString a = first.saved("a.qvx");
    // A path with an ampersand checks how the menu escapes it; b is saved from the same canvas, so
    // it also holds the rectangle.
    const QString b = first.dir.filePath("b & c.qvx");
    ASSERT_TRUE(first.window->SaveProjectFile(b));
    // gone is never written, so it stands for a recent entry whose file no longer exists.
    const QString gone = first.dir.filePath("gone.qvx");

    // The second window has settings of its own, separate from first's, holding three recent
    // entries and a count of 3.
    Main m([&](QSettings& s) {
        s.setValue("Options/RecentFileCount", 3);
        s.setValue("Options/Recent Files/0", a);
        s.setValue("Options/Recent Files/1", b);
        s.setValue("Options/Recent Files/2", gone);
    });
    QMenu* recent = m.window->findChild<QMenu*>("MNU_File_Recent");
    ASSERT_TRUE(recent->menuAction()->isVisible());
    ASSERT_EQ(recent->actions().size(), 3);
    // The menu text doubles each & so Qt does not take it as a mnemonic marker; the path itself is
    // read back from the action's data after the restart.
    EXPECT_EQ(recent->actions()[1]->text(), QString(b).replace("&", "&&"));

    recent->actions()[2]->trigger();
    // A missing file is reported through ShowError, and the error text names its path.
    EXPECT_EQ(m.errors, QStringList{"File " + gone + " does not exist, Please check it! "});

    recent->actions()[1]->trigger();
    EXPECT_EQ(m.window->CurrentFileName(), b);
    EXPECT_EQ(m.window->Canvas()->ShapeCount(), 1);
    const quill::draw::TBaseCanvas* canvas = m.window->Canvas();
    recent->actions()[1]->trigger(); // the current file: nothing
    // The same canvas object means reopening the current file did not reload it.
    EXPECT_EQ(m.window->Canvas(), canvas);

    m.draw();
    m.answer = Answer::Cancel;
    recent->actions()[0]->trigger();
    // The recent-file path asks with its own wording, and the text is compared exactly.
    EXPECT_EQ(m.questions, QStringList{"Current file has been modified, Save it?"});
    EXPECT_EQ(m.window->CurrentFileName(), b);
    m.answer = Answer::No;
    // No drops the new shape and opens a, leaving the project unmodified.
    recent->actions()[0]->trigger();
    EXPECT_EQ(m.window->CurrentFileName(), a);
    EXPECT_FALSE(m.window->Project().IsProjectModified());

    // The file current at the end of the run goes to the front of the stored list.
    m.restart();
    recent = m.window->findChild<QMenu*>("MNU_File_Recent");
    QStringList files;
    // Each item's data is read rather than its text, so paths come back without the doubled
    // ampersand; the missing file stays in the stored list, in order.
    for (const QAction* item : recent->actions())
        files << item->data().toString();
    EXPECT_EQ(files, (QStringList{a, b, gone}));
}

TEST(MainWindow, SettingsReadAtStartWrittenAtEnd) {
    Main m([](QSettings& s) {
        s.setValue("Options/ShowToolbar", 0);
        s.setValue("Options/ShowObjPro", 0);
        s.setValue("Options/WinWidth", 1000);
        s.setValue("Options/WinHeight", "tall"); // ignored: the design height stays
    });
    EXPECT_FALSE(m.action("MNU_View_Toolbar")->isChecked());
    EXPECT_FALSE(m.window->findChild<QWidget*>("PNL_Toolbar")->isVisible());
    // ShowObjPro 0 collapses the property bar's width to at most one pixel.
    EXPECT_LE(m.window->findChild<QWidget*>("PNL_PropertyBar")->width(), 1);
    // The stored width is used; the height that is not a number falls back to the design value
    // 597.
    EXPECT_EQ(m.window->size(), QSize(1000, 597));

    // Each view action flips its setting: toolbar on, ruler off, status bar off, property bar back
    // to 227.
    m.action("MNU_View_Toolbar")->trigger();
    m.action("MNU_View_Ruler")->trigger();
    m.action("MNU_View_StatBar")->trigger();
    m.action("MNU_View_ObjPro")->trigger();
    EXPECT_TRUE(m.window->findChild<QWidget*>("PNL_Toolbar")->isVisible());
    EXPECT_FALSE(m.window->Canvas()->ShowRuler());
    EXPECT_FALSE(m.window->statusBar()->isVisible());
    EXPECT_EQ(m.window->findChild<QWidget*>("PNL_PropertyBar")->width(), 227);
    // The window is resized before the restart so the size written at the end of the run is the
    // one read back.
    m.window->resize(1010, 620);
    m.restart();
    EXPECT_TRUE(m.action("MNU_View_Toolbar")->isChecked());
    EXPECT_FALSE(m.action("MNU_View_Ruler")->isChecked());
    EXPECT_FALSE(m.window->statusBar()->isVisible());
    EXPECT_EQ(m.window->size(), QSize(1010, 620));
    // The file is read directly to check what was written: the ruler off as "0", and values never
    // set in this run, design unit 1 and recent count 0.
    QSettings stored(m.settingsPath, QSettings::IniFormat);
    EXPECT_EQ(stored.value("Options/ShowRuler").toString(), "0");
    EXPECT_EQ(stored.value("Options/DesignUnits").toString(), "1");
    EXPECT_EQ(stored.value("Options/RecentFileCount").toString(), "0");
}

TEST(MainWindow, OptionsApplyTheUnit) {
    Main m;
    quill::app::TOptionValues shown;
    // The hook sees the current values (cm, no recent files) before editing them; returning true
    // applies the edited copy.
    m.window->AskOptions = [&](quill::app::TOptionValues& v) {
        shown = v;
        v.DesignUnits = 2;
        v.RecentFileCount = 3;
        return true;
    };
    m.button("BTN_Main_Option")->click();
    EXPECT_EQ(shown.DesignUnits, 1);
    EXPECT_EQ(shown.RecentFileCount, 0);
    // The new unit reaches the status bar and the canvas at once.
    EXPECT_EQ(m.panel(2), "Design unit: mm");
    EXPECT_EQ(m.window->Canvas()->DesignUnit(), 2);
    EXPECT_EQ(m.window->Settings().RecentFileCount, 3);
    m.window->AskOptions = [](quill::app::TOptionValues& v) {
        v.DesignUnits = 0;
        return false; // Cancel stores nothing
    };
    // The Edit menu's Options item uses the same hook; after it returns false the unit is still
    // mm.
    m.action("MNU_Edit_Options")->trigger();
    EXPECT_EQ(m.panel(2), "Design unit: mm");
}

TEST(MainWindow, PageSetupOkGivesTheCanvasTheNewLabelAndExportWritesThePdf) {
    Main m;
    quill::page::TPageInfo* seen = nullptr;
    m.window->AskPageSetup = [&](quill::page::TPageInfo& info) {
        // seen keeps the address handed to the hook, so the later compare shows the hook edits the
        // document's own PageInfo object.
        seen = &info;
        return false; // Cancel changes nothing
    };
    m.button("BTN_Main_Size")->click();
    ASSERT_EQ(seen, &m.window->Document().PageInfo);
    // Cancel leaves the canvas unmodified.
    EXPECT_FALSE(m.window->Canvas()->Modified());

    const QString before = m.panel(4);
    m.window->AskPageSetup = [](quill::page::TPageInfo& info) {
        // Doubling the width and pressing OK marks the canvas modified, changes the label-size
        // panel, and the frame bounds follow the new width.
        info.LabelWidth *= 2;
        return true;
    };
    m.action("MNU_File_Page")->trigger();
    EXPECT_TRUE(m.window->Canvas()->Modified());
    EXPECT_NE(m.panel(4), before); // the status bar shows the new label size
    EXPECT_NEAR(m.window->Canvas()->FrameBounds.width(), m.window->Document().PageInfo.LabelWidth, 1e-4);

    // The PDF goes to a directory of its own; "%PDF-" is the signature every PDF file begins with.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    m.window->AskPdfFileName = [&] { return pdf; };
    m.action("MNU_File_ExportPdf")->trigger();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST(MainWindow, PropertiesEditTheCurrentShapeAsOneStep) {
    Main m;
    quill::draw::TBaseCanvas* c = m.window->Canvas();
    ASSERT_TRUE(c->AddShapeFromMarkup(quill::draw::skText,
                                      "<Text><Figure Left='0' Top='0' Right='1' Bottom='0.5'/>"
                                      "<DataProperty DataValue='Old' DataExpression='' "
                                      "DataOrigin='0'/></Text>"));
    // The modified flag is cleared and the undo count recorded, so the test measures only what the
    // dialog does.
    c->SetModified(false);
    const int steps = c->UndoList().Count();
    auto* text = static_cast<quill::draw::TText*>(c->CurrentShape());
    bool ok = true;
    // The hook gets the dialog already loaded with the current shape. It checks the loaded text,
    // appends "+", presses OK or Cancel as ok says, and returns whether the dialog was accepted.
    m.window->RunMoreProperties = [&](quill::app::TFM_MorePros& dialog) {
        auto* edit = dialog.findChild<QPlainTextEdit*>("EDT_ConstData");
        EXPECT_EQ(edit->toPlainText(), text->DataValue);
        edit->setPlainText(text->DataValue + "+");
        dialog.show();
        dialog.findChild<QPushButton*>(ok ? "BTN_OK" : "BTN_Cancel")->click();
        return dialog.result() == QDialog::Accepted;
    };
    m.button("BTN_Tool_MorePros")->click();
    EXPECT_EQ(text->DataValue, "Old+");
    EXPECT_TRUE(c->Modified());
    // OK writes the change once and adds exactly one undo step.
    EXPECT_EQ(c->UndoList().Count(), steps + 1);
    c->SetModified(false);
    ok = false;
    // Cancel through the Object menu leaves the value, the flag and the undo count as they were.
    m.action("MNU_Obj_Properties")->trigger();
    EXPECT_EQ(text->DataValue, "Old+");
    EXPECT_FALSE(c->Modified());
    EXPECT_EQ(c->UndoList().Count(), steps + 1);
}

TEST(MainWindow, AlignArrangeCountsAndContextMenu) {
    Main m;
    quill::draw::TBaseCanvas* c = m.window->Canvas();
    ASSERT_TRUE(
        c->AddShapeFromMarkup(quill::draw::skRectangle,
                              "<Rectangle><Figure Left='-1' Top='-0.5' Right='0' Bottom='0'/></Rectangle>"));
    // The tests call PrepareDesignMenu directly to refresh the context menu's enabled states from
    // the selection, instead of opening the menu.
    m.window->PrepareDesignMenu({}, false);
    EXPECT_TRUE(m.action("PMNU_Delete")->isEnabled());          // the added shape is selected
    EXPECT_FALSE(m.action("PMNU_MoreProperties")->isEnabled()); // a rectangle has no more properties
    m.action("MNU_Obj_Align0")->trigger();                      // one selected shape: nothing moves
    m.action("MNU_Obj_Arrange1")->trigger();                    // one shape: nothing moves
    // The single rectangle still has its left edge at -1.
    EXPECT_EQ(c->ShapeAt(0)->Bounds.left(), -1);

    ASSERT_TRUE(
        c->AddShapeFromMarkup(quill::draw::skRectangle,
                              "<Rectangle><Figure Left='0.2' Top='0' Right='1' Bottom='0.5'/></Rectangle>"));
    // Selecting both shapes gives the align command two shapes to work on.
    for (int i = 0; i < c->ShapeCount(); ++i)
        c->ShapeAt(i)->Selected = true;
    m.action("MNU_Obj_Align0")->trigger();
    // Align0 gives both selected shapes the same left edge.
    EXPECT_FLOAT_EQ(c->ShapeAt(0)->Bounds.left(), c->ShapeAt(1)->Bounds.left());
    quill::draw::TBaseShape* second = c->ShapeAt(1);
    // CurrentIndex picks the shape to arrange; Arrange3 moves it to index 0, the bottom of the
    // stacking order.
    c->CurrentIndex = 1;
    m.action("MNU_Obj_Arrange3")->trigger(); // to the bottom
    EXPECT_EQ(c->ShapeAt(0), second);

    c->DeselectAll();
    // With nothing selected, both context actions are disabled.
    m.window->PrepareDesignMenu({}, false);
    EXPECT_FALSE(m.action("PMNU_Delete")->isEnabled());
    EXPECT_FALSE(m.action("PMNU_MoreProperties")->isEnabled());
}

TEST(MainWindow, UndoRedoFromTheEditMenu) {
    Main m;
    m.draw();
    // Redo stays disabled until something has been undone.
    EXPECT_FALSE(m.action("MNU_Edit_Redo")->isEnabled());
    m.action("MNU_Edit_Delete")->trigger();
    EXPECT_EQ(m.window->Canvas()->ShapeCount(), 0);
    EXPECT_TRUE(m.action("MNU_Edit_Undo")->isEnabled());
    m.action("MNU_Edit_Undo")->trigger();
    EXPECT_EQ(m.window->Canvas()->ShapeCount(), 1);
    EXPECT_TRUE(m.action("MNU_Edit_Redo")->isEnabled());
    m.action("MNU_Edit_Redo")->trigger();
    EXPECT_EQ(m.window->Canvas()->ShapeCount(), 0);
}

// The rulers read 0 at the label frame's top-left corner after every way a label reaches the
// window: start-up, New, Open, a file opened before the window was shown.
TEST(MainWindow, RulersReadZeroAtTheFrameCorner) {
    Main m;
    const QString path = m.saved("ruler.qvx");
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        const quill::draw::TBaseCanvas* c = m.window->Canvas();
        const quill::draw::TCanvasWidget* view = m.window->CanvasWidget();
        // The frame's top-left corner in screen pixels, where both rulers must read zero.
        const QPointF corner = c->LabelToScreen(c->FrameBounds.topLeft());
        for (const quill::draw::TRuler* ruler : {view->HorizontalRuler(), view->VerticalRuler()}) {
            const bool h = ruler->Orientation() == quill::draw::orHoriz;
            // The rulers sit one pixel in, like the image.
            const double reading =
                ruler->StartValue() + ((h ? corner.x() : corner.y()) - 1) / ruler->PixelsPerUnit();
            EXPECT_NEAR(reading, 0, 1e-3) << (h ? "horizontal" : "vertical");
        }
    };
    check("start");
    // New and Open each load a label again, so the rulers are checked after each.
    m.window->New();
    check("new");
    m.openName = path;
    m.window->Open();
    ASSERT_EQ(m.window->CurrentFileName(), path);
    check("open");

    // The command line's file is opened before the window is shown.
    TFM_Main early(quill::test::TemporarySettings());
    ASSERT_TRUE(early.OpenProjectFile(path));
    early.show();
    QApplication::processEvents();
    // The old window is destroyed, then m.window points at early so check() reads it; release()
    // gives up ownership before early's own destructor runs, so the object is destroyed only once.
    m.window.reset();
    m.window.reset(&early);
    check("command line");
    m.window.release();
}

TEST(MainWindow, SplashAndAboutWindow) {
    quill::app::TAboutWindow splash;
    // The splash has a fixed size and no window frame.
    EXPECT_EQ(splash.size(), QSize(520, 310));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    bool done = false;
    // The callback sets done when the splash ends; the test waits on that flag.
    splash.ShowSplash(50, [&] { done = true; });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&splash, &press); // the start-up timer runs: the click is ignored
    EXPECT_TRUE(splash.isVisible());
    QDir().mkpath(QUILL_TEST_OUTPUT);
    splash.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/splash.png"));
    // WaitForMoreEvents sleeps until an event such as a timer arrives, instead of spinning.
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(splash.isVisible());

    // Afterwards the same window is the about box: a click closes it.
    QTimer::singleShot(0, &splash, [&] { QApplication::sendEvent(&splash, &press); });
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
}

TEST(MainWindow, ExportPdfAsksThePromptsOnceAndCancelWritesNothing) {
    Main m;
    quill::draw::TBaseCanvas* c = m.window->Canvas();
    ASSERT_TRUE(c->AddShapeFromMarkup(quill::draw::skText,
                                      "<Text><Figure Left='-1' Top='-0.3' Right='1' Bottom='0.3'/>"
                                      "<DataProperty DataValue='Prompt' DataExpression='Lot' "
                                      "DataOrigin='3'/></Text>"));
    c->SetModified(false);
    // PromptHook is one hook for the whole process; it is saved here and put back at the end so
    // other tests see the original.
    const quill::page::TPromptHook saved = quill::page::PromptHook();
    int asked = 0;
    bool answer = true;
    // The hook answers every prompt field at once: here only the text's, set to LOT-5. Its return
    // value decides whether the export goes on.
    quill::page::PromptHook() = [&](QWidget*, std::vector<quill::page::TPromptField>& fields) {
        ++asked;
        EXPECT_EQ(fields.size(), 1u);
        fields[0].Value = QStringLiteral("LOT-5");
        return answer;
    };
    QTemporaryDir dir;
    QString pdf = dir.filePath("lot.pdf");
    m.window->AskPdfFileName = [&] { return pdf; };
    m.action("MNU_File_ExportPdf")->trigger();
    // One export asks the prompts once.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(pdf));

    // Returning false cancels: no PDF is written, the canvas stays unmodified and the shape keeps
    // its placeholder value.
    answer = false;
    pdf = dir.filePath("cancelled.pdf");
    m.action("MNU_File_ExportPdf")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(c->Modified());
    EXPECT_EQ(static_cast<quill::draw::TText*>(c->CurrentShape())->DataValue, "Prompt");
    quill::page::PromptHook() = saved;
    // Remembered answers are cleared so the answer given here does not reach later tests.
    quill::page::RememberedAnswers().clear();
}
