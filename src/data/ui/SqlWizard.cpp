/*
 * A query builder over one database connection: a tree of the database's tables and fields on the
 * left, grids for joins, conditions and sorting plus a preview on tabs, and the SQL text below.
 * Opening a connection fills the tree. Ticking a node's state picture (mouse or Space) or dropping
 * a field onto a grid changes the design, and a drop also ticks the field's table. Make SQL
 * gathers tree and grids into a TSqlDesign and writes the text data::MakeSql returns; Test SQL
 * runs the SQL text into the preview model. OK closes only when that text holds more than blanks.
 */
#include "data/ui/SqlWizard.h"

#include "data/Datasheet.h"
#include "data/DbConnection.h"
#include "data/ui/ConnectionDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quill::data {

namespace {

// Each tree node keeps its tick state and its kind (table, select-all, field) under these item
// data roles of column 0.
constexpr int kStateRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// Under each table node, child 0 is the select-all node and the children from 1 on are its fields;
// the code below relies on that order.
enum TNodeKind { nkTable, nkSelectAll, nkField };

const char* const kProceedQuestion = "If you proceed the existing design will be lost, Proceed?";
const char* const kBlankSql = "SQL query command is blank! ";
const QStringList kEquates = {"=", ">", "<", "<>", ">=", "<="};
const QStringList kAndOr = {"AND", "OR"};
const QStringList kAscDesc = {"ASC", "DESC"};
// A tree this small is shown opened up; a large database's stays folded.
constexpr int kExpandTreeBelowNodes = 200;

// The four state pictures: a check box, ticked for a table (with a table's blue) or a field, empty,
// or half-filled when only some fields of a table are ticked.
QIcon statePicture(int state) {
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 2.5, 11, 11);
    // Only the table-ticked state gets a blue frame and fill; every other state is a grey frame on
    // white.
    const QColor frame(state == TFM_SQLWizard::tsTableTicked ? QColor(0x1f, 0x4e, 0x9a)
                                                             : QColor(0x50, 0x50, 0x50));
    p.setPen(QPen(frame, 1));
    p.setBrush(state == TFM_SQLWizard::tsTableTicked ? QColor(0xd6, 0xe4, 0xf7) : QColor(Qt::white));
    p.drawRect(box);
    if (state == TFM_SQLWizard::tsTableTicked || state == TFM_SQLWizard::tsFieldTicked) {
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 10.5);
        tick.lineTo(11.5, 5);
        p.setPen(QPen(state == TFM_SQLWizard::tsTableTicked ? frame : QColor(0x10, 0x70, 0x20), 2,
                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else if (state == TFM_SQLWizard::tsSomeFields) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x70, 0x20));
        p.drawRect(QRectF(5, 5, 6, 6));
    }
    p.end();
    return QIcon(pixmap);
}

// Prefers the driver's own text and falls back to Qt's combined text when the driver gave none.
QString sqlMessage(const QSqlError& error) {
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

// A grid cell edited with a drop-down list (`free`: with free text as well).
class TListDelegate : public QStyledItemDelegate {
public:
    TListDelegate(std::function<QStringList()> items, bool free, QObject* parent)
        : QStyledItemDelegate(parent), m_items(std::move(items)), m_free(free) {}

    // The items function is called for each new editor, so a field list follows the tree's ticks
    // at the moment editing starts.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(m_free);
        box->addItems(m_items());
        return box;
    }
    // A value missing from the list is kept as typed text only in a free box; a fixed box keeps
    // its first item, if any, and setModelData writes that back when editing ends.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        const int found = box->findText(text);
        if (found >= 0)
            box->setCurrentIndex(found);
        else if (m_free)
            box->setEditText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::function<QStringList()> m_items;
    bool m_free;
};

// Column 0 of a grid only marks the rows.
class TNoEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor, column 0 cannot be edited; the grids keep it narrow as a row marker.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
};

} // namespace

// ---- the tree ----

TTableTree::TTableTree(QWidget* parent) : QTreeWidget(parent) {}

// Builds a view-item style option like the one the item is painted with and asks the style where
// the decoration (the state picture) lands, so clicks are tested against the picture and not the
// text.
QRect TTableTree::StateImageRect(QTreeWidgetItem* item) const {
    if (!item) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void TTableTree::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the click still selects and makes the item current as usual.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Only a left-button press inside the picture toggles the node; a press on the text just
    // selects it.
    if (item && OnStateImagePressed && StateImageRect(item).contains(event->position().toPoint()))
        OnStateImagePressed(item);
}

