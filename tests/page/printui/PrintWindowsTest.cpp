// The print dialog and the preview window on the offscreen platform: captions, what the range
// choices store, the preview's sizes, zoom and placement, and a screenshot for the eye.

#include "data/DataFiles.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"
#include "page/PrintRange.h"
#include "page/ui/PreviewWindow.h"
#include "page/ui/PrintCommands.h"
#include "page/ui/PrintDialog.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::page;

namespace {

template <class T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A label with a barcode bound to "code" and a datasheet of `rows` rows; with `quantities` a
// TAG-QTY column holds them.
void makeDocument(project::TProjectDocument& doc, int rows, const std::vector<int>& quantities = {}) {
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    auto shape =
        draw::CreateShapeFromMarkup("<Barcode>\r\n<Figure Left='-1' Top='-0.4' Right='1' Bottom='0.4'/>"
                                    "<DataProperty DataValue='X' DataExpression='code' DataOrigin='1'/>"
                                    "<BarcodeProperty BarType='CODE128'></BarcodeProperty>\r\n</Barcode>",
                                    &doc.Canvas);
    ASSERT_NE(shape, nullptr);
    doc.Canvas.AppendShape(std::move(shape));
    std::string csv = quantities.empty() ? "code\n" : "code,TAG-QTY\n";
    for (int i = 1; i <= rows; ++i) {
        csv += "C-" + std::to_string(i);
        if (!quantities.empty()) csv += "," + std::to_string(quantities[static_cast<std::size_t>(i - 1)]);
        csv += "\n";
    }
    doc.Datasheet.ReplaceGrid(data::ParseDelimitedText(csv));
    doc.Datasheet.BuildPrintList();
    doc.Canvas.SetModified(false);
    doc.Datasheet.ClearModified();
}

} // namespace

