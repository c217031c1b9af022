/*
 * Presents a TDatasheet as a flat Qt table. Sheet row 0 supplies the column headers and sheet
 * column 0 is not shown, so model cell (r, c) reads sheet Cell(c + 1, r + 1). m_rows counts the
 * rows announced to views. fetchMore asks the sheet for kFetchRows more rows, and SyncRows
 * announces only the newly loaded ones. Outside changes to the sheet reset the model, while an
 * edit made through setData is announced as a single cell. An optional TLabelCheck marks problem
 * cells with a tint and a tooltip.
 */
#include "data/ui/DatasheetModel.h"

#include <QBrush>
#include <QColor>

namespace quill::data {

TDatasheetModel::TDatasheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDatasheetModel::SetSheet(TDatasheet* sheet) {
    beginResetModel();
    // The old sheet is disconnected inside the reset, so its contentChanged can no longer reach a
    // model that has moved on.
    if (m_sheet) disconnect(m_sheet, nullptr, this, nullptr);
    m_sheet = sheet;
    // Minus one because row 0 is the header row.
    m_rows = m_sheet ? m_sheet->LoadedRowCount() - 1 : 0;
    if (m_sheet) connect(m_sheet, &TDatasheet::contentChanged, this, &TDatasheetModel::sheetChanged);
    endResetModel();
}

void TDatasheetModel::SetEditable(bool editable) {
    // No signal is emitted. flags and setData read the value on their next call.
    m_editable = editable;
}

void TDatasheetModel::SetCheck(const TLabelCheck* check) {
    m_check = check;
    // Views get the whole range again for the two roles the check affects. On an empty model the
    // range would be invalid, so the signal is skipped.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

void TDatasheetModel::sheetChanged() {
    // m_writing is set only around setData's own SetCell. It stops that edit from resetting the
    // whole model, which dataChanged then announces as a single cell.
    if (m_writing) return;
    beginResetModel();
    m_rows = m_sheet ? m_sheet->LoadedRowCount() - 1 : 0;
    endResetModel();
}

int TDatasheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_sheet ? 0 : m_rows;
}

int TDatasheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_sheet ? 0 : m_sheet->ColCount() - 1;
}

QVariant TDatasheetModel::data(const QModelIndex& index, int role) const {
    if (!m_sheet || !index.isValid()) return {};
    const int col = index.column() + 1, row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_sheet->Cell(col, row);
    case Qt::ToolTipRole:
        if (m_check && m_check->ChecksColumn(col)) {
            const QString problem = m_check->CellProblem(*m_sheet, col, row);
            if (!problem.isEmpty()) return problem;
        }
        return {};
    case Qt::BackgroundRole:
        // Same test as the tooltip, so a cell is tinted exactly when it has a problem text.
        if (m_check && m_check->ChecksColumn(col) && !m_check->CellProblem(*m_sheet, col, row).isEmpty())
            return QBrush(QColor(255, 205, 205));
        return {};
    default:
        return {};
    }
}

bool TDatasheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_sheet || !index.isValid() || role != Qt::EditRole || !m_editable) return false;
    const int col = index.column() + 1, row = index.row() + 1;
    const QString text = value.toString();
    // Unchanged text is neither written nor announced.
    if (text == m_sheet->Cell(col, row)) return false;
    m_writing = true;
    m_sheet->SetCell(col, row, text);
    m_writing = false;
    emit dataChanged(index, index);
    return true;
}

QVariant TDatasheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_sheet) return {};
    if (orientation == Qt::Horizontal) {
        // Horizontal headers come from sheet row 0, shifted past column 0 like the cells.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_sheet->Cell(section + 1, 0);
        return {};
    }
    if (role == Qt::DisplayRole) return section + 1;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TDatasheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_editable) f |= Qt::ItemIsEditable;
    return f;
}

bool TDatasheetModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !m_sheet) return false;
    // True while loaded rows are still unannounced, or while the sheet can load more.
    return m_rows < m_sheet->LoadedRowCount() - 1 || m_sheet->CanFetchMore();
}

void TDatasheetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_sheet) return;
    // The sheet is asked for more only once every loaded row is shown. If fetching has stopped and
    // left an error, views learn of it through fetchFailed.
    if (m_rows >= m_sheet->LoadedRowCount() - 1 && m_sheet->CanFetchMore()) {
        m_sheet->FetchMore(kFetchRows);
        if (!m_sheet->CanFetchMore() && !m_sheet->FetchError().isEmpty())
            emit fetchFailed(m_sheet->FetchError());
    }
    SyncRows();
}

void TDatasheetModel::SyncRows() {
    if (!m_sheet) return;
    // For example, with m_rows at 100 and LoadedRowCount at 151, rows 100 to 149 are inserted and
    // m_rows becomes 150.
    const int loaded = m_sheet->LoadedRowCount() - 1;
    if (loaded <= m_rows) return;
    beginInsertRows({}, m_rows, loaded - 1);
    m_rows = loaded;
    endInsertRows();
}

} // namespace quill::data
