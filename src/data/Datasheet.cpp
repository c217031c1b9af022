/*
 * Keeps the datasheet grid and every operation on it: cell access bounded to the grid, column
 * lookup by a normalized name, row and column commands, the find command, the print list, and
 * query mode, where a database cursor fills the grid lazily. `m_grid` is mutable because const
 * readers such as `HasRow`, `RowCount` and `FetchAll` append query records through `fetchUpTo`, so
 * code checks a row through `HasRow` or `validRow` before indexing it. Commands over all rows read
 * the remaining records first, so they act on the whole query. The content edits end in
 * `changed()`, which marks the sheet modified, emits `contentChanged` and queues a retry of a
 * failed print list. `ReplaceGrid` and `ConnectQuery` finish building the new grid before any
 * member changes, so a failure leaves the sheet as it was.
 */
#include "data/Datasheet.h"

#include "data/DbConnection.h"

#include "barcode/Barcode1D.h"
#include "markup/StoredText.h"

#include <QFileInfo>
#include <algorithm>

namespace quill::data {

namespace {

// Column names compare with blanks trimmed and ASCII letters upper-cased; other letters as they are.
std::string nameKey(std::string_view name) {
    // Only the bytes 'a' to 'z' change, so multibyte UTF-8 sequences pass through untouched; for
    // example " tag-qty " gives "TAG-QTY", which matches kQuantityColumn.
    std::string key(markup::TrimBlanks(name));
    for (char& ch : key)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return key;
}

} // namespace

// Negative counts become zero. Every column gets the same length because RowCount reads only the
// first column.
void TGridData::Resize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    Cells.resize(static_cast<std::size_t>(cols));
    for (auto& column : Cells)
        column.resize(static_cast<std::size_t>(rows));
    const std::size_t oldWidths = ColWidths.size();
    ColWidths.resize(static_cast<std::size_t>(cols), kDataColWidth);
    // The fixed width goes to column 0 only when the grid had no widths before, so Resize(3, 2) on
    // an empty grid gives 60, 64, 64. Later growth adds 64s and keeps the existing widths.
    if (oldWidths == 0 && cols > 0) ColWidths[0] = kFixedColWidth;
}

TGridData TGridData::Fresh() {
    TGridData grid;
    // Column 0 and row 1 stay empty; only the header cell (1, 0) gets a name.
    grid.Resize(2, 2);
    grid.Cells[1].set(0, "Data1");
    return grid;
}

TDatasheet::TDatasheet(QObject* parent) : QObject(parent), m_grid(TGridData::Fresh()) {}

