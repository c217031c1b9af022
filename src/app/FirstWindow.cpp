/*
 * Main designer window: it owns one project document and shows its canvas in a widget with two
 * scroll bars, a tool column, a command bar, a main bar and a File menu. New and Open build a
 * fresh document apart from the shown one, and adopt swaps it in, replacing the canvas widget and
 * reconnecting the canvas signals, so a failed open leaves the current project as it was.
 * Questions to the user go through replaceable function members set in the constructor. New, Open
 * and closing the window each first call confirmDiscardOrSave.
 */
#include "app/FirstWindow.h"

#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/ui/CanvasWidget.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace quill::app {

namespace {

using draw::TBaseCanvas;

// The rulers' background in this window.
constexpr std::uint32_t kRulerColor = 15263976;

// One tool button: its object name, the shape code that is both its button id and what
// SetCreateTool receives, and its tooltip.
struct ToolButton {
    const char* objectName;
    int code;
    const char* hint;
};

// Code 0 is the pointer; adopt and OnAfterCreateShape return to button 0.
constexpr ToolButton kToolButtons[] = {
    {"BTN_Des_Point", 0, "Pointer"},
    {"BTN_Des_Line", draw::skLine, "Insert Line"},
    {"BTN_Des_Rect", draw::skRectangle, "Insert Rectangle"},
    {"BTN_Des_Star", draw::skSquarePolygon, "Insert Polygon"},
    {"BTN_Des_Circle", draw::skEllipse, "Insert Ellipse"},
    {"BTN_Des_Pic", draw::skPicture, "Insert Picture"},
    {"BTN_Des_Txt", draw::skText, "Insert Text"},
    {"BTN_Des_Bcd", draw::skBarcode, "Insert Barcode"},
};

// Small pictures for the tool buttons, drawn rather than loaded.
QIcon toolIcon(int code) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    // A code not listed here gets a blank transparent icon.
    switch (code) {
    case 0: {
        QPainterPath arrow;
        arrow.moveTo(7, 3);
        arrow.lineTo(7, 19);
        arrow.lineTo(11, 15);
        arrow.lineTo(14, 21);
        arrow.lineTo(16, 20);
        arrow.lineTo(13, 14);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case draw::skLine:
        p.drawLine(4, 20, 20, 4);
        break;
    case draw::skRectangle:
        p.drawRoundedRect(QRectF(3.5, 6.5, 17, 11), 3, 3);
        break;
    case draw::skSquarePolygon: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points at 36 degree steps, starting straight up (a = -pi/2 at i = 0), alternate
            // between radius 9.5 and 4 to give a five-pointed star.
            const double r = (i % 2) ? 4.0 : 9.5, a = i * M_PI / 5 - M_PI / 2;
            star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case draw::skEllipse:
        p.drawEllipse(QRectF(3.5, 6.5, 17, 11));
        break;
    case draw::skPicture:
        p.drawRect(QRectF(3.5, 5.5, 17, 13));
        p.drawPolyline(
            QPolygonF({QPointF(5, 17), QPointF(10, 10), QPointF(14, 15), QPointF(16, 12), QPointF(19, 17)}));
        break;
    case draw::skText: {
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case draw::skBarcode:
        // Each pair is a bar's x position and width in pixels; every bar is 14 pixels tall,
        // starting at y = 5.
        for (const auto& [x, w] : {std::pair{4, 2}, {7, 1}, {9, 3}, {13, 1}, {15, 2}, {18, 1}, {20, 1}})
            p.fillRect(QRect(x, 5, w, 14), Qt::black);
        break;
    }
    return QIcon(pm);
}

} // namespace

TFirstWindow::TFirstWindow(QWidget* parent)
    : QMainWindow(parent), m_document(std::make_unique<project::TProjectDocument>()),
      m_canvas(&m_document->Canvas), m_view(new draw::TCanvasWidget(m_canvas)), m_grid(nullptr),
      m_hScroll(new QScrollBar(Qt::Horizontal)), m_vScroll(new QScrollBar(Qt::Vertical)),
      m_tools(new QButtonGroup(this)), m_scaleLabel(new QLabel), m_unitLabel(new QLabel),
      m_mouseLabel(new QLabel) {
    setObjectName(QStringLiteral("FM_Main"));
    setWindowTitle(QStringLiteral("Quillmark Enterprise 6 - [ Untitled ]"));
    m_canvas->SetRulerColor(kRulerColor);

    auto* work = new QWidget;
    m_grid = new QGridLayout(work);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_grid->addWidget(m_view, 0, 0);
    m_grid->addWidget(m_vScroll, 0, 1);
    m_grid->addWidget(m_hScroll, 1, 0);
    setCentralWidget(work);

    // Positions are set before the scroll bars are connected, so the canvas keeps its centred view.
    m_hScroll->setObjectName(QStringLiteral("SB_H"));
    m_vScroll->setObjectName(QStringLiteral("SB_V"));
    for (QScrollBar* sb : {m_hScroll, m_vScroll}) {
        // Each bar runs from 0 to 1000, and a value v becomes a canvas origin of (v - 500) / 10,
        // so 500 is origin 0 and the ends give -50 and 50.
        sb->setRange(0, 1000);
        sb->setSingleStep(1);
        sb->setPageStep(2);
    }
    // 470 and 480 stand for origins -3 and -2; the canvas is not told, since nothing is connected
    // yet.
    m_hScroll->setValue(470);
    m_vScroll->setValue(480);
    connect(m_hScroll, &QScrollBar::valueChanged, this,
            [this](int v) { m_canvas->SetOriginX((v - 500) / 10.0); });
    connect(m_vScroll, &QScrollBar::valueChanged, this,
            [this](int v) { m_canvas->SetOriginY((v - 500) / 10.0); });

    ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    // The lambda calls ShowError when the message comes, so a ShowError replaced later is the one
    // used.
    m_document->File.Info.OnErrorMessage = [this](const QString& message) { ShowError(message); };
    AskSaveChanges = [this] {
        const auto answer = QMessageBox::question(
            this, windowTitle(), QStringLiteral("Current file has been modified, save it? "),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Any answer other than Yes or No, including closing the box, counts as Cancel.
        return answer == QMessageBox::Yes  ? TSaveAnswer::Yes
               : answer == QMessageBox::No ? TSaveAnswer::No
                                           : TSaveAnswer::Cancel;
    };
    const QString filter = QStringLiteral("Quillmark File (*.qvx);;All Files (*.*)");
    AskOpenFileName = [this, filter] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), {}, filter);
    };
    AskSaveFileName = [this, filter] {
        QFileDialog dialog(this, QStringLiteral("Save As"), {}, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qvx"));
        // An empty string means the user cancelled, which every caller treats as giving up; the
        // default suffix adds .qvx when none is typed.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };

    // The File menu's main bar goes in first and ends its row with a break, so the command bar
    // added after it sits on a row of its own.
    buildFileMenu();
    buildToolButtons();
    buildCommandBar();

    statusBar()->setObjectName(QStringLiteral("STB_Main"));
    statusBar()->addWidget(m_scaleLabel);
    statusBar()->addWidget(m_unitLabel);
    statusBar()->addWidget(m_mouseLabel, 1);
    m_unitLabel->setText(m_canvas->DesignUnit() == draw::duCM ? QStringLiteral("Design unit: cm")
                                                              : QStringLiteral("Design unit: Inch"));
    showScale();
    connectCanvas();

    resize(900, 640);
    m_view->setFocus();
}

void TFirstWindow::connectCanvas() {
    connect(m_canvas, &TBaseCanvas::OnMouseMove, this,
            [this](TBaseCanvas*, Qt::KeyboardModifiers, int x, int y) {
                const QPointF d = m_canvas->ScreenToDesignPoint(x, y);
                m_mouseLabel->setText(QStringLiteral("  Mouse position: X=%1 Y=%2")
                                          .arg(std::round(d.x() * 1000) / 1000, 0, 'f', 2)
                                          .arg(std::round(d.y() * 1000) / 1000, 0, 'f', 2));
            });
    // Once a shape is made, both the buttons and the canvas go back to the pointer, so each tool
    // click makes one shape.
    connect(m_canvas, &TBaseCanvas::OnAfterCreateShape, this, [this](TBaseCanvas*, draw::TBaseShape*) {
        m_tools->button(0)->setChecked(true);
        m_canvas->SetCreateTool(0);
    });
    connect(m_canvas, &TBaseCanvas::OnKeyDown, this,
            [this](TBaseCanvas*, int key, Qt::KeyboardModifiers shift) { canvasKeyDown(key, shift); });
}

// The document is built apart from the shown one and gets the same error route; nothing is shown
// until adopt.
std::unique_ptr<project::TProjectDocument> TFirstWindow::freshDocument() {
    auto document = std::make_unique<project::TProjectDocument>();
    document->File.Info.OnErrorMessage = [this](const QString& message) { ShowError(message); };
    // The label is centred for the control it will be shown in, as a frame load on the shown
    // canvas would centre it.
    document->Canvas.SetControlSize(m_view->size());
    document->Canvas.CenterView();
    return document;
}

void TFirstWindow::adopt(std::unique_ptr<project::TProjectDocument> document) {
    TBaseCanvas* canvas = &document->Canvas;
    // The view settings are the window's, not the project's.
    canvas->SetDesignUnit(m_canvas->DesignUnit());
    canvas->SetShowRuler(m_canvas->ShowRuler());
    canvas->SetRulerColor(kRulerColor);

    auto* view = new draw::TCanvasWidget(canvas);
    const bool focused = m_view->hasFocus();
    // The old canvas's signals are dropped before it can be destroyed, and connectCanvas below
    // hooks up the new one.
    disconnect(m_canvas, nullptr, this, nullptr);
    // replaceWidget returns the layout item that held the old view; deleting it frees only that
    // item, not the widget.
    delete m_grid->replaceWidget(m_view, view);
    // The new view takes the old geometry at once, so it has a size before the layout runs again.
    view->setGeometry(m_view->geometry());
    delete m_view; // before the canvas it shows
    m_view = view;
    m_view->show();
    if (focused) m_view->setFocus();
    m_canvas = canvas;
    connectCanvas();
    // The tool buttons show the pointer again for the new canvas.
    m_tools->button(0)->setChecked(true);
    // After the swap, `document` holds the old project and is destroyed on return, after the view
    // that showed its canvas was deleted above.
    m_document.swap(document); // the old project goes when `document` does
}

void TFirstWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show lays out the label; m_laidOut blocks later shows such as restoring from
    // minimized.
    if (m_laidOut) return;
    m_laidOut = true;
    if (m_openedFromArgument) {
        m_canvas->CenterView(); // the file was read before the window had its size
        return;
    }
    // The canvas centred its default frame before it had a size; as New does, give it the label
    // frame of the page info now that the window is laid out.
    project::ApplyLabelFrame(*m_canvas, m_document->PageInfo);
    // The frame set here becomes the starting state, so a window nobody touched does not ask to be
    // saved.
    Project().ClearModifiedFlags();
}

