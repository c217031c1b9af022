#pragma once
// The datasheet: named columns and numbered rows of text that labels are merged from.
//
// The model mirrors the grid the user sees: row 0 is the header row (cell (c, 0) names data column
// c) and column 0 is the fixed number column, which holds no data. Data cells are (c, r) with
// 1 <= c < ColCount() and 1 <= r < RowCount(), so every interface here counts rows and columns
// from 1. Cells are stored column by column as UTF-8 (see TCellColumn).

#include "barcode/Symbology.h"
#include "data/CellColumn.h"
#include "data/PrintList.h"
#include "markup/StoredText.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quill::data {

// Failures of data operations (imports, exports, refused edits); the message is for the user.
class EDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole grid, header row and fixed column included. Loaders build one of these and the
// datasheet takes it only when the load succeeded, so a failed import never touches the data.
struct TGridData {
    static constexpr int kFixedColWidth = 60;
    static constexpr int kDataColWidth = 64;

    std::vector<TCellColumn> Cells; // Cells[col][row], UTF-8
    std::vector<int> ColWidths;

    int ColCount() const { return static_cast<int>(Cells.size()); }
    int RowCount() const { return Cells.empty() ? 0 : static_cast<int>(Cells.front().size()); }
    // New cells are empty, new columns get the data column width.
    void Resize(int cols, int rows);
    // One data column named "Data1" and one empty data row.
    static TGridData Fresh();
};

class TDbConnection;
class TQueryCursor;

