// Pages of a print job painted with the label and page renderers: labels read back by zxing-cpp
// from the page image, the canvas being edited left exactly as it was, PDF pages, preview sizes.

#define ZX_USE_UTF8
#include "page/PageRenderer.h"
#include "common/LabelShapes.h"
#include "data/Datasheet.h"
#include "data/Merge.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::page;

namespace {

constexpr int kDpi = 300;

// A 2.5 x 1.25 in label with a black mark near its top-left corner and a Code 128 barcode bound
// to the column "Code"; three rows printed 2, 1 and 3 times; a 6 x 3.5 in sheet of 2 x 2 labels.
class PageRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
        test::AddShape(canvas, "Rectangle", -1.2, -0.6, -1.1, -0.5,
                       "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
        test::AddShape(canvas, "Barcode", -1, -0.45, 1, 0.45,
                       "<DataProperty DataValue='DESIGN-01' DataExpression='Code' DataOrigin='1'/>"
                       "<BarcodeProperty BarType='CODE128'></BarcodeProperty>",
                       "");
        canvas.DeselectAll();
        canvas.SetModified(false);

        ASSERT_TRUE(sheet.RenameColumn(1, "Code").isEmpty());
        ASSERT_TRUE(sheet.AddColumn("TAG-QTY").isEmpty());
        sheet.FillDown(1, 1, {"ROW-1", "ROW-22", "ROW-333"});
        sheet.FillDown(2, 1, {"2", "1", "3"});
        sheet.BuildPrintList();

        info.PaperWidth = 6;
        info.PaperHeight = 3.5f;
        info.MarginLeft = info.MarginTop = info.MarginRight = info.MarginBottom = 0.25f;
        info.LabelWidth = 2.5f;
        info.LabelHeight = 1.25f;
        info.HStyle = info.VStyle = 0;
        info.HSpace = info.VSpace = 0.25f;
        info.SetAutoCalc(false);
        info.Rows = 2;
        info.Cols = 2;
        info.RangeMode = rmAllPages;
    }

    draw::TBaseShape& barcode() { return *canvas.ShapeAt(1); }

    // What each label of a page image holds, read from its cell.
    std::vector<std::string> decodedLabels(TPageRenderer& renderer, int page) {
        const QImage image = renderer.PageImage(page, kDpi);
        EXPECT_FALSE(image.isNull());
        std::vector<std::string> out;
        for (const TPageLabel& label : renderer.Labels(page)) {
            const QRect cell(qRound(label.Cell.X * kDpi), qRound(label.Cell.Y * kDpi), qRound(2.5 * kDpi),
                             qRound(1.25 * kDpi));
            out.push_back(test::DecodeCode128(image.copy(cell)));
            // The mark 0.1 in right of and 0.075 in below the label's corner.
            EXPECT_LT(qGray(image.pixel(cell.x() + qRound(0.1 * kDpi), cell.y() + qRound(0.075 * kDpi))), 60)
                << "label " << label.Index;
        }
        return out;
    }

    draw::TBaseCanvas canvas;
    data::TDatasheet sheet;
    TPageInfo info;
};

} // namespace

TEST_F(PageRendererTest, PagesCarryEachRowAndLeaveTheEditedLabelAlone) {
    const std::string before = canvas.CanvasStreamText();
    const QRectF bounds = barcode().Bounds;

    TPageRenderer renderer(canvas, info, sheet);
    ASSERT_EQ(renderer.PageCount(), 2);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(decodedLabels(renderer, 1), (Texts{"ROW-1", "ROW-1", "ROW-22", "ROW-333"}));
    EXPECT_EQ(decodedLabels(renderer, 2), (Texts{"ROW-333", "ROW-333"}));
    // Once per run of equal rows, across the page break too.
    EXPECT_EQ(renderer.Label().MergeCount(), 3);

    EXPECT_EQ(canvas.CanvasStreamText(), before);
    EXPECT_FALSE(canvas.Modified());
    EXPECT_EQ(barcode().Bounds, bounds);
    EXPECT_EQ(sheet.Cell(1, 1), "ROW-1");

    // What the copy spares the canvas: a merge outside printing refits the barcode to the new
    // value and marks the label modified.
    data::ApplyRow(canvas, sheet, 3);
    EXPECT_TRUE(canvas.Modified());
    EXPECT_NE(barcode().Bounds, bounds);
}

