// Access files through mdbtools' child processes.

#include "data/AccessImport.h"

#include "data/DataFileParts.h"
#include "data/DataFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace quill::data {

using namespace files;

namespace {

// mdb-export of a table larger than this is refused rather than held in memory.
constexpr qint64 kMaxExportBytes = qint64(1) << 30;
// Empty cells a table's text may gain from padding short records, beyond 8 per byte of the text.
constexpr std::size_t kMaxPaddingCells = std::size_t(1) << 22;
// Only the first lines of a child's complaints are worth showing.
constexpr qint64 kMaxErrorBytes = 4096;

// Trims first so leading blank lines are skipped. Without a newline, indexOf gives -1 and left(-1)
// returns the whole text.
QString firstLine(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes).trimmed();
    return text.left(text.indexOf(u'\n')).trimmed();
}

// Runs `program` with `arguments` and returns what it wrote to its standard output.
QByteArray runChild(const QString& program, const QStringList& arguments, const QString& path,
                    const TAccessOptions& options) {
    QProcess child;
    child.setProgram(program);
    child.setArguments(arguments);
    child.start(QIODevice::ReadOnly);
    // Waits up to ten seconds for the start. FailedToStart, the missing-program case, gets a
    // message that names mdbtools; any other error uses Qt's text. fail throws, so only one
    // message is raised.
    if (!child.waitForStarted(10000)) {
        if (child.error() == QProcess::FailedToStart)
            fail(tr("Cannot read the Access file \"%1\": the program \"%2\" of mdbtools could not be started "
                    "(is mdbtools installed?).")
                     .arg(path, program));
        fail(tr("Cannot read the Access file \"%1\": %2").arg(path, child.errorString()));
    }

    QByteArray out, err;
    QElapsedTimer idle;
    idle.start();
    // Kills the child and waits up to five seconds so it has ended before the exception leaves and
    // the QProcess is destroyed.
    const auto stop = [&child] {
        child.kill();
        child.waitForFinished(5000);
    };
    // Polls in 100 ms steps, so a cancel request or a stall is noticed within about that long even
    // while the child writes nothing.
    for (;;) {
        if (options.Cancel && options.Cancel->load()) {
            stop();
            fail(tr("The import of \"%1\" was cancelled.").arg(path));
        }
        const bool ready = child.waitForReadyRead(100);
        const QByteArray chunk = child.readAllStandardOutput();
        // Stderr is kept only until it reaches 4096 bytes; one chunk may pass that. It is still
        // drained afterwards, so a child writing many complaints does not block on a full pipe.
        if (err.size() < kMaxErrorBytes)
            err += child.readAllStandardError();
        else
            child.readAllStandardError();
        if (!chunk.isEmpty()) {
            out += chunk;
            // Only standard output restarts the stall timer; complaints on stderr do not count as
            // progress.
            idle.restart();
            if (out.size() > kMaxExportBytes) {
                stop();
                fail(tr("The table in the Access file \"%1\" is too large to load.").arg(path));
            }
        }
        // Leaves only when nothing arrived in this step and the child has ended. The reads after
        // the loop collect anything written just before exit.
        if (!ready && child.state() == QProcess::NotRunning) break;
        // With the default 30000 ms the message says 30 seconds.
        if (idle.elapsed() > options.StallTimeoutMs) {
            stop();
            fail(tr("Cannot read the Access file \"%1\": mdbtools stopped responding and was ended after %2 "
                    "seconds.")
                     .arg(path)
                     .arg(options.StallTimeoutMs / 1000.0));
        }
    }
    out += child.readAllStandardOutput();
    err += child.readAllStandardError();
    // A crash is reported before the exit code is looked at, since a crashed child's exit code
    // carries no meaning.
    if (child.exitStatus() == QProcess::CrashExit)
        fail(tr("Cannot read the Access file \"%1\": mdbtools crashed while reading it; the file may be "
                "damaged.")
                 .arg(path));
    // A nonzero exit uses the first line of stderr as the reason, or a damaged-file message when
    // stderr held nothing.
    if (child.exitCode() != 0) {
        const QString reason = firstLine(err);
        fail(reason.isEmpty()
                 ? tr("Cannot read the Access file \"%1\"; it may be damaged or not an Access database.")
                       .arg(path)
                 : tr("Cannot read the Access file \"%1\": %2").arg(path, reason));
    }
    return out;
}

// Checked before any child is started, so a missing or unreadable file gets the plain open error
// rather than an mdbtools one.
void requireReadableFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) fail(tr("Cannot open the file \"%1\".").arg(path));
}

} // namespace

