#pragma once
// The print list: one entry per label to print, each naming the datasheet row merged into it.
// A quantity column repeats a row many times, so the list is held as runs of equal rows: a row
// asked for 99,999,999 times costs one run, not 400 MB. Indexing finds the run by binary search.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace quill::data {

class TPrintList {
public:
    struct TRun {
        int Row = 0;
        long long Count = 0;
        long long First = 0; // index of the run's first entry
    };

    TPrintList() = default;
    // Entry by entry; equal neighbours join one run. Implicit, so a plain list of rows can stand
    // wherever a print list is asked for.
    TPrintList(const std::vector<int>& rows); // NOLINT(google-explicit-constructor)
    TPrintList(std::initializer_list<int> rows) : TPrintList(std::vector<int>(rows)) {}

    // `count` more entries of `row` (none when count <= 0).
    void Append(int row, long long count);
    void Clear() {
        m_runs.clear();
        m_size = 0;
    }

    std::size_t size() const { return static_cast<std::size_t>(m_size); }
    bool empty() const { return m_size == 0; }
    // The row of entry `index`, 0 <= index < size().
    int operator[](std::size_t index) const;
    // Index of the first entry of `row`, or -1.
    long long FirstIndexOf(int row) const;
    const std::vector<TRun>& Runs() const { return m_runs; }
    std::vector<int> ToVector() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;
        const_iterator() = default;
        const_iterator(const std::vector<TRun>* runs, std::size_t run, long long offset)
            : m_runs(runs), m_run(run), m_offset(offset) {}
        int operator*() const { return (*m_runs)[m_run].Row; }
        const_iterator& operator++() {
            if (++m_offset >= (*m_runs)[m_run].Count) {
                ++m_run;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_run == o.m_run && m_offset == o.m_offset; }

    private:
        const std::vector<TRun>* m_runs = nullptr;
        std::size_t m_run = 0;
        long long m_offset = 0;
    };
    using iterator = const_iterator;
    using value_type = int;

    const_iterator begin() const { return {&m_runs, 0, 0}; }
    const_iterator end() const { return {&m_runs, m_runs.size(), 0}; }

    // The same entries in the same order.
    friend bool operator==(const TPrintList& a, const TPrintList& b);

private:
    std::vector<TRun> m_runs;
    long long m_size = 0;
};

} // namespace quill::data