QString TDatasheet::Cell(int col, int row) const {
    const std::string_view text = CellUtf8(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view TDatasheet::CellUtf8(int col, int row) const {
    // The column is checked before HasRow, so a bad column reads no records from the database.
    if (col < 0 || col >= ColCount() || !HasRow(row)) return {};
    return m_grid.Cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

void TDatasheet::SetCell(int col, int row, const QString& text) {
    if (col < 0 || col >= ColCount() || !HasRow(row)) return;
    m_grid.Cells[static_cast<std::size_t>(col)].set(static_cast<std::size_t>(row), text.toStdString());
    changed();
}

int TDatasheet::ColWidth(int col) const {
    if (col < 0 || col >= ColCount()) return 0;
    return m_grid.ColWidths[static_cast<std::size_t>(col)];
}

void TDatasheet::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount() || width < 0) return;
    m_grid.ColWidths[static_cast<std::size_t>(col)] = width;
}

void TDatasheet::SetCurrentCell(int col, int row) {
    m_currentCol = col;
    m_currentRow = row;
    clampCurrentCell();
}

void TDatasheet::clampCurrentCell() {
    // With only the fixed column left, max(1, 0) keeps the column at 1. After the last of four
    // columns is deleted, a current column of 3 becomes 2.
    m_currentCol = std::clamp(m_currentCol, 1, std::max(1, ColCount() - 1));
    // Only as far as the current row: moving about a query's first rows reads no more of them.
    HasRow(m_currentRow);
    // Uses m_grid.RowCount() rather than RowCount(), which would read every record left.
    m_currentRow = std::clamp(m_currentRow, 1, std::max(1, m_grid.RowCount() - 1));
}

int TDatasheet::FindColumn(const QString& name) const {
    const std::string key = nameKey(name.toStdString());
    // The search starts at column 1, so the number column's header never matches, and the leftmost
    // of equal names wins.
    for (int c = 1; c < ColCount(); ++c)
        if (nameKey(m_grid.Cells[static_cast<std::size_t>(c)][0]) == key) return c;
    return -1;
}

QString TDatasheet::CellByName(const QString& name, int row) const {
    // Row 0 is the header row and is never returned as a value; HasRow reads records only as far
    // as `row`.
    if (row < 1 || !HasRow(row)) return {};
    const int col = FindColumn(name);
    return col < 0 ? QString() : Cell(col, row);
}

QString TDatasheet::BoundValueByName(const QString& name, int row) const {
    if (row < 1 || !HasRow(row)) return {};
    const int col = FindColumn(name);
    if (col < 0) return {};
    const std::string_view value = BoundValue(CellUtf8(col, row));
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QStringList TDatasheet::ColumnNames() const {
    QStringList names;
    for (int c = 1; c < ColCount(); ++c)
        names << Cell(c, 0);
    return names;
}

void TDatasheet::MarkModified() {
    const bool was = m_modified;
    m_modified = true;
    // The signal fires only on a change from false to true, not on every edit.
    if (!was) emit modifiedChanged(true);
}

void TDatasheet::ClearModified() {
    const bool was = m_modified;
    m_modified = false;
    // The signal fires only when the flag really goes from true to false.
    if (was) emit modifiedChanged(false);
}

void TDatasheet::changed() {
    // A list that could not be built is tried again once the rows have changed.
    if (!m_printListError.isEmpty()) m_printListPending = true;
    MarkModified();
    emit contentChanged();
}

void TDatasheet::ResetDatasheet() {
    // The cursor is dropped first, so the fetchRest inside LeaveQueryMode reads none of the
    // records that are about to be thrown away.
    closeQuery();
    LeaveQueryMode();
    // Widths of the remaining data column stay as they were; only the fixed column is set back.
    const int dataWidth = ColCount() > 1 ? m_grid.ColWidths[1] : TGridData::kDataColWidth;
    m_grid = TGridData::Fresh();
    printListLater();
    m_grid.ColWidths[1] = dataWidth;
    m_currentCol = m_currentRow = 1;
    changed();
}

void TDatasheet::BuildPrintList() {
    m_printList = makePrintList();
    m_printListPending = false;
    m_printListError.clear();
}

void TDatasheet::UpdatePrintList() {
    // While the cursor is open, building now would read every record, so the build is deferred to
    // the first PrintList call.
    if (CanFetchMore())
        printListLater();
    else
        BuildPrintList();
}

void TDatasheet::printListLater() {
    m_printList.Clear();
    m_printListPending = true;
    m_printListError.clear();
}

const TPrintList& TDatasheet::PrintList() const {
    if (!m_printListPending) return m_printList;
    // Cleared before the build, so a failed build is not retried on every call; changed() sets it
    // again once the rows change.
    m_printListPending = false;
    try {
        m_printList = makePrintList();
    } catch (const std::exception& e) {
        m_printList.Clear();
        m_printListError = QString::fromUtf8(e.what());
    }
    return m_printList;
}

const TPrintList& TDatasheet::EnsurePrintList() const {
    const TPrintList& list = PrintList();
    if (!m_printListError.isEmpty()) throw EDataError(m_printListError.toStdString());
    return list;
}

TPrintList TDatasheet::makePrintList() const {
    // A print list over a part of the query's records would pass for the whole job.
    FetchAll();
    // The list is built locally, so a throw leaves m_printList as it was when BuildPrintList calls
    // this.
    TPrintList list;
    const int rows = RowCount();
    const int qtyCol = FindColumn(QString::fromLatin1(kQuantityColumn.data(), kQuantityColumn.size()));
    if (qtyCol < 0) {
        for (int r = 1; r < rows; ++r)
            list.Append(r, 1);
        return list;
    }
    const auto& column = m_grid.Cells[static_cast<std::size_t>(qtyCol)];
    // For example, quantities "3", "x" and "-2" give runs of 3, 1 and 0 labels.
    const auto quantityAt = [&column](int r) {
        int q = 0;
        if (!markup::TryTextToInt(column[static_cast<std::size_t>(r)], q)) return 1LL; // not an integer
        return static_cast<long long>(std::max(q, 0));
    };
    // The list holds runs, so a huge quantity costs no memory; the cap still keeps a mistyped
    // one from making a job of billions of labels.
    long long total = 0;
    for (int r = 1; r < rows; ++r) {
        const long long quantity = quantityAt(r);
        total += quantity;
        // Checked before Append: with rows asking 60,000,000 and then 50,000,000, the error names
        // row 2 and a total of 110,000,000.
        if (total > kMaxPrintListSize)
            throw EDataError(tr("The TAG-QTY column asks for more than %1 labels (row %2 reached %3).")
                                 .arg(kMaxPrintListSize)
                                 .arg(r)
                                 .arg(total)
                                 .toStdString());
        list.Append(r, quantity);
    }
    return list;
}

int TDatasheet::FirstInvalidCode(barcode::TStBarCodeType symbology, const QString& columnName) const {
    const int col = FindColumn(columnName);
    // A missing column or a 2D symbology returns here, before any query records are read.
    if (col < 0 || !barcode::symbologyInfo(symbology).linear) return -1;
    fetchRest();
    const auto& column = m_grid.Cells[static_cast<std::size_t>(col)];
    for (int r = 1; r < RowCount(); ++r)
        if (barcode::IsValidBarcodeText(symbology, BoundValue(column[static_cast<std::size_t>(r)])) ==
            barcode::vrBadCharacter)
            return r;
    return -1;
}

int TDatasheet::FirstMissingFile(const QString& columnName) const {
    const int col = FindColumn(columnName);
    if (col < 0) return -1;
    fetchRest();
    const auto& column = m_grid.Cells[static_cast<std::size_t>(col)];
    for (int r = 1; r < RowCount(); ++r) {
        const std::string_view path = BoundValue(column[static_cast<std::size_t>(r)]);
        // An empty cell counts as a missing file.
        if (path.empty() ||
            !QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).isFile())
            return r;
    }
    return -1;
}

void TDatasheet::InsertRow(int row) {
    fetchRest();
    if (!validRow(row)) return;
    for (auto& column : m_grid.Cells)
        column.insert(static_cast<std::size_t>(row));
    changed();
}

void TDatasheet::ClearRow(int row) {
    fetchRest();
    if (!validRow(row)) return;
    for (int c = 1; c < ColCount(); ++c)
        m_grid.Cells[static_cast<std::size_t>(c)].clear(static_cast<std::size_t>(row));
    changed();
}

void TDatasheet::DeleteRow(int row) {
    fetchRest();
    if (!validRow(row)) return;
    // At least one data row always remains; the last one is emptied instead of removed.
    if (RowCount() == 2) {
        ClearRow(row);
        return;
    }
    for (auto& column : m_grid.Cells)
        column.erase(static_cast<std::size_t>(row));
    clampCurrentCell();
    changed();
}

void TDatasheet::DeleteAllRows() {
    fetchRest();
    // Keeps the header row and row 1; the loop then empties row 1 in the data columns only.
    m_grid.Resize(ColCount(), 2);
    for (int c = 1; c < ColCount(); ++c)
        m_grid.Cells[static_cast<std::size_t>(c)].clear(1);
    clampCurrentCell();
    changed();
}

QString TDatasheet::AddColumn(const QString& name) {
    fetchRest();
    const QString trimmed = markup::TrimBlanks(name);
    if (trimmed.isEmpty() || FindColumn(trimmed) >= 0) return tr(messages::kBadNewColumnName);
    // The new column gets RowCount() empty cells and the data width; back() is that column, and
    // row 0 is its header.
    m_grid.Resize(ColCount() + 1, RowCount());
    m_grid.Cells.back().set(0, trimmed.toStdString());
    changed();
    return {};
}

QString TDatasheet::RenameColumn(int col, const QString& name) {
    if (!validCol(col)) return {};
    const std::string answer(markup::TrimBlanks(name.toStdString()));
    const std::string header(markup::TrimBlanks(m_grid.Cells[static_cast<std::size_t>(col)][0]));
    // An unchanged name (after trimming) or an empty one is neither applied nor refused.
    if (answer == header || answer.empty()) return {};
    // The column itself counts too: a change of letter case only is refused like any existing name.
    if (FindColumn(QString::fromStdString(answer)) >= 0)
        return tr("Column '%1' has been exist!").arg(QString::fromStdString(answer));
    m_grid.Cells[static_cast<std::size_t>(col)].set(0, answer);
    changed();
    return {};
}

void TDatasheet::ClearColumn(int col) {
    fetchRest();
    if (!validCol(col)) return;
    auto& column = m_grid.Cells[static_cast<std::size_t>(col)];
    for (std::size_t r = 1; r < column.size(); ++r)
        column.clear(r);
    changed();
}

void TDatasheet::DeleteColumn(int col) {
    fetchRest();
    if (!validCol(col)) return;
    // Resize(2, 2) also drops every row after row 1.
    if (ColCount() == 2) {
        // The last column cannot go: it becomes a fresh "Data1" with one row. The row left behind is
        // emptied too, so that no value of the deleted column survives.
        m_grid.Resize(2, 2);
        m_grid.Cells[1].set(0, "Data1");
        m_grid.Cells[1].clear(1);
    } else {
        // Cells and ColWidths are erased at the same index, so widths stay aligned with their
        // columns.
        m_grid.Cells.erase(m_grid.Cells.begin() + col);
        m_grid.ColWidths.erase(m_grid.ColWidths.begin() + col);
    }
    clampCurrentCell();
    changed();
}

void TDatasheet::FillDown(int col, int row, const QStringList& values) {
    if (!validCol(col) || !validRow(row)) return;
    // For example, row 5 with three values needs RowCount 8, so the grid grows to rows 5 to 7.
    const int needed = row + static_cast<int>(values.size());
    if (RowCount() < needed) m_grid.Resize(ColCount(), needed);
    auto& column = m_grid.Cells[static_cast<std::size_t>(col)];
    for (int i = 0; i < values.size(); ++i)
        column.set(static_cast<std::size_t>(row + i), values[i].toStdString());
    changed();
}

void TDatasheet::ResetSearch() {
    m_searchText.clear();
    m_searchPos = -1;
}

bool TDatasheet::FindNext(const QString& text) {
    if (text != m_searchText) {
        m_searchText = text;
        m_searchPos = -1;
    }
    if (text.isEmpty()) return false;
    const long long cols = ColCount();
    // RowCount() reads every record left, so the search covers the whole query.
    const long long cells = cols * RowCount();
    for (long long pos = m_searchPos + 1; pos < cells; ++pos) {
        // Positions run row by row: with 3 columns, position 7 is column 1 of row 2.
        const int col = static_cast<int>(pos % cols), row = static_cast<int>(pos / cols);
        const std::string_view cell = CellUtf8(col, row);
        if (cell.empty() || !QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()))
                                 .contains(text, Qt::CaseInsensitive))
            continue;
        m_searchPos = pos;
        // A hit in the header row or the number column is still stored, so the next call continues
        // after it.
        if (col < 1 || row < 1) return false;
        SetCurrentCell(col, row);
        return true;
    }
    // After the end, further calls return false until the text changes or ResetSearch runs.
    m_searchPos = cells;
    return false;
}