bool IsAccessFile(const QString& path) {
    // suffix() is the text after the last dot, so "a.backup.accdb" counts and "a.mdb.bak" does
    // not.
    const QString ext = QFileInfo(path).suffix().toUpper();
    return ext == u"MDB" || ext == u"MDE" || ext == u"ACCDB";
}

QStringList ListAccessTables(const QString& path, const TAccessOptions& options) {
    requireReadableFile(path);
    const QByteArray out = runChild(options.TablesProgram, {QStringLiteral("-1"), path}, path, options);
    QStringList tables;
    // The output is split on LF; each non-blank trimmed line is one table name.
    for (const QByteArray& line : out.split('\n')) {
        const QString table = QString::fromUtf8(line).trimmed();
        if (!table.isEmpty()) tables << table;
    }
    return tables;
}

TGridData ReadAccessTable(const QString& path, const QString& table, const TAccessOptions& options) {
    requireReadableFile(path);
    // Dates in an order that sorts and reads the same everywhere; binary fields left out.
    const QStringList arguments{QStringLiteral("-D"),
                                QStringLiteral("%Y-%m-%d"),
                                QStringLiteral("-T"),
                                QStringLiteral("%Y-%m-%d %H:%M:%S"),
                                QStringLiteral("-b"),
                                QStringLiteral("strip"),
                                path,
                                table};
    const QByteArray out = runChild(options.ExportProgram, arguments, path, options);
    // Output with no text at all, not even the header record, is taken as a damaged file.
    if (out.trimmed().isEmpty())
        fail(tr("Cannot read the table \"%1\" of the Access file \"%2\"; the file may be damaged.")
                 .arg(table, path));
    return ParseAccessExport(std::string_view(out.constData(), static_cast<std::size_t>(out.size())));
}

TGridData ReadImportFile(const QString& path, const QString& table, const TAccessOptions& options) {
    if (!IsAccessFile(path)) return ReadDataFile(path);
    // An empty table name picks the first table mdb-tables lists; a file listing none throws.
    if (!table.isEmpty()) return ReadAccessTable(path, table, options);
    const QStringList tables = ListAccessTables(path, options);
    if (tables.isEmpty()) fail(tr("The Access file \"%1\" holds no table.").arg(path));
    return ReadAccessTable(path, tables.front(), options);
}

TGridData ParseAccessExport(std::string_view text) {
    std::vector<TCellColumn> columns;
    std::size_t rows = 0, padding = 0;
    std::string field;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Each pass reads one record. Empty text gives zero rows and so a fresh grid. A final LF ends
    // the last record without adding a blank one.
    while (i < n) {
        std::size_t col = 0;
        for (;;) {
            field.clear();
            // A quoted field ends at a lone quote, and a doubled quote adds one quote character.
            // An unterminated quote takes the rest of the text.
            if (i < n && text[i] == '"') {
                ++i;
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            }
            // Text after a closing quote, up to the next separator, is appended to the field, so
            // "ab"c reads as abc.
            while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                field += text[i++];
            // A column first met in record r starts with r blank cells, counted as padding.
            // Example: the header a,b followed by the record x,y,z makes column 3, with a blank
            // header cell and then z.
            if (col == columns.size()) {
                // A new column is padded upwards as well.
                padding += rows;
                if (static_cast<long long>(rows + 1) * static_cast<long long>(col + 1) > kMaxSheetCells ||
                    padding > std::max<std::size_t>(kMaxPaddingCells, 8 * n))
                    fail(tr("The Access table is too large to load (%1 rows, %2 columns).")
                             .arg(rows + 1)
                             .arg(col + 1));
                columns.emplace_back(rows);
            }
            columns[col++].push_back(field);
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            // CR LF, a lone LF and a lone CR each end a record.
            if (i < n && text[i] == '\r') ++i;
            if (i < n && text[i] == '\n') ++i;
            break;
        }
        // Short records are padded with cells that stand for no byte of the text: a wide record over
        // many blank lines would make a few kilobytes ask for billions of them.
        padding += columns.size() - col;
        for (; col < columns.size(); ++col)
            columns[col].push_back({});
        ++rows;
        // Limits cells to kMaxSheetCells, and padding to the larger of 4194304 cells or 8 per byte
        // of text, checked after each record.
        if (static_cast<long long>(rows) * static_cast<long long>(columns.size()) > kMaxSheetCells ||
            padding > std::max<std::size_t>(kMaxPaddingCells, 8 * n))
            fail(tr("The Access table is too large to load (%1 rows, %2 columns).")
                     .arg(rows)
                     .arg(columns.size()));
    }
    // gridFromColumns puts the fixed number column first, so the k-th field becomes data column k.
    return gridFromColumns(std::move(columns), rows);
}

} // namespace quill::data