void TFirstWindow::buildToolButtons() {
    auto* bar = new QToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("PNL_Tools"));
    bar->setOrientation(Qt::Vertical);
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    for (const ToolButton& t : kToolButtons) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(t.objectName));
        b->setCheckable(true);
        b->setIcon(toolIcon(t.code));
        b->setToolTip(QString::fromLatin1(t.hint));
        b->setAutoRaise(true);
        // The button id is the shape code, which idClicked hands straight to SetCreateTool.
        m_tools->addButton(b, t.code);
        bar->addWidget(b);
    }
    m_tools->setExclusive(true);
    m_tools->button(0)->setChecked(true);
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int code) {
        // Focus goes back to the view so the canvas receives the next keys.
        m_view->setFocus();
        m_canvas->SetCreateTool(code);
    });
    addToolBar(Qt::LeftToolBarArea, bar);
}

void TFirstWindow::buildCommandBar() {
    auto* bar = new QToolBar(QStringLiteral("Commands"));
    bar->setObjectName(QStringLiteral("PNL_Toolbar"));
    bar->setMovable(false);
    struct Command {
        const char* objectName;
        const char* caption;
        void (TFirstWindow::*run)();
    } commands[] = {
        {"BTN_Tool_Copy", "Copy", &TFirstWindow::Copy},
        {"BTN_Tool_Cut", "Cut", &TFirstWindow::Cut},
        {"BTN_Tool_Paste", "Paste", &TFirstWindow::Paste},
        {"BTN_Tool_Delete", "Delete", &TFirstWindow::Delete},
        {"BTN_Tool_ZoomIn", "Zoom In", &TFirstWindow::ZoomIn},
        {"BTN_Tool_ZoomOut", "Zoom Out", &TFirstWindow::ZoomOut},
        {"BTN_Tool_ActSize", "Actual Size", &TFirstWindow::ActualSize},
    };
    for (const Command& c : commands) {
        QAction* a = bar->addAction(QString::fromLatin1(c.caption));
        a->setObjectName(QString::fromLatin1(c.objectName));
        // Each action calls its member function through the pointer in the table.
        connect(a, &QAction::triggered, this, c.run);
    }
    // Zoom keys for the window; the clipboard keys and Delete come through the canvas's key event.
    auto* zoomIn = new QAction(this);
    // Ctrl+= is added beside the standard zoom-in key, which on many layouts needs Shift.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QAction::triggered, this, &TFirstWindow::ZoomIn);
    auto* zoomOut = new QAction(this);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, &TFirstWindow::ZoomOut);
    addActions({zoomIn, zoomOut});
    addToolBar(Qt::TopToolBarArea, bar);
}