class TDatasheet : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kQuantityColumn = "TAG-QTY";
    // A TAG-QTY column may not ask for more labels than this in total.
    static constexpr long long kMaxPrintListSize = 100'000'000;
    // Query records read when the query runs (a few screens), and at least this many at a time after.
    static constexpr int kFirstFetch = 512;
    static constexpr int kFetchBlock = 1024;

    explicit TDatasheet(QObject* parent = nullptr);
    ~TDatasheet() override;

    // In query mode the records are read from the database as they are asked for (see
    // LoadedRowCount). Everything here reads as if all of them were there: RowCount, Grid and
    // every command over all rows read the rest first; Cell reads up to its row.
    int ColCount() const { return m_grid.ColCount(); }
    int RowCount() const {
        fetchRest();
        return m_grid.RowCount();
    }
    int DataRowCount() const { return RowCount() - 1; }
    const TGridData& Grid() const {
        fetchRest();
        return m_grid;
    }
    // Whether data row `row` exists, reading records only as far as that row.
    bool HasRow(int row) const {
        if (row < 0) return false;
        if (row >= m_grid.RowCount()) fetchUpTo(row);
        return row < m_grid.RowCount();
    }

    // Any cell of the grid, header row and fixed column included; "" outside the grid.
    QString Cell(int col, int row) const;
    std::string_view CellUtf8(int col, int row) const;
    // Writes one cell inside the grid and marks the datasheet modified; outside it does nothing.
    void SetCell(int col, int row, const QString& text);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // The current cell of the window; the commands that work "on the current row" take it as argument.
    int CurrentRow() const { return m_currentRow; }
    int CurrentCol() const { return m_currentCol; }
    void SetCurrentCell(int col, int row);

    // Leftmost data column whose header equals `name` with blanks trimmed and ASCII letters
    // upper-cased on both sides; -1 when there is none.
    int FindColumn(const QString& name) const;
    QString CellByName(const QString& name, int row) const;
    // The value a barcode, one of its items or a picture takes from a cell: the cell without the
    // blanks around it. The pre-print check and the merge both read cells through this, so a
    // value the check passed is the value that prints.
    static std::string_view BoundValue(std::string_view cell) { return markup::TrimBlanks(cell); }
    QString BoundValueByName(const QString& name, int row) const;
    QStringList ColumnNames() const;

    bool Modified() const { return m_modified; }
    void MarkModified();
    void ClearModified();

    void ResetDatasheet();

    // Every data row once, or each row as often as its TAG-QTY cell says (1 when the cell is not an
    // integer, none when it is 0 or negative). Throws EDataError, leaving the list as it was, when
    // the quantities add up to more than kMaxPrintListSize or a query's records cannot all be read.
    void BuildPrintList();
    // Builds the print list now, or, while a query's records still wait on the database, leaves
    // it to be built from the rows as they are when it is first asked for: opening a project or
    // closing the datasheet then reads no more records than the first screen needs. Throws like
    // BuildPrintList when it builds now.
    void UpdatePrintList();
    // Whether the print list waits to be built (a new set of rows came: a query, a loaded grid).
    bool PrintListPending() const { return m_printListPending; }
    // The print list over every row; one left for later is built first, reading every record of
    // a query. When that fails the list is empty, never a part of the rows taken for the whole,
    // and PrintListError tells why. Reading records leaves the modified flag alone.
    const TPrintList& PrintList() const;
    // The same, for the start of a job: throws EDataError with PrintListError's text when the
    // list cannot be built, so that no job runs on a part of the rows.
    const TPrintList& EnsurePrintList() const;
    // Why the last build of a pending print list failed; empty while all is well.
    const QString& PrintListError() const { return m_printListError; }

    // First data row whose trimmed cell in the named column the linear barcode check
    // (IsValidBarcodeText) refuses for a bad character; other refusals (length, check character) are
    // left to the print job. -1 when there is none, when the column is missing, or for the 2D symbologies.
    int FirstInvalidCode(barcode::TStBarCodeType symbology, const QString& columnName) const;
    // First data row whose trimmed cell in the named column is not the path of an existing file.
    int FirstMissingFile(const QString& columnName) const;

    // The grid text stream "DataFile.dat": Windows-1252, lines ended by CR LF.
    std::string SaveGridStream() const;
    // Reads a stream written by SaveGridStream and returns how many bytes were consumed (reading stops
    // at a line that is not a cell). A bad number throws markup::EConvertError, a cell outside the
    // declared grid or an oversized grid throws EDataError; either way the datasheet is unchanged.
    std::size_t LoadGridStream(std::string_view stream);

    // The row and column commands of the datasheet window (the window asks for confirmation).
    void InsertRow(int row);
    void ClearRow(int row);
    void DeleteRow(int row);
    void DeleteAllRows();
    // These return the refusal message, or an empty text when the command was carried out.
    [[nodiscard]] QString AddColumn(const QString& name);
    [[nodiscard]] QString RenameColumn(int col, const QString& name);
    void ClearColumn(int col);
    void DeleteColumn(int col);
    void DeleteAllColumns() { ResetDatasheet(); }
    // The find command: "Find ..." calls ResetSearch; each "Find Next" calls FindNext, which restarts
    // from the top-left when the text differs from the last one and otherwise goes on after the last
    // hit. Cells match when they contain the text, ignoring case; header and number cells count in
    // the search, but only a data cell becomes the current cell (true). false: show kNoSuchText.
    void ResetSearch();
    bool FindNext(const QString& text);

    // Writes values down column `col` from row `row`, adding rows as needed (sequences, picture paths).
    void FillDown(int col, int row, const QStringList& values);

    // Query mode: the grid shows the records of an SQL query (header row: the field names).
    // ConnectQuery opens the connection, runs the query and takes its records; when either fails
    // it throws EDataError with the database's message and the datasheet stays as it was. The
    // password is kept in memory for RefreshQuery, never in the texts.
    void ConnectQuery(const QString& connectionString, const QString& sqlText, const QString& password = {});
    // The password the query connected with, while the same connection string is in use; empty
    // otherwise. Never written anywhere.
    QString PasswordInUse(const QString& connectionString) const {
        return connectionString == m_connectionString ? m_password : QString();
    }
    // Where a relative SQLite file name in a connection string is looked for: the folder of the
    // project file the query came with. Empty: the current folder.
    void SetDatabaseFolder(const QString& folder) { m_databaseFolder = folder; }
    const QString& DatabaseFolder() const { return m_databaseFolder; }
    void RefreshQuery();
    // Query mode without records, for a project whose database cannot be reached: the texts are
    // kept so that the connection can be mended and saved again.
    void ShowUnconnectedQuery(const QString& connectionString, const QString& sqlText);
    // Back to own data: the records shown stay as the datasheet's own, the connection closes.
    void LeaveQueryMode();
    bool QueryMode() const { return m_queryMode; }
    bool QueryConnected() const { return m_connection != nullptr; }
    const QString& ConnectionString() const { return m_connectionString; }
    const QString& SqlText() const { return m_sqlText; }
    // Records the query returned (the grid always keeps one data row, even for none).
    long long QueryRecordCount() const {
        fetchRest();
        return m_queryRecords;
    }
    // The rows read so far, header row included; the rest of a query's records wait on the
    // database until something asks for them.
    int LoadedRowCount() const { return m_grid.RowCount(); }
    bool CanFetchMore() const { return m_cursor != nullptr; }
    // Reads up to `records` more records; returns how many came. A database failure ends the
    // reading (FetchError tells it); the rows read stay.
    int FetchMore(int records) const;
    // Reads every record left; throws EDataError with the database's message when the reading
    // failed now or earlier, so that a job never runs on a part of the query taken for the whole.
    void FetchAll() const;
    // Why the reading of the records stopped early; empty while all is well.
    const QString& FetchError() const { return m_fetchError; }
    const TDbConnection* Connection() const { return m_connection.get(); }

    // Replaces the whole grid by a loaded one: mode "own data", modified.
    void ReplaceGrid(TGridData grid);
    // Import and export by file name; see DataFiles.h. Import throws EDataError and keeps the
    // datasheet as it was when the file cannot be read.
    void ImportFile(const QString& path);
    // Writes the header row and the data columns (not the number column), so that an exported file
    // imports back into the same columns. Returns the path actually written (a spreadsheet is always
    // written as .xlsx).
    QString ExportFile(const QString& path) const;

