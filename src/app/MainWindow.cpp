/*
 * Builds and runs the main design window: the menus, a banner of picture buttons, a command bar, a
 * vertical tool bar, the canvas with its scroll bars, the property panel behind a splitter, and a
 * status bar. The window holds one project document at a time. New and Open build a fresh
 * document, and adopt swaps it in, replacing the canvas widget and re-wiring the canvas signals
 * through connectCanvas. Dialogs and prompts go through std::function hooks that the constructor
 * fills with the usual modal windows. Settings are read once in the constructor, changed by the
 * View toggles and Options, applied by RefreshWindow, and written back in the destructor.
 */
#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "app/ObjectProperties.h"
#include "app/OptionsDialog.h"
#include "app/Pictures.h"
#include "app/PropertyPanel.h"
#include "data/ui/DatasheetWindow.h"
#include "data/ui/PasswordDialog.h"
#include "draw/BaseCanvas.h"
#include "draw/BaseShape.h"
#include "draw/ui/CanvasWidget.h"
#include "page/TemplateStore.h"
#include "page/ui/PageSetup.h"
#include "page/ui/PreviewWindow.h"
#include "page/ui/PrintCommands.h"
#include "page/ui/PrintDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace quill::app {

namespace {

using draw::TBaseCanvas;

// The rulers' background in this window.
constexpr std::uint32_t kRulerColor = 15263976;
// The fixed height of the command bar panel that buildCommandBar makes.
constexpr int kToolbarHeight = 36;
// The width RefreshWindow gives the property panel when it is shown; a hidden panel gets 1 pixel
// instead.
constexpr int kPanelWidth = 227;

// A banner button: one of three pictures, for the normal look, the mouse over it and pressed.
class TPictureButton : public QAbstractButton {
public:
    // All three looks are drawn once, up front, at the fixed 64x56 size, so painting is only a
    // pixmap copy. The caption serves both as text and as tool tip.
    TPictureButton(const QString& glyph, const QString& caption, QWidget* parent = nullptr)
        : QAbstractButton(parent) {
        setText(caption);
        setToolTip(caption);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        const QSize size(64, 56);
        setFixedSize(size);
        for (TButtonLook look : {TButtonLook::Normal, TButtonLook::Hover, TButtonLook::Pressed})
            m_pictures[static_cast<int>(look)] = BannerPicture(glyph, caption, look, size);
    }

protected:
    // Pressed wins over the hover look. Keyboard focus borrows the hover look, so a button reached
    // with Tab shows which one it is.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TButtonLook look = isDown()       ? TButtonLook::Pressed
                                 : underMouse() ? TButtonLook::Hover
                                 : hasFocus()   ? TButtonLook::Hover
                                                : TButtonLook::Normal;
        p.drawPixmap(0, 0, m_pictures[static_cast<int>(look)]);
    }
    // Qt::WA_Hover makes Qt send these events. The update repaints the button so its picture
    // changes as the mouse enters and leaves, since nothing else would repaint it then.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QAbstractButton::event(e);
    }

private:
    // Indexed by the TButtonLook value, the same way the constructor filled it.
    QPixmap m_pictures[3];
};

// code is both the button's id in the tool group and the create-tool code given to the canvas; 0
// is the pointer.
struct ToolButton {
    const char* objectName;
    int code;
    const char* hint;
};

// The order here is the tool bar's order from top to bottom. The pointer's id of 0 is the button
// that code elsewhere checks to go back to selecting.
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

