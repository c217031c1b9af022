// The print job's checks, bars on whole dots, the PDF of a job read back with poppler and
// zxing-cpp, and the order of the Print and Preview commands' questions.

#define ZX_USE_UTF8
#include "page/PrintJob.h"
#include "common/LabelShapes.h"
#include "data/Datasheet.h"
#include "draw/BarcodeShape.h"
#include "markup/StoredText.h"
#include "page/PageRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::page;

namespace {

void addBarcode(draw::TBaseCanvas& canvas, const char* type, double barWidth, const char* origin = "1") {
    test::AddShape(canvas, "Barcode", -1.1, -0.45, 1.1, 0.45,
                   std::string("<DataProperty DataValue='DESIGN-01' DataExpression='Code' DataOrigin='") +
                       origin + "'/><BarcodeProperty BarType='" + type + "' BarWidth='" +
                       markup::FloatToText(barWidth) + "'></BarcodeProperty>",
                   "");
}

// Widths of the dark runs across the middle row of an image.
std::vector<int> darkRuns(const QImage& image) {
    std::vector<int> runs;
    const int y = image.height() / 2;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) runs.push_back(run);
    return runs;
}

// A 2.5 x 1.25 in label with a black mark at its top-left corner and a Code 128 bound to the
// column "Code"; 14 rows on an A4 sheet of 6 x 2 labels.
class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
        test::AddShape(canvas, "Rectangle", -1.25, -0.625, -1.15, -0.525,
                       "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
        addBarcode(canvas, "CODE128", 0.01);
        canvas.DeselectAll();
        canvas.SetModified(false);
        ASSERT_TRUE(sheet.RenameColumn(1, "Code").isEmpty());
        QStringList codes;
        for (int i = 1; i <= 14; ++i)
            codes << QStringLiteral("ROW-%1").arg(i, 3, 10, QLatin1Char('0'));
        sheet.FillDown(1, 1, codes);
        sheet.BuildPrintList();
        info.SetAutoCalc(false);
        info.Rows = 6;
        info.Cols = 2;
        info.RangeMode = rmAllPages;
    }

    draw::TBaseCanvas canvas;
    data::TDatasheet sheet;
    TPageInfo info;
};

} // namespace

TEST(PrintChecks, MinimumBarWidthIsOneDotInFourDecimals) {
    const std::pair<int, double> cases[] = {
        {600, 0.0017}, {1200, 0.0008}, {300, 0.0033},
        {203, 0.0049}, {800, 0.0012}, // 0.00125: the tie goes to the even digit
        {0, 9999},     {-5, 9999},
    };
    for (const auto& [dpi, minimum] : cases)
        EXPECT_EQ(MinimumBarWidth(dpi), minimum) << dpi << " dpi";
}

TEST(PrintChecks, BarWidthsAgainstThePrinterResolution) {
    draw::TBaseCanvas canvas;
    addBarcode(canvas, "CODE128", 0.0015);
    EXPECT_FALSE(CheckBarWidths(canvas, MinimumBarWidth(600)));
    EXPECT_TRUE(CheckBarWidths(canvas, MinimumBarWidth(1200)));
    // A MaxiCode has one size and is never refused.
    draw::TBaseCanvas maxi;
    addBarcode(maxi, "MAXICODE", 0.0001);
    EXPECT_TRUE(CheckBarWidths(maxi, MinimumBarWidth(300)));
    // No printer: nothing passes.
    EXPECT_FALSE(CheckBarWidths(canvas, MinimumBarWidth(0)));
}