TEST_F(PageRendererTest, QuantityDrawsTheLabelAsDesigned) {
    TPageRenderer renderer(canvas, info, sheet);
    ASSERT_EQ(decodedLabels(renderer, 2).size(), 2u);
    // The copy showed row 3 last; the label as designed comes back.
    info.RangeMode = rmQuantity;
    info.LabelCount = 3;
    EXPECT_EQ(renderer.PageCount(), 1);
    EXPECT_EQ(decodedLabels(renderer, 1), (std::vector<std::string>(3, "DESIGN-01")));
    EXPECT_EQ(renderer.Label().Row(), 0);
}

TEST_F(PageRendererTest, ARangeThatSelectsNothingGivesAnEmptySheet) {
    info.RangeMode = rmRows;
    info.RangeFrom = 9;
    info.RangeTo = 9;
    TPageRenderer renderer(canvas, info, sheet);
    EXPECT_EQ(renderer.PageCount(), 0);
    QImage image = renderer.PageImage(1, 50);
    ASSERT_EQ(image.size(), QSize(300, 175));
    QImage white(image.size(), image.format());
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
    QPainter painter(&image);
    EXPECT_EQ(renderer.PaintPage(painter, 1), 0);
}

TEST_F(PageRendererTest, ZoomAndPlacementFollowTheArguments) {
    // At half size with the sheet 1 in from the image's corner, label 0's mark lands at
    // 1 + (0.25 + 0.1) / 2 in across and 1 + (0.25 + 0.075) / 2 in down.
    TPageRenderer renderer(canvas, info, sheet);
    QImage image(5 * kDpi, 3 * kDpi, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_EQ(renderer.PaintPage(painter, 1, QPointF(1, 1), 0.5f), 4);
    }
    const auto at = [&](double x, double y) {
        return qGray(image.pixel(qRound(x * kDpi), qRound(y * kDpi)));
    };
    EXPECT_LT(at(1 + 0.35 / 2, 1 + 0.325 / 2), 60);
    EXPECT_LT(at(1 + 3.1 / 2, 1 + 0.325 / 2), 60);   // label 1, a cell 2.75 in further right
    EXPECT_GT(at(0.35, 0.325), 200);                 // where the mark would be without the offset
    EXPECT_GT(at(1 + 2.65 / 2, 1 + 0.325 / 2), 200); // right of the barcode, inside label 0
}

TEST_F(PageRendererTest, TheJobGoesToPdfOnePagePerSheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath("job.pdf");
    {
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QSizeF(6, 3.5), QPageSize::Inch, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        TPageRenderer renderer(canvas, info, sheet);
        renderer.PaintJob(painter, pdf);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2)
        << "pages";
    EXPECT_FALSE(canvas.Modified());
}

TEST(PageImage, ScreenSizedSheetsRoundAsThePreviewDoes) {
    draw::TBaseCanvas canvas;
    data::TDatasheet sheet;
    TPageInfo info;
    TPageRenderer renderer(canvas, info, sheet);
    EXPECT_EQ(renderer.PageImage(1, 96).size(), QSize(794, 1123));
    TPageInfo reopened;
    reopened.CopyFrom(info); // the stream keeps two decimals: 8.27 x 11.69 in
    TPageRenderer again(canvas, reopened, sheet);
    EXPECT_EQ(again.PageImage(1, 96).size(), QSize(794, 1122));
    // A sheet no memory holds gives no picture rather than a crash.
    reopened.PaperWidth = 1e6f;
    EXPECT_TRUE(again.PageImage(1, 96).isNull());
}