// Always two decimals: 12.5 gives "12.50" and 130 gives "130.00".
QString number2(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace

// ---- creation --------------------------------------------------------------------------------

TFM_Main::TFM_Main(QSettings* settings, QWidget* parent)
    : QMainWindow(parent), m_store(settings ? settings : NewProgramSettings()),
      m_document(std::make_unique<project::TProjectDocument>()), m_canvas(&m_document->Canvas),
      m_view(new draw::TCanvasWidget(m_canvas)), m_hScroll(new QScrollBar(Qt::Horizontal)),
      m_vScroll(new QScrollBar(Qt::Vertical)), m_tools(new QButtonGroup(this)) {
    // m_store is the given settings, or NewProgramSettings() when null. m_canvas points into
    // m_document, so it is only valid while that document lives; adopt replaces both together.
    setObjectName(QStringLiteral("TFM_Main"));
    setWindowIcon(ProgramIcon());
    m_canvas->SetRulerColor(kRulerColor);

    // Both message boxes use the window title as their caption. Many commands below report errors
    // and notices through these two hooks.
    ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    ShowMessage = [this](const QString& message) { QMessageBox::information(this, windowTitle(), message); };
    // Yes is the default button. Any answer other than Yes or No, including closing the box,
    // counts as Cancel.
    AskSaveChanges = [this](const QString& question) {
        const auto answer =
            QMessageBox::question(this, windowTitle(), question,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        return answer == QMessageBox::Yes  ? TSaveAnswer::Yes
               : answer == QMessageBox::No ? TSaveAnswer::No
                                           : TSaveAnswer::Cancel;
    };
    const QString filter = QStringLiteral("Quillmark File (*.qvx);;All Files (*)");
    // The open and save dialogs share one filter, so .qvx files are shown first in both.
    AskOpenFileName = [this, filter] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), {}, filter);
    };
    // A dialog object is used instead of the static helper so that setDefaultSuffix can add ".qvx"
    // to a name typed without one. Cancelling gives an empty string, which every caller reads as
    // "nothing chosen".
    AskSaveFileName = [this, filter] {
        QFileDialog dialog(this, QStringLiteral("Save As"), {}, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qvx"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
    // m_options is created later in this constructor. The lambda only uses it when called, so this
    // is fine as long as nothing asks for Options before construction ends.
    AskOptions = [this](TOptionValues& values) { return m_options->Execute(values); };
    // Goes through ShowError at the moment of the error, so a ShowError hook replaced later is
    // still the one used.
    m_document->File.Info.OnErrorMessage = [this](const QString& message) { ShowError(message); };

    // The shipped templates and the user's own copy; an unreadable file reads as no templates.
    m_templates = std::make_unique<page::TTemplateStore>();
    // True only when the dialog is accepted; ObjectProperties then marks the canvas modified.
    RunMoreProperties = [](TFM_MorePros& dialog) { return dialog.exec() == QDialog::Accepted; };
    // Made on first use and kept. The unit factor is set on every call because Options may have
    // changed the units since the last one.
    AskPageSetup = [this](page::TPageInfo& info) {
        if (!m_pageSetup) {
            m_pageSetup = new page::ui::TFM_PageSetup(*m_templates, this);
            m_pageSetup->ShowHelp = [this](const QString& topic) { ShowHelpTopic(this, topic); };
        }
        m_pageSetup->SetUnitFactor(UnitFactor());
        return m_pageSetup->OpenFor(info);
    };
    // Same pattern as Save As, with a ".pdf" suffix added to a bare name.
    AskPdfFileName = [this] {
        QFileDialog dialog(this, QStringLiteral("Export PDF"), {}, QStringLiteral("PDF File (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };

    // The work area: canvas with its scroll bars, then the property panel behind a splitter.
    auto* work = new QWidget;
    work->setObjectName(QStringLiteral("PNL_Design"));
    work->setAccessibleName(QStringLiteral("Design area"));
    // Canvas at the top left, vertical bar to its right, horizontal bar below. adopt swaps the
    // widget in cell (0,0) through m_grid.
    m_grid = new QGridLayout(work);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_grid->addWidget(m_view, 0, 0);
    m_grid->addWidget(m_vScroll, 0, 1);
    m_grid->addWidget(m_hScroll, 1, 0);
    m_panel = new TPropertyPanel;
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setAccessibleName(QStringLiteral("Work area"));
    m_splitter->addWidget(work);
    m_splitter->addWidget(m_panel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Together with the 1-pixel minimum width, this keeps the panel from collapsing completely.
    // RefreshWindow "hides" the panel by giving it that 1 pixel.
    m_splitter->setChildrenCollapsible(false);
    m_panel->setMinimumWidth(1);
    auto* central = new QWidget;
    central->setAccessibleName(QStringLiteral("Main area"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Kept so the command bar and the work row can be stacked in it further down.
    m_centralColumn = column;
    setCentralWidget(central);

    m_view->setAccessibleName(QStringLiteral("Design canvas"));
    m_hScroll->setObjectName(QStringLiteral("SB_H"));
    m_vScroll->setObjectName(QStringLiteral("SB_V"));
    m_hScroll->setAccessibleName(QStringLiteral("Horizontal scroll"));
    m_vScroll->setAccessibleName(QStringLiteral("Vertical scroll"));
    // Positions are set before the scroll bars are connected, so the canvas keeps its centred view.
    for (QScrollBar* sb : {m_hScroll, m_vScroll}) {
        // A scroll value v sets the origin to (v-500)/10. The range 0..1000 therefore covers -50
        // to 50, and a single step moves the origin by 0.1.
        sb->setRange(0, 1000);
        sb->setSingleStep(1);
        sb->setPageStep(2);
    }
    m_hScroll->setValue(470);
    m_vScroll->setValue(480);
    // Only changes after this point move the canvas. With the starting values, the first step
    // right from 470 sets an origin of -2.9.
    connect(m_hScroll, &QScrollBar::valueChanged, this,
            [this](int v) { m_canvas->SetOriginX((v - 500) / 10.0); });
    connect(m_vScroll, &QScrollBar::valueChanged, this,
            [this](int v) { m_canvas->SetOriginY((v - 500) / 10.0); });

    // The command bar must exist before RefreshWindow (which sets its visibility) and before
    // m_actMorePros is used. The column order puts it above the tools and the canvas.
    buildMenus();
    buildBanner();
    buildCommandBar();
    m_centralColumn->addWidget(m_commandBar);
    auto* workRow = new QHBoxLayout;
    workRow->setSpacing(0);
    // The tool bar becomes a plain widget in the work row, to the left of the splitter, rather
    // than a docked bar.
    workRow->addWidget(buildToolButtons());
    workRow->addWidget(m_splitter, 1);
    m_centralColumn->addLayout(workRow, 1);
    // Fills m_panels, which refreshStatus and the mouse-move handler write to.
    buildStatusBar();

    m_options = new TFM_Options(&m_templates->File(), this);

    // The settings, once: the default save folder is the program's until one is stored.
    m_settings.DefaultSavePath = QCoreApplication::applicationDirPath();
    ReadSettings(*m_store, m_settings);
    // The View actions were created checked. Without the blocker, each toggled handler would write
    // the same value back and call RefreshWindow before the panel and canvas are wired.
    for (auto [action, on] : {std::pair{m_actToolbar, m_settings.ShowToolbar},
                              {m_actRuler, m_settings.ShowRuler},
                              {m_actStatBar, m_settings.ShowStatBar},
                              {m_actPanel, m_settings.ShowObjPro}}) {
        const QSignalBlocker quiet(action); // the window refresh below applies them
        action->setChecked(on);
    }
    // Built from the settings just read. The menu stays hidden when the count is 0 or the list is
    // empty.
    buildRecentMenu();
    applySettingsToWindow();
    // The stored unit (0, 1 or 2) is taken as the canvas's design unit.
    m_canvas->SetDesignUnit(static_cast<draw::TDesignUnit>(m_settings.DesignUnits));
    // The first project starts on the default label template, as New does.
    if (page::ApplyDefaultTemplate(m_templates->File(), m_settings.DefaultTemplateDir,
                                   m_settings.DefaultTemplate, m_document->PageInfo)) {
        // This runs only when a default template applied. The flags are cleared so the untouched
        // first project does not prompt to be saved.
        project::ApplyLabelFrame(*m_canvas, m_document->PageInfo);
        m_document->File.ClearModifiedFlags();
    }

    // The panel's MorePropertiesEnabled signal keeps the Properties command button and the Object
    // Properties menu item matched to the current shape.
    m_panel->SetCanvas(m_canvas);
    connect(m_panel, &TPropertyPanel::MorePropertiesEnabled, this, [this](bool enabled) {
        m_actMorePros->setEnabled(enabled);
        m_actObjectProperties->setEnabled(enabled);
    });
    // Wires the first canvas. adopt calls this again for each canvas that replaces it.
    connectCanvas();
    RefreshWindow();
    nameHelperWidgets();
    m_view->setFocus();
}

// Runs after every bar and the splitter exist, since Qt only makes these child widgets once their
// owners do. Only widgets present at the time of the call get a name.
void TFM_Main::nameHelperWidgets() {
    // The parts Qt adds itself: tool bar overflow buttons, splitter handle, size grip.
    for (QToolButton* b : findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        b->setAccessibleName(QStringLiteral("More buttons"));
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setAccessibleName(QStringLiteral("Panel splitter"));
    for (QSizeGrip* grip : findChildren<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("Size grip"));
}

// Placement is stored into m_settings first, so WriteSettings saves the current geometry.
// Exceptions are swallowed so the destructor never throws.
TFM_Main::~TFM_Main() {
    try {
        storeWindowPlacement();
        WriteSettings(*m_store, m_settings, m_fileName, m_fileNamed);
    } catch (...) {
        // Settings that cannot be written are not reported.
    }
    // The widget goes before the canvas it shows.
    delete m_view;
    m_view = nullptr;
}

// Without a primary screen, a 1280x800 desk is assumed. Example: with no stored placement, a
// 1000x700 window goes to (139,49), since QRect(0,0,1280,800).center() is (639,399).
void TFM_Main::applySettingsToWindow() {
    const QRect desk = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1280, 800);
    resize(m_settings.WinWidth, m_settings.WinHeight);
    if (m_settings.HasPlacement)
        move(m_settings.WinLeft, m_settings.WinTop);
    else
        move(desk.center() - QPoint(width() / 2, height() / 2));
    // 2 maximizes and 1 minimizes; any other value leaves the window normal.
    if (m_settings.WinStat == 2)
        setWindowState(Qt::WindowMaximized);
    else if (m_settings.WinStat == 1)
        setWindowState(Qt::WindowMinimized);
}

// Full screen is stored as maximized.
void TFM_Main::storeWindowPlacement() {
    const Qt::WindowStates state = windowState();
    m_settings.WinStat = state & Qt::WindowMinimized                            ? 1
                         : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 2
                                                                                : 0;
    // Geometry is stored only in the normal state, so a maximized window keeps its last normal
    // size and place for the next start.
    if (m_settings.WinStat == 0) {
        m_settings.WinWidth = width();
        m_settings.WinHeight = height();
        m_settings.WinLeft = x();
        m_settings.WinTop = y();
    }
}

// The shortcut is set only when keys are given. A null run leaves the action unconnected, so the
// caller can connect a lambda of its own.
QAction* TFM_Main::addItem(QMenu* menu, const char* objectName, const QString& caption,
                           void (TFM_Main::*run)(), const QKeySequence& keys) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    if (!keys.isEmpty()) a->setShortcut(keys);
    if (run) connect(a, &QAction::triggered, this, run);
    return a;
}

void TFM_Main::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MNU_Main"));
    bar->setAccessibleName(QStringLiteral("Main menu"));

    QMenu* file = bar->addMenu(QStringLiteral("&File "));
    file->setObjectName(QStringLiteral("MNU_File"));
    addItem(file, "MNU_File_New", QStringLiteral("&New"), &TFM_Main::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(file, "MNU_File_Open", QStringLiteral("&Open..."), &TFM_Main::Open,
            QKeySequence(Qt::CTRL | Qt::Key_O));
    // Hidden until buildRecentMenu finds recent files to list.
    m_recentMenu = file->addMenu(QStringLiteral("Recent Files"));
    m_recentMenu->setObjectName(QStringLiteral("MNU_File_Recent"));
    m_recentMenu->menuAction()->setObjectName(QStringLiteral("MNU_File_RecentItem"));
    m_recentMenu->menuAction()->setVisible(false);
    file->addSeparator();
    addItem(file, "MNU_File_Save", QStringLiteral("&Save "), &TFM_Main::Save,
            QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(file, "MNU_File_SaveAs", QStringLiteral("Save &As..."), &TFM_Main::SaveAs);
    file->addSeparator();
    addItem(file, "MNU_File_Page", QStringLiteral("Page Setup ..."), &TFM_Main::PageSetup);
    addItem(file, "MNU_File_Preview", QStringLiteral("Page Preview"), &TFM_Main::Preview);
    addItem(file, "MNU_File_Print", QStringLiteral("Print"), &TFM_Main::Print,
            QKeySequence(Qt::CTRL | Qt::Key_P));
    addItem(file, "MNU_File_ExportPdf", QStringLiteral("Export PDF..."), &TFM_Main::ExportPdf);
    file->addSeparator();
    // Exit goes through close(), so closeEvent's modified prompt decides whether the window really
    // closes.
    QAction* exit = addItem(file, "MNU_File_Exit", QStringLiteral("E&xit"), nullptr);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit "));
    edit->setObjectName(QStringLiteral("MNU_Edit"));
    m_actUndo = addItem(edit, "MNU_Edit_Undo", QStringLiteral("Undo"), &TFM_Main::Undo,
                        QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_actRedo = addItem(edit, "MNU_Edit_Redo", QStringLiteral("Redo"), &TFM_Main::Redo,
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    // The clipboard keys and Delete belong to the canvas's key handler (a text box of the
    // property panel keeps its own); the menu only shows them.
    const auto shownOnly = [](QAction* a) { a->setShortcutContext(Qt::WidgetShortcut); };
    // Qt::WidgetShortcut ties each key to the menu widget itself, so while the canvas has focus
    // the key event reaches canvasKeyDown instead.
    shownOnly(addItem(edit, "MNU_Edit_Copy", QStringLiteral("&Copy"), &TFM_Main::Copy,
                      QKeySequence(Qt::CTRL | Qt::Key_C)));
    shownOnly(addItem(edit, "MNU_Edit_Cut", QStringLiteral("Cu&t"), &TFM_Main::Cut,
                      QKeySequence(Qt::CTRL | Qt::Key_X)));
    shownOnly(addItem(edit, "MNU_Edit_Paste", QStringLiteral("&Paste"), &TFM_Main::Paste,
                      QKeySequence(Qt::CTRL | Qt::Key_V)));
    shownOnly(addItem(edit, "MNU_Edit_Delete", QStringLiteral("Delete Selected Objects"), &TFM_Main::Delete,
                      QKeySequence(Qt::Key_Delete)));
    edit->addSeparator();
    addItem(edit, "MNU_Edit_Options", QStringLiteral("Options ..."), &TFM_Main::Options);

    QMenu* object = bar->addMenu(QStringLiteral("&Object "));
    object->setObjectName(QStringLiteral("MNU_Object"));
    const struct {
        const char* objectName;
        const char* caption;
        int code;
    } inserts[] = {
        {"MNU_Obj_Line", "Insert Line", draw::skLine},
        {"MNU_Obj_Rect", "Insert Rectangle ", draw::skRectangle},
        {"MNU_Obj_Ellipse", "Insert Ellipse", draw::skEllipse},
        {"MNU_Obj_Polygon", "Insert Polygon", draw::skSquarePolygon},
        {"MNU_Obj_Barcode", "Insert Barcode", draw::skBarcode},
        {"MNU_Obj_Text", "Insert Text", draw::skText},
        {"MNU_Obj_Picture", "Insert Picture", draw::skPicture},
    };
    // The Object menu arms the same tool codes as the tool bar. armTool also checks the matching
    // tool button, so both show the same state.
    for (const auto& item : inserts) {
        QAction* a = addItem(object, item.objectName, QString::fromLatin1(item.caption), nullptr);
        connect(a, &QAction::triggered, this, [this, code = item.code] { armTool(code); });
    }
    object->addSeparator();
    QMenu* position = object->addMenu(QStringLiteral("&Position "));
    position->setObjectName(QStringLiteral("MNU_Obj_Position"));
    const char* aligns[] = {
        "Align Left",           "Align Right", "Align Top", "Align Bottom", "Align Horizontal Center",
        "Align Vertical Center"};
    // The mode is the index into aligns, 0 to 5, passed unchanged to AlignSelection; the actions
    // are named MNU_Obj_Align0 to MNU_Obj_Align5.
    for (int mode = 0; mode < 6; ++mode) {
        QAction* a = position->addAction(QString::fromLatin1(aligns[mode]));
        a->setObjectName(QStringLiteral("MNU_Obj_Align%1").arg(mode));
        connect(a, &QAction::triggered, this, [this, mode] { AlignSelection(mode); });
    }
    QMenu* arrange = object->addMenu(QStringLiteral("&Arrange "));
    arrange->setObjectName(QStringLiteral("MNU_Obj_Arrange"));
    const char* arranges[] = {"Bring to Front", "Send to Back", "Bring to Top", "Send to Bottom"};
    // Modes 0 to 3 follow the order of arranges.
    for (int mode = 0; mode < 4; ++mode) {
        QAction* a = arrange->addAction(QString::fromLatin1(arranges[mode]));
        a->setObjectName(QStringLiteral("MNU_Obj_Arrange%1").arg(mode));
        connect(a, &QAction::triggered, this, [this, mode] { ArrangeCurrent(mode); });
    }
    object->addSeparator();
    m_actObjectProperties = addItem(object, "MNU_Obj_Properties", QStringLiteral("&Object Properties..."),
                                    &TFM_Main::ObjectProperties);

    QMenu* data = bar->addMenu(QStringLiteral("&Data "));
    data->setObjectName(QStringLiteral("MNU_Data"));
    addItem(data, "MNU_Data_Sheets", QStringLiteral("Datasheets..."), &TFM_Main::Datasheet);

    QMenu* view = bar->addMenu(QStringLiteral("&View "));
    view->setObjectName(QStringLiteral("MNU_View"));
    // Each toggle writes its TSettings bool through a member pointer, then refreshes. Example:
    // unchecking Ruler sets ShowRuler to false, and RefreshWindow then calls SetShowRuler(false).
    const auto toggle = [this, view](const char* objectName, const char* caption, bool TSettings::*field) {
        QAction* a = addItem(view, objectName, QString::fromLatin1(caption), nullptr);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this, field](bool on) {
            m_settings.*field = on;
            RefreshWindow();
        });
        return a;
    };
    m_actToolbar = toggle("MNU_View_Toolbar", " Toolbar", &TSettings::ShowToolbar);
    m_actRuler = toggle("MNU_View_Ruler", " Ruler", &TSettings::ShowRuler);
    m_actStatBar = toggle("MNU_View_StatBar", " State Bar", &TSettings::ShowStatBar);
    m_actPanel = toggle("MNU_View_ObjPro", " Properties Panel", &TSettings::ShowObjPro);
    view->addSeparator();
    QMenu* zoom = view->addMenu(QStringLiteral("Zoom"));
    zoom->setObjectName(QStringLiteral("MNU_View_Zoom"));
    addItem(zoom, "MNU_View_ActSize", QStringLiteral("Actual Size 100%"), &TFM_Main::ActualSize);
    addItem(zoom, "MNU_View_ZoomIn", QStringLiteral("Zoom In"), &TFM_Main::ZoomIn);
    addItem(zoom, "MNU_View_ZoomOut", QStringLiteral("Zoom Out"), &TFM_Main::ZoomOut);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MNU_Help"));
    // F1 opens the contents page from anywhere in the window.
    addItem(help, "MNU_Help_Contents", QStringLiteral("&Contents"), &TFM_Main::Help,
            QKeySequence(Qt::Key_F1));
    addItem(help, "MNU_Help_About", QStringLiteral("&About..."), &TFM_Main::About);

    // The canvas context menu.
    m_designMenu = new QMenu(this);
    // The context menu's Delete has no key of its own. PrepareDesignMenu sets whether it and More
    // properties are enabled before each popup.
    m_designMenu->setObjectName(QStringLiteral("PMNU_Design"));
    m_designMenu->setAccessibleName(QStringLiteral("Design"));
    shownOnly(addItem(m_designMenu, "PMNU_Copy", QStringLiteral("Copy"), &TFM_Main::Copy,
                      QKeySequence(Qt::CTRL | Qt::Key_C)));
    shownOnly(addItem(m_designMenu, "PMNU_Cut", QStringLiteral("Cut"), &TFM_Main::Cut,
                      QKeySequence(Qt::CTRL | Qt::Key_X)));
    shownOnly(addItem(m_designMenu, "PMNU_Paste", QStringLiteral("Paste"), &TFM_Main::Paste,
                      QKeySequence(Qt::CTRL | Qt::Key_V)));
    m_designMenu->addSeparator();
    m_actMenuDelete =
        addItem(m_designMenu, "PMNU_Delete", QStringLiteral("Delete selected objects"), &TFM_Main::Delete);
    m_designMenu->addSeparator();
    m_actMenuMore = addItem(m_designMenu, "PMNU_MoreProperties", QStringLiteral("More properties ..."),
                            &TFM_Main::ObjectProperties);
}

void TFM_Main::buildBanner() {
    // The banner cannot be moved, floated or hidden, because its toggle action is disabled. The
    // break after it starts a new tool bar row.
    auto* top = new QToolBar(QStringLiteral("Main"));
    top->setObjectName(QStringLiteral("Pnl_Top"));
    top->setAccessibleName(QStringLiteral("Main buttons"));
    top->setMovable(false);
    top->setFloatable(false);
    top->toggleViewAction()->setEnabled(false);
    const struct {
        const char* objectName;
        const char* glyph;
        const char* caption;
        void (TFM_Main::*run)();
    } buttons[] = {
        {"BTN_Main_New", "new", "New", &TFM_Main::New},
        {"BTN_Main_Open", "open", "Open", &TFM_Main::Open},
        {"BTN_Main_Save", "save", "Save", &TFM_Main::Save},
        {"BTN_Main_Size", "page", "Page", &TFM_Main::PageSetup},
        {"BTN_Main_Data", "data", "Data", &TFM_Main::Datasheet},
        {"BTN_Main_Option", "options", "Options", &TFM_Main::Options},
        {"BTN_Main_Preview", "preview", "Preview", &TFM_Main::Preview},
        {"BTN_Main_Print", "print", "Print", &TFM_Main::Print},
        {"BTN_Main_Help", "help", "Help", &TFM_Main::Help},
    };
    for (const auto& b : buttons) {
        auto* button = new TPictureButton(QString::fromLatin1(b.glyph), QString::fromLatin1(b.caption));
        button->setObjectName(QString::fromLatin1(b.objectName));
        button->setAccessibleName(QString::fromLatin1(b.caption));
        // Each picture button calls its member command directly on click.
        connect(button, &QAbstractButton::clicked, this, b.run);
        top->addWidget(button);
    }
    addToolBar(Qt::TopToolBarArea, top);
    addToolBarBreak(Qt::TopToolBarArea);
}

void TFM_Main::buildCommandBar() {
    // A plain panel rather than a tool bar, so it is exactly as high as it should be.
    m_commandBar = new QWidget;
    // Shown or hidden by RefreshWindow according to ShowToolbar.
    m_commandBar->setObjectName(QStringLiteral("PNL_Toolbar"));
    m_commandBar->setAccessibleName(QStringLiteral("Toolbar"));
    m_commandBar->setFixedHeight(kToolbarHeight);
    auto* row = new QHBoxLayout(m_commandBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const struct {
        const char* objectName;
        const char* glyph;
        const char* caption;
        void (TFM_Main::*run)();
    } commands[] = {
        {"BTN_Tool_Copy", "copy", "Copy", &TFM_Main::Copy},
        {"BTN_Tool_Cut", "cut", "Cut", &TFM_Main::Cut},
        {"BTN_Tool_Paste", "paste", "Paste", &TFM_Main::Paste},
        {"BTN_Tool_MorePros", "properties", "Properties ...", &TFM_Main::ObjectProperties},
        {"BTN_Tool_ZoomIn", "zoomin", "Zoom In", &TFM_Main::ZoomIn},
        {"BTN_Tool_ZoomOut", "zoomout", "Zoom Out", &TFM_Main::ZoomOut},
        {"BTN_Tool_ActSize", "actual", "Actual Size", &TFM_Main::ActualSize},
    };
    // Each command gets its own action, which a flat QToolButton shows; the action's name is the
    // button's name plus "_Action".
    for (const auto& c : commands) {
        auto* a =
            new QAction(CommandIcon(QString::fromLatin1(c.glyph)), QString::fromLatin1(c.caption), this);
        a->setObjectName(QString::fromLatin1(c.objectName) + QStringLiteral("_Action"));
        a->setIconText(QString::fromLatin1(c.caption)); // as written, "..." included
        connect(a, &QAction::triggered, this, c.run);
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(c.objectName));
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAccessibleName(QString::fromLatin1(c.caption));
        row->addWidget(button);
        // The Properties action is found by its button's name and kept, so MorePropertiesEnabled
        // can enable or disable it.
        if (QString::fromLatin1(c.objectName) == QLatin1String("BTN_Tool_MorePros")) m_actMorePros = a;
    }
    // Zoom keys for the window.
    auto* zoomIn = new QAction(this);
    // These actions are added to the window, so the keys work wherever focus is inside it. Ctrl+=
    // is listed beside the platform's Zoom In key.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QAction::triggered, this, &TFM_Main::ZoomIn);
    auto* zoomOut = new QAction(this);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, &TFM_Main::ZoomOut);
    addActions({zoomIn, zoomOut});
    row->addStretch(1);
}

// Each button's group id is its tool code. Because the group is exclusive, exactly one tool shows
// as checked, and the pointer (id 0) starts checked.
QToolBar* TFM_Main::buildToolButtons() {
    auto* bar = new QToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("PNL_Tools"));
    bar->setAccessibleName(QStringLiteral("Tools"));
    bar->setOrientation(Qt::Vertical);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setEnabled(false);
    bar->setIconSize(QSize(24, 24));
    for (const ToolButton& t : kToolButtons) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(t.objectName));
        b->setCheckable(true);
        b->setIcon(ToolIcon(t.code));
        b->setText(QString::fromLatin1(t.hint));
        b->setToolTip(QString::fromLatin1(t.hint));
        b->setAccessibleName(QString::fromLatin1(t.hint));
        b->setAutoRaise(true);
        m_tools->addButton(b, t.code);
        bar->addWidget(b);
    }
    m_tools->setExclusive(true);
    m_tools->button(0)->setChecked(true);
    // A tool click moves focus to the canvas, so the next Delete or clipboard key reaches
    // canvasKeyDown.
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int code) {
        m_view->setFocus();
        m_canvas->SetCreateTool(code);
    });
    return bar; // it stands in the work area, beside the canvas
}

void TFM_Main::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("STB_Stat"));
    bar->setAccessibleName(QStringLiteral("Status bar"));
    // The minimum widths of panels 0 to 4. Panel 1 shows the scale, 2 the unit, 3 the mouse
    // position and 4 the label size; only panel 4 stretches to fill the bar.
    const int widths[] = {40, 90, 120, 220, 50};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("STB_Stat_Panel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        if (i == 1 || i == 2) label->setAlignment(Qt::AlignCenter);
        m_panels[i] = label;
        bar->addWidget(label, i == 4 ? 1 : 0);
    }
}

