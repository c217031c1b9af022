/*
 * Shared parts of the data file readers: translated messages, failing by throwing EDataError,
 * reading a file's bytes, and building a TGridData from columns or from scattered sheet cells.
 * Spreadsheet values are also turned into text here: plain numbers, serial dates in the 1900 or
 * 1904 system, and the test that tells whether a number format shows a date.
 */
#include "data/DataFileParts.h"

#include "markup/StoredText.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace quill::data::files {

QString tr(const char* text) {
    return QCoreApplication::translate("quill::data::DataFiles", text);
}

void fail(const QString& message) {
    throw EDataError(message.toStdString());
}

FileBytes::FileBytes(const QString& path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        fail(tr("Cannot open the file \"%1\": %2").arg(path, m_file.errorString()));
    const qint64 size = m_file.size();
    // A non-empty, non-sequential file is memory-mapped and viewed in place. An empty or
    // sequential file, or a failed map, falls back to readAll. Either way the view lives only as
    // long as this object.
    if (size > 0 && !m_file.isSequential()) {
        if (const uchar* mapped = m_file.map(0, size)) {
            m_view = std::string_view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size));
            return;
        }
    }
    m_bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        fail(tr("Cannot read the file \"%1\": %2").arg(path, m_file.errorString()));
    m_view = std::string_view(m_bytes.constData(), static_cast<std::size_t>(m_bytes.size()));
}

TGridData gridFromColumns(std::vector<TCellColumn> columns, std::size_t rows) {
    TGridData grid;
    // No column or no row gives a fresh grid.
    if (columns.empty() || rows == 0) return TGridData::Fresh();
    grid.Cells.reserve(columns.size() + 1);
    // Column 0 is a new blank column of `rows` cells. Each data column is resized to `rows`, so
    // shorter ones gain blank cells.
    grid.Cells.emplace_back(rows);
    for (auto& column : columns) {
        column.resize(rows);
        grid.Cells.push_back(std::move(column));
    }
    grid.ColWidths.assign(grid.Cells.size(), TGridData::kDataColWidth);
    grid.ColWidths[0] = TGridData::kFixedColWidth;
    // A file of column names only still gets its one (empty) data row.
    if (grid.RowCount() < 2) grid.Resize(grid.ColCount(), 2);
    return grid;
}

TGridData SheetCells::toGrid(const QString& path) && {
    if (entries.empty()) return TGridData::Fresh();
    // Only the bounding box of the entries is kept, so a sheet whose cells start at row 5, column
    // C becomes a grid starting there.
    std::uint32_t top = UINT32_MAX, left = UINT32_MAX, bottom = 0, right = 0;
    for (const auto& e : entries) {
        top = std::min(top, e.row), bottom = std::max(bottom, e.row);
        left = std::min(left, e.col), right = std::max(right, e.col);
    }
    const std::size_t rows = bottom - top + 1, cols = right - left + 1;
    if (static_cast<long long>(rows) * static_cast<long long>(cols) > kMaxSheetCells)
        fail(tr("The worksheet in \"%1\" is too large to load (%2 rows, %3 columns).")
                 .arg(path)
                 .arg(rows)
                 .arg(cols));
    std::vector<TCellColumn> columns;
    columns.reserve(cols);
    for (std::size_t c = 0; c < cols; ++c)
        columns.emplace_back(rows);
    for (const auto& e : entries)
        columns[e.col - left].set(e.row - top, e.text);
    return gridFromColumns(std::move(columns), rows);
}

std::string numberText(double value) {
    return markup::FloatToText(value);
}

std::string serialDateText(double serial, bool date1904) {
    // Values that are not finite, or lie outside 0 to 2958466, are shown as plain numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) return numberText(serial);
    double days = std::floor(serial);
    // The fraction is rounded to whole seconds. A fraction that rounds to 86400 carries into the
    // next day, so 0.9999999 becomes the following midnight.
    long long seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) days += 1, seconds -= 86400;
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(static_cast<qint64>(days));
    } else {
        // Serial 60 is the 29 February 1900 that the 1900 date system counts but never was.
        if (days >= 61)
            date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
        else if (days >= 1)
            date = QDate(1899, 12, 31).addDays(static_cast<qint64>(days));
    }
    // In the 1900 system a serial below 1 is a time of day alone; for example, 0.5 gives 12:00:00.
    // In the 1904 system day 0 is 1904-01-01.
    if (days < 1 && !date1904) return time.toString(QStringLiteral("HH:mm:ss")).toStdString();
    QString out = date.toString(QStringLiteral("yyyy-MM-dd"));
    // The time is appended only when it is not midnight.
    if (seconds != 0) out += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return out.toStdString();
}

bool isDateFormat(int id, const QString& code) {
    // Built-in format ids in these ranges count as dates whatever the code says.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    // Otherwise the code is scanned for a date or time letter outside quoted text and brackets. A
    // backslash, underscore or asterisk skips the next character. So "yyyy-mm-dd" is a date, while
    // "[Red]0" and "\d0" are not.
    bool inQuote = false, inBracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (inQuote) {
            inQuote = ch != u'"';
        } else if (inBracket) {
            inBracket = ch != u']';
        } else if (ch == u'"') {
            inQuote = true;
        } else if (ch == u'[') {
            inBracket = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (QStringLiteral("dDmMyYhHsS").contains(ch)) {
            return true;
        }
    }
    return false;
}

} // namespace quill::data::files
