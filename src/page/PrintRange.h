#pragma once
// Which labels a print job puts on which page: pure arithmetic of the page info's grid and print
// range over the datasheet's print list. The print job, the preview and the batch tool share it,
// so a page previewed is the page printed.

#include "page/PageInfo.h"

#include <cstdint>
#include <vector>

namespace quill::page {

// The print dialog's range choices (TPageInfo::RangeMode).
enum TRangeMode : std::uint8_t {
    rmQuantity = 0, // LabelCount copies of the label as designed; the datasheet is not read
    rmAllPages = 1, // every entry of the print list
    rmPages = 2,    // pages RangeFrom..RangeTo of the print list cut into pages of LabelsPerPage
    rmRows = 3,     // the entries of datasheet rows RangeFrom..RangeTo
};

// One label of a page.
struct TPageLabel {
    int Index = 0;   // running number in the job, from 0; LabelCell(Index + first slot) is its slot
    int Row = 0;     // datasheet row merged into it; 0: the label as designed (rmQuantity)
    TLabelCell Cell; // top-left corner of the label, inches from the page's origin
};

// Labels per page as a wide number: a grid typed in or read from a damaged file may be too large
// for Rows * Cols in an int. 0 when the grid has no cell.
long long PageSlots(const TPageInfo& info);

// Pages of the job: a new page starts after every full page. 0 when the range selects nothing
// or the grid has no cell.
//
// `firstSlot` (from 0) is where the first label goes on the first sheet, for a sheet that is
// partly used already: the slots before it stay empty and every later label moves on with it.
// Values outside the page's slots count as 0.
int JobPageCount(const TPageInfo& info, const data::TPrintList& printList, int firstSlot = 0);

// The labels of page `page` (from 1) in drawing order; empty for a page the job does not have.
// A print-list entry that names no row (0 or less) keeps its slot but gets no label.
std::vector<TPageLabel> PageLabels(const TPageInfo& info, const data::TPrintList& printList, int page,
                                   int firstSlot = 0);

// `firstSlot` as the two functions above take it: 0 outside 0..LabelsPerPage - 1.
int ClampedFirstSlot(const TPageInfo& info, int firstSlot);

} // namespace quill::page