void TFirstWindow::showScale() {
    // The scale is rounded to a whole percent and shown with two decimals: 1.3 gives "Scale:
    // 130.00%".
    m_scaleLabel->setText(
        QStringLiteral("Scale: %1%").arg(std::round(m_canvas->ViewScale * 100.0), 0, 'f', 2));
}

void TFirstWindow::ZoomIn() {
    m_view->setFocus();
    // Steps of 0.3 taken only while below 5: from 1 the scale goes 1.3, 1.6 and so on to 4.9, then
    // 5.2, where it stops.
    if (m_canvas->ViewScale < 5) m_canvas->SetViewScale(m_canvas->ViewScale + 0.3f);
    showScale();
}

void TFirstWindow::ZoomOut() {
    m_view->setFocus();
    // Steps of 0.3 taken only while above 0.3: from 1 the scale goes 0.7, 0.4, then 0.1, where it
    // stops.
    if (m_canvas->ViewScale > 0.3f) m_canvas->SetViewScale(m_canvas->ViewScale - 0.3f);
    showScale();
}

void TFirstWindow::ActualSize() {
    m_canvas->SetViewScale(1);
    m_scaleLabel->setText(QStringLiteral("Scale: 100%"));
}

void TFirstWindow::Copy() {
    m_canvas->CopySelection();
}
void TFirstWindow::Cut() {
    m_canvas->CutSelection();
}

