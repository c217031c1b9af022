#pragma once
// Checking datasheet cells against the label while the datasheet is edited: every barcode whose
// value comes from a column judges that column's cells the way it would judge them when printing,
// so a value it would refuse shows up before the print job.

#include "data/Datasheet.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"

#include <QString>
#include <vector>

namespace quill::data {

class TLabelCheck {
public:
    // Takes the barcodes of `canvas` bound to a datasheet column (their own value, not the add-on
    // or carrier items) and the columns they read, as FindColumn finds them now. The canvas must
    // outlive the check; call Bind again after its shapes or the column names change.
    void Bind(draw::TBaseCanvas& canvas, const TDatasheet& sheet);
    void Clear() { m_checks.clear(); }

    bool Empty() const { return m_checks.empty(); }
    bool ChecksColumn(int col) const;
    // Why a barcode bound to column `col` would refuse the cell (col, row): one line per refusing
    // barcode; empty when every one accepts it or none reads the column.
    QString CellProblem(const TDatasheet& sheet, int col, int row) const;
    // How many of the data rows first .. last (inclusive) hold a value some bound barcode refuses.
    int CountBadRows(const TDatasheet& sheet, int first, int last) const;

private:
    struct Check {
        int col;
        draw::TxBarcode* shape; // validation is const; reaching the component is not
    };
    std::vector<Check> m_checks;
};

} // namespace quill::data
