#pragma once
// The merge of one datasheet row into every bound object of a label, and the check that runs
// before printing and previewing.

#include "data/Datasheet.h"
#include "draw/BaseCanvas.h"

#include <functional>
#include <vector>

namespace quill::data {

// A value of a row that an object refused at the merge: the object prints empty for that row.
struct TMergeRefusal {
    int Row = 0;        // datasheet row
    int ShapeIndex = 0; // the object's place in the label's list, from 0
    QString Object;     // what the object is: the symbology's name, "picture" or "text"
    QString Item;       // "value", "add-on", "postal code", "service class", "country code"
    QString Reason;     // the component's message
    // "Row 3: the postal code of object 2 (MaxiCode) was refused: Invalid Postal Code."
    QString Message() const;
};

// Copies row `row` into every object that takes its value (or an add-on or carrier item) from
// a datasheet column; barcodes and pictures take the cell through TDatasheet::BoundValue, texts
// take it as it is. A missing column or row gives the empty text. Every object is merged even
// when one refuses its value: a barcode that refuses a value or item draws nothing for this row
// (never the previous row's symbol), and the refusal is returned.
std::vector<TMergeRefusal> ApplyRow(draw::TBaseCanvas& canvas, const TDatasheet& sheet, int row);

// The pre-print check's finding: the message about the last object with a row that cannot be
// printed (a code its barcode cannot encode, a MaxiCode carrier item it cannot take, a picture
// file that does not exist), or empty.
QString DatasheetRowsProblem(const draw::TBaseCanvas& canvas, const TDatasheet& sheet);

// Asks `confirm` with the finding and " Continue?" when there is one; true means go on.
bool CheckDatasheetRows(const draw::TBaseCanvas& canvas, const TDatasheet& sheet,
                        const std::function<bool(const QString& question)>& confirm);

} // namespace quill::data
