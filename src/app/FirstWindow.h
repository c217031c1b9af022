#pragma once
// A first application window: the design canvas with its scroll bars, the eight tool buttons of
// the left tool bar, the clipboard keys, Delete and zoom, so there is something to draw on before
// the full main window exists.

#include "project/ProjectFile.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QScrollBar;

namespace quill::draw {
class TBaseCanvas;
class TCanvasWidget;
} // namespace quill::draw

namespace quill::app {

class TFirstWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFirstWindow(QWidget* parent = nullptr);

    // The canvas and its widget belong to the current project: New and a successful Open replace
    // both, so a pointer kept across those commands no longer names the canvas shown.
    draw::TBaseCanvas* Canvas() const { return m_canvas; }
    draw::TCanvasWidget* CanvasWidget() const { return m_view; }
    // The File commands. The dialogs and the modified prompt can be answered by the hooks below
    // (tests set them); by default they are the usual modal windows.
    void New();
    void Open();
    void Save();
    void SaveAs();
    // Opens a named project without asking (the command line's file, and Open after its dialog).
    // The file is read into a project of its own, which the window takes over only when the
    // whole open succeeded: after a refusal or an error the window keeps its project, title and
    // modified state exactly as they were.
    bool OpenProjectFile(const QString& path);
    // Writes the project to `path` and makes it the current file; false when the save failed
    // (the error was shown and the previous file is untouched).
    bool SaveProjectFile(const QString& path);
    const QString& CurrentFileName() const { return m_fileName; }
    bool FileNamed() const { return m_fileNamed; }
    project::TProjectFile& Project() { return m_document->File; }
    project::TProjectDocument& Document() { return *m_document; }

    enum class TSaveAnswer { Yes, No, Cancel };
    std::function<TSaveAnswer()> AskSaveChanges;
    std::function<QString()> AskOpenFileName;
    std::function<QString()> AskSaveFileName;
    std::function<void(const QString&)> ShowError;

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void Copy();
    void Cut();
    void Paste();
    void Delete();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolButtons();
    void buildCommandBar();
    void buildFileMenu();
    void refreshTitle();
    // A new project for New and Open, its canvas set up for this window's view.
    std::unique_ptr<project::TProjectDocument> freshDocument();
    // Makes `document` the window's project: its canvas gets a widget in place of the old one,
    // the window's canvas settings and the window's handlers; the old project is freed.
    void adopt(std::unique_ptr<project::TProjectDocument> document);
    void connectCanvas();
    // The modified prompt: true when the command may go on.
    bool confirmDiscardOrSave();
    void showScale();
    void canvasKeyDown(int key, Qt::KeyboardModifiers shift);

    std::unique_ptr<project::TProjectDocument> m_document;
    draw::TBaseCanvas* m_canvas;
    draw::TCanvasWidget* m_view;
    QGridLayout* m_grid;
    QScrollBar* m_hScroll;
    QScrollBar* m_vScroll;
    QButtonGroup* m_tools;
    QLabel* m_scaleLabel;
    QLabel* m_unitLabel;
    QLabel* m_mouseLabel;
    bool m_laidOut = false;
    QString m_fileName = QStringLiteral("Untitled");
    bool m_fileNamed = false;
    bool m_openedFromArgument = false;
};

} // namespace quill::app