void TTableTree::keyPressEvent(QKeyEvent* event) {
    // Space with no modifier toggles the current node as a click on its picture would; every other
    // key goes to the tree.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentItem() &&
        OnStateImagePressed) {
        OnStateImagePressed(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TTableTree::startDrag(Qt::DropActions) {
    // The drag always starts as a copy, whatever actions are offered, so the tree keeps the node.
    QTreeWidget::startDrag(Qt::CopyAction);
}

// ---- the grids ----

TDropGrid::TDropGrid(const QStringList& headers, QWidget* parent) : QTableWidget(1, headers.size(), parent) {
    // A grid starts with one row; resetGrids and DeleteCurrentRow never leave fewer than one.
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setAccessibleName(tr("Column names"));
    // Every button child, the corner button at the top left among them, gets a name for screen
    // readers.
    for (QAbstractButton* corner : findChildren<QAbstractButton*>())
        corner->setAccessibleName(tr("Select every cell"));
    // Column 0 is a 14-pixel marker; the data columns start at 110 pixels and the last one
    // stretches.
    setColumnWidth(0, 14);
    for (int c = 1; c < headers.size(); ++c)
        setColumnWidth(c, 110);
    setItemDelegateForColumn(0, new TNoEditDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QTreeWidgetItem* TDropGrid::draggedNode(const QDropEvent* event) const {
    // Only drags coming from the tree set in Source count, and the dragged node is taken as that
    // tree's current item.
    if (!Source || event->source() != Source) return nullptr;
    return Source->currentItem();
}

void TDropGrid::dragEnterEvent(QDragEnterEvent* event) {
    QTreeWidgetItem* node = draggedNode(event);
    // Enter and move use the same test as the drop, so the pointer shows no drop over the grid for
    // anything but an accepted node.
    if (node && Accepts && Accepts(node))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDropGrid::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* node = draggedNode(event);
    if (node && Accepts && Accepts(node))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDropGrid::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* node = draggedNode(event);
    if (!node || !Accepts || !Accepts(node)) {
        event->ignore();
        return;
    }
    // The drag copies nothing into the grid itself: the drop rule fills the cells.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // OnDrop runs after the event is accepted; in the wizard it is DropField for this grid.
    if (OnDrop) OnDrop(node);
}

// ---- the window ----

TFM_SQLWizard::TFM_SQLWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_SQLWizard"));
    setWindowTitle(tr("Database connection"));
    setSizeGripEnabled(true);
    // Only states 1 to 4 get a drawn picture.
    for (int s = 1; s <= 4; ++s)
        m_stateIcons[static_cast<std::size_t>(s)] = statePicture(s);

    Tree_Tabels = new TTableTree(this);
    Tree_Tabels->setObjectName(QStringLiteral("Tree_Tabels"));
    Tree_Tabels->setAccessibleName(tr("Tables and fields"));
    Tree_Tabels->setHeaderHidden(true);
    Tree_Tabels->setColumnCount(1);
    Tree_Tabels->setIconSize(QSize(16, 16));
    Tree_Tabels->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree_Tabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree_Tabels->setDragEnabled(true);
    Tree_Tabels->setDragDropMode(QAbstractItemView::DragOnly);
    // A click on a picture or Space in the tree ends in PressStateImage.
    Tree_Tabels->OnStateImagePressed = [this](QTreeWidgetItem* node) { PressStateImage(node); };

    const auto grid = [this](const char* name, const QString& accessible, const QStringList& headers) {
        auto* g = new TDropGrid(headers, this);
        g->setObjectName(QString::fromLatin1(name));
        g->setAccessibleName(accessible);
        g->Source = Tree_Tabels;
        // Each grid takes only field nodes from Tree_Tabels; table and select-all nodes are
        // refused while dragging.
        g->Accepts = [](QTreeWidgetItem* node) { return IsFieldNode(node); };
        g->OnDrop = [this, g](QTreeWidgetItem* node) { DropField(g, node); };
        // When a right click lands on a cell, that cell becomes current first, so "Delete current
        // row" acts on the row clicked.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
            const QModelIndex index = g->indexAt(pos);
            if (index.isValid()) g->setCurrentCell(index.row(), index.column());
            PopupMenu1->popup(g->viewport()->mapToGlobal(pos));
        });
        return g;
    };
    lbJoins =
        grid("lbJoins", tr("Joins"), {"", tr("Left Field"), tr("Equate"), tr("Right Field"), tr("AND/OR")});
    lbWhere =
        grid("lbWhere", tr("Conditions"), {"", tr("Field"), tr("Equate"), tr("Criteria"), tr("AND/OR")});
    lbSort = grid("lbSort", tr("Sorting"), {"", tr("ASC/DESC"), tr("Field")});
    // Field columns offer "table.field" for every field of every ticked table, the equate, AND/OR
    // and ASC/DESC columns fixed words; condition and sort fields also take typed text, join
    // fields do not.
    const auto fields = [this] { return FieldReferences(); };
    const auto fixed = [](const QStringList& items) { return [items] { return items; }; };
    lbJoins->setItemDelegateForColumn(jcLeftField, new TListDelegate(fields, false, lbJoins));
    lbJoins->setItemDelegateForColumn(jcEquate, new TListDelegate(fixed(kEquates), false, lbJoins));
    lbJoins->setItemDelegateForColumn(jcRightField, new TListDelegate(fields, false, lbJoins));
    lbJoins->setItemDelegateForColumn(jcAndOr, new TListDelegate(fixed(kAndOr), false, lbJoins));
    lbWhere->setItemDelegateForColumn(wcField, new TListDelegate(fields, true, lbWhere));
    lbWhere->setItemDelegateForColumn(wcEquate, new TListDelegate(fixed(kEquates), false, lbWhere));
    lbWhere->setItemDelegateForColumn(wcAndOr, new TListDelegate(fixed(kAndOr), false, lbWhere));
    lbSort->setItemDelegateForColumn(scAscDesc, new TListDelegate(fixed(kAscDesc), false, lbSort));
    lbSort->setItemDelegateForColumn(scField, new TListDelegate(fields, true, lbSort));
    lbSort->setColumnWidth(scAscDesc, 80);

    // The preview model belongs to the dialog and is shown read-only, whole rows selected.
    m_preview = new QSqlQueryModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(tr("Browse preview"));
    DBGrid1->setModel(m_preview);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(21);
    DBGrid1->horizontalHeader()->setAccessibleName(tr("Field names"));
    DBGrid1->verticalHeader()->setAccessibleName(tr("Record numbers"));
    for (QAbstractButton* corner : DBGrid1->findChildren<QAbstractButton*>())
        corner->setAccessibleName(tr("Select every record"));

    Pag_Query = new QTabWidget(this);
    Pag_Query->setObjectName(QStringLiteral("Pag_Query"));
    Pag_Query->setAccessibleName(tr("Query design"));
    // Each page wraps one widget with a 2-pixel margin; the order of the calls below sets the tab
    // indexes, so Joins is tab 0.
    const auto page = [this](const char* name, QWidget* content, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(content);
        Pag_Query->addTab(w, caption);
        return w;
    };
    TabJoins = page("TabJoins", lbJoins, tr("Jions"));
    TabWhere = page("TabWhere", lbWhere, tr("Where"));
    TabSort = page("TabSort", lbSort, tr("Sorting"));
    TabPreview = page("TabPreview", DBGrid1, tr("Browse preview"));

    mSQL = new QPlainTextEdit(this);
    mSQL->setObjectName(QStringLiteral("mSQL"));
    mSQL->setAccessibleName(tr("SQL text"));
    mSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    mSQL->setTabChangesFocus(true);
    CheckBox1 = new QCheckBox(tr("&DISTINCT"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(tr("DISTINCT"));

    const auto button = [this](const char* name, const QString& caption, const QString& accessible) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(accessible);
        // With autoDefault off no button turns default when focused, so Enter does not press one.
        b->setAutoDefault(false);
        return b;
    };
    BTN_MakeSQL = button("BTN_MakeSQL", tr("Make SQL"), tr("Make SQL"));
    BTN_TestSQL = button("BTN_TestSQL", tr("Test SQL"), tr("Test SQL"));
    BTN_Database = button("BTN_Database", tr("Database ..."), tr("Database"));
    BTN_Help = button("BTN_Help", tr("&Help"), tr("Help"));
    BTN_OK = button("BTN_OK", tr("&OK"), tr("OK"));
    BTN_Cancel = button("BTN_Cancel", tr("&Cancel"), tr("Cancel"));
    // OK stays disabled until the SQL text has at least one character.
    BTN_OK->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* deleteRow = PopupMenu1->addAction(tr("Delete current row"));
    deleteRow->setObjectName(QStringLiteral("MNU_DeleteRow"));
    connect(deleteRow, &QAction::triggered, this, &TFM_SQLWizard::DeleteCurrentRow);

    connect(BTN_MakeSQL, &QPushButton::clicked, this, &TFM_SQLWizard::MakeSql);
    connect(BTN_TestSQL, &QPushButton::clicked, this, &TFM_SQLWizard::TestSql);
    connect(BTN_Database, &QPushButton::clicked, this, &TFM_SQLWizard::ChooseDatabase);
    connect(BTN_Help, &QPushButton::clicked, this, [this] { ShowHelp(QString::fromLatin1(kHelpTopic)); });
    connect(BTN_OK, &QPushButton::clicked, this, &TFM_SQLWizard::accept);
    connect(BTN_Cancel, &QPushButton::clicked, this, &TFM_SQLWizard::reject);
    // A memo with no line at all is the only blank text OK refuses outright; one of blanks is
    // refused with a message.
    connect(mSQL, &QPlainTextEdit::textChanged, this,
            [this] { BTN_OK->setEnabled(!mSQL->toPlainText().isEmpty()); });

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(Pag_Query);
    auto* sqlBox = new QWidget;
    auto* sqlLayout = new QVBoxLayout(sqlBox);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->addWidget(mSQL, 1);
    auto* sqlButtons = new QHBoxLayout;
    sqlButtons->addWidget(CheckBox1);
    sqlButtons->addStretch(1);
    sqlButtons->addWidget(BTN_MakeSQL);
    sqlButtons->addWidget(BTN_TestSQL);
    sqlLayout->addLayout(sqlButtons);
    right->addWidget(sqlBox);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(Tree_Tabels);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BTN_Database);
    bottom->addStretch(1);
    bottom->addWidget(BTN_Help);
    bottom->addWidget(BTN_OK);
    bottom->addWidget(BTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(760, 520);

    // The defaults ask and tell through message boxes, and both questions start on the negative
    // answer; callers may replace any of these functions.
    AskYesNo = [this](const QString& question) {
        return QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    AskYesCancel = [this](const QString& question) {
        return QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Yes;
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    ShowInfo = [this](const QString& message) { QMessageBox::information(this, windowTitle(), message); };
    // Help does nothing unless ShowHelp is replaced.
    ShowHelp = [](const QString&) {};
    // The default asks the connection dialog, made once and kept; the password is taken only when
    // that dialog was accepted, otherwise the caller's value stays.
    AskConnectionString = [this](const QString& current, QString& password) {
        TFM_ConnectionDialog* dialog = ConnectionDialog();
        const QString chosen = dialog->Execute(current);
        if (dialog->result() == QDialog::Accepted) password = dialog->Password();
        return chosen;
    };

    // With nothing ticked the Joins tab starts hidden, and Where is the first page shown.
    updateJoinsPage();
    Pag_Query->setCurrentWidget(TabWhere);
}

TFM_SQLWizard::~TFM_SQLWizard() {
    // The preview's query must go before the connection it runs on.
    closePreview();
}

TFM_ConnectionDialog* TFM_SQLWizard::ConnectionDialog() {
    // Made on first request with this dialog as parent, then reused.
    if (!m_connectionDialog) m_connectionDialog = new TFM_ConnectionDialog(this);
    return m_connectionDialog;
}

QString TFM_SQLWizard::SqlText() const {
    return mSQL->toPlainText();
}

// ---- connection ----

void TFM_SQLWizard::OpenConnection(const QString& connectionString, const QString& password) {
    // Any previous connection and preview go first. The string and password are stored before the
    // connection is made, so when making it throws they stay, and ChooseDatabase can try the same
    // database again.
    CloseConnection();
    m_connectionString = connectionString;
    m_password = password;
    m_connection = std::make_unique<TDbConnection>(connectionString, password);
    fillTree();
}

void TFM_SQLWizard::CloseConnection() {
    // The preview is cleared before the connection is released, as in the destructor.
    closePreview();
    m_connection.reset();
    // The tree lists what the open database holds; the grids keep what the user made of it.
    Tree_Tabels->clear();
    updateJoinsPage();
}

void TFM_SQLWizard::closePreview() {
    m_preview->clear();
}

void TFM_SQLWizard::fillTree() {
    Tree_Tabels->clear();
    // The tree is rebuilt from nothing, from the tables and fields the connection lists.
    const QStringList tables = m_connection->Tables();
    int nodes = 0;
    for (const QString& table : tables) {
        // SQLite's own bookkeeping tables are not the user's.
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) continue;
        auto* node = new QTreeWidgetItem(Tree_Tabels, {table});
        node->setData(0, kKindRole, nkTable);
        setState(node, tsUnticked);
        auto* all = new QTreeWidgetItem(node, {QString::fromLatin1(kSelectAllFields)});
        all->setData(0, kKindRole, nkSelectAll);
        setState(all, tsUnticked);
        const QStringList fields = m_connection->Fields(table);
        for (const QString& field : fields) {
            auto* f = new QTreeWidgetItem(node, {field});
            f->setData(0, kKindRole, nkField);
            setState(f, tsUnticked);
        }
        // Each table counts itself, its select-all node and its fields: 10 tables of 8 fields give
        // 100 nodes, below 200, so the tree opens fully.
        nodes += 2 + static_cast<int>(fields.size());
    }
    if (nodes < kExpandTreeBelowNodes) Tree_Tabels->expandAll();
    updateJoinsPage();
}

void TFM_SQLWizard::ChooseDatabase() {
    // With a connection string set, the user must agree to lose the design first; No changes
    // nothing.
    if (!m_connectionString.trimmed().isEmpty() && !AskYesNo(tr(kProceedQuestion))) return;
    // The stored password goes in and may come back changed.
    QString password = m_password;
    const QString chosen = AskConnectionString(m_connectionString, password);
    if (chosen == m_connectionString) {
        // The same database that could not be opened before (a server that was down, a password
        // that was missing) is tried again; the design stays, there is nothing listed to lose.
        if (!m_connection && !chosen.trimmed().isEmpty()) {
            try {
                OpenConnection(chosen, password);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        }
        return;
    }
    // A different database: the old connection, tree, grids and SQL text are dropped, and the new
    // string and password are kept even if opening fails below.
    CloseConnection();
    m_connectionString = chosen;
    m_password = password;
    resetGrids();
    mSQL->clear();
    Pag_Query->setCurrentIndex(0);
    // Tab 0 is Joins, which is hidden once the cleared tree has no ticked tables, so the Where
    // page is shown instead.
    if (!Pag_Query->isTabVisible(0)) Pag_Query->setCurrentWidget(TabWhere);
    try {
        OpenConnection(chosen, password);
    } catch (const std::exception& e) {
        // The user chose this database just now and learns at once why it cannot be listed.
        ShowError(QString::fromUtf8(e.what()));
    }
}

// ---- the tree ----

int TFM_SQLWizard::State(const QTreeWidgetItem* node) {
    // A null node reads as state 0.
    return node ? node->data(0, kStateRole).toInt() : 0;
}

void TFM_SQLWizard::setState(QTreeWidgetItem* node, int state) {
    node->setData(0, kStateRole, state);
    // The icon is looked up by the state value; the accessible description gives screen readers
    // the same state in words.
    node->setIcon(0, m_stateIcons[static_cast<std::size_t>(state)]);
    const bool table = node->data(0, kKindRole).toInt() == nkTable;
    const bool on = state == tsTableTicked || state == tsFieldTicked;
    node->setData(0, Qt::AccessibleDescriptionRole,
                  state == tsSomeFields ? tr("some fields ticked")
                  : on                  ? (table ? tr("table ticked") : tr("ticked"))
                                        : tr("not ticked"));
}

bool TFM_SQLWizard::IsFieldNode(const QTreeWidgetItem* node) {
    // Only children of kind nkField count; tables and select-all nodes do not.
    return node && node->parent() && node->data(0, kKindRole).toInt() == nkField;
}

QTreeWidgetItem* TFM_SQLWizard::TableNode(const QString& table) const {
    for (int i = 0; i < Tree_Tabels->topLevelItemCount(); ++i)
        if (Tree_Tabels->topLevelItem(i)->text(0) == table) return Tree_Tabels->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TFM_SQLWizard::FieldNode(const QString& table, const QString& field) const {
    QTreeWidgetItem* t = TableNode(table);
    if (!t) return nullptr;
    // The select-all name maps to child 0; real fields are searched from child 1 on.
    if (field == QLatin1String(kSelectAllFields)) return t->childCount() > 0 ? t->child(0) : nullptr;
    for (int i = 1; i < t->childCount(); ++i)
        if (t->child(i)->text(0) == field) return t->child(i);
    return nullptr;
}

void TFM_SQLWizard::PressStateImage(QTreeWidgetItem* node) {
    if (!node) return;
    const int state = State(node);
    // An unticked or half-ticked node gets ticked; a ticked one gets cleared.
    const bool tick = state == tsUnticked || state == tsSomeFields;
    // For a table node, table is the node itself; for select-all and field nodes it is the parent.
    QTreeWidgetItem* table = node->parent() ? node->parent() : node;
    QTreeWidgetItem* all = table->childCount() > 0 ? table->child(0) : nullptr;
    const auto setFields = [&](int s) {
        for (int i = 0; i < table->childCount(); ++i)
            setState(table->child(i), s);
    };
    switch (node->data(0, kKindRole).toInt()) {
    case nkTable:
        if (tick) {
            // Ticking a table ticks only the table and its fields keep their states; unticking
            // clears the table and every child.
            setState(node, tsTableTicked);
        } else {
            setState(node, tsUnticked);
            setFields(tsUnticked);
        }
        break;
    case nkSelectAll:
        // setFields starts at child 0, so the select-all node takes the same state as all the
        // fields.
        setFields(tick ? tsFieldTicked : tsUnticked);
        break;
    default: {
        setState(node, tick ? tsFieldTicked : tsUnticked);
        int ticked = 0;
        // Counts ticked fields from child 1 on: with 3 fields, 3 ticked make select-all ticked, 0
        // leave it unticked, and 1 or 2 show it half-filled.
        for (int i = 1; i < table->childCount(); ++i)
            if (State(table->child(i)) == tsFieldTicked) ++ticked;
        if (all)
            setState(all, ticked == table->childCount() - 1 ? tsFieldTicked
                          : ticked == 0                     ? tsUnticked
                                                            : tsSomeFields);
        break;
    }
    }
    // Any tick under a table ticks the table, but clearing fields never unticks it.
    if (node != table && all && State(all) != tsUnticked) setState(table, tsTableTicked);
    // The number of ticked tables decides whether the Joins tab shows.
    updateJoinsPage();
}

QStringList TFM_SQLWizard::TickedTables() const {
    QStringList tables;
    for (int i = 0; i < Tree_Tabels->topLevelItemCount(); ++i)
        if (State(Tree_Tabels->topLevelItem(i)) == tsTableTicked)
            tables << Tree_Tabels->topLevelItem(i)->text(0);
    return tables;
}

// Every field of every ticked table goes in, ticked or not, with the select-all child skipped;
// these fill the grids' field drop-downs.
QStringList TFM_SQLWizard::FieldReferences() const {
    QStringList refs;
    for (int i = 0; i < Tree_Tabels->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* table = Tree_Tabels->topLevelItem(i);
        if (State(table) != tsTableTicked) continue;
        for (int f = 1; f < table->childCount(); ++f)
            refs << table->text(0) + u'.' + table->child(f)->text(0);
    }
    return refs;
}

void TFM_SQLWizard::updateJoinsPage() {
    // The Joins tab shows only while two or more tables are ticked.
    Pag_Query->setTabVisible(Pag_Query->indexOf(TabJoins), TickedTables().size() > 1);
}

void TFM_SQLWizard::tickTableOf(QTreeWidgetItem* fieldNode) {
    // A drop ticks the field's table but not the field itself.
    setState(fieldNode->parent(), tsTableTicked);
    updateJoinsPage();
}

// ---- the grids ----

QString TFM_SQLWizard::CellText(const QTableWidget* grid, int dataRow, int col) {
    // dataRow counts from 1: CellText(grid, 1, c) reads the first row, CellText(grid, rowCount, c)
    // the last; a missing item reads as empty.
    const QTableWidgetItem* item = grid->item(dataRow - 1, col);
    return item ? item->text() : QString();
}

void TFM_SQLWizard::setCell(QTableWidget* grid, int row, int col, const QString& text) {
    // Cells of rows added by insertRow have no item until one is made here.
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

bool TFM_SQLWizard::rowHasContent(const QTableWidget* grid, int row) {
    // Column 0 is the marker and is skipped.
    for (int c = 1; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* item = grid->item(row, c);
        if (item && !item->text().isEmpty()) return true;
    }
    return false;
}

void TFM_SQLWizard::addDataRow(QTableWidget* grid) {
    grid->insertRow(grid->rowCount());
}

void TFM_SQLWizard::joinWithPrevious(QTableWidget* grid, int andOrCol) {
    // previous is the row above the last; an empty AND/OR there becomes AND, so a newly added row
    // is joined to the one above. With a single row there is nothing to do.
    const int previous = grid->rowCount() - 2;
    if (previous < 0) return;
    const QTableWidgetItem* item = grid->item(previous, andOrCol);
    if (!item || item->text().isEmpty()) setCell(grid, previous, andOrCol, QStringLiteral("AND"));
}

bool TFM_SQLWizard::DropField(QTableWidget* grid, QTreeWidgetItem* node) {
    if (!IsFieldNode(node)) return false;
    const QString ref = node->parent()->text(0) + u'.' + node->text(0);
    if (grid == lbWhere) {
        // The first row is reused while it is still blank; otherwise a row is appended.
        if (rowHasContent(grid, 0)) addDataRow(grid);
        const int last = grid->rowCount() - 1;
        setCell(grid, last, wcField, ref);
        setCell(grid, last, wcEquate, QStringLiteral("="));
        tickTableOf(node);
        joinWithPrevious(grid, wcAndOr);
    } else if (grid == lbJoins) {
        // A new row is added only when the last row already has both join fields.
        if (!CellText(grid, grid->rowCount(), jcLeftField).isEmpty() &&
            !CellText(grid, grid->rowCount(), jcRightField).isEmpty())
            addDataRow(grid);
        const int last = grid->rowCount() - 1;
        // Left is filled first, then right: on an empty grid, dropping a.id then b.id fills the
        // first row's left and right, and a third drop appends a second row and sets the first
        // row's AND/OR to AND.
        if (CellText(grid, last + 1, jcLeftField).isEmpty())
            setCell(grid, last, jcLeftField, ref);
        else if (CellText(grid, last + 1, jcRightField).isEmpty())
            setCell(grid, last, jcRightField, ref);
        if (CellText(grid, last + 1, jcEquate).isEmpty()) setCell(grid, last, jcEquate, QStringLiteral("="));
        tickTableOf(node);
        joinWithPrevious(grid, jcAndOr);
    } else if (grid == lbSort) {
        // Works as for conditions, with ASC as the default order.
        if (rowHasContent(grid, 0)) addDataRow(grid);
        const int last = grid->rowCount() - 1;
        setCell(grid, last, scField, ref);
        setCell(grid, last, scAscDesc, QStringLiteral("ASC"));
        tickTableOf(node);
    } else {
        // Any other grid takes nothing.
        return false;
    }
    // The last row's first data column becomes current, so the next edit or delete acts on the new
    // entry.
    grid->setCurrentCell(grid->rowCount() - 1, 1);
    return true;
}

QTableWidget* TFM_SQLWizard::currentGrid() const {
    QWidget* page = Pag_Query->currentWidget();
    if (page == TabJoins) return lbJoins;
    if (page == TabWhere) return lbWhere;
    if (page == TabSort) return lbSort;
    return nullptr;
}

void TFM_SQLWizard::DeleteCurrentRow() {
    QTableWidget* grid = currentGrid();
    // currentGrid is null on the preview page, so the command does nothing there.
    if (!grid || !AskYesCancel(tr(messages::kConfirmDeleteRow))) return;
    // The only row left is emptied instead of removed, so each grid keeps one row.
    if (grid->rowCount() <= 1) {
        for (int c = 0; c < grid->columnCount(); ++c)
            delete grid->takeItem(0, c);
        return;
    }
    // With no current row (-1) the first row is removed.
    grid->removeRow(std::clamp(grid->currentRow(), 0, grid->rowCount() - 1));
}

void TFM_SQLWizard::resetGrids() {
    for (QTableWidget* grid : {static_cast<QTableWidget*>(lbJoins), static_cast<QTableWidget*>(lbWhere),
                               static_cast<QTableWidget*>(lbSort)}) {
        // clearContents drops the items but keeps the rows, so the count is then set back to one.
        grid->clearContents();
        grid->setRowCount(1);
    }
}

// ---- the SQL text ----

TSqlDesign TFM_SQLWizard::Design() const {
    // Gathers every table in the tree, ticked or not, with its field state, all field names and
    // the ticked ones, then every grid row in order, blank rows included; what ends up in the SQL
    // is up to data::MakeSql.
    TSqlDesign design;
    for (int i = 0; i < Tree_Tabels->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = Tree_Tabels->topLevelItem(i);
        TSqlTable table;
        table.Name = node->text(0);
        table.Ticked = State(node) == tsTableTicked;
        // The table's field state comes from its select-all node: ticked means all, half-filled
        // means some.
        const int all = node->childCount() > 0 ? State(node->child(0)) : tsUnticked;
        table.FieldState = all == tsFieldTicked  ? TSqlTable::sfAll
                           : all == tsSomeFields ? TSqlTable::sfSome
                                                 : TSqlTable::sfNone;
        for (int f = 1; f < node->childCount(); ++f) {
            table.Fields << node->child(f)->text(0);
            if (State(node->child(f)) == tsFieldTicked) table.TickedFields << node->child(f)->text(0);
        }
        design.Tables.push_back(std::move(table));
    }
    for (int r = 1; r <= lbJoins->rowCount(); ++r)
        design.Joins.push_back({CellText(lbJoins, r, jcLeftField), CellText(lbJoins, r, jcEquate),
                                CellText(lbJoins, r, jcRightField), CellText(lbJoins, r, jcAndOr)});
    for (int r = 1; r <= lbWhere->rowCount(); ++r)
        design.Conditions.push_back({CellText(lbWhere, r, wcField), CellText(lbWhere, r, wcEquate),
                                     CellText(lbWhere, r, wcCriteria), CellText(lbWhere, r, wcAndOr)});
    for (int r = 1; r <= lbSort->rowCount(); ++r)
        design.Sorting.push_back({CellText(lbSort, r, scAscDesc), CellText(lbSort, r, scField)});
    design.Distinct = CheckBox1->isChecked();
    return design;
}

void TFM_SQLWizard::MakeSql() {
    // Without a connection, names are quoted by StandardQuote; with one, by the connection's own
    // quoting.
    TIdentifierQuote quote = StandardQuote;
    if (const TDbConnection* connection = m_connection.get())
        quote = [connection](const QString& name) { return connection->QuoteIdentifier(name); };
    // MakeSql returns lines, joined here with newlines; the result replaces anything typed before.
    mSQL->setPlainText(data::MakeSql(Design(), quote).join(u'\n'));
}

bool TFM_SQLWizard::TestSql() {
    const QString sql = SqlText();
    // Blank text returns false without a message.
    if (sql.trimmed().isEmpty()) return false;
    // The old preview is cleared before any check, so a failed test leaves the preview empty.
    closePreview();
    if (!m_connection) {
        ShowError(tr("No database is connected: choose one with \"Database ...\" first."));
        return false;
    }
    // The model fetches rows as the grid scrolls to them, so a large result shows at once.
    m_preview->setQuery(sql, QSqlDatabase::database(m_connection->Name(), false));
    if (m_preview->lastError().isValid()) {
        const QString message = sqlMessage(m_preview->lastError());
        closePreview();
        ShowError(message);
        return false;
    }
    // Only a successful query switches to the preview page.
    Pag_Query->setCurrentWidget(TabPreview);
    return true;
}

void TFM_SQLWizard::accept() {
    // Each line is trimmed and the lines are joined, so text of only spaces and line breaks counts
    // as blank: kBlankSql is shown and the dialog stays open.
    QStringList lines = SqlText().split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    if (lines.join(QString()).isEmpty()) {
        ShowInfo(tr(kBlankSql));
        return;
    }
    QDialog::accept();
}

} // namespace quill::data
