#pragma once
// The main window: menus, the banner of picture buttons, the tool bars, the design canvas with its
// scroll bars, the property panel behind a splitter and the status bar; the File commands with
// their prompts, zoom, view toggles, the recent-file list and the settings.

#include "app/Settings.h"
#include "project/ProjectFile.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollBar;
class QSettings;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace quill::draw {
class TBaseCanvas;
class TCanvasWidget;
} // namespace quill::draw

namespace quill::page {
class TPageInfo;
class TTemplateStore;
class TFM_Print;
class TFM_Preview;
namespace ui {
class TFM_PageSetup;
}
} // namespace quill::page

namespace quill::data {
class TFM_Datasheet;
}

namespace quill::app {

class TPropertyPanel;
class TFM_Options;
class TFM_MorePros;
class TAboutWindow;
struct TOptionValues;

inline constexpr const char* kProductTitle = "Quillmark Enterprise 6";

class TFM_Main : public QMainWindow {
    Q_OBJECT
public:
    // Reads its settings from `settings` (taken over; the program's own store when null) and
    // writes them back there when it goes.
    explicit TFM_Main(QSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TFM_Main() override;

    // The canvas and its widget belong to the current project: New and a successful Open replace
    // both, so a pointer kept across those commands no longer names the canvas shown.
    draw::TBaseCanvas* Canvas() const { return m_canvas; }
    draw::TCanvasWidget* CanvasWidget() const { return m_view; }
    TPropertyPanel* PropertyPanel() const { return m_panel; }
    project::TProjectFile& Project() { return m_document->File; }
    project::TProjectDocument& Document() { return *m_document; }
    const QString& CurrentFileName() const { return m_fileName; }
    bool FileNamed() const { return m_fileNamed; }
    const TSettings& Settings() const { return m_settings; }
    double UnitFactor() const;
    QString UnitName() const;

    // The File commands.
    void New();
    void Open();
    void Save();
    void SaveAs();
    // A recent file: its stored path (an "&" in it is part of the name, not an accelerator).
    void OpenRecentFile(const QString& path);
    // Opens a named project without asking (the command line's file, Open after its dialog, a
    // recent file). The file is read into a project of its own, which the window takes over only
    // when the whole open succeeded: after a refusal or an error the window keeps its project,
    // title and modified state exactly as they were.
    bool OpenProjectFile(const QString& path);
    // Writes the project to `path` and makes it the current file; false when the save failed
    // (the error was shown and the previous file is untouched).
    bool SaveProjectFile(const QString& path);

    // Commands whose windows come with other parts of the program.
    void PageSetup();
    void Datasheet();
    void Print();
    void Preview();
    void ObjectProperties();
    void ExportPdf();
    void Options();
    void Help();
    void About();

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void Copy();
    void Cut();
    void Paste();
    void Delete();
    void Undo();
    void Redo();
    void AlignSelection(int mode);
    void ArrangeCurrent(int mode);
    // The canvas context menu as a right press leaves it, opened at `globalPos` (not opened when
    // `popup` is false).
    void PrepareDesignMenu(const QPoint& globalPos, bool popup = true);
    // Applies the settings to the window: title, status panels, view toggles.
    void RefreshWindow();

    // Questions and messages; tests answer them, by default they are the usual modal windows.
    enum class TSaveAnswer { Yes, No, Cancel };
    std::function<TSaveAnswer(const QString& question)> AskSaveChanges;
    std::function<QString()> AskOpenFileName;
    std::function<QString()> AskSaveFileName;
    std::function<void(const QString&)> ShowError;
    std::function<void(const QString&)> ShowMessage;
    // Runs the Options dialog on the values; true on OK.
    std::function<bool(TOptionValues&)> AskOptions;
    // Runs the page-setup dialog on the page info; true on OK.
    std::function<bool(page::TPageInfo&)> AskPageSetup;
    // Runs the object properties dialog, filled for the current shape; true when it ended with OK.
    std::function<bool(TFM_MorePros&)> RunMoreProperties;
    // The PDF file to export the print job into; empty when cancelled.
    std::function<QString()> AskPdfFileName;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildBanner();
    void buildCommandBar();
    QToolBar* buildToolButtons();
    void buildStatusBar();
    void buildRecentMenu();
    void nameHelperWidgets();
    QAction* addItem(QMenu* menu, const char* objectName, const QString& caption, void (TFM_Main::*run)(),
                     const QKeySequence& keys = {});
    void applySettingsToWindow();
    void storeWindowPlacement();
    void refreshStatus();
    void showScale();
    std::unique_ptr<project::TProjectDocument> freshDocument();
    void adopt(std::unique_ptr<project::TProjectDocument> document);
    void connectCanvas();
    bool confirmDiscardOrSave(const QString& question);
    void canvasKeyDown(int key, Qt::KeyboardModifiers shift);
    void armTool(int code);
    void updateUndoActions();
    void notAvailable(const QString& name);
    page::TFM_Print& printDialog();

    std::unique_ptr<QSettings> m_store;
    TSettings m_settings;
    std::unique_ptr<page::TTemplateStore> m_templates;
    std::unique_ptr<project::TProjectDocument> m_document;
    draw::TBaseCanvas* m_canvas;
    draw::TCanvasWidget* m_view;
    QGridLayout* m_grid = nullptr;
    QSplitter* m_splitter = nullptr;
    TPropertyPanel* m_panel = nullptr;
    TFM_Options* m_options = nullptr;
    TAboutWindow* m_about = nullptr;
    // The other windows, made on first use and kept for the run.
    page::ui::TFM_PageSetup* m_pageSetup = nullptr;
    data::TFM_Datasheet* m_datasheet = nullptr;
    TFM_MorePros* m_morePros = nullptr;
    TFM_MorePros& morePros();
    page::TFM_Print* m_print = nullptr;
    page::TFM_Preview* m_preview = nullptr;
    QScrollBar* m_hScroll;
    QScrollBar* m_vScroll;
    QButtonGroup* m_tools;
    QWidget* m_commandBar = nullptr;
    QVBoxLayout* m_centralColumn = nullptr;
    QLabel* m_panels[5] = {};
    QMenu* m_recentMenu = nullptr;
    QMenu* m_designMenu = nullptr;
    QAction* m_actUndo = nullptr;
    QAction* m_actRedo = nullptr;
    QAction* m_actToolbar = nullptr;
    QAction* m_actRuler = nullptr;
    QAction* m_actStatBar = nullptr;
    QAction* m_actPanel = nullptr;
    QAction* m_actMenuDelete = nullptr;
    QAction* m_actMenuMore = nullptr;
    QAction* m_actMorePros = nullptr;
    QAction* m_actObjectProperties = nullptr;
    bool m_laidOut = false;
    bool m_openedBeforeShown = false;
    QString m_fileName = QStringLiteral("Untitled");
    bool m_fileNamed = false;
};

} // namespace quill::app