// The menu is rebuilt from scratch each time, so it never lists a file twice.
void TFM_Main::buildRecentMenu() {
    m_recentMenu->clear();
    m_recentMenu->menuAction()->setVisible(false);
    if (m_settings.RecentFileCount <= 0 || m_settings.RecentFiles.isEmpty()) return;
    m_recentMenu->menuAction()->setVisible(true);
    for (const QString& path : m_settings.RecentFiles) {
        // No accelerator letters: an "&" of the path is shown as it is.
        QString caption = path;
        // The "&" is doubled so that "A&B.qvx" shows as written instead of making B an
        // accelerator.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* a = m_recentMenu->addAction(caption);
        a->setData(path);
        // OpenRecentFile checks that the file still exists before anything else.
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
}

// ---- the canvas ------------------------------------------------------------------------------

void TFM_Main::connectCanvas() {
    // x and y are canvas widget pixels. The design point is rounded to three decimals, then
    // printed with two: 12.3456 becomes 12.346 and shows as "12.35".
    connect(m_canvas, &TBaseCanvas::OnMouseMove, this,
            [this](TBaseCanvas*, Qt::KeyboardModifiers, int x, int y) {
                const QPointF d = m_canvas->ScreenToDesignPoint(x, y);
                m_panels[3]->setText(QStringLiteral("  Mouse position: X=%1 Y=%2")
                                         .arg(number2(std::round(d.x() * 1000) / 1000))
                                         .arg(number2(std::round(d.y() * 1000) / 1000)));
            });
    // After one shape is drawn, both the button group and the canvas go back to the pointer, so
    // drawing never repeats without a new choice.
    connect(m_canvas, &TBaseCanvas::OnAfterCreateShape, this, [this](TBaseCanvas*, draw::TBaseShape*) {
        m_tools->button(0)->setChecked(true);
        m_canvas->SetCreateTool(0);
    });
    connect(m_canvas, &TBaseCanvas::OnKeyDown, this,
            [this](TBaseCanvas*, int key, Qt::KeyboardModifiers shift) { canvasKeyDown(key, shift); });
    connect(m_canvas, &TBaseCanvas::OnShapeDblClick, this,
            [this](TBaseCanvas*, draw::TBaseShape*) { ObjectProperties(); });
    connect(m_canvas, &TBaseCanvas::OnMouseDown, this,
            [this](TBaseCanvas*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                if (button != Qt::RightButton) return;
                // After the canvas has taken the press, so the menu sees the selection it made.
                const QPoint global = m_view->mapToGlobal(QPoint(x, y));
                // The position is mapped to global coordinates now, while the view is certain to
                // be the one that was clicked.
                QMetaObject::invokeMethod(
                    this, [this, global] { PrepareDesignMenu(global); }, Qt::QueuedConnection);
            });
    // Until the canvas reports its undo state itself, every step that may change it is watched.
    connect(m_canvas, &TBaseCanvas::UndoStateChanged, this, &TFM_Main::updateUndoActions);
    // Selection, shape and modified changes also refresh Undo and Redo.
    connect(m_canvas, &TBaseCanvas::SelectionChanged, this, &TFM_Main::updateUndoActions);
    connect(m_canvas, &TBaseCanvas::ShapeChanged, this, &TFM_Main::updateUndoActions);
    connect(m_canvas, &TBaseCanvas::ModifiedChanged, this, &TFM_Main::updateUndoActions);
    // Sets Undo and Redo for the canvas just wired, before any of its signals arrive.
    updateUndoActions();
}

// The new document reports errors through the window's ShowError. Its canvas gets the current
// view's size, so CenterView centres the label for the control that will show it.
std::unique_ptr<project::TProjectDocument> TFM_Main::freshDocument() {
    auto document = std::make_unique<project::TProjectDocument>();
    document->File.Info.OnErrorMessage = [this](const QString& message) { ShowError(message); };
    // The label is centred for the control it will be shown in, as a frame load on the shown
    // canvas would centre it.
    document->Canvas.SetControlSize(m_view->size());
    document->Canvas.CenterView();
    return document;
}

void TFM_Main::adopt(std::unique_ptr<project::TProjectDocument> document) {
    TBaseCanvas* canvas = &document->Canvas;
    // The view settings are the window's, not the project's.
    canvas->SetDesignUnit(m_canvas->DesignUnit());
    // The ruler setting and the unit are carried over from the canvas being replaced, so the new
    // project looks the same as the old one.
    canvas->SetShowRuler(m_canvas->ShowRuler());
    canvas->SetRulerColor(kRulerColor);

    auto* view = new draw::TCanvasWidget(canvas);
    view->setAccessibleName(m_view->accessibleName());
    // Read before the old view is deleted, since focus cannot be asked of a deleted widget.
    const bool focused = m_view->hasFocus();
    // The old canvas stops calling this window before the swap, so none of its signals act on the
    // new m_canvas.
    disconnect(m_canvas, nullptr, this, nullptr);
    m_panel->SetCanvas(canvas);
    // replaceWidget returns the layout item that held the old view; only that item is deleted
    // here, not the old view itself.
    delete m_grid->replaceWidget(m_view, view);
    // Copying the old geometry gives the new view its size at once, before the next layout pass.
    view->setGeometry(m_view->geometry());
    delete m_view; // before the canvas it shows
    m_view = view;
    m_view->show();
    if (focused) m_view->setFocus();
    // m_canvas must point at the new canvas before connectCanvas runs, since it connects m_canvas.
    m_canvas = canvas;
    connectCanvas();
    m_tools->button(0)->setChecked(true);
    // After the swap, `document` holds the old project, which is freed when this function returns.
    m_document.swap(document); // the old project goes when `document` does
}

// Only the first show does this; m_laidOut keeps later shows, such as after a restore, from
// resetting the label frame.
void TFM_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_laidOut) return;
    m_laidOut = true;
    RefreshWindow(); // the property panel's width, now that the splitter has its own
    // A file opened before the first show keeps its own frame and is only re-centred now that the
    // canvas has its real size.
    if (m_openedBeforeShown) {
        m_canvas->CenterView(); // the file was read before the window had its size
        m_canvas->UpdateRulers();
        m_canvas->Repaint();
        return;
    }
    // The canvas centred its default frame before it had a size; as New does, give it the label
    // frame of the page info now that the window is laid out.
    project::ApplyLabelFrame(*m_canvas, m_document->PageInfo);
    // Applying the frame is not a user change, so the project is not counted as modified.
    Project().ClearModifiedFlags();
}