void TDatasheet::ReplaceGrid(TGridData grid) {
    // Closing first means LeaveQueryMode reads none of the old query's records.
    closeQuery();
    LeaveQueryMode();
    // Pads a loaded grid to at least one data column and one data row, keeping whatever it already
    // has.
    if (grid.ColCount() < 2 || grid.RowCount() < 2)
        grid.Resize(std::max(grid.ColCount(), 2), std::max(grid.RowCount(), 2));
    m_grid = std::move(grid);
    printListLater();
    clampCurrentCell();
    changed();
}

TDatasheet::~TDatasheet() = default;

void TDatasheet::LeaveQueryMode() {
    // The records become the datasheet's own, so all of them are read before the connection goes.
    fetchRest();
    closeQuery();
    m_queryMode = false;
    m_connectionString.clear();
    m_sqlText.clear();
    m_password.clear();
    m_queryRecords = 0;
}

void TDatasheet::closeQuery() {
    m_cursor.reset();
    m_connection.reset();
    m_fetchError.clear();
}

void TDatasheet::ConnectQuery(const QString& connectionString, const QString& sqlText,
                              const QString& password) {
    // Everything that can fail happens before the datasheet is touched: the connection, the
    // query and its first block of records.
    auto connection = std::make_unique<TDbConnection>(connectionString, password, m_databaseFolder);
    auto cursor = std::make_unique<TQueryCursor>(*connection, sqlText);
    TGridData grid;
    // One column more than the query has, for the fixed number column in front.
    grid.Cells.resize(static_cast<std::size_t>(cursor->ColumnCount() + 1));
    grid.ColWidths.assign(grid.Cells.size(), TGridData::kDataColWidth);
    grid.ColWidths[0] = TGridData::kFixedColWidth;
    grid.Cells[0].push_back({});
    std::vector<TCellColumn*> targets;
    for (int c = 0; c < cursor->ColumnCount(); ++c) {
        grid.Cells[static_cast<std::size_t>(c + 1)].push_back(cursor->FieldNames()[c].toStdString());
        targets.push_back(&grid.Cells[static_cast<std::size_t>(c + 1)]);
    }
    const long long records = cursor->Fetch(targets, kFirstFetch);
    // Brings the number column up to the length of the data columns after the fetch.
    grid.Cells[0].resize(grid.Cells[1].size());
    // No records: the grid still keeps its one empty data row.
    if (records == 0) grid.Resize(grid.ColCount(), 2);
    // An exhausted cursor is dropped at once, so CanFetchMore is false from the start.
    if (cursor->AtEnd()) cursor.reset();

    // Reached only when the connection, the query and the first fetch all succeeded; the old query
    // is dropped only now.
    closeQuery();
    m_grid = std::move(grid);
    printListLater();
    m_queryMode = true;
    m_connectionString = connectionString;
    m_sqlText = sqlText;
    m_password = password;
    m_queryRecords = records;
    m_connection = std::move(connection);
    m_cursor = std::move(cursor);
    clampCurrentCell();
    changed();
}