void TFirstWindow::Paste() {
    try {
        m_canvas->PasteShapes();
    } catch (const std::exception& e) {
        // The shapes pasted before the failure stay; the clipboard keeps its text.
        QMessageBox::critical(this, QStringLiteral("Paste"), QString::fromLocal8Bit(e.what()));
    }
}

void TFirstWindow::Delete() {
    m_canvas->DeleteSelection();
}

void TFirstWindow::canvasKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Only Shift, Ctrl and Alt are compared, so other flags do not block a match; Ctrl+Shift+C
    // does nothing, and Delete works only with none of the three held.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Delete && mods == Qt::NoModifier)
        Delete();
    else if (mods == Qt::ControlModifier && key == Qt::Key_C)
        Copy();
    else if (mods == Qt::ControlModifier && key == Qt::Key_X)
        Cut();
    else if (mods == Qt::ControlModifier && key == Qt::Key_V)
        Paste();
}

void TFirstWindow::buildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File "));
    file->setObjectName(QStringLiteral("MNU_File"));
    struct Item {
        const char* objectName;
        const char* caption;
        QKeySequence keys;
        void (TFirstWindow::*run)();
    } items[] = {
        {"MNU_File_New", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &TFirstWindow::New},
        {"MNU_File_Open", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &TFirstWindow::Open},
        {"MNU_File_Save", "&Save ", QKeySequence(Qt::CTRL | Qt::Key_S), &TFirstWindow::Save},
        {"MNU_File_SaveAs", "Save &As...", QKeySequence(), &TFirstWindow::SaveAs},
    };
    auto* top = new QToolBar(QStringLiteral("Main"));
    top->setObjectName(QStringLiteral("Pnl_Top"));
    top->setMovable(false);
    // The menu items carry the shortcuts; Save As has an empty key sequence and so no shortcut.
    // The bar buttons below call the same methods.
    for (const Item& item : items) {
        QAction* a = file->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QString::fromLatin1(item.objectName));
        a->setShortcut(item.keys);
        connect(a, &QAction::triggered, this, item.run);
    }
    const struct {
        const char* objectName;
        const char* caption;
        void (TFirstWindow::*run)();
    } buttons[] = {{"BTN_Main_New", "New", &TFirstWindow::New},
                   {"BTN_Main_Open", "Open", &TFirstWindow::Open},
                   {"BTN_Main_Save", "Save", &TFirstWindow::Save}};
    for (const auto& b : buttons) {
        QAction* a = top->addAction(QString::fromLatin1(b.caption));
        a->setObjectName(QString::fromLatin1(b.objectName));
        connect(a, &QAction::triggered, this, b.run);
    }
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("MNU_File_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    addToolBar(Qt::TopToolBarArea, top);
    addToolBarBreak(Qt::TopToolBarArea);
}

