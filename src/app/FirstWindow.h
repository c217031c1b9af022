#pragma once
// A first application window: the design canvas with its scroll bars, the eight tool buttons of
// the left tool bar, the clipboard keys, Delete and zoom, so there is something to draw on before
// the full main window exists.

#include <QMainWindow>

class QButtonGroup;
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

    draw::TBaseCanvas* Canvas() const { return m_canvas; }
    draw::TCanvasWidget* CanvasWidget() const { return m_view; }
    // Notes a project file named on the command line (opening files comes with the project file).
    void NoteProjectArgument(const QString& path);

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void Copy();
    void Cut();
    void Paste();
    void Delete();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolButtons();
    void buildCommandBar();
    void showScale();
    void canvasKeyDown(int key, Qt::KeyboardModifiers shift);

    draw::TBaseCanvas* m_canvas;
    draw::TCanvasWidget* m_view;
    QScrollBar* m_hScroll;
    QScrollBar* m_vScroll;
    QButtonGroup* m_tools;
    QLabel* m_scaleLabel;
    QLabel* m_unitLabel;
    QLabel* m_mouseLabel;
    bool m_laidOut = false;
};

} // namespace quill::app
