#pragma once
// "Database connection": the query builder. The user chooses a database, ticks tables and fields in
// a tree, drags fields into the join, condition and sort grids, lets "Make SQL" write the query
// text, edits and tests it. On OK the datasheet takes ConnectionString() and SqlText().
//
// The window is made once and keeps its tree, grids and text between uses. Every question and
// message goes through a replaceable function, so the whole window can be driven without a user.

#include "data/SqlBuilder.h"

#include <QDialog>
#include <QIcon>
#include <QTableWidget>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;

namespace quill::data {

class TDbConnection;
class TFM_ConnectionDialog;

// The tree of tables and fields; a press on a node's state picture ticks or unticks it.
class TTableTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTableTree(QWidget* parent = nullptr);
    // Where the state picture of `item` is drawn, in viewport coordinates.
    QRect StateImageRect(QTreeWidgetItem* item) const;
    std::function<void(QTreeWidgetItem*)> OnStateImagePressed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Space ticks the current node, for those who do not use a mouse.
    void keyPressEvent(QKeyEvent* event) override;
    // Nodes are only ever copied out: no drop target may remove them from the tree.
    void startDrag(Qt::DropActions supportedActions) override;
};

// A grid of the builder that takes field nodes dragged from the tree.
class TDropGrid : public QTableWidget {
    Q_OBJECT
public:
    TDropGrid(const QStringList& headers, QWidget* parent = nullptr);
    // Whether a drag that started in `tree` may be dropped here; then OnDrop gets the node.
    QTreeWidget* Source = nullptr;
    std::function<bool(QTreeWidgetItem*)> Accepts;
    std::function<void(QTreeWidgetItem*)> OnDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* draggedNode(const QDropEvent* event) const;
};

class TFM_SQLWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kHelpTopic = "datasheet_sql.htm";
    static constexpr const char* kSelectAllFields = "* [Select all fields]";

    // The state pictures of the tree's nodes.
    enum TTickState { tsTableTicked = 1, tsUnticked = 2, tsFieldTicked = 3, tsSomeFields = 4 };
    // Columns of the three grids (column 0 is the row marker).
    enum TJoinCol { jcLeftField = 1, jcEquate, jcRightField, jcAndOr };
    enum TWhereCol { wcField = 1, wcEquate, wcCriteria, wcAndOr };
    enum TSortCol { scAscDesc = 1, scField };

    explicit TFM_SQLWizard(QWidget* parent = nullptr);
    ~TFM_SQLWizard() override;

    // The results the datasheet reads after OK.
    QString ConnectionString() const { return m_connectionString; }
    QString SqlText() const;
    // The password typed in the connection dialog for this connection (kept in memory only).
    QString Password() const { return m_password; }

    // Sets the connection string and opens it; the tree then lists the database's tables. Throws
    // EDataError with the database's message when it cannot be opened (the string stays set).
    void OpenConnection(const QString& connectionString, const QString& password = {});
    // Closes it; the tree empties, the grids and the text stay.
    void CloseConnection();
    bool Connected() const { return m_connection != nullptr; }
    const TDbConnection* Connection() const { return m_connection.get(); }

    // The tree.
    QTreeWidgetItem* TableNode(const QString& table) const;
    QTreeWidgetItem* FieldNode(const QString& table, const QString& field) const;
    static int State(const QTreeWidgetItem* node);
    // A press on the node's state picture.
    void PressStateImage(QTreeWidgetItem* node);
    QStringList TickedTables() const;
    // "table.field" of every field (select-all child left out) of every ticked table, in tree order.
    QStringList FieldReferences() const;

    // Drag and drop: whether a grid takes the node, and what dropping it does. False: refused.
    static bool IsFieldNode(const QTreeWidgetItem* node);
    bool DropField(QTableWidget* grid, QTreeWidgetItem* node);
    // "Delete current row" on the grid of the current page, after the confirmation.
    void DeleteCurrentRow();
    // Text of a grid cell; data rows count from 1 as in the grid the user sees.
    static QString CellText(const QTableWidget* grid, int dataRow, int col);
    static int DataRowCount(const QTableWidget* grid) { return grid->rowCount(); }

    // What the tree, the grids and the check box describe, and the buttons' commands.
    TSqlDesign Design() const;
    void MakeSql();
    bool TestSql();
    void ChooseDatabase();

    // How the window reaches the user; each has a default (message boxes, the connection dialog).
    std::function<bool(const QString& question)> AskYesNo;     // warning, Yes / No
    std::function<bool(const QString& question)> AskYesCancel; // warning, Yes / Cancel
    std::function<void(const QString& message)> ShowError;
    std::function<void(const QString& message)> ShowInfo;
    std::function<void(const QString& topic)> ShowHelp;
    // The connection dialog: the string chosen (the old one when cancelled) and the password typed.
    std::function<QString(const QString& current, QString& password)> AskConnectionString;

    TTableTree* Tree_Tabels;
    QTabWidget* Pag_Query;
    QWidget* TabJoins;
    QWidget* TabWhere;
    QWidget* TabSort;
    QWidget* TabPreview;
    TDropGrid* lbJoins;
    TDropGrid* lbWhere;
    TDropGrid* lbSort;
    QTableView* DBGrid1;
    QPlainTextEdit* mSQL;
    QCheckBox* CheckBox1;
    QPushButton* BTN_MakeSQL;
    QPushButton* BTN_TestSQL;
    QPushButton* BTN_Database;
    QPushButton* BTN_Help;
    QPushButton* BTN_OK;
    QPushButton* BTN_Cancel;
    QMenu* PopupMenu1;
    QSqlQueryModel* Preview() const { return m_preview; }
    TFM_ConnectionDialog* ConnectionDialog();

    void accept() override;

private:
    void fillTree();
    void setState(QTreeWidgetItem* node, int state);
    void updateJoinsPage();
    void resetGrids();
    void closePreview();
    QTableWidget* currentGrid() const;
    static bool rowHasContent(const QTableWidget* grid, int row);
    static void setCell(QTableWidget* grid, int row, int col, const QString& text);
    void addDataRow(QTableWidget* grid);
    // The previous row's empty AND/OR becomes "AND" once a second data row exists.
    static void joinWithPrevious(QTableWidget* grid, int andOrCol);
    void tickTableOf(QTreeWidgetItem* fieldNode);

    std::array<QIcon, 5> m_stateIcons;
    QString m_connectionString;
    QString m_password;
    std::unique_ptr<TDbConnection> m_connection;
    QSqlQueryModel* m_preview;
    TFM_ConnectionDialog* m_connectionDialog = nullptr;
};

} // namespace quill::data
