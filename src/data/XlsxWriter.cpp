// .xlsx workbooks out, through libxlsxwriter.

#include "data/DataFileParts.h"
#include "data/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quill::data {

using namespace files;

// Writes every non-empty cell as a string into a single worksheet. Returns the path actually
// written, which differs from the requested path when an .xls name was given.
QString WriteXlsxFile(const TGridData& grid, const QString& requested) {
    QString path = requested;
    // The case of the last letter decides the added one: "DATA.XLS" becomes "DATA.XLSX" and
    // "data.xls" becomes "data.xlsx".
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        path += path.back().isUpper() ? u'X' : u'x';
    if (grid.RowCount() > 1048576 || grid.ColCount() > 16384)
        fail(tr("The datasheet is too large for a spreadsheet (at most 1048576 rows and 16384 columns)."));

    // Written beside the target and renamed over it only when complete.
    QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".quill-export-XXXXXX.xlsx")));
    if (!temp.open()) fail(tr("Cannot write the file \"%1\": %2").arg(path, temp.errorString()));
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    // Opened only to reserve a unique name, then closed, because libxlsxwriter opens that path
    // itself.
    temp.close();

    lxw_workbook_options options = {};
    // In constant-memory mode cells must be written row by row in ascending order, which the
    // row-outer loop keeps.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) fail(tr("Cannot write the file \"%1\".").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error error = LXW_NO_ERROR;
    for (int r = 0; r < grid.RowCount() && error == LXW_NO_ERROR; ++r)
        for (int c = 0; c < grid.ColCount() && error == LXW_NO_ERROR; ++c) {
            // Cells is indexed by column first.
            const std::string_view text =
                grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (!text.empty())
                error = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                               std::string(text).c_str(), nullptr);
        }
    // The book is closed even after a write error, which frees it. The first write error is kept
    // over the close result.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR)
        fail(tr("Cannot write the file \"%1\": %2").arg(path, QString::fromUtf8(lxw_strerror(error))));
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(tr("Cannot write the file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Auto-removal is turned off only after a successful rename. On any earlier exit,
    // QTemporaryFile deletes the partial file.
    temp.setAutoRemove(false);
    return path;
}

} // namespace quill::data
