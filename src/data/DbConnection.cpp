/*
 * Opens databases from connection strings and reads query results into datasheet columns.
 * ParseConnectionString splits the string with SplitConnectionString and checks its keys.
 * TDbConnection registers a Qt SQL connection under a unique name, opens it, and removes it when
 * destroyed. TQueryCursor finds that connection by name and runs a forward-only query, appending
 * records to the caller's columns in blocks. RunQuery drives a cursor to its end and adds a header
 * row of field names, so the connection must outlive every cursor on it.
 */
#include "data/DbConnection.h"

#include "data/DataFileParts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace quill::data {

namespace {

// Every refusal about the data or the SQL is thrown as EDataError; being noreturn, it can end a
// branch that would otherwise need a value.
[[noreturn]] void refuse(const QString& message) {
    throw EDataError(message.toStdString());
}

// Prefers the database's text and puts the driver's in front unless it is already contained:
// driver "Unable to connect" and database "password authentication failed" give "Unable to
// connect: password authentication failed". Both may be empty; the constructor then falls back to
// a generic message.
QString databaseMessage(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty()) return driver;
    if (!driver.isEmpty() && !text.contains(driver)) text = driver + QStringLiteral(": ") + text;
    return text;
}

// A value as cell text; line breaks are kept, as the datasheet keeps them for imported cells.
QString cellText(const QVariant& value) {
    // A SQL NULL becomes an empty cell, not the text "NULL".
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // Binary columns (pictures, documents) are named, not dumped into a cell.
        const QString text = QString::fromUtf8(bytes);
        // A NUL byte, or bytes that fail UTF-8 decoding and so yield replacement characters, mark
        // the value as binary: a 3-byte blob holding a zero shows as "(binary data, 3 bytes)".
        if (bytes.contains('\0') || text.contains(QChar::ReplacementCharacter))
            return QStringLiteral("(binary data, %1 bytes)").arg(bytes.size());
        return text;
    }
    return value.toString();
}

QString newConnectionName() {
    // Atomic and process-wide, so connections opened on different threads never share a name; the
    // first is "quill-db-1".
    static std::atomic<unsigned long long> next{0};
    return QStringLiteral("quill-db-%1").arg(++next);
}

} // namespace

// ckOdbc, and any value outside the switch, falls through to the ODBC driver.
QString TConnectionSettings::QtDriver() const {
    switch (Kind) {
    case ckSqlite:
        return QStringLiteral("QSQLITE");
    case ckPostgres:
        return QStringLiteral("QPSQL");
    case ckOdbc:
        break;
    }
    return QStringLiteral("QODBC");
}

// Reads a key up to '=' or ';', then a value up to ';' unless it is quoted or braced. `Host=h;
// Password="a;b";x` gives (Host, h), (Password, a;b), (x, empty). Text between a closing quote and
// the next ';' is dropped.
QList<QPair<QString, QString>> SplitConnectionString(const QString& s) {
    QList<QPair<QString, QString>> pairs;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype k = i;
        while (k < n && s[k] != u'=' && s[k] != u';')
            ++k;
        const QString key = s.mid(i, k - i).trimmed();
        QString value;
        if (k < n && s[k] == u'=') {
            ++k;
            while (k < n && s[k] == u' ')
                ++k;
            if (k < n && (s[k] == u'"' || s[k] == u'\'' || s[k] == u'{')) {
                const QChar close = s[k] == u'{' ? QChar(u'}') : s[k];
                const qsizetype start = ++k;
                while (k < n && s[k] != close)
                    ++k;
                value = s.mid(start, k - start);
                if (k < n) ++k;
                while (k < n && s[k] != u';')
                    ++k;
            } else {
                const qsizetype start = k;
                while (k < n && s[k] != u';')
                    ++k;
                value = s.mid(start, k - start).trimmed();
            }
        }
        // Empty segments such as ";;" add no pair.
        if (!key.isEmpty() || !value.isEmpty()) pairs.append({key, value});
        // Steps past the ';' that ended this pair, or past the end of the text.
        i = k + 1;
    }
    return pairs;
}