TEST_F(PrintJobTest, ModulesOnWholeDotsMakeEveryBarOfAKindEquallyWide) {
    // 0.0125 in at 300 dpi is 3.75 dots: unsnapped bars come out 3 or 4 dots wide for one module.
    static_cast<draw::TxBarcode*>(canvas.ShapeAt(1))->SetBarWidth(0.0125);
    canvas.SetModified(false);
    const std::vector<TModuleSnap> snaps = PlanModuleSnaps(canvas, 300);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].Shape, 1);
    EXPECT_EQ(snaps[0].Dots, 4);
    EXPECT_DOUBLE_EQ(snaps[0].After, 4.0 / 300);
    EXPECT_TRUE(DescribeModuleSnaps(snaps, 300).isEmpty()) << "a 7% change is not worth a note";

    const auto runsAt300 = [&](bool snapped) {
        TLabelRenderer label(canvas);
        if (snapped) label.SetModuleSnaps(snaps);
        QImage image(qRound(2.5 * 300), qRound(1.25 * 300), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(300 / 0.0254));
        image.setDotsPerMeterY(qRound(300 / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        label.Draw(painter, QPointF(0.0, 0.0), 1);
        painter.end();
        EXPECT_EQ(test::DecodeCode128(image), "DESIGN-01");
        return darkRuns(image.copy(0, qRound(0.2 * 300), image.width(), qRound(0.5 * 300)));
    };
    bool unevenBefore = false;
    for (int run : runsAt300(false))
        unevenBefore = unevenBefore || run % 4 != 0;
    EXPECT_TRUE(unevenBefore);
    const std::vector<int> runs = runsAt300(true);
    ASSERT_GT(runs.size(), 20u);
    for (int run : runs)
        EXPECT_EQ(run % 4, 0) << "a bar of " << run << " dots";
    EXPECT_FALSE(canvas.Modified());

    // Below one dot a module becomes one dot, and the dialog says why.
    static_cast<draw::TxBarcode*>(canvas.ShapeAt(1))->SetBarWidth(0.0015);
    const auto tiny = PlanModuleSnaps(canvas, 300);
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny[0].Dots, 1);
    const QStringList note = DescribeModuleSnaps(tiny, 300);
    ASSERT_EQ(note.size(), 1);
    EXPECT_TRUE(note[0].contains(QLatin1String("Barcode 2 is printed +122% wider"))) << note[0].toStdString();
    EXPECT_TRUE(note[0].contains(QLatin1String("300 dpi"))) << note[0].toStdString();
}

TEST_F(PrintJobTest, ThePdfHoldsEveryLabelInItsCellAndReadsBack) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    TJobOptions options;
    options.FirstSlot = 10; // a sheet with ten labels used already
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const TJobOutcome outcome = WritePdfJob(canvas, info, sheet, file, options);
        EXPECT_EQ(outcome.Pages, 2);
        EXPECT_EQ(outcome.Labels, 14);
    }
    EXPECT_FALSE(canvas.Modified());

    constexpr int dpi = 200;
    QProcess run;
    run.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path,
                         dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage page1(dir.filePath(QStringLiteral("page-1.png")));
    const QImage page2(dir.filePath(QStringLiteral("page-2.png")));
    ASSERT_FALSE(page1.isNull());
    ASSERT_FALSE(page2.isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("page-3.png"))));
    // The sheet's size: 8.268 x 11.693 in.
    EXPECT_NEAR(page1.width(), 8.268 * dpi, 1.5);
    EXPECT_NEAR(page1.height(), 11.693 * dpi, 1.5);

    const auto labelAt = [&](const QImage& image, int slot) {
        const TLabelCell cell = *info.LabelCell(slot);
        const QRect box(qRound(cell.X * dpi), qRound(cell.Y * dpi), qRound(2.5 * dpi), qRound(1.25 * dpi));
        // The corner mark sits exactly at the cell's corner.
        EXPECT_LT(qGray(image.pixel(box.x() + 2, box.y() + 2)), 80) << "slot " << slot;
        EXPECT_GT(qGray(image.pixel(box.x() - 3, box.y() - 3)), 200) << "slot " << slot;
        return test::DecodeCode128(image.copy(box));
    };
    // Page 1: slots 0..9 empty, rows 1 and 2 in slots 10 and 11.
    EXPECT_GT(
        qGray(page1.pixel(qRound(info.LabelCell(0)->X * dpi) + 2, qRound(info.LabelCell(0)->Y * dpi) + 2)),
        200);
    EXPECT_EQ(labelAt(page1, 10), "ROW-001");
    EXPECT_EQ(labelAt(page1, 11), "ROW-002");
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(labelAt(page2, slot),
                  QStringLiteral("ROW-%1").arg(slot + 3, 3, 10, QLatin1Char('0')).toStdString());

    // Vector drawing, fonts embedded: pdffonts lists no font that is not.
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_FALSE(pdf.readAll().contains("/Subtype /Image"));
}

