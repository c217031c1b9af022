// .xls workbooks in, through freexl.

#include "data/DataFileParts.h"
#include "data/DataFiles.h"

#include <freexl.h>
#include <memory>

namespace quill::data {

using namespace files;

TGridData ReadXlsFile(const QString& path) {
    const void* handle = nullptr;
    const QByteArray localPath = QFile::encodeName(path);
    const int opened = freexl_open(localPath.constData(), &handle);
    std::unique_ptr<const void, int (*)(const void*)> guard(handle, freexl_close);
    if (opened == FREEXL_FILE_NOT_FOUND) fail(tr("Cannot open the file \"%1\".").arg(path));
    if (opened != FREEXL_OK)
        fail(tr("\"%1\" is not a readable .xls workbook (freexl error %2).").arg(path).arg(opened));
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(tr("\"%1\" is protected by a password.").arg(path));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        fail(tr("\"%1\" holds no worksheet.").arg(path));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        fail(tr("Cannot select the first worksheet of \"%1\".").arg(path));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        fail(tr("Cannot read the size of the worksheet in \"%1\".").arg(path));
    if (static_cast<long long>(rows) * cols > kMaxSheetCells)
        fail(tr("The worksheet in \"%1\" is too large to load (%2 rows, %3 columns).")
                 .arg(path)
                 .arg(rows)
                 .arg(cols));

    SheetCells sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            const int rc = freexl_get_cell_value(handle, r, c, &value);
            if (rc != FREEXL_OK)
                fail(tr("Cannot read cell %1,%2 of \"%3\" (freexl error %4).")
                         .arg(c + 1)
                         .arg(r + 1)
                         .arg(path)
                         .arg(rc));
            switch (value.type) {
            case FREEXL_CELL_INT:
                sheet.add(r, c, std::to_string(value.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                sheet.add(r, c, numberText(value.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (value.value.text_value) sheet.add(r, c, value.value.text_value);
                break;
            default:
                break;
            }
        }
    }
    return std::move(sheet).toGrid(path);
}

} // namespace quill::data
