#include "data/DataFiles.h"

#include "markup/StoredText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace quill::data {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("quill::data::DataFiles", text);
}

[[noreturn]] void fail(const QString& message) {
    throw EDataError(message.toStdString());
}

// Spreadsheets larger than this many cells are refused before anything is allocated for them.
constexpr long long kMaxSheetCells = 1LL << 26;
// Empty cells delimited text may gain from padding when it is small; see DelimitedParser::pad.
constexpr std::size_t kMaxPaddingCells = std::size_t(1) << 22;
// An .xlsx part larger than this is taken for a damaged or hostile archive.
constexpr zip_uint64_t kMaxXlsxPart = 512ull << 20;

// A whole file as bytes: mapped into memory where possible (no copy), else read.
class FileBytes {
public:
    explicit FileBytes(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::ReadOnly))
            fail(tr("Cannot open the file \"%1\": %2").arg(path, m_file.errorString()));
        const qint64 size = m_file.size();
        if (size > 0 && !m_file.isSequential()) {
            if (const uchar* mapped = m_file.map(0, size)) {
                m_view =
                    std::string_view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size));
                return;
            }
        }
        m_bytes = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError)
            fail(tr("Cannot read the file \"%1\": %2").arg(path, m_file.errorString()));
        m_view = std::string_view(m_bytes.constData(), static_cast<std::size_t>(m_bytes.size()));
    }
    std::string_view view() const { return m_view; }

private:
    QFile m_file;
    QByteArray m_bytes;
    std::string_view m_view;
};

bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Plain ASCII is the common case: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

// The first record of delimited text: up to the first line break outside quotes.
std::string_view firstRecord(std::string_view text) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted && (ch == '\r' || ch == '\n'))
            return text.substr(0, i);
    }
    return text;
}

// Builds the datasheet grid from data columns: an empty fixed column goes in front.
TGridData gridFromColumns(std::vector<TCellColumn> columns, std::size_t rows) {
    TGridData grid;
    if (columns.empty() || rows == 0) return TGridData::Fresh();
    grid.Cells.reserve(columns.size() + 1);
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

    TGridData toGrid(const QString& path) && {
        if (entries.empty()) return TGridData::Fresh();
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
};

std::string numberText(double value) {
    return markup::FloatToText(value);
}

// A spreadsheet serial date (days since the epoch of the workbook) as "yyyy-MM-dd[ hh:mm:ss]",
// the form freexl gives for .xls dates, so both spreadsheet kinds load dates alike.
std::string serialDateText(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) return numberText(serial);
    double days = std::floor(serial);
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
    if (days < 1 && !date1904) return time.toString(QStringLiteral("HH:mm:ss")).toStdString();
    QString out = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds != 0) out += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return out.toStdString();
}

} // namespace

char DetectDelimiter(std::string_view firstLine) {
    bool present[256] = {};
    bool quoted = false;
    for (const char ch : firstLine) {
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted)
            present[static_cast<unsigned char>(ch)] = true;
    }
    for (const char candidate : kDelimiterCandidates)
        if (present[static_cast<unsigned char>(candidate)]) return candidate;
    return ',';
}

namespace {

// Delimited text, fed in blocks of whole records: a record cut off at the end of a block is left for
// the next block, so a file can be read through one small buffer the way a line reader reads it.
class DelimitedParser {
public:
    // `path` names the file in a refusal; empty for text that came from elsewhere.
    DelimitedParser(std::size_t totalBytes, QString path)
        : m_totalBytes(totalBytes), m_path(std::move(path)) {}