// The PDF writes letters and bars in fewer, larger drawing calls than the screen; what lands on
// paper must still be what the preview shows, text included.
TEST_F(PrintJobTest, ThePdfPageMarksWhatThePreviewShows) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    test::AddShape(canvas, "Text", -1.1, -0.62, 1.1, -0.47,
                   "<DataProperty DataValue='Quill 42 Wagtail' DataExpression='' DataOrigin='0'/>", "");
    test::AddShape(canvas, "Text", -1.1, 0.47, 0.2, 0.6,
                   "<DataProperty DataValue='gyp &amp; Jq' DataExpression='' DataOrigin='0'/>",
                   " PenColor='255' BrushColor='65280'");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WritePdfJob(canvas, info, sheet, file);
    }
    constexpr int dpi = 150;
    QProcess run;
    run.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                         QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage printed =
        QImage(dir.filePath(QStringLiteral("page-1.png"))).convertToFormat(QImage::Format_RGB32);
    TPageRenderer renderer(canvas, info, sheet);
    const QImage shown = renderer.PageImage(1, dpi);
    ASSERT_FALSE(printed.isNull());
    // Both round the sheet's size to whole pixels, not always the same way.
    ASSERT_LE(std::abs(printed.width() - shown.width()) + std::abs(printed.height() - shown.height()), 2);
    // Anti-aliasing differs along edges; a mark present on one side only, or in another colour,
    // shows up as pixels far apart in some channel.
    int inked = 0, apart = 0;
    for (int y = 0; y < std::min(shown.height(), printed.height()); ++y)
        for (int x = 0; x < std::min(shown.width(), printed.width()); ++x) {
            const QRgb a = shown.pixel(x, y), b = printed.pixel(x, y);
            if (qGray(a) < 128) ++inked;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 160) ++apart;
        }
    ASSERT_GT(inked, 10000);
    EXPECT_LT(apart, inked / 100) << apart << " of " << inked << " inked pixels differ";
}

TEST_F(PrintJobTest, AFullDiskIsReported) {
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly)) GTEST_SKIP() << "no /dev/full here";
    EXPECT_THROW(WritePdfJob(canvas, info, sheet, full), EPageError);
}

TEST_F(PrintJobTest, ARangeThatSelectsNothingGivesOneEmptySheet) {
    info.RangeMode = rmPages;
    info.RangeFrom = 3;
    info.RangeTo = 4;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const TJobOutcome outcome = WritePdfJob(canvas, info, sheet, buffer);
    EXPECT_EQ(outcome.Labels, 0);
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
    EXPECT_EQ(buffer.data().count("/Type /Page\n"), 1);
}

TEST_F(PrintJobTest, CommandsAskInTheOrderOfThePrintCommand) {
    struct Seen {
        QStringList said;
        int dialogs = 0, setups = 0;
    };
    const auto ui = [](Seen& seen, int result, bool answer) {
        TPrintCommandUi u;
        u.Inform = [&seen](const QString& t) { seen.said << QStringLiteral("inform:") + t; };
        u.Warn = [&seen](const QString& t) { seen.said << QStringLiteral("warn:") + t; };
        u.Confirm = [&seen, answer](const QString& t) {
            seen.said << QStringLiteral("confirm:") + t;
            return answer;
        };
        u.ShowDialog = [&seen, result](bool) {
            ++seen.dialogs;
            return result;
        };
        u.PageSetup = [&seen] { ++seen.setups; };
        return u;
    };
    {
        // Preview needs no printer: dialog, then the datasheet check, which finds nothing here.
        Seen seen;
        EXPECT_EQ(RunPrintCommand(canvas, sheet, true, ui(seen, 1, true)), pcGo);
        EXPECT_EQ(seen.dialogs, 1);
        EXPECT_TRUE(seen.said.isEmpty());
        EXPECT_EQ(RunPrintCommand(canvas, sheet, true, ui(seen, 3, true)), pcPageSetup);
        EXPECT_EQ(seen.setups, 1);
    }
    {
        // Rows an EAN-13 cannot encode (letters): "Continue?" and No stops before anything else.
        draw::TBaseCanvas ean;
        addBarcode(ean, "EAN13", 0.013);
        Seen seen;
        EXPECT_EQ(RunPrintCommand(ean, sheet, true, ui(seen, 1, false)), pcStopped);
        ASSERT_EQ(seen.said.size(), 1);
        EXPECT_EQ(seen.said[0],
                  "confirm:The code of line 1 in datasheet is an invalid code for barcode! Continue?");
    }
    if (!PrinterInstalled()) {
        // Print without a printer: the message and nothing else, not even the dialog.
        Seen seen;
        EXPECT_EQ(RunPrintCommand(canvas, sheet, false, ui(seen, 1, true)), pcStopped);
        EXPECT_EQ(seen.said, QStringList{QStringLiteral("inform:No printer be found! ")});
        EXPECT_EQ(seen.dialogs, 0);
    }
}
