#include "data/Merge.h"
#include "draw/BarcodeShape.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::draw;
using quill::data::TDatasheet;

namespace {

std::string figure() {
    return "<Figure Left='-1' Top='-0.5' Right='1' Bottom='0.5'/>";
}

std::string dataProperty(const std::string& value, const std::string& expr, int origin) {
    return "<DataProperty DataValue='" + value + "' DataExpression='" + expr + "' DataOrigin='" +
           std::to_string(origin) + "'/>";
}

TBaseShape* addBarcode(TBaseCanvas& canvas, const std::string& type, const std::string& data,
                       const std::string& items = {}, const std::string& property = {}) {
    return canvas.AppendShape(CreateShapeFromMarkup("<Barcode>" + figure() + data +
                                                        "<BarcodeProperty BarType='" + type + "'" + property +
                                                        ">" + items + "</BarcodeProperty></Barcode>",
                                                    &canvas));
}

// Columns Code, Pic, Zip with three rows.
void fill(TDatasheet& sheet, const QStringList& codes, const QStringList& pictures, const QStringList& zips) {
    ASSERT_TRUE(sheet.RenameColumn(1, "Code").isEmpty());
    ASSERT_TRUE(sheet.AddColumn("Pic").isEmpty());
    ASSERT_TRUE(sheet.AddColumn("Zip").isEmpty());
    sheet.FillDown(1, 1, codes);
    sheet.FillDown(2, 1, pictures);
    sheet.FillDown(3, 1, zips);
}

} // namespace

TEST(Merge, RowsReachEveryKindOfBoundObject) {
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png");
    {
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(png));
    }
    TDatasheet sheet;
    fill(sheet, {"CODE-1", "CODE-2", "bad#"}, {png, dir.filePath("missing.png"), png},
         {"12345", "54321", "1"});

    TBaseCanvas canvas;
    auto* code = static_cast<TxBarcode*>(addBarcode(canvas, "CODE39", dataProperty("X", "code", 1)));
    auto* addOn = static_cast<TxBarcode*>(addBarcode(canvas, "EAN13", dataProperty("590123412345", "", 0),
                                                     "<SuppCdeData Value='' Expression='Zip' Origin='1'/>"));
    auto* maxi = static_cast<TxBarcode*>(addBarcode(canvas, "MAXICODE", dataProperty("KEEP", "", 0),
                                                    "<MaxiPstData Value='' Expression='Zip' Origin='1'/>",
                                                    " MaxiMode='0'"));
    auto* missing =
        static_cast<TxBarcode*>(addBarcode(canvas, "CODE128", dataProperty("X", "NoSuchColumn", 1)));
    auto* text = static_cast<TText*>(canvas.AppendShape(
        CreateShapeFromMarkup("<Text>" + figure() + dataProperty("", " Code ", 1) + "</Text>", &canvas)));
    auto* picture = static_cast<TxPicture*>(canvas.AppendShape(
        CreateShapeFromMarkup("<Picture>" + figure() + dataProperty("", "PIC", 1) + "</Picture>", &canvas)));
    auto* fixed = static_cast<TText*>(canvas.AppendShape(
        CreateShapeFromMarkup("<Text>" + figure() + dataProperty("fixed", "Code", 0) + "</Text>", &canvas)));

    data::ApplyRow(canvas, sheet, 1);
    EXPECT_EQ(code->Linear().Code(), "CODE-1");
    EXPECT_EQ(addOn->AddOnItem.Value, "12345");
    EXPECT_EQ(addOn->Linear().SupplementalCode(), "12345");
    EXPECT_EQ(maxi->MaxiPostalItem.Value, "12345");
    EXPECT_EQ(maxi->MaxiCode().CarrierPostalCode(), "12345");
    EXPECT_EQ(maxi->DataValue, "KEEP");
    EXPECT_EQ(missing->DataValue, "");
    EXPECT_EQ(text->DataValue, "CODE-1");
    EXPECT_EQ(picture->Image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(fixed->DataValue, "fixed");

    // Row 2: the picture file is missing, so the previous picture stays.
    data::ApplyRow(canvas, sheet, 2);
    EXPECT_EQ(picture->Image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(code->Linear().Code(), "CODE-2");
    EXPECT_FALSE(code->SymbolBlank());
    // Row 3: '#' cannot be encoded in Code 39: that barcode prints nothing for the row (never
    // the last code it took) and the merge reports it; the other objects take the row.
    auto refusals = data::ApplyRow(canvas, sheet, 3);
    EXPECT_EQ(code->DataValue, "bad#");
    EXPECT_TRUE(code->SymbolBlank());
    EXPECT_EQ(text->DataValue, "bad#");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].Row, 3);
    EXPECT_EQ(refusals[0].ShapeIndex, 0);
    EXPECT_EQ(refusals[0].Item, "value");
    // Beyond the datasheet: empty values. An empty postal code is refused by the MaxiCode symbol:
    // it prints empty, the merge names the item and row, and the rest of the row is merged.
    refusals = data::ApplyRow(canvas, sheet, 99);
    EXPECT_EQ(text->DataValue, "");
    EXPECT_TRUE(maxi->SymbolBlank());
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].Row, 99);
    EXPECT_EQ(refusals[0].ShapeIndex, 2);
    EXPECT_EQ(refusals[0].Item, "postal code");
    EXPECT_TRUE(
        refusals[0].Message().startsWith("Row 99: the postal code of object 3 (MaxiCode) was refused"))
        << refusals[0].Message().toStdString();
    // A row the objects take again draws again.
    EXPECT_TRUE(data::ApplyRow(canvas, sheet, 1).empty());
    EXPECT_FALSE(code->SymbolBlank());
    EXPECT_FALSE(maxi->SymbolBlank());
}

