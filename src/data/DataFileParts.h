#pragma once
// What the readers and writers of data files share: the error they raise, whole-file bytes,
// and the grid built from the columns or cells a reader found. Internal to the data engine.

#include "data/Datasheet.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::data::files {

QString tr(const char* text);
[[noreturn]] void fail(const QString& message);

// Spreadsheets larger than this many cells are refused before anything is allocated for them.
inline constexpr long long kMaxSheetCells = 1LL << 26;

// A whole file as bytes: mapped into memory where possible (no copy), else read.
class FileBytes {
public:
    explicit FileBytes(const QString& path);
    std::string_view view() const { return m_view; }

private:
    QFile m_file;
    QByteArray m_bytes;
    std::string_view m_view;
};

// Builds the datasheet grid from data columns: an empty fixed column goes in front.
TGridData gridFromColumns(std::vector<TCellColumn> columns, std::size_t rows);

// A sparse sheet: the cells found, cropped to their used range when turned into a grid.
struct SheetCells {
    struct Entry {
        std::uint32_t row;
        std::uint32_t col;
        std::string text;
    };
    std::vector<Entry> entries;

    void add(std::uint32_t row, std::uint32_t col, std::string text) {
        if (!text.empty()) entries.push_back({row, col, std::move(text)});
    }
    // `path` names the file in the message about a sheet too large to load.
    TGridData toGrid(const QString& path) &&;
};

// A spreadsheet number as the datasheet shows it.
std::string numberText(double value);

// A spreadsheet serial date (days since the epoch of the workbook) as "yyyy-MM-dd[ hh:mm:ss]",
// or "hh:mm:ss" for a time of day alone; a serial outside the calendar stays a number.
std::string serialDateText(double serial, bool date1904);

// Whether a number format shows a date or time: the built-in date formats by number, or a format
// code with date or time letters outside quoted text, escapes and bracketed sections.
bool isDateFormat(int id, const QString& code);

} // namespace quill::data::files