void TFM_Main::canvasKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Only Shift, Ctrl and Alt count, so a keypad flag does not stop a match. Ctrl+Shift+C matches
    // nothing here and is ignored.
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

// button(code) is null for a code the group does not hold, and then only the canvas tool is set.
void TFM_Main::armTool(int code) {
    if (QAbstractButton* b = m_tools->button(code)) b->setChecked(true);
    m_view->setFocus();
    m_canvas->SetCreateTool(code);
}

// More properties starts matching Delete (enabled when there is a selection), then follows the
// current shape's HasMoreProperties when there is one. With popup false, the actions are prepared
// without showing the menu.
void TFM_Main::PrepareDesignMenu(const QPoint& globalPos, bool popup) {
    m_actMenuDelete->setEnabled(m_canvas->SelectedCount() > 0);
    m_actMenuMore->setEnabled(m_actMenuDelete->isEnabled());
    if (const draw::TBaseShape* shape = m_canvas->CurrentShape())
        m_actMenuMore->setEnabled(shape->HasMoreProperties());
    if (popup) m_designMenu->popup(globalPos);
    m_view->setCursor(draw::TCanvasWidget::CursorFor(draw::ccDefault));
}

// ---- title and status --------------------------------------------------------------------------

double TFM_Main::UnitFactor() const {
    // Multiplies stored inch values into the design unit: 0 gives 1, 2 gives 25.4 for mm, and any
    // other value gives 2.54 for cm. Example: a 4-inch label shows as 101.60 in mm.
    return m_settings.DesignUnits == 0 ? 1.0 : m_settings.DesignUnits == 2 ? 25.4 : 2.54;
}