void TFirstWindow::refreshTitle() {
    setWindowTitle(QStringLiteral("Quillmark Enterprise 6 - [ %1 ]").arg(m_fileName));
    showScale();
}

// Returns true when the project may be dropped: it is unmodified, the answer was No, or the save
// succeeded. Cancel, a cancelled file dialog or a failed save give false.
bool TFirstWindow::confirmDiscardOrSave() {
    if (!Project().IsProjectModified()) return true;
    switch (AskSaveChanges()) {
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Yes:
        break;
    }
    // A project that has never been named asks for a file name first.
    QString path = m_fileNamed ? m_fileName : AskSaveFileName();
    if (path.isEmpty()) return false;
    return SaveProjectFile(path);
}

void TFirstWindow::New() {
    if (!confirmDiscardOrSave()) return;
    adopt(freshDocument());
    m_fileName = QStringLiteral("Untitled");
    m_fileNamed = false;
    refreshTitle();
    Project().ClearModifiedFlags();
    m_view->setFocus();
}

void TFirstWindow::Open() {
    if (!confirmDiscardOrSave()) return;
    // The file is asked for only once the current project is settled; cancelling here keeps it,
    // saved if Yes was chosen.
    const QString path = AskOpenFileName();
    if (path.isEmpty()) return;
    OpenProjectFile(path);
    m_view->setFocus();
}

// Reads into a fresh document; on a refusal or an exception `opened` is destroyed and the shown
// project is untouched.
bool TFirstWindow::OpenProjectFile(const QString& path) {
    std::unique_ptr<project::TProjectDocument> opened = freshDocument();
    try {
        if (!opened->File.OpenProject(path)) return false; // the refusal was shown
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    adopt(std::move(opened));
    m_fileName = path;
    m_fileNamed = true;
    // Once set, this stays true; an open before the first show, such as a file given at start-up,
    // makes showEvent recentre instead of applying the default frame.
    m_openedFromArgument = m_openedFromArgument || !m_laidOut;
    refreshTitle();
    // Adopting and opening are not user edits, so the flags are cleared after both.
    Project().ClearModifiedFlags();
    return true;
}

bool TFirstWindow::SaveProjectFile(const QString& path) {
    try {
        Project().SaveProject(path);
    } catch (const std::exception& e) {
        // The previous file is untouched; nothing the user made is lost.
        ShowError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // Only a successful save renames the window and marks the project as having a file.
    m_fileName = path;
    m_fileNamed = true;
    refreshTitle();
    return true;
}

void TFirstWindow::Save() {
    // An unmodified project is not saved, even when it has never been named.
    if (Project().IsProjectModified()) {
        const QString path = m_fileNamed ? m_fileName : AskSaveFileName();
        if (!path.isEmpty()) SaveProjectFile(path);
    }
    m_view->setFocus();
}

void TFirstWindow::SaveAs() {
    // Always asks for a name, even when the project already has one.
    const QString path = AskSaveFileName();
    if (!path.isEmpty()) SaveProjectFile(path);
}

void TFirstWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the user cancels or the save fails.
    if (confirmDiscardOrSave())
        event->accept();
    else
        event->ignore();
}

} // namespace quill::app
