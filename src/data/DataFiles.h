#pragma once
// Data files of the datasheet: delimited text, .xls (our own reader of the workbook's records, over
// libgsf) and .xlsx (libzip + Qt's XML reader) in; comma-separated text and .xlsx (libxlsxwriter) out.
//
// Every reader builds a complete grid or throws EDataError with a message naming the file and
// the reason; the datasheet swaps the grid in only on success. The first row of a file supplies
// the column names and the file's first field lands in data column 1 (the fixed column stays empty).

#include "data/Datasheet.h"

#include <QString>
#include <string_view>

namespace quill::data {

// The delimiters tried on the first line, in this order; the first one present (outside quotes) wins.
inline constexpr std::string_view kDelimiterCandidates = ",;#\t|@*-+&";

// The delimiter of a first line; ',' when no candidate occurs.
char DetectDelimiter(std::string_view firstLine);

// Delimited text as it comes from a file: UTF-8 (with or without byte order mark), UTF-16 with a
// byte order mark, or else Windows-1252. Quoted fields may hold delimiters, doubled quotes and line breaks.
TGridData ParseDelimitedText(std::string_view bytes);

TGridData ReadDelimitedFile(const QString& path);
// The active worksheet of an .xls file (Excel 95 or later); the first worksheet when the active
// tab is not one. Numbers in a date format come as dates, formulas as their stored results,
// true/false cells as "TRUE" and "FALSE", error values as their text ("#DIV/0!").
TGridData ReadXlsFile(const QString& path);
// The active worksheet of an .xlsx file.
TGridData ReadXlsxFile(const QString& path);
// By the upper-cased extension: .TXT and .CSV, .XLS, .XLSX. Others throw EDataError.
TGridData ReadDataFile(const QString& path);

// Comma-separated text of the whole grid, header row and fixed column included, lines ended by
// CR LF: an empty cell as "", a value holding a comma, a quote or a line break quoted (quotes
// doubled). Windows-1252 when every character fits, else UTF-8 with a byte order mark.
std::string CsvText(const TGridData& grid);
void WriteCsvFile(const TGridData& grid, const QString& path);
// The whole grid as an .xlsx workbook, every cell a text. A name ending ".xls" gets an "x"
// appended, since only the newer format can be written; the path written is returned.
QString WriteXlsxFile(const TGridData& grid, const QString& path);

} // namespace quill::data
