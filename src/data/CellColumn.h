#pragma once
// One column of datasheet cells, stored compactly: the texts of all rows back to back in one buffer
// and an 8-byte span per row. A million-row import then costs its text plus 8 bytes a cell, rather
// than a string object (32 bytes and often an allocation) per cell. A column with no text at all
// (the fixed number column, a blank import column) holds only its row count. Rewritten cells are
// overwritten in place when they fit, else appended; the buffer is compacted once most of it is dead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::data {

class TCellColumn {
public:
    TCellColumn() = default;
    explicit TCellColumn(std::size_t rows) : m_blankRows(rows) {}

    std::size_t size() const { return m_spans.empty() ? m_blankRows : m_spans.size(); }
    std::string_view operator[](std::size_t row) const {
        if (m_spans.empty()) return {};
        const Span& s = m_spans[row];
        return {m_text.data() + s.offset, s.length};
    }

    void set(std::size_t row, std::string_view text);
    void clear(std::size_t row) { set(row, {}); }
    void push_back(std::string_view text) {
        if (m_spans.empty()) {
            if (text.empty()) {
                ++m_blankRows;
                return;
            }
            materialize();
        }
        Span span;
        if (!text.empty()) {
            span.offset = append(text);
            span.length = static_cast<std::uint32_t>(text.size());
        }
        m_spans.push_back(span);
    }
    // Takes back the last push_back.
    void pop_back() {
        if (m_spans.empty()) {
            --m_blankRows;
            return;
        }
        const Span last = m_spans.back();
        m_spans.pop_back();
        if (last.length && last.offset + last.length == m_text.size())
            m_text.resize(last.offset);
        else
            m_dead += last.length;
    }
    void resize(std::size_t rows);
    void insert(std::size_t row);
    void erase(std::size_t row);
    // Room for `rows` rows holding `textBytes` bytes of text in all.
    void reserve(std::size_t rows, std::size_t textBytes);
    std::size_t textBytes() const { return m_text.size(); }

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::uint32_t append(std::string_view text) {
        if (m_text.size() + text.size() > UINT32_MAX) tooMuchText();
        const auto offset = static_cast<std::uint32_t>(m_text.size());
        m_text.append(text);
        return offset;
    }
    [[noreturn]] static void tooMuchText();
    void materialize();
    void compactIfWasteful();

    std::string m_text;
    std::vector<Span> m_spans; // empty: every row is blank, and there are m_blankRows of them
    std::size_t m_blankRows = 0;
    std::size_t m_dead = 0; // bytes of m_text no span refers to any more
};

} // namespace quill::data