QString TFM_Main::UnitName() const {
    return m_settings.DesignUnits == 1   ? QStringLiteral("cm")
           : m_settings.DesignUnits == 2 ? QStringLiteral("mm")
                                         : QStringLiteral("Inch");
}

void TFM_Main::showScale() {
    // ViewScale 1.3 becomes 130 after rounding and shows as "Scale: 130.00%".
    m_panels[1]->setText(QStringLiteral("Scale: %1%").arg(number2(std::round(m_canvas->ViewScale * 100.0))));
}

void TFM_Main::refreshStatus() {
    showScale();
    m_panels[2]->setText(QStringLiteral("Design unit: ") + UnitName());
    const page::TPageInfo& info = m_document->PageInfo;
    const double f = UnitFactor();
    // Sizes are rounded to two decimals in the design unit. Example: a 2-inch width in cm shows as
    // 5.08.
    m_panels[4]->setText(QStringLiteral("  Label Size: [ %1 - %2 ] [%3 x %4 ]")
                             .arg(QString::fromStdString(info.TemplateDir),
                                  QString::fromStdString(info.TemplateName),
                                  number2(std::round(info.LabelWidth * f * 100) / 100),
                                  number2(std::round(info.LabelHeight * f * 100) / 100)));
}

// Applies the current settings to every part of the window, so callers run it after anything that
// changes settings, units or the page.
void TFM_Main::RefreshWindow() {
    QApplication::setApplicationName(QStringLiteral("Quillmark Enterprise"));
    setWindowTitle(QStringLiteral("%1 - [ %2 ]").arg(QString::fromLatin1(kProductTitle), m_fileName));
    refreshStatus();
    m_panel->SetUnit(UnitFactor(), UnitName());
    m_commandBar->setVisible(m_settings.ShowToolbar);
    m_canvas->SetShowRuler(m_settings.ShowRuler);
    statusBar()->setVisible(m_settings.ShowStatBar);
    // The floor of kPanelWidth+100, which is 327, keeps both sizes positive before the splitter
    // has a real width. Example: a 1000-wide splitter with a 5-pixel handle gets {768, 227}.
    const int total = std::max(m_splitter->width(), kPanelWidth + 100);
    const int panel = m_settings.ShowObjPro ? kPanelWidth : 1;
    m_splitter->setSizes({total - panel - m_splitter->handleWidth(), panel});
}