signals:
    void modifiedChanged(bool modified);
    // Cells, rows or columns changed.
    void contentChanged();

private:
    bool validCol(int col) const { return col >= 1 && col < ColCount(); }
    bool validRow(int row) const { return row >= 1 && row < RowCount(); }
    void clampCurrentCell();
    void changed();
    // Reads records until data row `row` is there (-1: all of them), at least `block` at a time.
    void fetchUpTo(int row, int block = kFetchBlock) const;
    void fetchRest() const {
        if (m_cursor) fetchUpTo(-1, kFetchBlock * 64);
    }
    // Drops the query and its connection without reading the rest.
    void closeQuery();
    // The print list over the rows as they are; throws like BuildPrintList.
    TPrintList makePrintList() const;
    // A new set of rows: the print list of the old ones must not stand for them.
    void printListLater();

    // Rows of an open query are appended as they are read, from const readers too.
    mutable TGridData m_grid;
    // Built on demand from const readers too (see PrintList).
    mutable TPrintList m_printList;
    mutable bool m_printListPending = false;
    mutable QString m_printListError;
    QString m_searchText;
    long long m_searchPos = -1; // last hit as row * ColCount() + col; -1 before the first
    int m_currentCol = 1;
    int m_currentRow = 1;
    bool m_modified = false;
    bool m_queryMode = false;
    QString m_connectionString;
    QString m_sqlText;
    QString m_password;
    mutable long long m_queryRecords = 0;
    mutable QString m_fetchError;
    QString m_databaseFolder;
    std::unique_ptr<TDbConnection> m_connection;
    // Declared after the connection, so that it goes first.
    mutable std::unique_ptr<TQueryCursor> m_cursor;
};

// Texts of the window's confirmations and refusals, kept with the commands they belong to.
namespace messages {
inline const char* const kConfirmClearRow = "Are you sure clear data in this row?";
inline const char* const kConfirmDeleteRow = "Are you sure delete this row?";
inline const char* const kConfirmDeleteAllRows = "Are you sure delete all rows?";
inline const char* const kConfirmClearColumn = "Are you sure clear data in this column?";
inline const char* const kConfirmDeleteColumn = "Are you sure delete this column?";
inline const char* const kConfirmDeleteAllColumns =
    "This operation will clear all current data, Are you sure?";
inline const char* const kAskColumnName = "Please input the column name:";
inline const char* const kAddColumnTitle = "Inset a Column";
inline const char* const kRenameColumnTitle = "Change Column Name";
inline const char* const kBadNewColumnName = "You input a blank name or this name has been exist!";
inline const char* const kNoSuchText = "No such text in the datasheet!";
} // namespace messages

} // namespace quill::data
