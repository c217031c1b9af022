// The choice of reader or writer by a file's extension; each format has a file of its own.

#include "data/DataFiles.h"

#include "data/DataFileParts.h"

#include <QFileInfo>
#include <algorithm>
#include <new>

namespace quill::data {

using namespace files;

TGridData ReadDataFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    try {
        if (ext == u"TXT" || ext == u"CSV") return ReadDelimitedFile(path);
        if (ext == u"XLS") return ReadXlsFile(path);
        if (ext == u"XLSX") return ReadXlsxFile(path);
    } catch (const std::bad_alloc&) {
        fail(tr("There is not enough memory to open the file \"%1\".").arg(path));
    }
    fail(tr("\"%1\": files of this kind cannot be imported here (text .txt and .csv, spreadsheets .xls and "
            ".xlsx).")
             .arg(path));
}

void TDatasheet::ImportFile(const QString& path) {
    ReplaceGrid(ReadDataFile(path));
}

QString TDatasheet::ExportFile(const QString& path) const {
    // The number column holds no data: written out, it would come back as a first data column and
    // push every column one place to the right on the next import.
    FetchAll();
    TGridData data;
    data.Cells.assign(m_grid.Cells.begin() + std::min<std::ptrdiff_t>(1, ColCount()), m_grid.Cells.end());
    data.ColWidths.assign(m_grid.ColWidths.begin() + std::min<std::ptrdiff_t>(1, ColCount()),
                          m_grid.ColWidths.end());
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"XLS" || ext == u"XLSX") return WriteXlsxFile(data, path);
    WriteCsvFile(data, path);
    return path;
}

} // namespace quill::data
