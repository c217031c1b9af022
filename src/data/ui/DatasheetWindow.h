#pragma once
// "Datasheet": the window over a project's datasheet. It shows the grid (header row above, row
// numbers left), edits cells in place and carries the File, Edit, Rows, Columns and Help commands
// with their tool bar. While it is shown, cells that a barcode bound to their column would refuse
// are marked and counted against the label of the same project.
//
// The main window's Data command is one call: ShowFor(projectFile). It shows the window modally;
// when the window closes it rebuilds the print list and, when RemergeOnClose is set and the label
// has bound shapes, merges the current row into the label again (RemergeCurrentRow).

#include "data/AccessImport.h"
#include "data/LabelCheck.h"
#include "data/ui/DatasheetModel.h"

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class QToolBar;

namespace quill::project {
class TProjectDocument;
class TProjectFile;
} // namespace quill::project

namespace quill::data {

class TFM_Find;
class TFM_GetTable;
class TFM_SQLWizard;
class TFM_Sdata;

class TFM_Datasheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kHelpTopic = "datasheet.htm";

    explicit TFM_Datasheet(QWidget* parent = nullptr);
    ~TFM_Datasheet() override;

    // Shows the window modally over the project's datasheet; see above for what closing does.
    int ShowFor(project::TProjectFile& file);
    int ShowFor(project::TProjectDocument& document);
    // Binds the window to a project without showing it (ShowFor does this first).
    void Attach(project::TProjectFile& file);
    // ApplyRow of the datasheet's current row, when the label has bound shapes.
    void RemergeCurrentRow();
    bool RemergeOnClose = true;
    // The mdbtools programs and their time-out for Access imports.
    TAccessOptions AccessOptions;

    // What the commands that read a file name or a table from the user do with the answer.
    bool ImportFrom(const QString& path);
    bool ExportTo(const QString& path);
    void FindNext(const QString& text);
    // Mode 0 (own data) or 1 (database rows) as the project says; enables the commands to match.
    void UpdateMode();
    // Checks the cells against the label again (after the label or the columns changed).
    void RecheckLabel();
    // Finishes the row count of the label check at once (it otherwise runs in slices while idle).
    void FinishCheckNow();
    int BadRowCount() const { return m_badRows; }

    // How the window reaches the user. Each has a default (message boxes, input and file dialogs,
    // the table chooser); tests and the main window may replace them.
    std::function<void(const QString& topic)> ShowHelp;
    std::function<bool(const QString& question)> Confirm; // Yes / Cancel
    std::function<void(const QString& message)> ShowError;
    std::function<void(const QString& message)> ShowInfo;
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& text)>
        AskText;
    std::function<QString()> ChooseImportFile;
    std::function<QString()> ChooseExportFile;
    std::function<QStringList()> ChoosePictures;
    std::function<std::optional<QString>(const QStringList& tables)> ChooseTable;
    // A database server refused the login of the query (opening, Refresh): the password to try,
    // or nothing for Cancel. The default shows the "Database password" dialog.
    std::function<std::optional<QString>(const QString& connectionString, const QString& refusal)>
        AskPassword;
    // "Connect to database ...": when set, replaces the window's own query builder; true when it
    // connected.
    std::function<bool(project::TProjectFile& file)> OnConnectDatabase;
    // Shows the query builder modally and returns how it closed.
    std::function<int(TFM_SQLWizard& wizard)> RunSqlWizard;
    // The query builder of "Connect to database ...", made on first use and kept with its design.
    TFM_SQLWizard& SqlWizard();

    QTableView* GRD_Data;
    TFM_Sdata* SequenceDialog() const { return m_sequence; }
    TFM_Find* FindDialog() const { return m_find; }
    QStatusBar* StatusBar() const { return m_status; }
    QString ModeText() const;
    QString CheckText() const;
    QAction* Action(const QString& objectName) const;

    void done(int result) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption,
                        void (TFM_Datasheet::*handler)(), const QKeySequence& key = {});

    // Command handlers.
    void cmdImport();
    void cmdConnect();
    void cmdExport();
    void cmdFind();
    void cmdRefresh();
    void cmdFillSequence();
    void cmdInsertPictures();
    void cmdInsertRow();
    void cmdClearRow();
    void cmdDeleteRow();
    void cmdDeleteAllRows();
    void cmdAddColumn();
    void cmdRenameColumn();
    void cmdClearColumn();
    void cmdDeleteColumn();
    void cmdDeleteAllColumns();
    void cmdHelp();

    TDatasheet& sheet() const;
    void modelWasReset();
    void showCurrentCell();
    void applyColumnWidths();
    void restartCount();
    void countSlice();
    void updateCheckText();
    // Runs `work` on a worker thread; after a moment a progress bar with Cancel appears. With
    // `waitForCancel` a Cancel still waits for the work to end (it reads the datasheet). Returns
    // true when the work finished without error and was not cancelled; an error is shown.
    bool runWork(const QString& label, const std::function<void(const std::atomic<bool>& cancel)>& work,
                 bool waitForCancel);

    project::TProjectFile* m_file = nullptr;
    TDatasheetModel m_model;
    TLabelCheck m_check;
    TFM_Sdata* m_sequence;
    TFM_GetTable* m_tables;
    TFM_Find* m_find;
    TFM_SQLWizard* m_sqlWizard = nullptr;
    QStatusBar* m_status;
    QLabel* m_modeLabel;
    QLabel* m_checkLabel;
    QToolBar* m_toolBar;
    QMenu* m_rowsMenu = nullptr;
    QMenu* m_columnsMenu = nullptr;
    QTimer* m_countTimer;
    int m_countRow = 0;
    int m_badRows = 0;
    bool m_applyingWidths = false;
};

} // namespace quill::data
