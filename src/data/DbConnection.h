#pragma once
// Database access by connection string: the datasheet's query mode reads its rows through this.
//
// Connection strings:
//   "Driver=QSQLITE;Database=FILE"                                   an SQLite file (never created)
//   "Driver=QPSQL;Host=H;Port=P;Database=D;User=U[;Options=O]"       a PostgreSQL server
//   anything else                                                   handed whole to ODBC
// Keys are matched without regard to letter case; a value may be quoted ("..", '..') or braced
// ({..}) to hold a ';'. A password is never part of a stored string: callers pass it separately.

#include "data/Datasheet.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSqlQuery;

namespace quill::data {

// What a connection string asks for once it has been read.
struct TConnectionSettings {
    enum TKind { ckSqlite, ckPostgres, ckOdbc };
    TKind Kind = ckOdbc;
    QString Database;
    QString Host;
    int Port = -1; // -1: the driver's default
    QString User;
    QString Password; // only when the string itself carried one (never stored)
    QString Options;
    QString OdbcString; // the whole string, for ODBC

    QString QtDriver() const;
};

// Reads a connection string; throws EDataError naming the keys the driver does not know, a
// missing database or a bad port.
TConnectionSettings ParseConnectionString(const QString& connectionString);

// The key/value pairs of a connection string in their order, keys trimmed, values unquoted.
QList<QPair<QString, QString>> SplitConnectionString(const QString& connectionString);

// The database was there to ask but did not let us in (or was not there): a password may help.
class EDbConnectError : public EDataError {
public:
    using EDataError::EDataError;
};

// Whether a refusal to connect reads like one about the login, so that asking for a password
// makes sense.
bool LooksLikeLoginRefusal(const QString& message);

// A connection opened from a connection string. Each object has a Qt SQL connection of its own,
// closed and removed when the object goes.
class TDbConnection {
public:
    // Opens the connection; throws EDbConnectError with the database's message when it cannot
    // (EDataError when the string itself is bad). An empty `password` leaves the one the string
    // carries, if any. A relative SQLite file name is taken from `baseFolder` when one is given
    // (a project's folder), else from the current folder.
    TDbConnection(const QString& connectionString, const QString& password = {},
                  const QString& baseFolder = {});
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    const TConnectionSettings& Settings() const { return m_settings; }
    // The Qt SQL connection name, for QSqlDatabase::database().
    const QString& Name() const { return m_name; }

    // Runs `sql` and returns its records as a datasheet grid: the header row holds the field
    // names, one data row per record. Throws EDataError with the database's message when the SQL
    // fails, returns no result set, or the result is too large to hold.
    TGridData RunQuery(const QString& sql, long long* recordCount = nullptr) const;

    // Table names (system tables left out) and the field names of one table, for the query builder.
    QStringList Tables() const;
    QStringList Fields(const QString& table) const;
    // `name` quoted the way this database quotes identifiers.
    QString QuoteIdentifier(const QString& name) const;

private:
    TConnectionSettings m_settings;
    QString m_name;
};

// A query whose records are read forward, a block at a time, so that a large result shows its
// first rows without waiting for the last. The connection must outlive the cursor. SQLite keeps
// the file's read lock while records are left unread; the cursor lets it go once it reaches the end.
class TQueryCursor {
public:
    // Runs `sql`; throws EDataError with the database's message when it fails, and with our own
    // when it returns no result set or no columns or too many.
    TQueryCursor(const TDbConnection& connection, const QString& sql);
    ~TQueryCursor();
    TQueryCursor(const TQueryCursor&) = delete;
    TQueryCursor& operator=(const TQueryCursor&) = delete;

    QStringList FieldNames() const { return m_fieldNames; }
    int ColumnCount() const { return static_cast<int>(m_fieldNames.size()); }
    // Appends up to `maxRecords` records, one cell to each of `columns` per record (the columns
    // are the fields, in order). Returns how many came; fewer than asked means the end. Throws
    // EDataError when the database fails or the result outgrows kMaxQueryCells; the records
    // appended before stay, and the cursor is at its end from then on.
    long long Fetch(std::vector<TCellColumn*> columns, long long maxRecords);
    bool AtEnd() const { return m_atEnd; }
    long long Fetched() const { return m_fetched; }

private:
    void finish();

    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_fieldNames;
    long long m_fetched = 0;
    bool m_atEnd = false;
};

// The limits of a query result taken into the datasheet.
inline constexpr int kMaxQueryColumns = 1000;
inline constexpr long long kMaxQueryCells = 1LL << 26;

} // namespace quill::data