    // Parses the complete records at the start of `text` (with `final`, the last one may lack its line
    // break) and returns how many bytes they took.
    std::size_t parse(std::string_view text, bool final) {
        if (!m_delimiter) {
            const std::string_view first = firstRecord(text);
            if (first.size() == text.size() && !final) return 0;
            m_delimiter = DetectDelimiter(first);
            m_stops.fill(false);
            m_stops[static_cast<unsigned char>(m_delimiter)] = m_stops['\r'] = m_stops['\n'] = true;
        }
        const char delimiter = m_delimiter;
        const auto isStop = [this](char ch) { return m_stops[static_cast<unsigned char>(ch)]; };
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            const char* const recordStart = p;
            std::size_t col = 0;
            bool complete = false;
            for (;;) {
                if (p < end && *p == '"') {
                    // Quoted: doubled quotes stand for one; delimiters and line breaks are text.
                    std::string& field = m_quoted;
                    field.clear();
                    ++p;
                    bool closed = false;
                    while (p < end) {
                        if (*p == '"') {
                            if (p + 1 < end && p[1] == '"') {
                                field += '"';
                                p += 2;
                                continue;
                            }
                            if (p + 1 == end && !final) break; // a doubled quote may straddle the blocks
                            ++p;
                            closed = true;
                            break;
                        }
                        field += *p++;
                    }
                    if (!closed && !final) break;
                    // Anything between the closing quote and the delimiter is kept as written.
                    while (p < end && !isStop(*p))
                        field += *p++;
                    pushField(col++, field);
                } else {
                    const char* const fieldStart = p;
                    while (p < end && !isStop(*p))
                        ++p;
                    pushField(col++, std::string_view(fieldStart, static_cast<std::size_t>(p - fieldStart)));
                }
                if (p == end) {
                    complete = final;
                    break;
                }
                if (*p == delimiter) {
                    ++p;
                    if (p == end && !final) break;
                    continue;
                }
                if (*p == '\r') {
                    if (p + 1 == end && !final) break; // its LF may be in the next block
                    ++p;
                }
                if (p < end && *p == '\n') ++p;
                complete = true;
                break;
            }
            if (!complete) {
                // Taken back and read again with the next block.
                for (std::size_t c = 0; c < col; ++c)
                    m_columns[c].pop_back();
                return static_cast<std::size_t>(recordStart - text.data());
            }
            commit(col, static_cast<std::size_t>(p - text.data()));
        }
        return text.size();
    }

    void restart() {
        m_columns.clear();
        m_rows = 0;
        m_padding = 0;
        m_consumed = 0;
        m_delimiter = 0;
    }

    void addConsumed(std::size_t bytes) { m_consumed += bytes; }

    TGridData finish() && { return gridFromColumns(std::move(m_columns), m_rows); }

private:
    void pushField(std::size_t col, std::string_view field) {
        if (col == m_columns.size()) {
            pad(m_rows);
            m_columns.emplace_back(m_rows);
        }
        m_columns[col].push_back(field);
    }

    // Empty cells that stand for no byte of the text: short records padded to the widest one, and a
    // new column's rows above its first field. One wide record over a run of blank lines would have
    // a few kilobytes ask for billions of them, so beyond a few per byte the text is refused.
    void pad(std::size_t cells) {
        m_padding += cells;
        if (m_padding <= std::max<std::size_t>(kMaxPaddingCells, 8 * m_totalBytes)) return;
        const QString size = tr("%1 rows, %2 columns").arg(m_rows + 1).arg(m_columns.size());
        fail(m_path.isEmpty() ? tr("The text is too large to load (%1).").arg(size)
                              : tr("The file \"%1\" is too large to load (%2).").arg(m_path, size));
    }

    // Ends a record of `fields` fields: shorter records are padded with empty cells.
    void commit(std::size_t fields, std::size_t consumedInBlock) {
        pad(m_columns.size() - fields);
        for (std::size_t c = fields; c < m_columns.size(); ++c)
            m_columns[c].push_back({});
        ++m_rows;
        // After a sample of rows the rest are estimated from what these took, so that the columns
        // grow once instead of doubling their way up.
        constexpr std::size_t kSampleRows = 1024;
        const std::size_t consumed = m_consumed + consumedInBlock;
        if (m_rows == kSampleRows && consumed < m_totalBytes) {
            const double scale = 1.05 * static_cast<double>(m_totalBytes) / static_cast<double>(consumed);
            for (auto& column : m_columns)
                column.reserve(static_cast<std::size_t>(static_cast<double>(m_rows) * scale) + 16,
                               static_cast<std::size_t>(static_cast<double>(column.textBytes()) * scale) +
                                   64);
        }
    }

    std::size_t m_totalBytes;
    QString m_path;
    std::size_t m_padding = 0;
    std::size_t m_consumed = 0;
    char m_delimiter = 0;
    std::array<bool, 256> m_stops{}; // the delimiter, CR and LF: where an unquoted field ends
    std::vector<TCellColumn> m_columns;
    std::size_t m_rows = 0;
    std::string m_quoted;
};

std::string utf16ToUtf8(std::string_view text) {
    const bool little = text[0] == '\xFF';
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(text.size() / 2));
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(text[i + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(text[i + (little ? 1 : 0)]);
        decoded += QChar(static_cast<char16_t>(lo | (hi << 8)));
    }
    return decoded.toStdString();
}

bool isUtf16Bom(std::string_view text) {
    return text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

} // namespace

