/*
 * Append alone grows the list: a row equal to the last run's extends it, otherwise a new run
 * starts with First set to the current size. Each First is thus the total count of earlier runs,
 * rising in order, which operator[] relies on.
 */
#include "data/PrintList.h"

#include <algorithm>

namespace quill::data {

TPrintList::TPrintList(const std::vector<int>& rows) {
    for (const int row : rows)
        Append(row, 1);
}

void TPrintList::Append(int row, long long count) {
    if (count <= 0) return;
    if (!m_runs.empty() && m_runs.back().Row == row)
        m_runs.back().Count += count;
    else
        m_runs.push_back({row, count, m_size});
    m_size += count;
}

int TPrintList::operator[](std::size_t index) const {
    const auto i = static_cast<long long>(index);
    // upper_bound finds the first run starting after the index; the run before it holds the entry.
    // Runs with First 0 (Count 3) and 3 (Count 2): index 4 gives the second run.
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                                     [](long long v, const TRun& run) { return v < run.First; });
    return std::prev(it)->Row;
}

long long TPrintList::FirstIndexOf(int row) const {
    for (const TRun& run : m_runs)
        if (run.Row == row) return run.First;
    return -1;
}

std::vector<int> TPrintList::ToVector() const {
    std::vector<int> out;
    out.reserve(size());
    for (const TRun& run : m_runs)
        out.insert(out.end(), static_cast<std::size_t>(run.Count), run.Row);
    return out;
}

bool operator==(const TPrintList& a, const TPrintList& b) {
    if (a.m_size != b.m_size || a.m_runs.size() != b.m_runs.size()) return false;
    for (std::size_t i = 0; i < a.m_runs.size(); ++i)
        if (a.m_runs[i].Row != b.m_runs[i].Row || a.m_runs[i].Count != b.m_runs[i].Count) return false;
    return true;
}

} // namespace quill::data
