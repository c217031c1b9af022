// The grid text stream "DataFile.dat" of a project's datasheet.

#include "data/Datasheet.h"

#include "markup/StoredText.h"

#include <algorithm>

namespace quill::data {

namespace {

// Grids beyond this many cells come only from damaged or hostile files.
constexpr long long kMaxStreamCells = 1LL << 26;
// Every column costs memory of its own even without rows, so the columns have their own bound.
constexpr int kMaxStreamColumns = 1 << 20;

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

std::string utf8ToStored(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return markup::ToStoredText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string storedToUtf8(std::string_view stored) {
    if (isAscii(stored)) return std::string(stored);
    return markup::FromStoredText(stored).toStdString();
}

} // namespace

std::string TDatasheet::SaveGridStream() const {
    std::string out;
    out += std::to_string(ColCount()) + ',' + std::to_string(RowCount()) + "\r\n";
    for (int c = 0; c < ColCount(); ++c)
        out += "cw " + std::to_string(c) + ',' +
               std::to_string(m_grid.ColWidths[static_cast<std::size_t>(c)]) + "\r\n";
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            const std::string_view text =
                m_grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (text.empty()) continue;
            // Line breaks inside a cell travel as characters 9 and 8. A lone LF is encoded as well:
            // written raw it would end the line and cut the rest of the datasheet off on reading.
            out += std::to_string(c) + ',' + std::to_string(r) + ',' +
                   markup::EscapeLineBreaks(utf8ToStored(text)) + "\r\n";
        }
    }
    return out;
}

std::size_t TDatasheet::LoadGridStream(std::string_view stream) {
    markup::TLineReader lines(stream);
    if (lines.AtEnd()) return 0;
    const std::string_view first = lines.Next();
    if (first.empty()) return 0;
    const std::size_t comma = first.find(',');
    const int cols = markup::TextToInt(first.substr(0, comma));
    const int rows =
        markup::TextToInt(comma == std::string_view::npos ? std::string_view() : first.substr(comma + 1));
    // The grid is made at least 2 by 2, so the cap counts the cells as they will be made (a row
    // count of 0 must not let any column count through). Every column of a saved grid has its
    // own width line, so a stream cannot declare more columns than it has room for lines.
    const long long madeCells = static_cast<long long>(std::max(cols, 2)) * std::max(rows, 2);
    if (cols < 0 || rows < 0 || cols > kMaxStreamColumns || madeCells > kMaxStreamCells ||
        static_cast<std::size_t>(cols) > 2 + stream.size() / 4)
        throw EDataError(tr("DataFile.dat: a grid of %1 columns and %2 rows cannot be loaded.")
                             .arg(cols)
                             .arg(rows)
                             .toStdString());

    TGridData grid;
    grid.Resize(cols, rows);
    std::size_t stop = stream.size();
    while (!lines.AtEnd()) {
        const std::size_t lineStart = lines.Pos();
        const std::string_view line = lines.Next();
        if (line.substr(0, 2) == "cw") {
            const std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view();
            const std::size_t sep = rest.find(',');
            const int col = markup::TextToInt(rest.substr(0, sep));
            const int width =
                markup::TextToInt(sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1));
            if (col >= 0 && col < cols) grid.ColWidths[static_cast<std::size_t>(col)] = width;
            continue;
        }
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos) {
            stop = lineStart;
            break;
        }
        const int col = markup::TextToInt(line.substr(0, c1));
        const int row = markup::TextToInt(line.substr(c1 + 1, c2 - c1 - 1));
        if (col < 0 || col >= cols || row < 0 || row >= rows)
            throw EDataError(
                tr("DataFile.dat: the cell %1,%2 lies outside the grid of %3 columns and %4 rows.")
                    .arg(col)
                    .arg(row)
                    .arg(cols)
                    .arg(rows)
                    .toStdString());
        // Every line of a cell comes back: imports bring multi-line texts, and saving must not cut them.
        const std::string text = markup::UnescapeLineBreaks(line.substr(c2 + 1));
        grid.Cells[static_cast<std::size_t>(col)].set(static_cast<std::size_t>(row), storedToUtf8(text));
    }
    closeQuery();
    LeaveQueryMode();
    m_grid = std::move(grid);
    printListLater();
    if (ColCount() < 2 || RowCount() < 2) m_grid.Resize(std::max(ColCount(), 2), std::max(RowCount(), 2));
    clampCurrentCell();
    emit contentChanged();
    return stop;
}

} // namespace quill::data