namespace {

TGridData parseDelimitedText(std::string_view bytes, const QString& path) {
    std::string converted;
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    } else if (isUtf16Bom(text)) {
        converted = utf16ToUtf8(text);
        text = converted;
    }
    if (converted.empty() && !isValidUtf8(text)) {
        converted = markup::FromStoredText(text).toStdString();
        text = converted;
    }
    if (text.empty()) return TGridData::Fresh();
    DelimitedParser parser(text.size(), path);
    parser.parse(text, true);
    return std::move(parser).finish();
}

} // namespace

TGridData ParseDelimitedText(std::string_view bytes) {
    return parseDelimitedText(bytes, {});
}

TGridData ReadDelimitedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(tr("Cannot open the file \"%1\": %2").arg(path, file.errorString()));
    const auto readError = [&] { fail(tr("Cannot read the file \"%1\": %2").arg(path, file.errorString())); };

    // One buffer, read into directly: the unparsed tail of a block moves to its front and the next
    // block goes after it. It grows only for a record longer than itself.
    std::size_t capacity = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t filled = 0;
    const auto readMore = [&]() -> bool {
        if (filled == capacity) {
            std::unique_ptr<char[]> bigger(new char[capacity * 2]);
            std::memcpy(bigger.get(), buffer.get(), filled);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        const qint64 got = file.read(buffer.get() + filled, static_cast<qint64>(capacity - filled));
        if (got < 0) readError();
        filled += static_cast<std::size_t>(got);
        return got == 0 || file.atEnd();
    };

    bool atEnd = readMore();
    const std::string_view head(buffer.get(), filled);
    if (isUtf16Bom(head)) {
        // Rare enough to take the whole file at once.
        const FileBytes bytes(path);
        return parseDelimitedText(bytes.view(), path);
    }
    if (filled == 0) return TGridData::Fresh();
    std::size_t start = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;

    DelimitedParser parser(static_cast<std::size_t>(std::max<qint64>(file.size(), 1)), path);
    for (;;) {
        const std::string_view block(buffer.get() + start, filled - start);
        const std::size_t used = parser.parse(block, atEnd);
        if (!isValidUtf8(block.substr(0, used))) {
            // Not UTF-8 after all: the whole file is Windows-1252.
            const FileBytes bytes(path);
            return parseDelimitedText(bytes.view(), path);
        }
        parser.addConsumed(used);
        if (atEnd) break;
        std::memmove(buffer.get(), buffer.get() + start + used, block.size() - used);
        filled = block.size() - used;
        start = 0;
        atEnd = readMore();
    }
    return std::move(parser).finish();
}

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

namespace {

class XlsxArchive {
public:
    explicit XlsxArchive(const QString& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            if (!QFileInfo(path).isFile()) fail(tr("Cannot open the file \"%1\".").arg(path));
            fail(tr("\"%1\" is not a readable .xlsx workbook (not a zip archive).").arg(path));
        }
    }
    ~XlsxArchive() {
        if (m_zip) zip_discard(m_zip);
    }
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    bool has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }

    QByteArray read(const std::string& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.c_str(), 0, &st) != 0)
            fail(tr("\"%1\" is not a complete .xlsx workbook: \"%2\" is missing.")
                     .arg(m_path, QString::fromStdString(name)));
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxXlsxPart)
            fail(tr("\"%1\": the part \"%2\" is too large.").arg(m_path, QString::fromStdString(name)));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(m_zip, name.c_str(), 0), zip_fclose);
        if (!file) fail(tr("\"%1\": cannot read \"%2\".").arg(m_path, QString::fromStdString(name)));
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_int64_t done = 0;
        while (done < static_cast<zip_int64_t>(st.size)) {
            const zip_int64_t n =
                zip_fread(file.get(), bytes.data() + done, st.size - static_cast<zip_uint64_t>(done));
            if (n <= 0)
                fail(tr("\"%1\": the part \"%2\" is damaged.").arg(m_path, QString::fromStdString(name)));
            done += n;
        }
        return bytes;
    }

private:
    QString m_path;
    zip_t* m_zip = nullptr;
};

void checkXml(const QXmlStreamReader& xml, const QString& path, const char* part) {
    if (xml.hasError())
        fail(tr("\"%1\": \"%2\" is not well-formed XML (line %3: %4).")
                 .arg(path, QString::fromLatin1(part))
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
}

// "AB12" -> column 27, row 11 (both 0-based); false for anything else.
bool parseCellRef(QStringView ref, std::uint32_t& row, std::uint32_t& col) {
    qsizetype i = 0;
    std::uint64_t c = 0, r = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + static_cast<std::uint64_t>(ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384) return false;
        ++i;
    }
    const qsizetype digitsFrom = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + static_cast<std::uint64_t>(ref[i].unicode() - '0');
        if (r > 1048576) return false;
        ++i;
    }
    if (c == 0 || r == 0 || digitsFrom == i || i != ref.size()) return false;
    row = static_cast<std::uint32_t>(r - 1);
    col = static_cast<std::uint32_t>(c - 1);
    return true;
}