void TDatasheet::fetchUpTo(int row, int block) const {
    if (!m_cursor) return;
    std::vector<TCellColumn*> targets;
    for (std::size_t c = 1; c < m_grid.Cells.size(); ++c)
        targets.push_back(&m_grid.Cells[c]);
    try {
        // Loops until the row is there or the cursor ends. With 513 rows, row 2000 and block 1024,
        // `wanted` is max(1024, 1488) = 1488.
        while (m_cursor && (row < 0 || row >= m_grid.RowCount())) {
            const long long wanted =
                row < 0 ? block : std::max<long long>(block, row - m_grid.RowCount() + 1);
            m_cursor->Fetch(targets, wanted);
            m_grid.Cells[0].resize(m_grid.Cells[1].size());
            m_queryRecords = m_grid.RowCount() - 1;
            if (m_cursor->AtEnd()) m_cursor.reset();
        }
    } catch (const std::exception& e) {
        // A record may have been cut short in the middle: only whole records stay. The number
        // column has not caught up with the records of this block yet, so it does not count.
        std::size_t rows = m_grid.Cells[1].size();
        // Column 1 is included through the starting value. With data columns of 700, 701 and 700
        // cells, 700 rows remain, which is 699 records.
        for (std::size_t c = 2; c < m_grid.Cells.size(); ++c)
            rows = std::min(rows, m_grid.Cells[c].size());
        // At least the header row remains.
        rows = std::max<std::size_t>(rows, 1);
        for (auto& column : m_grid.Cells)
            column.resize(rows);
        m_queryRecords = static_cast<long long>(rows) - 1;
        m_fetchError = QString::fromUtf8(e.what());
        m_cursor.reset();
    }
}

