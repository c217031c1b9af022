// The print range over the print list and the labels of each page of a job.

#include "page/PrintRange.h"

#include <algorithm>
#include <climits>

namespace quill::page {

namespace {

// Clamps a wide intermediate into the int range instead of letting the narrowing cast wrap, so an
// oversized grid or range yields INT_MAX rather than a negative count.
int saturated(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Index of the first print-list entry for `row`, narrowed the same way; a negative result from
// FirstIndexOf for an absent row passes through unchanged.
int firstEntryOfRow(const data::TPrintList& printList, int row) {
    return saturated(printList.FirstIndexOf(row));
}

} // namespace

// The sides are multiplied as long long: a 100000 by 100000 grid gives 10^10 slots, which an int
// product would overflow. A side below 1 means no slots.
long long PageSlots(const TPageInfo& info) {
    if (info.Rows < 1 || info.Cols < 1) return 0;
    return static_cast<long long>(info.Rows) * info.Cols;
}

int TPageInfo::FirstLabelIndex(const data::TPrintList& printList) const {
    switch (RangeMode) {
    case rmPages:
        // Pages count from 1, so page 3 of a 4 by 5 grid starts at entry (3 - 1) * 20 = 40.
        return saturated((static_cast<long long>(RangeFrom) - 1) * PageSlots(*this));
    case rmRows:
        return firstEntryOfRow(printList, RangeFrom);
    default:
        return 0;
    }
}

int TPageInfo::RangeLabelCount(const data::TPrintList& printList) const {
    const long long n = static_cast<long long>(printList.size());
    switch (RangeMode) {
    case rmQuantity:
        return std::max(0, LabelCount);
    case rmAllPages:
        return saturated(n);
    case rmPages: {
        const long long P = PageSlots(*this);
        if (P == 0) return 0;
        // Pages are rounded up: 45 entries on 20-slot pages make 3 pages.
        const long long pages = (n + P - 1) / P;
        // A range that reaches past the last page, starts below 1 or runs backwards selects
        // nothing. Example: with 45 entries and 20 slots, pages 2..3 give 5 + 1 * 20 = 25 labels.
        if (pages < RangeTo || RangeFrom < 1 || RangeTo < RangeFrom) return 0;
        // A range that ends on a partly filled last page counts only the labels on it.
        if (RangeTo >= pages && n % P != 0) return saturated(n % P + (RangeTo - RangeFrom) * P);
        return saturated(P * (static_cast<long long>(RangeTo) - RangeFrom + 1));
    }
    case rmRows: {
        const long long first = printList.FirstIndexOf(RangeFrom);
        // If RangeFrom has no entry in the list, nothing is selected, even when later rows of the
        // range are listed.
        if (first < 0) return 0;
        long long count = 0;
        for (const data::TPrintList::TRun& run : printList.Runs()) {
            if (run.First < first) continue;
            // Counting stops at the first run whose row exceeds RangeTo, so no run after it is
            // counted, whatever its row.
            if (run.Row > RangeTo) break;
            count += run.Count;
        }
        return saturated(count);
    }
    default:
        // Not a choice of the print dialog: nothing is selected.
        return 0;
    }
}

// Only 1..slots-1 pass through; 0, negatives and values of a full page or more all become 0.
int ClampedFirstSlot(const TPageInfo& info, int firstSlot) {
    return firstSlot > 0 && firstSlot < PageSlots(info) ? firstSlot : 0;
}

int JobPageCount(const TPageInfo& info, const data::TPrintList& printList, int firstSlot) {
    const long long P = PageSlots(info);
    if (P == 0) return 0;
    const long long count = info.RangeLabelCount(printList);
    if (count <= 0) return 0;
    // Skipped slots count as used: 25 labels starting at slot 18 of 20 need (25 + 18 + 19) / 20 =
    // 3 pages.
    return saturated((count + ClampedFirstSlot(info, firstSlot) + P - 1) / P);
}

std::vector<TPageLabel> PageLabels(const TPageInfo& info, const data::TPrintList& printList, int page,
                                   int firstSlot) {
    std::vector<TPageLabel> labels;
    const long long P = PageSlots(info);
    if (P == 0 || page < 1) return labels;
    const long long count = info.RangeLabelCount(printList);
    const long long skip = ClampedFirstSlot(info, firstSlot);
    // Running numbers of the labels on this page; the skipped slots hold none.
    const long long start = std::max(0LL, (static_cast<long long>(page) - 1) * P - skip);
    const long long end = std::min(count, static_cast<long long>(page) * P - skip);
    if (start >= end) return labels;
    // In rmQuantity every label gets row 0 and the print list is never read.
    const bool asDesigned = info.RangeMode == rmQuantity;
    const long long first = info.FirstLabelIndex(printList);
    labels.reserve(static_cast<std::size_t>(end - start));
    for (long long i = start; i < end; ++i) {
        int row = 0;
        if (!asDesigned) {
            const long long entry = first + i;
            // An entry outside the list gives no label; its slot still stays empty, because the
            // slot comes from i, not from the count of labels pushed.
            if (entry < 0 || entry >= static_cast<long long>(printList.size())) continue;
            row = printList[static_cast<std::size_t>(entry)];
            if (row <= 0) continue;
        }
        const int index = static_cast<int>(i);
        // Label 2 with skip 18 lands in slot (2 + 18) % 20 = 0 of page 2. A slot that LabelCell
        // cannot place is dropped.
        const std::optional<TLabelCell> cell = info.LabelCell(static_cast<int>((i + skip) % P));
        if (!cell) continue;
        labels.push_back({index, row, *cell});
    }
    return labels;
}

} // namespace quill::page