// Whether a number format shows a date or time: the built-in date formats, or a custom code with
// date or time letters outside quoted text, escapes and bracketed sections.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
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

QString partPath(const QString& target) {
    if (target.startsWith(u'/')) return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

} // namespace

TGridData ReadXlsxFile(const QString& path) {
    XlsxArchive zip(path);

    // The workbook: its sheets, which one was active, and the date system.
    struct SheetRef {
        QString relId;
    };
    std::vector<SheetRef> sheets;
    int activeTab = 0;
    bool date1904 = false;
    {
        QXmlStreamReader xml(zip.read("xl/workbook.xml"));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const auto name = xml.name();
            if (name == u"workbookView") {
                activeTab = xml.attributes().value(QLatin1String("activeTab")).toInt();
            } else if (name == u"workbookPr") {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (name == u"sheet") {
                SheetRef ref;
                for (const auto& attr : xml.attributes())
                    if (attr.name() == u"id") ref.relId = attr.value().toString();
                sheets.push_back(ref);
            }
        }
        checkXml(xml, path, "xl/workbook.xml");
    }
    if (sheets.empty()) fail(tr("\"%1\" holds no worksheet.").arg(path));
    if (activeTab < 0 || activeTab >= static_cast<int>(sheets.size())) activeTab = 0;

    QString sheetPart;
    {
        QXmlStreamReader xml(zip.read("xl/_rels/workbook.xml.rels"));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
                xml.attributes().value(QLatin1String("Id")) ==
                    sheets[static_cast<std::size_t>(activeTab)].relId)
                sheetPart = partPath(xml.attributes().value(QLatin1String("Target")).toString());
        }
        checkXml(xml, path, "xl/_rels/workbook.xml.rels");
    }
    if (sheetPart.isEmpty()) fail(tr("\"%1\": the active worksheet has no part in the archive.").arg(path));

    std::vector<std::string> sharedStrings;
    if (zip.has("xl/sharedStrings.xml")) {
        QXmlStreamReader xml(zip.read("xl/sharedStrings.xml"));
        QString current;
        int phonetic = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"si")
                    current.clear();
                else if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    current += xml.readElementText();
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"si")
                    sharedStrings.push_back(current.toStdString());
                else if (xml.name() == u"rPh")
                    --phonetic;
            }
        }
        checkXml(xml, path, "xl/sharedStrings.xml");
    }

    std::vector<bool> dateStyles;
    if (zip.has("xl/styles.xml")) {
        QXmlStreamReader xml(zip.read("xl/styles.xml"));
        std::unordered_map<int, QString> customFormats;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto name = xml.name();
                if (name == u"numFmt")
                    customFormats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                        xml.attributes().value(QLatin1String("formatCode")).toString();
                else if (name == u"cellXfs")
                    inCellXfs = true;
                else if (name == u"xf" && inCellXfs) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    const auto it = customFormats.find(id);
                    dateStyles.push_back(
                        isDateFormat(id, it == customFormats.end() ? QString() : it->second));
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        checkXml(xml, path, "xl/styles.xml");
    }

    SheetCells sheet;
    {
        QXmlStreamReader xml(zip.read(sheetPart.toStdString()));
        std::uint32_t row = 0, nextCol = 0;
        bool haveRow = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"row") {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                row = r > 0 ? static_cast<std::uint32_t>(r - 1) : (haveRow ? row + 1 : 0);
                haveRow = true;
                nextCol = 0;
                continue;
            }
            if (xml.name() != u"c") continue;
            const auto attrs = xml.attributes();
            std::uint32_t r = row, c = nextCol;
            const auto ref = attrs.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseCellRef(ref, r, c))
                fail(tr("\"%1\": the cell reference \"%2\" is not valid.").arg(path, ref.toString()));
            nextCol = c + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            bool hasValue = false;
            // Read the cell's children: <v> and, for inline strings, <is><t>.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    int phonetic = 0;
                    while (!xml.atEnd()) {
                        const auto token = xml.readNext();
                        if (token == QXmlStreamReader::StartElement && xml.name() == u"rPh")
                            ++phonetic;
                        else if (token == QXmlStreamReader::EndElement && xml.name() == u"rPh")
                            --phonetic;
                        else if (token == QXmlStreamReader::StartElement && xml.name() == u"t" &&
                                 phonetic == 0)
                            inlineText += xml.readElementText();
                        else if (token == QXmlStreamReader::EndElement && xml.name() == u"is")
                            break;
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            std::string text;
            if (type == u"s") {
                bool ok = false;
                const qulonglong index = value.trimmed().toULongLong(&ok);
                if (!ok || index >= sharedStrings.size())
                    fail(tr("\"%1\": cell %2 refers to a shared string that does not exist.")
                             .arg(path, ref.toString()));
                text = sharedStrings[index];
            } else if (type == u"inlineStr") {
                text = inlineText.toStdString();
            } else if (type == u"b") {
                text = value.trimmed() == u"1" ? "TRUE" : "FALSE";
            } else if (type == u"str" || type == u"e" || type == u"d") {
                text = value.toStdString();
            } else if (hasValue) {
                bool ok = false;
                const double number = value.trimmed().toDouble(&ok);
                if (!ok)
                    text = value.toStdString();
                else if (style >= 0 && static_cast<std::size_t>(style) < dateStyles.size() &&
                         dateStyles[static_cast<std::size_t>(style)])
                    text = serialDateText(number, date1904);
                else
                    text = numberText(number);
            }
            sheet.add(r, c, std::move(text));
        }
        checkXml(xml, path, "worksheet");
    }
    return std::move(sheet).toGrid(path);
}