int TDatasheet::FetchMore(int records) const {
    if (!m_cursor || records <= 0) return 0;
    const int before = m_grid.RowCount();
    // With 513 rows and 100 records asked, the target row is 612, so RowCount must reach 613;
    // `records` also serves as the block size.
    fetchUpTo(before - 1 + records, records);
    return m_grid.RowCount() - before;
}

void TDatasheet::FetchAll() const {
    fetchRest();
    // m_fetchError is cleared only by closeQuery, so a failure from an earlier FetchMore also
    // throws here.
    if (!m_fetchError.isEmpty())
        throw EDataError(tr("Only %1 records of the query could be read: %2")
                             .arg(m_queryRecords)
                             .arg(m_fetchError)
                             .toStdString());
}

void TDatasheet::RefreshQuery() {
    if (!m_queryMode) return;
    // If the reconnect throws, ConnectQuery has not changed anything yet, so the old records stay.
    ConnectQuery(m_connectionString, m_sqlText, m_password);
}

void TDatasheet::ShowUnconnectedQuery(const QString& connectionString, const QString& sqlText) {
    // ResetDatasheet clears the texts through LeaveQueryMode, so they are set after it.
    ResetDatasheet();
    m_queryMode = true;
    m_connectionString = connectionString;
    m_sqlText = sqlText;
}

} // namespace quill::data