TConnectionSettings ParseConnectionString(const QString& connectionString) {
    TConnectionSettings settings;
    const auto pairs = SplitConnectionString(connectionString);
    QString driver;
    // When Driver appears more than once, the last one wins.
    for (const auto& [key, value] : pairs)
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0) driver = value.trimmed();
    const bool sqlite = driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0;
    const bool postgres = driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    // Any driver other than QSQLITE or QPSQL, including none at all, sends the string whole to
    // ODBC; only a blank string is refused.
    if (!sqlite && !postgres) {
        if (connectionString.trimmed().isEmpty()) refuse(QStringLiteral("The connection string is empty."));
        settings.Kind = TConnectionSettings::ckOdbc;
        settings.OdbcString = connectionString.trimmed();
        // Qt's ODBC driver takes a text without ';' for the name of a data source and puts
        // "DSN=" in front of it; a full connection string must reach the driver whole.
        if (!settings.OdbcString.contains(u';')) settings.OdbcString += u';';
        return settings;
    }
    settings.Kind = sqlite ? TConnectionSettings::ckSqlite : TConnectionSettings::ckPostgres;
    const QStringList known =
        sqlite ? QStringList{"Driver", "Database"}
               : QStringList{"Driver", "Host", "Port", "Database", "User", "Password", "Options"};
    QStringList unknown;
    for (const auto& [key, value] : pairs) {
        QString name;
        for (const QString& k : known)
            if (k.compare(key, Qt::CaseInsensitive) == 0) name = k;
        if (name.isEmpty()) {
            unknown << (key.isEmpty() ? QStringLiteral("(a value without a key)")
                                      : QStringLiteral("\"%1\"").arg(key));
            continue;
        }
        if (name == QLatin1String("Database"))
            settings.Database = value;
        else if (name == QLatin1String("Host"))
            settings.Host = value;
        else if (name == QLatin1String("User"))
            settings.User = value;
        else if (name == QLatin1String("Password"))
            settings.Password = value;
        else if (name == QLatin1String("Options"))
            settings.Options = value;
        else if (name == QLatin1String("Port")) {
            bool ok = false;
            settings.Port = value.toInt(&ok);
            // The port must parse as an integer from 1 to 65535: "0" and "http" are refused.
            // Without a Port key it stays -1.
            if (!ok || settings.Port < 1 || settings.Port > 65535)
                refuse(
                    QStringLiteral("The connection string gives the port \"%1\"; a port is a number from 1 "
                                   "to 65535.")
                        .arg(value));
        }
    }
    // Unknown keys are collected and reported together after the loop, so a bad port is reported
    // before them.
    if (!unknown.isEmpty())
        refuse(
            QStringLiteral("The connection string has keys the %1 driver does not know: %2. It knows: %3.")
                .arg(driver.toUpper(), unknown.join(QStringLiteral(", ")), known.join(QStringLiteral(", "))));
    // A Database value of only spaces counts as missing.
    if (settings.Database.trimmed().isEmpty())
        refuse(QStringLiteral("The connection string names no database (Database=...)."));
    return settings;
}

bool LooksLikeLoginRefusal(const QString& message) {
    // Case-insensitive substring test: "FATAL: password authentication failed" matches.
    for (const char* word : {"password", "authentication", "access denied", "login failed", "not authorized"})
        if (message.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

TDbConnection::TDbConnection(const QString& connectionString, const QString& password,
                             const QString& baseFolder)
    : m_settings(ParseConnectionString(connectionString)), m_name(newConnectionName()) {
    if (m_settings.Kind == TConnectionSettings::ckSqlite) {
        // A relative name joins the base folder: "data.db" with "/p" becomes "/p/data.db".
        if (!baseFolder.isEmpty() && QFileInfo(m_settings.Database).isRelative())
            m_settings.Database = QDir(baseFolder).filePath(m_settings.Database);
        // Opening a missing file would create an empty database in its place.
        const QFileInfo file(m_settings.Database);
        if (!file.isFile())
            refuse(QStringLiteral("The database file \"%1\" does not exist.").arg(m_settings.Database));
    }
    // Checked before addDatabase, so this refusal leaves no registered connection behind.
    if (!QSqlDatabase::isDriverAvailable(m_settings.QtDriver()))
        refuse(QStringLiteral("The database driver %1 is not installed.").arg(m_settings.QtDriver()));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_settings.QtDriver(), m_name);
        // An explicit password replaces the string's own; only PostgreSQL uses this value, while
        // ODBC appends the explicit one below.
        const QString secret = password.isEmpty() ? m_settings.Password : password;
        switch (m_settings.Kind) {
        case TConnectionSettings::ckSqlite:
            db.setDatabaseName(m_settings.Database);
            break;
        case TConnectionSettings::ckPostgres:
            db.setDatabaseName(m_settings.Database);
            db.setHostName(m_settings.Host);
            // The port is set only when the string gave one, so the driver's default applies
            // otherwise.
            if (m_settings.Port > 0) db.setPort(m_settings.Port);
            db.setUserName(m_settings.User);
            db.setPassword(secret);
            db.setConnectOptions(m_settings.Options);
            break;
        case TConnectionSettings::ckOdbc: {
            QString whole = m_settings.OdbcString;
            if (!password.isEmpty()) {
                // The parser adds ';' only to strings that had none, so "a;b" still needs a
                // separator here.
                if (!whole.endsWith(u';')) whole += u';';
                // Braced, with '}' doubled, so that ';' and '}' in a password stay in it.
                whole +=
                    QStringLiteral("PWD={%1};").arg(QString(password).replace(u'}', QStringLiteral("}}")));
            }
            db.setDatabaseName(whole);
            break;
        }
        }
        // failure stays null when the open succeeds; an empty but non-null text still marks a
        // failure.
        if (!db.open()) failure = databaseMessage(db.lastError());
    }
    if (!failure.isNull()) {
        QSqlDatabase::removeDatabase(m_name);
        throw EDbConnectError(
            (failure.isEmpty() ? QStringLiteral("The database could not be opened.") : failure)
                .toStdString());
    }
}

