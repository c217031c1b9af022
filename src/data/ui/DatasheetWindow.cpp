/*
 * A modal dialog that shows one project file's datasheet in a table view through TDatasheetModel,
 * with menus, a tool bar and a status bar around it. Attach or ShowFor binds the file, and each
 * command then works on the datasheet at its current cell, which the view reports back as the
 * selection moves. UpdateMode switches between editable own data and read-only query data. A
 * zero-interval timer counts, in short slices, the rows the label check refuses. Imports and
 * exports run on a worker thread through runWork, and a progress bar appears only when the work is
 * slow. The commands reach their dialogs through the callback members installed in the
 * constructor.
 */
#include "data/ui/DatasheetWindow.h"

#include "data/DataFiles.h"
#include "data/Merge.h"
#include "data/ui/FindDialog.h"
#include "data/ui/PasswordDialog.h"
#include "data/ui/SequenceDialog.h"
#include "data/ui/SqlWizard.h"
#include "data/ui/TableChooser.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace quill::data {

namespace {

// The label check counts in idle slices of about this many milliseconds, a step of rows at a time.
constexpr int kCheckSliceMs = 15;
// Each CountBadRows call covers this many rows. The clock is read only between steps, so a slice
// can run past kCheckSliceMs by up to one step.
constexpr int kCheckRowsPerStep = 256;
// Pixel height of every row; it is fixed so that no row needs measuring.
constexpr int kRowHeight = 21;
// A load or save shorter than this shows no progress bar.
constexpr int kProgressDelayMs = 400;

} // namespace

