/*
 * Implements the editing members of TCellColumn. Until a non-empty text is stored, the column is
 * only a count of blank rows; set and push_back then materialize it into one blank span per row.
 * Each edit that stops referring to bytes adds them to m_dead. compactIfWasteful rebuilds the
 * buffer once the waste is both at least 64 KiB and at least half of the buffer.
 */
#include "data/CellColumn.h"

#include "data/Datasheet.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quill::data {

void TCellColumn::tooMuchText() {
    throw EDataError("A datasheet column cannot hold more than 4 GiB of text.");
}

void TCellColumn::materialize() {
    m_spans.assign(m_blankRows, Span{});
    m_blankRows = 0;
}

// Precondition: row < size(), which is not checked. Storing empty text in a blank-only column
// changes nothing.
void TCellColumn::set(std::size_t row, std::string_view text) {
    if (m_spans.empty()) {
        if (text.empty()) return;
        materialize();
    }
    Span& span = m_spans[row];
    // Example: replacing "hello" (offset 10, length 5) with "hi" writes 2 bytes at 10, adds 3 to
    // m_dead and sets the length to 2.
    if (text.size() <= span.length) {
        // Fits where the old text was (memmove: the new text may be part of the old one).
        if (!text.empty()) m_text.replace(span.offset, text.size(), text.data(), text.size());
        m_dead += span.length - text.size();
        span.length = static_cast<std::uint32_t>(text.size());
        // An empty cell's offset is reset to 0, as compaction also does for empty spans.
        if (text.empty()) span.offset = 0;
        compactIfWasteful();
        return;
    }
    // The text may point into this column's own buffer, which appending can move.
    const bool aliased = text.data() >= m_text.data() && text.data() < m_text.data() + m_text.size();
    const std::string copy = aliased ? std::string(text) : std::string();
    const std::string_view source = aliased ? std::string_view(copy) : text;
    const std::uint32_t offset = append(source);
    // The old text stays in the buffer, counted as dead.
    m_dead += span.length;
    span.offset = offset;
    span.length = static_cast<std::uint32_t>(source.size());
    compactIfWasteful();
}

void TCellColumn::resize(std::size_t rows) {
    if (m_spans.empty()) {
        m_blankRows = rows;
        return;
    }
    // Shrinking counts the dropped rows' bytes as dead; growing adds blank spans.
    for (std::size_t r = rows; r < m_spans.size(); ++r)
        m_dead += m_spans[r].length;
    m_spans.resize(rows);
    compactIfWasteful();
}

void TCellColumn::insert(std::size_t row) {
    if (m_spans.empty()) {
        ++m_blankRows;
        return;
    }
    m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(row), Span{});
}

// Precondition: row < size().
void TCellColumn::erase(std::size_t row) {
    if (m_spans.empty()) {
        --m_blankRows;
        return;
    }
    m_dead += m_spans[row].length;
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(row));
    compactIfWasteful();
}

namespace {

// Big imports touch every page of these buffers once, and on virtual machines each page fault is
// dear; transparent huge pages make that 512 times fewer faults. Only a hint: without THP nothing changes.
void adviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    // The advice is skipped below 4 MiB. The range is shrunk inward to whole pages, because
    // madvise needs a page-aligned start.
    constexpr std::size_t kWorthIt = 4u << 20;
    if (bytes < kWorthIt) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace

void TCellColumn::reserve(std::size_t rows, std::size_t textBytes) {
    // A blank-only column reserves no spans, since it has none until it is materialized.
    if (!m_spans.empty() && rows > m_spans.capacity()) {
        m_spans.reserve(rows);
        adviseHugePages(m_spans.data(), m_spans.capacity() * sizeof(Span));
    }
    if (textBytes > m_text.capacity()) {
        m_text.reserve(textBytes);
        adviseHugePages(m_text.data(), m_text.capacity());
    }
}

void TCellColumn::compactIfWasteful() {
    // Example: 100 KiB dead in a 150 KiB buffer compacts. 100 KiB dead in 300 KiB does not, and
    // neither does any waste under 64 KiB.
    if (m_dead < 65536 || m_dead * 2 < m_text.size()) return;
    std::string text;
    text.reserve(m_text.size() - m_dead);
    // Copies the live texts in row order, so the new buffer holds exactly the live bytes.
    for (Span& span : m_spans) {
        const auto offset = static_cast<std::uint32_t>(text.size());
        text.append(m_text, span.offset, span.length);
        span.offset = span.length ? offset : 0;
    }
    m_text = std::move(text);
    m_dead = 0;
}

} // namespace quill::data
