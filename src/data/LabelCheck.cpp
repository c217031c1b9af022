/*
 * Bind records each barcode whose own value comes from a datasheet column, paired with that
 * column's index. CellProblem and CountBadRows then have each recorded component validate cell
 * text after it is converted from UTF-8 to the stored form, as the merge would pass it.
 */
#include "data/LabelCheck.h"

#include "draw/BarcodeShape.h"
#include "markup/StoredText.h"

#include <algorithm>

namespace quill::data {

namespace {

barcode::TValidation validate(draw::TxBarcode& shape, std::string_view utf8) {
    // The value reaches the symbol as the merge hands it over: untrimmed, in the stored code page.
    const QString value = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return shape.Component().Validate(markup::ToStoredText(value));
}

} // namespace

void TLabelCheck::Bind(draw::TBaseCanvas& canvas, const TDatasheet& sheet) {
    m_checks.clear();
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        auto* b = dynamic_cast<draw::TxBarcode*>(canvas.ShapeAt(i));
        if (!b || b->DataOrigin != draw::doDatasheet) continue;
        const int col = sheet.FindColumn(b->DataExpression);
        // Only results from 1 up add a check; any lower index FindColumn returns leaves that
        // barcode unchecked.
        if (col >= 1) m_checks.push_back({col, b});
    }
}

bool TLabelCheck::ChecksColumn(int col) const {
    return std::any_of(m_checks.begin(), m_checks.end(), [col](const Check& c) { return c.col == col; });
}

QString TLabelCheck::CellProblem(const TDatasheet& sheet, int col, int row) const {
    QString problem;
    for (const Check& c : m_checks) {
        if (c.col != col) continue;
        const barcode::TValidation v = validate(*c.shape, sheet.CellUtf8(col, row));
        if (v.Valid()) continue;
        if (!problem.isEmpty()) problem += u'\n';
        const QString symbology = QString::fromStdString(barcode::SymbologyName(c.shape->BarType));
        problem +=
            QStringLiteral("%1: %2").arg(symbology, QString::fromStdString(barcode::DescribeValidation(v)));
    }
    return problem;
}

int TLabelCheck::CountBadRows(const TDatasheet& sheet, int first, int last) const {
    // Counting starts at row 1 at the earliest and stops at the first row HasRow denies, even
    // before `last`.
    first = std::max(first, 1);
    int bad = 0;
    // Query records are read only as far as the rows counted.
    for (int r = first; r <= last && sheet.HasRow(r); ++r)
        for (const Check& c : m_checks)
            if (!validate(*c.shape, sheet.CellUtf8(c.col, r)).Valid()) {
                ++bad;
                // One refusing barcode marks the row, and the break keeps a row read by several
                // barcodes from counting more than once.
                break;
            }
    return bad;
}

} // namespace quill::data
