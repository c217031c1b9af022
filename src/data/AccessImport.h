#pragma once
// Access databases (.mdb, .mde, .accdb) in, through mdbtools' programs run as child processes:
// mdb-tables lists a file's tables, mdb-export writes one table as comma-separated text. A damaged
// file can then crash or stall only the child; the program kills a child that stops producing
// output and reports the file as unreadable.

#include "data/Datasheet.h"

#include <QString>
#include <QStringList>
#include <atomic>

namespace quill::data {

struct TAccessOptions {
    QString TablesProgram = QStringLiteral("mdb-tables");
    QString ExportProgram = QStringLiteral("mdb-export");
    // A child that writes nothing and does not end for this long is taken to have stalled.
    int StallTimeoutMs = 30000;
    // Set from another thread to stop the child early; the call then throws EDataError.
    const std::atomic<bool>* Cancel = nullptr;
};

// By the upper-cased extension: .MDB, .MDE or .ACCDB.
bool IsAccessFile(const QString& path);

// The names of the file's user tables, in the order mdb-tables gives them. Throws EDataError with a
// message naming the file when it cannot be read (damaged, missing, mdbtools not installed).
QStringList ListAccessTables(const QString& path, const TAccessOptions& options = {});

// All rows of one table: the header row holds the field names, each record becomes a data row
// from data column 1 on. Throws EDataError naming the file as ListAccessTables does.
TGridData ReadAccessTable(const QString& path, const QString& table, const TAccessOptions& options = {});

// Any file the datasheet imports: an Access file's table `table` (its first table when empty),
// otherwise ReadDataFile's formats.
TGridData ReadImportFile(const QString& path, const QString& table = {}, const TAccessOptions& options = {});

// The comma-separated text mdb-export writes: fields separated by ',', text fields in double
// quotes with quotes doubled, records ended by LF (line breaks inside quotes are text). The first
// record names the columns.
TGridData ParseAccessExport(std::string_view text);

} // namespace quill::data