TEST(PrintDialog, CaptionsAndChoicesFollowTheLabel) {
    project::TProjectDocument doc;
    makeDocument(doc, 25);
    TFM_Print dialog;
    dialog.Prepare(doc, true);
    EXPECT_EQ(dialog.windowTitle(), "Preview");
    EXPECT_EQ(child<QPushButton>(dialog, "BTN_Print")->text(), "Preview");
    EXPECT_EQ(child<QLabel>(dialog, "LAB_PageCount")->text(), "[ 3 pages]");
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBTN_AllPages")->isEnabled());
    dialog.Prepare(doc, false);
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(child<QPushButton>(dialog, "BTN_Print")->text(), "Print");
    auto* printers = child<QComboBox>(dialog, "CBX_Printer");
    if (!PrinterInstalled()) EXPECT_EQ(printers->currentText(), "No printers be found");
    QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/page"));
    dialog.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/page/print-dialog.png"));

    // A label without bound objects: only the quantity choice.
    project::TProjectDocument plain;
    project::ApplyLabelFrame(plain.Canvas, plain.PageInfo);
    dialog.Prepare(plain, false);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBTN_Quantity")->isChecked());
    for (const char* name : {"RBTN_AllPages", "RBTN_Pages", "RBTN_Rows", "SEDT_PageFrom", "SEDT_RowTo"})
        EXPECT_FALSE(child<QWidget>(dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QLabel>(dialog, "LAB_PageCount")->isHidden());
}

TEST(PrintDialog, ClosingStoresTheChoicesWhateverTheResult) {
    // TAG-QTY 1, 2, 0, 3: rows 2 to 4 are five labels starting at the first 2.
    project::TProjectDocument doc;
    makeDocument(doc, 4, {1, 2, 0, 3});
    TFM_Print dialog;
    dialog.Prepare(doc, false);
    child<QRadioButton>(dialog, "RBTN_Rows")->click();
    child<QSpinBox>(dialog, "SEDT_RowFrom")->setValue(2);
    child<QSpinBox>(dialog, "SEDT_RowTo")->setValue(4);
    child<QSpinBox>(dialog, "SEDT_Copies")->setValue(3);
    dialog.reject(); // Escape
    EXPECT_EQ(dialog.result(), TFM_Print::kResultClose);
    const TPageInfo& info = doc.PageInfo;
    EXPECT_EQ(info.RangeMode, rmRows);
    EXPECT_EQ(info.RangeFrom, 2);
    EXPECT_EQ(info.RangeTo, 4);
    EXPECT_EQ(info.LabelCount, 5);
    EXPECT_EQ(info.Copies, 3);
    EXPECT_EQ(info.FirstLabelIndex(doc.Datasheet.PrintList()), 1);

    // The choice persists to the next use; pages 2 to 3 of 6 entries at 12 a page select nothing.
    dialog.Prepare(doc, false);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBTN_Rows")->isChecked());
    child<QRadioButton>(dialog, "RBTN_Pages")->click();
    child<QSpinBox>(dialog, "SEDT_PageFrom")->setValue(2);
    child<QSpinBox>(dialog, "SEDT_PageTo")->setValue(3);
    child<QPushButton>(dialog, "BTN_PageSetup")->click();
    EXPECT_EQ(dialog.result(), TFM_Print::kResultPageSetup);
    EXPECT_EQ(info.RangeMode, rmPages);
    EXPECT_EQ(info.LabelCount, 0);
    EXPECT_FALSE(doc.Canvas.Modified());
}

TEST(Preview, PagesSizesZoomAndPlacement) {
    project::TProjectDocument doc;
    makeDocument(doc, 25);
    doc.PageInfo.RangeMode = rmAllPages;
    doc.PageInfo.LabelCount = 25;
    TFM_Preview preview;
    preview.resize(1324, 900);
    preview.show();
    preview.Prepare(doc, 0);
    auto* page = child<QSpinBox>(preview, "EDT_Page");
    EXPECT_EQ(page->minimum(), 1);
    EXPECT_EQ(page->maximum(), 3);
    // An A4 sheet at the offscreen screen's 96 pixels per inch.
    ASSERT_EQ(preview.logicalDpiX(), 96);
    EXPECT_EQ(preview.BaseSize(), QSize(794, 1123));

    auto* image = child<QLabel>(preview, "IMG_Preview");
    auto* shadow = child<QWidget>(preview, "SHP_SD");
    auto* box = child<QScrollArea>(preview, "SB_Preview");
    const QSize viewport = box->viewport()->size();
    // Taller than the box: at the top; narrower: centred across.
    EXPECT_EQ(image->pos(), QPoint(qRound((viewport.width() - 794) / 2.0), 0));
    EXPECT_EQ(shadow->geometry(), image->geometry().translated(3, 3));

    auto* scale = child<QComboBox>(preview, "CBX_Scale");
    EXPECT_EQ(scale->currentText(), "Actual Size");
    scale->setCurrentIndex(2); // Fit Width
    EXPECT_DOUBLE_EQ(preview.ScaleFor(2), (viewport.width() - 50.0) / 794);
    EXPECT_EQ(image->width(), qRound(794 * preview.ScaleFor(2)));
    scale->setCurrentIndex(5); // 20%
    EXPECT_EQ(image->size(), QSize(qRound(794 * 0.2), qRound(0.2 * 1123)));
    EXPECT_EQ(image->pos(), QPoint(qRound((viewport.width() - image->width()) / 2.0),
                                   qRound((viewport.height() - image->height()) / 2.0)));

    // Page 3 holds one label, in the first slot; the rest of the sheet is white.
    page->setValue(3);
    const QImage sheet = image->pixmap().toImage();
    const TLabelCell first = *doc.PageInfo.LabelCell(0), second = *doc.PageInfo.LabelCell(1);
    const auto darkIn = [&](const TLabelCell& cell) {
        int dark = 0;
        for (int y = qRound(cell.Y * 96); y < qRound((cell.Y + 1.5) * 96); ++y)
            for (int x = qRound(cell.X * 96); x < qRound((cell.X + 2.5) * 96); ++x)
                dark += qGray(sheet.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkIn(first), 200);
    EXPECT_EQ(darkIn(second), 0);
    EXPECT_FALSE(doc.Canvas.Modified());

    QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/page"));
    preview.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/page/preview.png"));
}

TEST(ExportPdf, WritesTheJobAndRefusesAnUnwritablePath) {
    project::TProjectDocument doc;
    makeDocument(doc, 14);
    doc.PageInfo.RangeMode = rmAllPages;
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(ExportPdf(doc, dir.filePath(QStringLiteral("labels.pdf")), &error)) << error.toStdString();
    QFile pdf(dir.filePath(QStringLiteral("labels.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 2);
    EXPECT_FALSE(ExportPdf(doc, dir.filePath(QStringLiteral("missing/labels.pdf")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing"))) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("labels.pdf")});
    EXPECT_FALSE(doc.Canvas.Modified());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