TGridData ReadDataFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"TXT" || ext == u"CSV") return ReadDelimitedFile(path);
    if (ext == u"XLS") return ReadXlsFile(path);
    if (ext == u"XLSX") return ReadXlsxFile(path);
    fail(tr("\"%1\": files of this kind cannot be imported here (text .txt and .csv, spreadsheets .xls and "
            ".xlsx).")
             .arg(path));
}

std::string CsvText(const TGridData& grid) {
    bool fitsCodePage = true;
    for (const auto& column : grid.Cells)
        for (std::size_t r = 0; r < column.size() && fitsCodePage; ++r) {
            const std::string_view cell = column[r];
            if (std::all_of(cell.begin(), cell.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
                continue;
            const QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
            if (markup::FromStoredText(markup::ToStoredText(text)) != text) fitsCodePage = false;
        }
    std::string out;
    if (!fitsCodePage) out = "\xEF\xBB\xBF";
    const int rows = grid.RowCount(), cols = grid.ColCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) out += ',';
            const std::string_view utf8 =
                grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (utf8.empty()) {
                out += "\"\"";
                continue;
            }
            const std::string cell = fitsCodePage ? markup::ToStoredText(QString::fromUtf8(
                                                        utf8.data(), static_cast<qsizetype>(utf8.size())))
                                                  : std::string(utf8);
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char ch : cell) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

void WriteCsvFile(const TGridData& grid, const QString& path) {
    const std::string text = CsvText(grid);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(tr("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) fail(tr("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
}

QString WriteXlsxFile(const TGridData& grid, const QString& requested) {
    QString path = requested;
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        path += path.back().isUpper() ? u'X' : u'x';
    if (grid.RowCount() > 1048576 || grid.ColCount() > 16384)
        fail(tr("The datasheet is too large for a spreadsheet (at most 1048576 rows and 16384 columns)."));

    // Written beside the target and renamed over it only when complete.
    QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".quill-export-XXXXXX.xlsx")));
    if (!temp.open()) fail(tr("Cannot write the file \"%1\": %2").arg(path, temp.errorString()));
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    temp.close();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) fail(tr("Cannot write the file \"%1\".").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error error = LXW_NO_ERROR;
    for (int r = 0; r < grid.RowCount() && error == LXW_NO_ERROR; ++r)
        for (int c = 0; c < grid.ColCount() && error == LXW_NO_ERROR; ++c) {
            const std::string_view text =
                grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (!text.empty())
                error = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                               std::string(text).c_str(), nullptr);
        }
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR)
        fail(tr("Cannot write the file \"%1\": %2").arg(path, QString::fromUtf8(lxw_strerror(error))));
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(tr("Cannot write the file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
    return path;
}

void TDatasheet::ImportFile(const QString& path) {
    ReplaceGrid(ReadDataFile(path));
}

QString TDatasheet::ExportFile(const QString& path) const {
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == u"XLS" || ext == u"XLSX") return WriteXlsxFile(m_grid, path);
    WriteCsvFile(m_grid, path);
    return path;
}

} // namespace quill::data