// Same scoping as the constructor: the handle is closed and released before the name is removed;
// passing false keeps database() from reopening it.
TDbConnection::~TDbConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Each column starts with its field name as the first cell, then blocks of 65536 records are
// fetched until one returns none; three records give a grid of four rows.
TGridData TDbConnection::RunQuery(const QString& sql, long long* recordCount) const {
    TQueryCursor cursor(*this, sql);
    std::vector<TCellColumn> columns(static_cast<std::size_t>(cursor.ColumnCount()));
    std::vector<TCellColumn*> targets;
    for (int c = 0; c < cursor.ColumnCount(); ++c) {
        columns[c].push_back(cursor.FieldNames()[c].toStdString());
        targets.push_back(&columns[c]);
    }
    while (cursor.Fetch(targets, 1 << 16) > 0) {
    }
    const long long records = cursor.Fetched();
    if (recordCount) *recordCount = records;
    return files::gridFromColumns(std::move(columns), static_cast<std::size_t>(records + 1));
}

TQueryCursor::TQueryCursor(const TDbConnection& connection, const QString& sql) {
    // Blank SQL is refused before the database is touched.
    if (sql.trimmed().isEmpty()) refuse(QStringLiteral("SQL query command is blank! "));
    m_query = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection.Name(), false));
    // Forward only: the drivers then hand records over as they are read, not the whole result
    // at once (PostgreSQL's single-row mode, an SQLite statement stepped one row at a time).
    m_query->setForwardOnly(true);
    if (!m_query->exec(sql)) refuse(databaseMessage(m_query->lastError()));
    // Statements such as UPDATE run, and any changes they make stay, before this refusal.
    if (!m_query->isSelect()) refuse(QStringLiteral("The SQL text ran, but it returns no records to show."));
    const QSqlRecord record = m_query->record();
    const int cols = record.count();
    if (cols == 0) refuse(QStringLiteral("The query returns no columns."));
    if (cols > kMaxQueryColumns)
        refuse(QStringLiteral("The query returns %1 columns; the datasheet takes at most %2.")
                   .arg(cols)
                   .arg(kMaxQueryColumns));
    for (int c = 0; c < cols; ++c)
        m_fieldNames << record.fieldName(c);
}

TQueryCursor::~TQueryCursor() = default;

// Marks the end so later Fetch calls return 0 without touching the query.
void TQueryCursor::finish() {
    m_atEnd = true;
    // Lets the statement go, and with it SQLite's read lock on the file.
    m_query->finish();
}

long long TQueryCursor::Fetch(std::vector<TCellColumn*> columns, long long maxRecords) {
    // A zero or negative maxRecords returns 0 and reads nothing.
    if (m_atEnd || maxRecords <= 0) return 0;
    const int cols = ColumnCount();
    // The cursor is ended before throwing, so its statement does not stay open.
    if (static_cast<int>(columns.size()) != cols) {
        finish();
        refuse(QStringLiteral("The datasheet's columns no longer match the query's."));
    }
    long long got = 0;
    while (got < maxRecords) {
        // next() returns false both at the end and on an error; a valid lastError tells them
        // apart.
        if (!m_query->next()) {
            const QSqlError error = m_query->lastError();
            finish();
            if (error.isValid()) refuse(databaseMessage(error));
            break;
        }
        // Counts the header row and this record before appending them. With 1000 columns and 2^26
        // cells, m_fetched = 67106 passes (67108000 cells) and 67107 fails (67109000), so at most
        // 67107 records fit.
        if ((m_fetched + 2) * cols > kMaxQueryCells) {
            finish();
            refuse(QStringLiteral("The query returns more records than the datasheet can hold (more than %1 "
                                  "cells).")
                       .arg(kMaxQueryCells));
        }
        for (int c = 0; c < cols; ++c)
            columns[static_cast<std::size_t>(c)]->push_back(cellText(m_query->value(c)).toStdString());
        ++m_fetched;
        ++got;
    }
    return got;
}

QStringList TDbConnection::Tables() const {
    // QSql::Tables lists user tables only, leaving out views and system tables.
    return QSqlDatabase::database(m_name, false).tables(QSql::Tables);
}

QStringList TDbConnection::Fields(const QString& table) const {
    // An unknown table yields an empty record and so an empty list.
    const QSqlRecord record = QSqlDatabase::database(m_name, false).record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QString TDbConnection::QuoteIdentifier(const QString& name) const {
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // Without a driver the name is returned unquoted.
    return db.driver() ? db.driver()->escapeIdentifier(name, QSqlDriver::FieldName) : name;
}

} // namespace quill::data
