#include "data/Merge.h"

#include "draw/BarcodeShape.h"

namespace quill::data {

using draw::doDatasheet;
using draw::TCustomData;
using draw::TxBarcode;

namespace {

void mergeItem(TxBarcode& b, const TCustomData& current, const TDatasheet& sheet, int row,
               void (TxBarcode::*store)(const TCustomData&)) {
    if (current.Origin != doDatasheet) return;
    TCustomData item = current;
    item.Value = sheet.CellByName(item.Expression, row);
    (b.*store)(item);
}

} // namespace

void ApplyRow(draw::TBaseCanvas& canvas, const TDatasheet& sheet, int row) {
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        draw::TBaseShape* shape = canvas.ShapeAt(i);
        if (!shape->IsDataBindable() || !shape->UsesDatasheet()) continue;
        auto* bound = static_cast<draw::TDataBindRectShape*>(shape);
        auto* b = dynamic_cast<TxBarcode*>(shape);
        if (!b) {
            bound->SetDataValue(sheet.CellByName(bound->DataExpression, row));
            continue;
        }
        if (b->DataOrigin == doDatasheet) b->SetDataValue(sheet.CellByName(b->DataExpression, row));
        if (b->IsLinear()) {
            mergeItem(*b, b->AddOnItem, sheet, row, &TxBarcode::SetAddOnItem);
        } else if (b->BarType == barcode::bcMaxiCode) {
            mergeItem(*b, b->MaxiPostalItem, sheet, row, &TxBarcode::SetMaxiPostalItem);
            mergeItem(*b, b->MaxiCountryItem, sheet, row, &TxBarcode::SetMaxiCountryItem);
            mergeItem(*b, b->MaxiServiceItem, sheet, row, &TxBarcode::SetMaxiServiceItem);
        }
    }
}

QString DatasheetRowsProblem(const draw::TBaseCanvas& canvas, const TDatasheet& sheet) {
    QString message;
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        const draw::TBaseShape* shape = canvas.ShapeAt(i);
        if (!shape->IsDataBindable() || !shape->UsesDatasheet()) continue;
        if (const auto* b = dynamic_cast<const TxBarcode*>(shape)) {
            if (b->DataOrigin != doDatasheet) continue;
            const int r = sheet.FirstInvalidCode(b->BarType, b->DataExpression);
            if (r >= 0)
                message =
                    QStringLiteral("The code of line %1 in datasheet is an invalid code for barcode!").arg(r);
        } else if (const auto* p = dynamic_cast<const draw::TxPicture*>(shape)) {
            const int r = sheet.FirstMissingFile(p->DataExpression);
            if (r >= 0) message = QStringLiteral("The file of line %1 in datasheet does not exist!").arg(r);
        }
    }
    return message;
}

bool CheckDatasheetRows(const draw::TBaseCanvas& canvas, const TDatasheet& sheet,
                        const std::function<bool(const QString& question)>& confirm) {
    const QString message = DatasheetRowsProblem(canvas, sheet);
    if (message.isEmpty()) return true;
    return confirm(message + QStringLiteral(" Continue?"));
}

} // namespace quill::data