TEST(Merge, PrePrintCheckReportsTheLastProblemFound) {
    TDatasheet sheet;
    fill(sheet, {"OK1", "OK2", "bad#"}, {"", "", ""}, {"1", "2", "3"});
    TBaseCanvas canvas;
    addBarcode(canvas, "CODE39", dataProperty("X", "Code", 1));
    addBarcode(canvas, "CODE128", dataProperty("X", "Code", 1)); // every row valid in Code 128
    EXPECT_EQ(data::DatasheetRowsProblem(canvas, sheet),
              "The code of line 3 in datasheet is an invalid code for barcode!");

    canvas.AppendShape(
        CreateShapeFromMarkup("<Picture>" + figure() + dataProperty("", "Pic", 1) + "</Picture>", &canvas));
    QString asked;
    EXPECT_FALSE(data::CheckDatasheetRows(canvas, sheet, [&](const QString& q) {
        asked = q;
        return false;
    }));
    EXPECT_EQ(asked, "The file of line 1 in datasheet does not exist! Continue?");

    TBaseCanvas clean;
    addBarcode(clean, "CODE128", dataProperty("X", "Code", 1));
    bool called = false;
    EXPECT_TRUE(data::CheckDatasheetRows(clean, sheet, [&](const QString&) { return called = true; }));
    EXPECT_FALSE(called);
}

TEST(Merge, CheckAndMergeSeeTheSameValue) {
    // A trailing blank passes the check (which trims) and must print the same code, not refuse
    // at the merge and leave the last row's symbol standing.
    TDatasheet sheet;
    fill(sheet, {"4006381333931 ", " 5901234123457", "40063813339x1"}, {}, {"12345", "", " 54321 "});
    TBaseCanvas canvas;
    auto* ean = static_cast<TxBarcode*>(addBarcode(canvas, "EAN13", dataProperty("", "Code", 1)));
    auto* maxi = static_cast<TxBarcode*>(addBarcode(canvas, "MAXICODE", dataProperty("KEEP", "", 0),
                                                    "<MaxiPstData Value='' Expression='Zip' Origin='1'/>",
                                                    " MaxiMode='0'"));

    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(data::ApplyRow(canvas, sheet, row).empty() || row == 2);
        EXPECT_EQ(ean->Linear().Code(), data::TDatasheet::BoundValue(sheet.CellUtf8(1, row)));
        EXPECT_FALSE(ean->SymbolBlank());
    }
    EXPECT_EQ(maxi->MaxiCode().CarrierPostalCode(), "12345");
    // Row 3: the check finds the bad character and the empty postal code of row 2 before
    // printing; the merge refuses both and blanks both symbols.
    EXPECT_EQ(data::DatasheetRowsProblem(canvas, sheet),
              "The postal code of line 2 in datasheet is an invalid postal code for MaxiCode!");
    const auto refusals = data::ApplyRow(canvas, sheet, 3);
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(ean->SymbolBlank());
    EXPECT_FALSE(maxi->SymbolBlank());
    EXPECT_EQ(maxi->MaxiCode().CarrierPostalCode(), "54321");
    canvas.TakeShape(1);
    EXPECT_EQ(data::DatasheetRowsProblem(canvas, sheet),
              "The code of line 3 in datasheet is an invalid code for barcode!");
}
