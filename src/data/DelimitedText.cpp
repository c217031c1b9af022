// Delimited text in (the delimiter detected from the first line) and comma-separated text out.

#include "data/DataFileParts.h"
#include "data/DataFiles.h"

#include "markup/StoredText.h"

#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace quill::data {

using namespace files;

namespace {

// Empty cells delimited text may gain from padding when it is small; see DelimitedParser::pad.
constexpr std::size_t kMaxPaddingCells = std::size_t(1) << 22;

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
            checkCells(m_rows + 1, col + 1);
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
        tooLarge();
    }

    // The grid's cells, as the other importers count them: a record holds as many cells as the
    // widest one, whatever it took to write them.
    void checkCells(std::size_t rows, std::size_t cols) {
        if (static_cast<long long>(rows) * static_cast<long long>(cols) > kMaxSheetCells) tooLarge();
    }

    [[noreturn]] void tooLarge() {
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
        checkCells(m_rows, m_columns.size());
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

} // namespace quill::data
