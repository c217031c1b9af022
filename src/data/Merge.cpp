/*
 * ApplyRow walks the canvas shapes in order and stores the row's value in each one bound to the
 * datasheet; barcodes also take their add-on or MaxiCode carrier items. A setter's exception
 * becomes a TMergeRefusal instead of stopping the merge. DatasheetRowsProblem asks the datasheet,
 * or a scratch MaxiCode symbol, for each object's first bad row, and CheckDatasheetRows turns its
 * message into a question.
 */
#include "data/Merge.h"

#include "barcode/MaxiCodeBarcode.h"
#include "draw/BarcodeShape.h"
#include "markup/StoredText.h"

#include <stdexcept>

namespace quill::data {

using draw::doDatasheet;
using draw::TCustomData;
using draw::TxBarcode;

namespace {

// Barcodes are named by their symbology's display name; any other shape that is not a picture
// counts as text.
QString shapeName(const draw::TBaseShape& shape) {
    if (const auto* b = dynamic_cast<const TxBarcode*>(&shape))
        return QString::fromLatin1(
            barcode::symbologyInfo(b->BarType).displayName.data(),
            static_cast<qsizetype>(barcode::symbologyInfo(b->BarType).displayName.size()));
    if (dynamic_cast<const draw::TxPicture*>(&shape)) return QStringLiteral("picture");
    return QStringLiteral("text");
}

// First data row whose postal code (as the merge passes it) a MaxiCode symbol of `b`'s mode
// refuses; -1 when none does. The symbol itself judges, so the check cannot drift from it.
int firstRefusedPostalCode(const TxBarcode& b, const TDatasheet& sheet) {
    // A separate symbol set to the shape's mode, so probing rows never touches the symbol on the
    // label.
    barcode::TStMaxiCodeBarcode probe;
    probe.SetMode(b.MaxiMode);
    // Rows are tried from 1 to RowCount()-1, and only the barcode error is caught: any other
    // exception reaches the caller.
    for (int r = 1; r < sheet.RowCount(); ++r) {
        try {
            probe.SetCarrierPostalCode(
                markup::ToStoredText(sheet.BoundValueByName(b.MaxiPostalItem.Expression, r)));
        } catch (const barcode::E2DBarcodeError&) {
            return r;
        }
    }
    return -1;
}

} // namespace

QString TMergeRefusal::Message() const {
    return QStringLiteral("Row %1: the %2 of object %3 (%4) was refused: %5.")
        .arg(Row)
        .arg(Item)
        .arg(ShapeIndex + 1)
        .arg(Object, Reason);
}

std::vector<TMergeRefusal> ApplyRow(draw::TBaseCanvas& canvas, const TDatasheet& sheet, int row) {
    std::vector<TMergeRefusal> refusals;
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        draw::TBaseShape* shape = canvas.ShapeAt(i);
        // The static_cast below depends on IsDataBindable holding only for TDataBindRectShape
        // objects.
        if (!shape->IsDataBindable() || !shape->UsesDatasheet()) continue;
        auto* bound = static_cast<draw::TDataBindRectShape*>(shape);
        const auto refuse = [&](const char* item, const QString& reason) {
            refusals.push_back({row, i, shapeName(*shape), QString::fromLatin1(item), reason});
        };
        auto* b = dynamic_cast<TxBarcode*>(shape);
        if (!b) {
            const bool picture = dynamic_cast<draw::TxPicture*>(shape) != nullptr;
            try {
                // A throw here is recorded, but non-barcodes have no blank flag to set.
                bound->SetDataValue(picture ? sheet.BoundValueByName(bound->DataExpression, row)
                                            : sheet.CellByName(bound->DataExpression, row));
            } catch (const std::exception& e) {
                refuse("value", QString::fromLocal8Bit(e.what()));
            }
            continue;
        }
        // Collects any refusal of the value or an item, so a refused row draws nothing instead of
        // the previous row's symbol.
        bool blank = false;
        if (b->DataOrigin == doDatasheet) {
            const QString value = sheet.BoundValueByName(b->DataExpression, row);
            try {
                b->SetDataValue(value);
                // A character the symbology cannot encode leaves the component as it was.
                if (b->IsLinear() && barcode::IsValidBarcodeText(b->BarType, markup::ToStoredText(value)) ==
                                         barcode::vrBadCharacter)
                    throw std::runtime_error("a character the symbology cannot encode");
            } catch (const std::exception& e) {
                refuse("value", QString::fromLocal8Bit(e.what()));
                blank = true;
            }
        }
        // The member-function pointer lets one loop store every add-on or carrier item and name it
        // in a refusal.
        struct Item {
            const TCustomData* current;
            void (TxBarcode::*store)(const TCustomData&);
            const char* name;
        };
        std::vector<Item> items;
        // Linear barcodes get one add-on item and MaxiCode three carrier items; other symbologies
        // get none.
        if (b->IsLinear())
            items.push_back({&b->AddOnItem, &TxBarcode::SetAddOnItem, "add-on"});
        else if (b->BarType == barcode::bcMaxiCode)
            items = {{&b->MaxiPostalItem, &TxBarcode::SetMaxiPostalItem, "postal code"},
                     {&b->MaxiCountryItem, &TxBarcode::SetMaxiCountryItem, "country code"},
                     {&b->MaxiServiceItem, &TxBarcode::SetMaxiServiceItem, "service class"}};
        for (const Item& item : items) {
            if (item.current->Origin != doDatasheet) continue;
            // The copy keeps the item's Origin and Expression; only Value is replaced by the row's
            // bound value.
            TCustomData merged = *item.current;
            merged.Value = sheet.BoundValueByName(merged.Expression, row);
            try {
                (b->*item.store)(merged);
            } catch (const std::exception& e) {
                refuse(item.name, QString::fromLocal8Bit(e.what()));
                blank = true;
            }
        }
        // Called for every barcode, so a row that merges cleanly clears a blank left by an earlier
        // row.
        b->SetSymbolBlank(blank);
    }
    return refusals;
}

QString DatasheetRowsProblem(const draw::TBaseCanvas& canvas, const TDatasheet& sheet) {
    QString message;
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        const draw::TBaseShape* shape = canvas.ShapeAt(i);
        if (!shape->IsDataBindable() || !shape->UsesDatasheet()) continue;
        if (const auto* b = dynamic_cast<const TxBarcode*>(shape)) {
            if (b->DataOrigin == doDatasheet) {
                const int r = sheet.FirstInvalidCode(b->BarType, b->DataExpression);
                // Each hit overwrites the message, so only the last object with a bad row is
                // reported.
                if (r >= 0)
                    message =
                        QStringLiteral("The code of line %1 in datasheet is an invalid code for barcode!")
                            .arg(r);
            }
            if (b->BarType == barcode::bcMaxiCode && b->MaxiPostalItem.Origin == doDatasheet &&
                (b->MaxiMode == barcode::cmMode2 || b->MaxiMode == barcode::cmMode3)) {
                const int r = firstRefusedPostalCode(*b, sheet);
                if (r >= 0)
                    message =
                        QStringLiteral("The postal code of line %1 in datasheet is an invalid postal code "
                                       "for MaxiCode!")
                            .arg(r);
            }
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
    // Without a finding, confirm is not called and the answer is true.
    return confirm(message + QStringLiteral(" Continue?"));
}

} // namespace quill::data