// Builds the widgets, connects the signals and installs dialog-based defaults for every callback.
// m_file stays null until Attach, which is why the handlers test it before calling sheet().
TFM_Datasheet::TFM_Datasheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_Datasheet"));
    setWindowTitle(tr("Datasheet"));
    setSizeGripEnabled(true);
    resize(760, 520);

    GRD_Data = new QTableView(this);
    GRD_Data->setObjectName(QStringLiteral("GRD_Data"));
    GRD_Data->setAccessibleName(tr("Datasheet"));
    GRD_Data->setModel(&m_model);
    GRD_Data->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GRD_Data->setSelectionBehavior(QAbstractItemView::SelectItems);
    // F2 belongs to "Insert blank row"; typing or a double click starts an edit.
    GRD_Data->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
    GRD_Data->setWordWrap(false);
    GRD_Data->setCornerButtonEnabled(false);
    // Uniform rows let the view place a million of them without measuring any.
    GRD_Data->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GRD_Data->verticalHeader()->setDefaultSectionSize(kRowHeight);
    GRD_Data->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GRD_Data->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // This is only the width before a sheet is shown; applyColumnWidths sets each column from the
    // datasheet on every model reset.
    GRD_Data->horizontalHeader()->setDefaultSectionSize(TGridData::kDataColWidth);
    GRD_Data->horizontalHeader()->setHighlightSections(false);

    // The sequence, table and find dialogs are created once and reused on each command.
    m_sequence = new TFM_Sdata(this);
    m_tables = new TFM_GetTable(this);
    m_find = new TFM_Find(this);
    // The find dialog is modeless and reports each search through this signal.
    connect(m_find, &TFM_Find::findNext, this, &TFM_Datasheet::FindNext);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("STB_Datasheet"));
    m_status->setSizeGripEnabled(false);
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("LAB_Mode"));
    m_checkLabel = new QLabel(this);
    m_checkLabel->setObjectName(QStringLiteral("LAB_Check"));
    m_status->addWidget(m_modeLabel);
    // A stretch of 1 gives the check label all the width the mode label leaves.
    m_status->addWidget(m_checkLabel, 1);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("TB_Datasheet"));
    m_toolBar->setIconSize(QSize(20, 20));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This must come after the layout is created, because buildMenus installs the menu bar through
    // layout().
    buildMenus();
    layout->addWidget(m_toolBar);
    layout->addWidget(GRD_Data, 1);
    layout->addWidget(m_status);

    m_countTimer = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so counting runs between user events
    // without blocking them.
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &TFM_Datasheet::countSlice);

    // After a reset the widths, the current cell and the label check are all taken again from the
    // datasheet.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TFM_Datasheet::modelWasReset);
    connect(&m_model, &TDatasheetModel::fetchFailed, this, [this](const QString& message) {
        ShowError(tr("Not every record of the query could be read: %1").arg(message));
    });
    // The view reports its current cell to the datasheet, where the row and column commands find it.
    connect(GRD_Data->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Model indices are 0-based and the datasheet's are 1-based past its header row
                // and number column. For example, view row 0, column 2 becomes SetCurrentCell(3,
                // 1).
                if (current.isValid() && m_file)
                    sheet().SetCurrentCell(current.column() + 1, current.row() + 1);
            });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // An empty role list means every role may have changed, which is what a cell edit
                // sends. Only then is the bad-row count started over, since a role-only update
                // cannot change what the check sees.
                if (roles.isEmpty()) restartCount();
            });
    connect(GRD_Data->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // m_applyingWidths is set while applyColumnWidths writes widths, so those changes
                // are not written back. View section 0 is datasheet column 1.
                if (!m_applyingWidths && m_file) sheet().SetColWidth(section + 1, size);
            });

    // Help is a no-op unless a caller assigns a handler.
    ShowHelp = [](const QString&) {};
    // Cancel is the default button, so Escape or Enter on an unread question both refuse.
    Confirm = [this](const QString& question) {
        return QMessageBox::warning(this, tr("Confirm"), question, QMessageBox::Yes | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Yes;
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, tr("Error"), message); };
    ShowInfo = [this](const QString& message) { QMessageBox::information(this, tr("Information"), message); };
    // Returns nullopt only when the user cancels; OK with an empty field yields an empty string,
    // which the caller passes on.
    AskText = [this](const QString& title, const QString& prompt,
                     const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return answer;
    };
    ChooseImportFile = [this] {
        return QFileDialog::getOpenFileName(
            this, tr("Import data from file"), QString(),
            tr("All Supported Files (*.txt *.csv *.xls *.xlsx *.mdb *.mde *.accdb);;"
               "Text files (*.txt);;Comma-separated files (*.csv);;Excel 97-2003 workbooks (*.xls);;"
               "Excel workbooks (*.xlsx);;Access databases (*.mdb *.mde *.accdb)"));
    };
    // The "csv" default suffix is added when the typed name has none. An empty string means the
    // dialog was cancelled.
    ChooseExportFile = [this] {
        QFileDialog dialog(this, tr("Export data"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters({tr("Comma-separated files (*.csv)"), tr("Excel workbooks (*.xlsx)"),
                               tr("Excel 97-2003 workbooks, written as .xlsx (*.xls)")});
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
    // The picture filter lists every format the installed image plugins can read, as "*.png *.jpg
    // ..." and so on.
    ChoosePictures = [this] {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        return QFileDialog::getOpenFileNames(this, tr("Insert Pictures"), QString(),
                                             tr("Pictures (%1);;All files (*)").arg(patterns.join(u' ')));
    };
    RunSqlWizard = [](TFM_SQLWizard& wizard) { return wizard.exec(); };
    AskPassword = [this](const QString& connectionString, const QString& refusal) {
        TFM_DbPassword dialog(this);
        return dialog.Ask(connectionString, refusal);
    };
    // m_tables is reused for each Access import. A cancelled dialog or an empty selection gives
    // nullopt, so the import stops.
    ChooseTable = [this](const QStringList& tables) -> std::optional<QString> {
        m_tables->SetTables(tables);
        if (m_tables->exec() != QDialog::Accepted || m_tables->SelectedTable().isEmpty()) return std::nullopt;
        return m_tables->SelectedTable();
    };
    // With no file attached this counts as own data, so every editing command starts enabled.
    UpdateMode();
}

TFM_Datasheet::~TFM_Datasheet() = default;

// The object name is what Action() and UpdateMode look actions up by. WindowShortcut makes the key
// work wherever focus is inside this dialog.
QAction* TFM_Datasheet::addCommand(QMenu* menu, const char* name, const QString& caption,
                                   void (TFM_Datasheet::*handler)(), const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TFM_Datasheet::buildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MNU_Datasheet"));
    layout()->setMenuBar(bar);

    QMenu* file = bar->addMenu(tr("&File"));
    QAction* import =
        addCommand(file, "MNU_Import", tr("Import data from file ..."), &TFM_Datasheet::cmdImport);
    QAction* connectDb =
        addCommand(file, "MNU_Connect", tr("Connect to database ..."), &TFM_Datasheet::cmdConnect);
    addCommand(file, "MNU_Export", tr("Export data ..."), &TFM_Datasheet::cmdExport);
    file->addSeparator();
    // Close goes through accept and therefore through done(), which stops the count and updates
    // the print list.
    QAction* close = file->addAction(tr("&Close"));
    close->setObjectName(QStringLiteral("MNU_Close"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    QAction* find = addCommand(edit, "MNU_Find", tr("Find ..."), &TFM_Datasheet::cmdFind);
    QAction* refresh =
        addCommand(edit, "MNU_Refresh", tr("Refresh data from database"), &TFM_Datasheet::cmdRefresh);
    edit->addSeparator();
    QAction* sequence =
        addCommand(edit, "MNU_FillSequence", tr("Fill sequence data ..."), &TFM_Datasheet::cmdFillSequence);
    QAction* pictures = addCommand(edit, "MNU_InsertPictures", tr("Insert Pictures by path nName ..."),
                                   &TFM_Datasheet::cmdInsertPictures);

    // The Rows and Columns menus are kept as members so that UpdateMode can disable them as a
    // whole in database mode.
    m_rowsMenu = bar->addMenu(tr("&Rows"));
    QAction* addRow = addCommand(m_rowsMenu, "MNU_InsertRow", tr("Insert blank row"),
                                 &TFM_Datasheet::cmdInsertRow, QKeySequence(Qt::Key_F2));
    addCommand(m_rowsMenu, "MNU_ClearRow", tr("Clear current row data"), &TFM_Datasheet::cmdClearRow);
    QAction* deleteRow = addCommand(m_rowsMenu, "MNU_DeleteRow", tr("Delete current row"),
                                    &TFM_Datasheet::cmdDeleteRow, QKeySequence(Qt::Key_F3));
    addCommand(m_rowsMenu, "MNU_DeleteAllRows", tr("Delete all rows"), &TFM_Datasheet::cmdDeleteAllRows);

    m_columnsMenu = bar->addMenu(tr("&Columns"));
    QAction* addColumn = addCommand(m_columnsMenu, "MNU_AddColumn", tr("Add a new column"),
                                    &TFM_Datasheet::cmdAddColumn, QKeySequence(Qt::Key_F5));
    addCommand(m_columnsMenu, "MNU_RenameColumn", tr("Rename column"), &TFM_Datasheet::cmdRenameColumn);
    addCommand(m_columnsMenu, "MNU_ClearColumn", tr("Clear current column data"),
               &TFM_Datasheet::cmdClearColumn);
    QAction* deleteColumn = addCommand(m_columnsMenu, "MNU_DeleteColumn", tr("Delete current column"),
                                       &TFM_Datasheet::cmdDeleteColumn, QKeySequence(Qt::Key_F6));
    m_columnsMenu->addSeparator();
    QAction* deleteAll = addCommand(m_columnsMenu, "MNU_DeleteAllColumns",
                                    tr("Delete all columns (and Rows)"), &TFM_Datasheet::cmdDeleteAllColumns);

    QMenu* help = bar->addMenu(tr("&Help"));
    addCommand(help, "MNU_Contents", tr("&Contents"), &TFM_Datasheet::cmdHelp);

    // The tool bar: the same handlers; "New" starts the sheet afresh like "Delete all columns (and Rows)".
    const auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& text,
                               QAction* same) {
        // Each tool button triggers its menu action, so both paths run the same handler, guards
        // and confirmations.
        QAction* action = m_toolBar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(same->text());
        connect(action, &QAction::triggered, same, &QAction::trigger);
        // Enabled and disabled together with the menu item.
        connect(same, &QAction::enabledChanged, action, &QAction::setEnabled);
        // The initial state is copied here because enabledChanged only reports later changes.
        action->setEnabled(same->isEnabled());
        return action;
    };
    // "New" has no handler of its own; it triggers "Delete all columns (and Rows)", including that
    // command's confirmation.
    button("BTN_New", QStyle::SP_FileIcon, tr("New"), deleteAll);
    button("BTN_Import", QStyle::SP_DialogOpenButton, tr("Import"), import);
    button("BTN_Find", QStyle::SP_FileDialogContentsView, tr("Find"), find);
    m_toolBar->addSeparator();
    button("BTN_Connect", QStyle::SP_DriveNetIcon, tr("Connect"), connectDb);
    button("BTN_Refresh", QStyle::SP_BrowserReload, tr("Refresh"), refresh);
    m_toolBar->addSeparator();
    button("BTN_AddColumn", QStyle::SP_ArrowRight, tr("Add column"), addColumn);
    button("BTN_DeleteColumn", QStyle::SP_TitleBarCloseButton, tr("Delete column"), deleteColumn);
    button("BTN_AddRow", QStyle::SP_ArrowDown, tr("Add row"), addRow);
    button("BTN_DeleteRow", QStyle::SP_DialogDiscardButton, tr("Delete row"), deleteRow);
    button("BTN_FillSequence", QStyle::SP_FileDialogListView, tr("Fill sequence"), sequence);
    button("BTN_InsertPictures", QStyle::SP_DirIcon, tr("Insert picture paths"), pictures);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* TFM_Datasheet::Action(const QString& objectName) const {
    // Returns the first child action with this object name, or null. UpdateMode uses the result
    // without a check, so the names must match those given in buildMenus.
    return findChild<QAction*>(objectName);
}

TDatasheet& TFM_Datasheet::sheet() const {
    // Requires an attached file; every caller tests m_file first.
    return m_file->Datasheet();
}

int TFM_Datasheet::ShowFor(project::TProjectFile& file) {
    // Attach comes before exec so that the model, the mode and the check are ready before the
    // dialog first paints.
    Attach(file);
    return exec();
}

int TFM_Datasheet::ShowFor(project::TProjectDocument& document) {
    return ShowFor(document.File);
}

void TFM_Datasheet::Attach(project::TProjectFile& file) {
    m_file = &file;
    // The password callback is stored in the file's datasheet part and can be called after this
    // dialog is gone. The QPointer turns such a call into nullopt instead of a call on a destroyed
    // dialog.
    QPointer<TFM_Datasheet> self(this);
    file.DatasheetPart().AskPassword = [self](const QString& connectionString,
                                              const QString& refusal) -> std::optional<QString> {
        if (!self || !self->AskPassword) return std::nullopt;
        return self->AskPassword(connectionString, refusal);
    };
    // The model must see the new sheet before RecheckLabel binds the check to the same sheet.
    m_model.SetSheet(&file.Datasheet());
    UpdateMode();
    RecheckLabel();
}

void TFM_Datasheet::done(int result) {
    // Stopping the timer first means no count slice runs after the dialog has closed.
    m_countTimer->stop();
    m_find->hide();
    if (m_file) {
        // A failure to update the print list is shown but does not keep the dialog open.
        try {
            sheet().UpdatePrintList();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
        // With RemergeOnClose set, the current row is applied to the canvas as the dialog closes.
        if (RemergeOnClose) RemergeCurrentRow();
    }
    QDialog::done(result);
}

void TFM_Datasheet::RemergeCurrentRow() {
    // Without bound shapes on the canvas there is nothing to merge into, so the row is not
    // applied.
    if (!m_file || !m_file->Canvas().HasBoundShapes()) return;
    ApplyRow(m_file->Canvas(), sheet(), sheet().CurrentRow());
}

QString TFM_Datasheet::ModeText() const {
    return m_modeLabel->text();
}

QString TFM_Datasheet::CheckText() const {
    return m_checkLabel->text();
}

void TFM_Datasheet::UpdateMode() {
    // A value of 1 is the mode this code labels "Database data". It makes the sheet read-only and
    // enables only Refresh.
    const bool database = m_file && m_file->Info.OwnGridDataFrom == 1;
    m_rowsMenu->setEnabled(!database);
    m_columnsMenu->setEnabled(!database);
    // Every command that changes cells, rows or columns is switched off here as well, so the tool
    // buttons mirroring them follow.
    for (const char* name :
         {"MNU_FillSequence", "MNU_InsertPictures", "MNU_InsertRow", "MNU_ClearRow", "MNU_DeleteRow",
          "MNU_DeleteAllRows", "MNU_AddColumn", "MNU_RenameColumn", "MNU_ClearColumn", "MNU_DeleteColumn"})
        Action(QString::fromLatin1(name))->setEnabled(!database);
    Action(QStringLiteral("MNU_Refresh"))->setEnabled(database);
    m_model.SetEditable(!database);
    m_modeLabel->setText(database ? tr("  Database data") : tr("  Customize data"));
}

// ---- the grid ----

void TFM_Datasheet::modelWasReset() {
    // Widths, then the current cell, then the check; the check restarts its count from row 1.
    applyColumnWidths();
    showCurrentCell();
    RecheckLabel();
}

void TFM_Datasheet::applyColumnWidths() {
    if (!m_file) return;
    m_applyingWidths = true;
    // Datasheet column 0 is the number column, shown as the vertical header, and it is never
    // narrower than 24 px.
    GRD_Data->verticalHeader()->setFixedWidth(std::max(sheet().ColWidth(0), 24));
    // Datasheet column c is view column c − 1, so the loop starts at 1.
    for (int c = 1; c < sheet().ColCount(); ++c)
        GRD_Data->setColumnWidth(c - 1, sheet().ColWidth(c));
    m_applyingWidths = false;
}

void TFM_Datasheet::showCurrentCell() {
    if (!m_file) return;
    // A find or a lookup may have read query records the view has not shown yet.
    m_model.SyncRows();
    // With current cell (1, 1) this is model index (0, 0). A current row or column of 0 or past
    // the end gives an invalid index, and then nothing is selected.
    const QModelIndex index = m_model.index(sheet().CurrentRow() - 1, sheet().CurrentCol() - 1);
    if (!index.isValid()) return;
    GRD_Data->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    GRD_Data->scrollTo(index);
}

// ---- the label check ----

void TFM_Datasheet::RecheckLabel() {
    // An empty check means there is nothing to test. The model then gets null and paints no cell
    // as refused.
    if (m_file)
        m_check.Bind(m_file->Canvas(), sheet());
    else
        m_check.Clear();
    m_model.SetCheck(m_check.Empty() ? nullptr : &m_check);
    restartCount();
}

void TFM_Datasheet::restartCount() {
    // Every restart counts from row 1 with a zero total, so an edit anywhere gives a fresh count.
    m_badRows = 0;
    m_countRow = 1;
    if (!m_file || m_check.Empty()) {
        m_countTimer->stop();
        m_checkLabel->clear();
        return;
    }
    m_checkLabel->setText(tr("Checking the rows against the label ..."));
    m_countTimer->start();
}

void TFM_Datasheet::countSlice() {
    // Slices end after a few milliseconds, however slow a symbology's check is, so typing and
    // scrolling go on while a long sheet is counted.
    QElapsedTimer clock;
    clock.start();
    // A query's records are read as the count reaches them, a block per slice at most.
    while (sheet().HasRow(m_countRow) && clock.elapsed() < kCheckSliceMs) {
        // Starting at row 1 this checks rows 1–256, and the next step starts at 257.
        const int last = m_countRow + kCheckRowsPerStep - 1;
        m_badRows += m_check.CountBadRows(sheet(), m_countRow, last);
        m_countRow = last + 1;
    }
    // The label keeps saying "Checking ..." until the first row past the end is reached; only then
    // is the total shown.
    if (!sheet().HasRow(m_countRow)) {
        m_countTimer->stop();
        updateCheckText();
    }
}

void TFM_Datasheet::FinishCheckNow() {
    // Runs the slices at once instead of waiting for idle time. The loop ends because the last
    // slice stops the timer.
    while (m_countTimer->isActive())
        countSlice();
}

void TFM_Datasheet::updateCheckText() {
    if (m_badRows == 0)
        m_checkLabel->setText(tr("Every row can be printed."));
    else if (m_badRows == 1)
        m_checkLabel->setText(tr("1 row cannot be printed: a barcode refuses the marked cell."));
    else
        m_checkLabel->setText(
            tr("%1 rows cannot be printed: a barcode refuses the marked cells.").arg(m_badRows));
}

// ---- work with a progress bar ----

bool TFM_Datasheet::runWork(const QString& label,
                            const std::function<void(const std::atomic<bool>& cancel)>& work,
                            bool waitForCancel) {
    // The worker and the caller share the job through a shared_ptr. If runWork returns on cancel
    // without waiting, the worker's copy keeps the job alive until it ends.
    struct Job {
        std::atomic<bool> cancel{false};
        QString error;
    };
    auto job = std::make_shared<Job>();
    // Every exception from the work is caught and kept as text, so only a message crosses back to
    // this thread.
    QThread* thread = QThread::create([job, work] {
        try {
            work(job->cancel);
        } catch (const std::bad_alloc&) {
            job->error = tr("There is not enough memory for this.");
        } catch (const std::exception& e) {
            job->error = QString::fromUtf8(e.what());
        } catch (...) {
            job->error = tr("The operation failed.");
        }
    });
    QEventLoop loop;
    bool finished = false;
    // finished is set only when the thread really ends, which tells a completed job from a loop
    // that quit on the grace timer.
    connect(thread, &QThread::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    // The thread deletes itself once done, so runWork need not wait for a worker that is left
    // running after a cancel.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    // A short wait takes no input, so nothing can change the datasheet under the worker.
    QTimer grace;
    grace.setSingleShot(true);
    connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    grace.start(kProgressDelayMs);
    // An import that takes 100 ms ends here and never shows a dialog. One that takes 2 s shows the
    // bar after the 400 ms grace.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    grace.stop();

    if (!finished) {
        // A range of 0 to 0 shows a busy bar, since the work reports no progress.
        QProgressDialog progress(label, tr("Cancel"), 0, 0, this);
        progress.setObjectName(QStringLiteral("PRG_Work"));
        progress.setWindowTitle(windowTitle());
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        // With waitForCancel the loop keeps running until the worker ends, so anything it captured
        // by reference outlives it. Without it runWork returns at once and the worker keeps
        // running on its own copies.
        connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            job->cancel = true;
            if (waitForCancel)
                progress.setLabelText(tr("Cancelling ..."));
            else
                loop.quit();
        });
        progress.show();
        loop.exec();
    }
    // A cancel returns false even if the work had already finished, and shows no error.
    if (job->cancel) return false;
    if (!job->error.isEmpty()) {
        ShowError(job->error);
        return false;
    }
    return true;
}

// ---- File ----

void TFM_Datasheet::cmdImport() {
    const QString path = ChooseImportFile();
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) ImportFrom(path);
}

bool TFM_Datasheet::ImportFrom(const QString& path) {
    if (!m_file) return false;
    // The grid is built aside and swapped in whole: a failed or cancelled import keeps the old sheet.
    auto grid = std::make_shared<TGridData>();
    const QString name = QFileInfo(path).fileName();
    // Access files take two worker passes with the table choice between them, and each pass can be
    // cancelled through AccessOptions.
    if (IsAccessFile(path)) {
        auto tables = std::make_shared<QStringList>();
        if (!runWork(
                tr("Reading the tables of %1 ...").arg(name),
                [path, tables, options = AccessOptions](const std::atomic<bool>& cancel) mutable {
                    options.Cancel = &cancel;
                    *tables = ListAccessTables(path, options);
                },
                false))
            return false;
        if (tables->isEmpty()) {
            ShowInfo(tr("The Access file \"%1\" holds no table.").arg(path));
            return false;
        }
        const std::optional<QString> table = ChooseTable(*tables);
        if (!table) return false;
        if (!runWork(
                tr("Importing %1 from %2 ...").arg(*table, name),
                [path, table = *table, grid,
                 options = AccessOptions](const std::atomic<bool>& cancel) mutable {
                    options.Cancel = &cancel;
                    *grid = ReadAccessTable(path, table, options);
                },
                false))
            return false;
    } else {
        if (!runWork(
                tr("Importing %1 ...").arg(name),
                [path, grid](const std::atomic<bool>&) { *grid = ReadDataFile(path); }, false))
            return false;
    }
    // The grid first: leaving query mode on its own would read the rest of the query's records.
    sheet().ReplaceGrid(std::move(*grid));
    m_file->SetOwnData();
    // After an import the current cell is the first data cell. UpdateMode then re-enables editing,
    // since SetOwnData leaves database mode.
    sheet().SetCurrentCell(1, 1);
    UpdateMode();
    showCurrentCell();
    return true;
}

void TFM_Datasheet::cmdExport() {
    const QString path = ChooseExportFile();
    if (!path.isEmpty()) ExportTo(path);
}

bool TFM_Datasheet::ExportTo(const QString& requested) {
    if (!m_file) return false;
    QString target = requested;
    // Only .xlsx is written, so a .xls name gets an x that matches the case of its last letter:
    // "A.XLS" becomes "A.XLSX" and "a.xls" becomes "a.xlsx".
    if (QFileInfo(target).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        target += target.back().isUpper() ? u'X' : u'x';
    // Written beside the target and put in place only when complete and not cancelled.
    const QFileInfo info(target);
    // The temporary file sits in the target's directory and keeps the target's suffix.
    QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".quill-export-XXXXXX.") + info.suffix()));
    if (!temp.open()) {
        ShowError(tr("Cannot write the file \"%1\": %2").arg(target, temp.errorString()));
        return false;
    }
    const QString tempName = temp.fileName();
    // The file is closed so that ExportFile can open it by name. The QTemporaryFile object still
    // removes it on return unless autoRemove is turned off.
    temp.close();
    const TDatasheet& data = sheet();
    try {
        // Database records are read here: the connection belongs to this thread, not the worker's.
        data.FetchAll();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    const bool ok = runWork(
        tr("Exporting to %1 ...").arg(info.fileName()),
        [&data, tempName](const std::atomic<bool>&) { data.ExportFile(tempName); }, true);
    if (!ok) return false;
    // On failure the temporary file is removed on return and the target is left as it was.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target).constData()) != 0) {
        ShowError(
            tr("Cannot write the file \"%1\": %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // After the rename no file is left at the temporary name, so it must not be removed.
    temp.setAutoRemove(false);
    return true;
}

TFM_SQLWizard& TFM_Datasheet::SqlWizard() {
    // The wizard is built once and kept, so its connection and SQL text carry over between uses.
    // ShowHelp is looked up at the time of each call.
    if (!m_sqlWizard) {
        m_sqlWizard = new TFM_SQLWizard(this);
        m_sqlWizard->ShowHelp = [this](const QString& topic) { ShowHelp(topic); };
    }
    return *m_sqlWizard;
}

void TFM_Datasheet::cmdConnect() {
    if (!m_file) return;
    // When OnConnectDatabase is set it takes the place of the built-in wizard entirely; only the
    // mode is refreshed afterwards.
    if (OnConnectDatabase) {
        try {
            OnConnectDatabase(*m_file);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
        UpdateMode();
        return;
    }
    TFM_SQLWizard& wizard = SqlWizard();
    // Reconnects the wizard to the sheet's current database so that its tree shows that database's
    // tables when it opens.
    if (sheet().QueryConnected() && !wizard.Connected()) {
        try {
            wizard.OpenConnection(sheet().ConnectionString());
        } catch (const std::exception&) {
            // The builder opens with an empty tree; its "Database ..." says why when the user
            // chooses the database again.
        }
    }
    if (RunSqlWizard(wizard) != QDialog::Accepted) return;
    const QString connectionString = wizard.ConnectionString();
    // If the connection and the untrimmed SQL are both unchanged, the datasheet keeps its current
    // records.
    if (connectionString == m_file->Info.ConnectionString && wizard.SqlText() == m_file->Info.SqlText) return;
    const QString sql = wizard.SqlText().trimmed();
    if (sql.isEmpty()) return;
    // The password typed in the builder's connection dialog opens the datasheet's connection too.
    auto& part = m_file->DatasheetPart();
    // The chained callback captures locals by reference, so the old callback is put back on every
    // path before those locals go out of scope.
    const auto previous = part.PasswordFor;
    if (!wizard.Password().isEmpty())
        part.PasswordFor = [&](const QString& asked) {
            if (asked == connectionString) return wizard.Password();
            return previous ? previous(asked) : QString();
        };
    bool connected = false;
    try {
        // A failure leaves the datasheet, its connection and the project's data mode as they were.
        m_file->SetQuery(connectionString, sql);
        connected = true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    part.PasswordFor = previous;
    if (connected) {
        // A new query sets the number column to its fixed width and marks the sheet modified.
        sheet().SetColWidth(0, TGridData::kFixedColWidth);
        sheet().MarkModified();
        applyColumnWidths();
    }
    UpdateMode();
}

// ---- Edit ----

void TFM_Datasheet::cmdFind() {
    if (!m_file) return;
    // Each opening of the find dialog starts a fresh search instead of going on from the last
    // match.
    sheet().ResetSearch();
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->EDT_Find->setFocus();
}

void TFM_Datasheet::FindNext(const QString& text) {
    if (!m_file) return;
    // A hit moves the sheet's current cell; showCurrentCell then selects that cell and scrolls to
    // it.
    if (sheet().FindNext(text))
        showCurrentCell();
    else
        ShowInfo(tr(messages::kNoSuchText));
}

void TFM_Datasheet::cmdRefresh() {
    // Refresh only re-runs the stored connection and SQL, so it does nothing for own data.
    if (!m_file || m_file->Info.OwnGridDataFrom != 1) return;
    try {
        m_file->SetQuery(m_file->Info.ConnectionString, m_file->Info.SqlText);
    } catch (const project::EPasswordCancelled&) {
        // The user chose not to log in: the records shown stay.
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    UpdateMode();
}

void TFM_Datasheet::cmdFillSequence() {
    if (!m_file || m_sequence->exec() != QDialog::Accepted) return;
    // The sequence is written from the current cell downwards in the current column.
    sheet().FillDown(sheet().CurrentCol(), sheet().CurrentRow(), m_sequence->Result());
    showCurrentCell();
}

void TFM_Datasheet::cmdInsertPictures() {
    if (!m_file) return;
    QStringList paths = ChoosePictures();
    if (paths.isEmpty()) return;
    // Each chosen picture becomes an absolute path with native separators before being written
    // down the column from the current cell.
    for (QString& path : paths)
        path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    sheet().FillDown(sheet().CurrentCol(), sheet().CurrentRow(), paths);
    showCurrentCell();
}

// ---- Rows ----

void TFM_Datasheet::cmdInsertRow() {
    if (!m_file) return;
    // The blank row goes in at the current row; the view learns of it through the model.
    sheet().InsertRow(sheet().CurrentRow());
}

void TFM_Datasheet::cmdClearRow() {
    // m_file is tested first, so with no sheet the user is not asked.
    if (m_file && Confirm(tr(messages::kConfirmClearRow))) sheet().ClearRow(sheet().CurrentRow());
}

void TFM_Datasheet::cmdDeleteRow() {
    if (m_file && Confirm(tr(messages::kConfirmDeleteRow))) sheet().DeleteRow(sheet().CurrentRow());
}

void TFM_Datasheet::cmdDeleteAllRows() {
    // Removes every data row but keeps the columns.
    if (m_file && Confirm(tr(messages::kConfirmDeleteAllRows))) sheet().DeleteAllRows();
}

// ---- Columns ----

void TFM_Datasheet::cmdAddColumn() {
    if (!m_file) return;
    const std::optional<QString> name =
        AskText(tr(messages::kAddColumnTitle), tr(messages::kAskColumnName), {});
    if (!name) return;
    // The datasheet checks the name itself; an empty reply means it was accepted, anything else is
    // the reason shown to the user.
    const QString refusal = sheet().AddColumn(*name);
    if (!refusal.isEmpty()) ShowError(refusal);
}

void TFM_Datasheet::cmdRenameColumn() {
    if (!m_file) return;
    const int col = sheet().CurrentCol();
    const std::optional<QString> name =
        AskText(tr(messages::kRenameColumnTitle), tr(messages::kAskColumnName), sheet().Cell(col, 0));
    if (!name) return;
    const QString refusal = sheet().RenameColumn(col, *name);
    if (!refusal.isEmpty()) ShowError(refusal);
}

void TFM_Datasheet::cmdClearColumn() {
    if (m_file && Confirm(tr(messages::kConfirmClearColumn))) sheet().ClearColumn(sheet().CurrentCol());
}

void TFM_Datasheet::cmdDeleteColumn() {
    if (m_file && Confirm(tr(messages::kConfirmDeleteColumn))) sheet().DeleteColumn(sheet().CurrentCol());
}

void TFM_Datasheet::cmdDeleteAllColumns() {
    if (!m_file || !Confirm(tr(messages::kConfirmDeleteAllColumns))) return;
    // After the reset SetOwnData leaves database mode, and UpdateMode re-enables the row and
    // column commands.
    sheet().ResetDatasheet();
    m_file->SetOwnData();
    UpdateMode();
}

void TFM_Datasheet::cmdHelp() {
    // The shared help topic is passed to the ShowHelp callback, which does nothing by default.
    ShowHelp(QString::fromLatin1(kHelpTopic));
}

} // namespace quill::data