// ---- file commands -----------------------------------------------------------------------------

bool TFM_Main::confirmDiscardOrSave(const QString& question) {
    // An unmodified project lets the command go on without asking. After Yes, the project is saved
    // to its name or to one asked for; a cancelled name or a failed save stops the command.
    if (!Project().IsProjectModified()) return true;
    switch (AskSaveChanges(question)) {
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Yes:
        break;
    }
    const QString path = m_fileNamed ? m_fileName : AskSaveFileName();
    if (path.isEmpty()) return false;
    return SaveProjectFile(path);
}

namespace {
// The prompt shared by New, Open and closing the window.
const QString kModifiedPrompt = QStringLiteral("Current file has been modified, save it? ");
}

// The new document gets the default template and its label frame before adopt, so it is complete
// when it is first shown.
void TFM_Main::New() {
    if (!confirmDiscardOrSave(kModifiedPrompt)) return;
    auto document = freshDocument();
    page::ApplyDefaultTemplate(m_templates->File(), m_settings.DefaultTemplateDir, m_settings.DefaultTemplate,
                               document->PageInfo);
    project::ApplyLabelFrame(document->Canvas, document->PageInfo);
    adopt(std::move(document));
    m_fileName = QStringLiteral("Untitled");
    m_fileNamed = false;
    RefreshWindow();
    // Cleared after RefreshWindow, so nothing done during setup counts as a change.
    Project().ClearModifiedFlags();
    m_view->setFocus();
}

