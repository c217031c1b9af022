#pragma once
// The merge of one datasheet row into every bound object of a label, and the check that runs
// before printing and previewing.

#include "data/Datasheet.h"
#include "draw/BaseCanvas.h"

#include <functional>

namespace quill::data {

// Copies row `row` into every object that takes its value (or an add-on or carrier item) from
// a datasheet column. A missing column or row gives the empty text.
void ApplyRow(draw::TBaseCanvas& canvas, const TDatasheet& sheet, int row);

// The pre-print check's finding: the message about the last object with a row that cannot be
// printed (a code its barcode cannot encode, a picture file that does not exist), or empty.
QString DatasheetRowsProblem(const draw::TBaseCanvas& canvas, const TDatasheet& sheet);

// Asks `confirm` with the finding and " Continue?" when there is one; true means go on.
bool CheckDatasheetRows(const draw::TBaseCanvas& canvas, const TDatasheet& sheet,
                        const std::function<bool(const QString& question)>& confirm);

} // namespace quill::data