// The modified prompt comes before the file dialog. If the open then fails, the window keeps its
// project as it was.
void TFM_Main::Open() {
    if (!confirmDiscardOrSave(kModifiedPrompt)) return;
    const QString path = AskOpenFileName();
    if (path.isEmpty()) return;
    OpenProjectFile(path);
    m_view->setFocus();
}

// A path that no longer names a file is reported and nothing changes. Picking the file that is
// already open does nothing at all.
void TFM_Main::OpenRecentFile(const QString& path) {
    const QString name = path.trimmed();
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        ShowError(QStringLiteral("File ") + name + QStringLiteral(" does not exist, Please check it! "));
        return;
    }
    if (m_fileNamed && name == m_fileName) return;
    if (!confirmDiscardOrSave(QStringLiteral("Current file has been modified, Save it?"))) return;
    OpenProjectFile(name);
    m_view->setFocus();
}

// The file is read into its own document, and adopt runs only on success. A refusal, or an
// exception from reading, leaves the window's project, name and modified state as they were.
bool TFM_Main::OpenProjectFile(const QString& path) {
    std::unique_ptr<project::TProjectDocument> opened = freshDocument();
    // A query project whose server wants a password asks for it here, before its records are read.
    data::UsePasswordPrompt(opened->File, this);
    try {
        if (!opened->File.OpenProject(path)) return false; // the refusal was shown
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    adopt(std::move(opened));
    m_fileName = path;
    m_fileNamed = true;
    // This stays latched once true. showEvent then re-centres the opened file instead of applying
    // the default label frame.
    m_openedBeforeShown = m_openedBeforeShown || !m_laidOut;
    RefreshWindow();
    Project().ClearModifiedFlags();
    // What opened with a loss (damaged shapes, data the program does not know) is said once.
    if (const QStringList warnings = Project().Info.Warnings(); !warnings.isEmpty())
        ShowMessage(warnings.join(QLatin1Char('\n')));
    return true;
}

// The name and the title change only after the save succeeded.
bool TFM_Main::SaveProjectFile(const QString& path) {
    try {
        Project().SaveProject(path);
    } catch (const std::exception& e) {
        // The previous file is untouched; nothing the user made is lost.
        ShowError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    m_fileName = path;
    m_fileNamed = true;
    RefreshWindow();
    return true;
}

// Nothing is written when the project is unmodified; focus still goes back to the canvas.
void TFM_Main::Save() {
    if (Project().IsProjectModified()) {
        const QString path = m_fileNamed ? m_fileName : AskSaveFileName();
        if (!path.isEmpty()) SaveProjectFile(path);
    }
    m_view->setFocus();
}

// Unlike Save, this writes even an unmodified project, once a name is chosen.
void TFM_Main::SaveAs() {
    const QString path = AskSaveFileName();
    if (!path.isEmpty()) SaveProjectFile(path);
}

void TFM_Main::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps the window open, which is what Cancel, or a failed save, asks for.
    if (confirmDiscardOrSave(kModifiedPrompt))
        event->accept();
    else
        event->ignore();
}

// ---- other commands ----------------------------------------------------------------------------

void TFM_Main::notAvailable(const QString& name) {
    // Focus goes to the canvas before the notice, matching the other commands.
    m_view->setFocus();
    ShowMessage(name + QStringLiteral(" is not available yet."));
}

void TFM_Main::PageSetup() {
    m_view->setFocus();
    // A cancelled page setup leaves the frame and the modified state alone. An accepted one
    // reapplies the frame and marks the canvas modified.
    if (!AskPageSetup(m_document->PageInfo)) return;
    project::ApplyLabelFrame(*m_canvas, m_document->PageInfo);
    m_canvas->SetModified(true);
    RefreshWindow();
}

void TFM_Main::Datasheet() {
    m_view->setFocus();
    // Made on first use and kept, so it holds its state between openings.
    if (!m_datasheet) {
        m_datasheet = new data::TFM_Datasheet(this);
        m_datasheet->ShowHelp = [this](const QString& topic) { ShowHelpTopic(this, topic); };
    }
    // Closing it builds the print list and merges the current row into the label.
    m_datasheet->ShowFor(*m_document);
    m_canvas->Repaint();
    RefreshWindow();
}

// One print dialog serves Print, Preview and ExportPdf's start slot.
page::TFM_Print& TFM_Main::printDialog() {
    if (!m_print) {
        m_print = new page::TFM_Print(this);
        m_print->ShowHelp = [this](const QString& topic) { ShowHelpTopic(this, topic); };
    }
    return *m_print;
}

void TFM_Main::Print() {
    m_view->setFocus();
    // The callback lets the print flow open Page Setup on its way.
    page::PrintCommand(this, printDialog(), *m_document, [this] { PageSetup(); });
}

void TFM_Main::Preview() {
    m_view->setFocus();
    if (!m_preview) m_preview = new page::TFM_Preview(this);
    page::PreviewCommand(this, printDialog(), *m_preview, *m_document, [this] { PageSetup(); });
}

void TFM_Main::ObjectProperties() {
    m_view->setFocus();
    draw::TBaseShape* shape = m_canvas->CurrentShape();
    // Only a current shape that has more properties opens the dialog. Repaint and RefreshWindow
    // run in every case.
    if (shape && shape->HasMoreProperties()) {
        TFM_MorePros& dialog = morePros();
        dialog.SetContext(&m_document->Datasheet, UnitFactor());
        dialog.LoadFromShape(shape);
        if (RunMoreProperties(dialog)) m_canvas->SetModified(true);
    }
    m_canvas->Repaint();
    RefreshWindow();
}

// The dialog is made on first use. Its datasheet button shares the window's datasheet, making it
// if needed.
TFM_MorePros& TFM_Main::morePros() {
    if (!m_morePros) {
        m_morePros = new TFM_MorePros(this);
        m_morePros->ShowHelp = [this](const QString& topic) { ShowHelpTopic(this, topic); };
        m_morePros->OpenDatasheet = [this] {
            if (!m_datasheet) {
                m_datasheet = new data::TFM_Datasheet(this);
                m_datasheet->ShowHelp = [this](const QString& topic) { ShowHelpTopic(this, topic); };
            }
            // The dialog binds the shape itself on OK; a merge now would bypass its Cancel.
            const bool remerge = m_datasheet->RemergeOnClose;
            // The flag is put back after the show, so the main Datasheet command still merges on
            // close.
            m_datasheet->RemergeOnClose = false;
            m_datasheet->ShowFor(*m_document);
            m_datasheet->RemergeOnClose = remerge;
        };
    }
    return *m_morePros;
}
void TFM_Main::ExportPdf() {
    m_view->setFocus();
    // The file is chosen before the prompts are asked; cancelling either one exports nothing.
    const QString path = AskPdfFileName();
    if (path.isEmpty()) return;
    page::TPromptAnswers answers;
    if (!page::AskPrompts(this, m_document->Canvas, answers)) return;
    // StartSlot() is one-based, so 3 gives a zero-based slot of 2. Without a print dialog ever
    // made, export starts at slot 0.
    QString error;
    // The same pages as printing: the print dialog's last range and first slot.
    if (!page::ExportPdf(*m_document, path, &error, m_print ? m_print->StartSlot() - 1 : 0, answers))
        ShowError(error);
}

// The dialog edits a copy of the values, and m_settings changes only on OK. Repaint and
// RefreshWindow run even after Cancel.
void TFM_Main::Options() {
    m_view->setFocus();
    m_options->SetTemplates(&m_templates->File());
    TOptionValues values;
    values.DesignUnits = m_settings.DesignUnits;
    values.RecentFileCount = m_settings.RecentFileCount;
    values.DefaultSavePath = m_settings.DefaultSavePath;
    values.DefaultTemplateDir = m_settings.DefaultTemplateDir;
    values.DefaultTemplate = m_settings.DefaultTemplate;
    if (AskOptions(values)) {
        // A unit outside 0 to 2 is ignored and the old unit is kept. A recent count of 1500 is
        // clamped to 999.
        if (values.DesignUnits >= 0 && values.DesignUnits <= 2) m_settings.DesignUnits = values.DesignUnits;
        m_settings.RecentFileCount = std::clamp(values.RecentFileCount, 0, 999);
        m_settings.DefaultSavePath = values.DefaultSavePath;
        m_settings.DefaultTemplateDir = values.DefaultTemplateDir;
        m_settings.DefaultTemplate = values.DefaultTemplate;
    }
    // Re-sets the canvas unit only when it differs from the settings.
    if (m_canvas->DesignUnit() != m_settings.DesignUnits)
        m_canvas->SetDesignUnit(static_cast<draw::TDesignUnit>(m_settings.DesignUnits));
    m_canvas->Repaint();
    RefreshWindow();
}

void TFM_Main::Help() {
    // Opens the same page as kHelpContentsTopic.
    ShowHelpTopic(this, QStringLiteral("qvx.htm"));
}

void TFM_Main::About() {
    // Made once and shown modally again on each request.
    if (!m_about) m_about = new TAboutWindow(this); // made once, shown again on each request
    m_about->exec();
}

void TFM_Main::ZoomIn() {
    m_view->setFocus();
    // The check comes before the step, so the scale can end up above 5 by less than one step of
    // 0.3.
    if (m_canvas->ViewScale < 5) m_canvas->SetViewScale(m_canvas->ViewScale + 0.3f);
    showScale();
}

void TFM_Main::ZoomOut() {
    m_view->setFocus();
    // Likewise, a scale just above 0.3 can step down below it.
    if (m_canvas->ViewScale > 0.3f) m_canvas->SetViewScale(m_canvas->ViewScale - 0.3f);
    showScale();
}

void TFM_Main::ActualSize() {
    m_canvas->SetViewScale(1);
    // Sets the label text directly, since the scale is known to be exactly 100%.
    m_panels[1]->setText(QStringLiteral("Scale: 100%"));
}

void TFM_Main::Copy() {
    m_canvas->CopySelection();
}

void TFM_Main::Cut() {
    m_canvas->CutSelection();
}

void TFM_Main::Paste() {
    try {
        m_canvas->PasteShapes();
    } catch (const std::exception& e) {
        // The shapes pasted before the failure stay; the clipboard keeps its text.
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    // The canvas's load report is shown after every paste, whether or not an exception came first.
    if (!m_canvas->LoadReport().empty()) ShowError(QString::fromStdString(m_canvas->LoadReport()));
}

void TFM_Main::Delete() {
    // Focus goes back to the canvas, because the context menu may have taken it.
    m_canvas->DeleteSelection();
    m_view->setFocus();
}

namespace {
// The canvas's undo steps. They walk the canvas's undo list and repaint.
bool undoCanvas(TBaseCanvas& canvas) {
    return canvas.Undo();
}
bool redoCanvas(TBaseCanvas& canvas) {
    return canvas.Redo();
}
bool canUndo(TBaseCanvas& canvas) {
    return canvas.CanUndo();
}
bool canRedo(TBaseCanvas& canvas) {
    return canvas.CanRedo();
}
} // namespace

// Both actions are refreshed right away instead of waiting for a canvas signal.
void TFM_Main::Undo() {
    undoCanvas(*m_canvas);
    updateUndoActions();
}

void TFM_Main::Redo() {
    redoCanvas(*m_canvas);
    updateUndoActions();
}

void TFM_Main::updateUndoActions() {
    m_actUndo->setEnabled(canUndo(*m_canvas));
    m_actRedo->setEnabled(canRedo(*m_canvas));
}

void TFM_Main::AlignSelection(int mode) {
    m_view->setFocus();
    // Aligning needs at least two selected shapes; with fewer, nothing happens.
    if (m_canvas->SelectedCount() > 1) m_canvas->AlignSelection(mode);
}

void TFM_Main::ArrangeCurrent(int mode) {
    // Arranging needs more than one shape on the canvas, counted whether selected or not.
    if (m_canvas->ShapeCount() > 1) m_canvas->ArrangeCurrent(mode);
}

} // namespace quill::app
