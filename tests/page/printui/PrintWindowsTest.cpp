// The print dialog and the preview window on the offscreen platform: captions, what the range
// choices store, the preview's sizes, zoom and placement, and a screenshot for the eye.

#define ZX_USE_UTF8
#include "common/LabelShapes.h"
#include "common/SqliteFiles.h"
#include "data/DataFiles.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "markup/StoredText.h"
#include "page/PrintRange.h"
#include "page/ui/PreviewWindow.h"
#include "page/ui/PrintCommands.h"
#include "page/ui/PrintDialog.h"
#include "page/ui/PromptDialog.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::page;

namespace {

// Finds a widget by object name and records a failure that names it when none is found.
template <class T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A label with a barcode bound to "code" and a datasheet of `rows` rows; with `quantities` a
// TAG-QTY column holds them.
void makeDocument(project::TProjectDocument& doc, int rows, const std::vector<int>& quantities = {}) {
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    // Barcode shape 2 × 0.8 units centred on the label, taking its value from the datasheet column
    // "code" through DataExpression.
    auto shape =
        draw::CreateShapeFromMarkup("<Barcode>\r\n<Figure Left='-1' Top='-0.4' Right='1' Bottom='0.4'/>"
                                    "<DataProperty DataValue='X' DataExpression='code' DataOrigin='1'/>"
                                    "<BarcodeProperty BarType='CODE128'></BarcodeProperty>\r\n</Barcode>",
                                    &doc.Canvas);
    ASSERT_NE(shape, nullptr);
    doc.Canvas.AppendShape(std::move(shape));
    // Rows are C-1 … C-rows. With quantities, row i takes quantities[i-1], so the vector needs at
    // least `rows` entries.
    std::string csv = quantities.empty() ? "code\n" : "code,TAG-QTY\n";
    for (int i = 1; i <= rows; ++i) {
        csv += "C-" + std::to_string(i);
        if (!quantities.empty()) csv += "," + std::to_string(quantities[static_cast<std::size_t>(i - 1)]);
        csv += "\n";
    }
    doc.Datasheet.ReplaceGrid(data::ParseDelimitedText(csv));
    // The print list is rebuilt from the new grid. Then both modified flags are cleared, so tests
    // can assert that printing marks nothing as changed.
    doc.Datasheet.BuildPrintList();
    doc.Canvas.SetModified(false);
    doc.Datasheet.ClearModified();
}

} // namespace

TEST(PrintDialog, CaptionsAndChoicesFollowTheLabel) {
    project::TProjectDocument doc;
    makeDocument(doc, 25);
    TFM_Print dialog;
    // `true` asks for the preview captions; the `false` call below switches the same dialog to
    // printing.
    dialog.Prepare(doc, true);
    EXPECT_EQ(dialog.windowTitle(), "Preview");
    EXPECT_EQ(child<QPushButton>(dialog, "BTN_Print")->text(), "Preview");
    // 25 rows at 12 labels a page: 12 + 12 + 1 fills 3 pages.
    EXPECT_EQ(child<QLabel>(dialog, "LAB_PageCount")->text(), "[ 3 pages]");
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBTN_AllPages")->isEnabled());
    dialog.Prepare(doc, false);
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(child<QPushButton>(dialog, "BTN_Print")->text(), "Print");
    auto* printers = child<QComboBox>(dialog, "CBX_Printer");
    // Only checked when no printer is installed, because real printer names vary by machine.
    if (!PrinterInstalled()) EXPECT_EQ(printers->currentText(), "No printers be found");
    QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/page"));
    // Saved for a person to look at; nothing compares it.
    dialog.grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/page/print-dialog.png"));

    // A label without bound objects: only the quantity choice.
    project::TProjectDocument plain;
    project::ApplyLabelFrame(plain.Canvas, plain.PageInfo);
    dialog.Prepare(plain, false);
    // With nothing bound to data, the quantity choice is selected and the page and row ranges are
    // disabled.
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
    // Escape closes the dialog, yet the range, copies and label count are still stored into the
    // document's PageInfo.
    dialog.reject(); // Escape
    EXPECT_EQ(dialog.result(), TFM_Print::kResultClose);
    const TPageInfo& info = doc.PageInfo;
    EXPECT_EQ(info.RangeMode, rmRows);
    EXPECT_EQ(info.RangeFrom, 2);
    EXPECT_EQ(info.RangeTo, 4);
    EXPECT_EQ(info.LabelCount, 5);
    EXPECT_EQ(info.Copies, 3);
    // Row 2's first label follows row 1's single label, so its 0-based index is 1.
    EXPECT_EQ(info.FirstLabelIndex(doc.Datasheet.PrintList()), 1);

    // The choice persists to the next use; pages 2 to 3 of 6 entries at 12 a page select nothing.
    dialog.Prepare(doc, false);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBTN_Rows")->isChecked());
    child<QRadioButton>(dialog, "RBTN_Pages")->click();
    child<QSpinBox>(dialog, "SEDT_PageFrom")->setValue(2);
    child<QSpinBox>(dialog, "SEDT_PageTo")->setValue(3);
    // Page Setup also closes the dialog with its own result and stores the choices. The 6 entries
    // (1 + 2 + 0 + 3) fit on page 1, so pages 2 to 3 count 0 labels.
    child<QPushButton>(dialog, "BTN_PageSetup")->click();
    EXPECT_EQ(dialog.result(), TFM_Print::kResultPageSetup);
    EXPECT_EQ(info.RangeMode, rmPages);
    EXPECT_EQ(info.LabelCount, 0);
    // None of these choices marks the canvas as modified.
    EXPECT_FALSE(doc.Canvas.Modified());
}

TEST(PrintDialog, OnlyALabelThatCountsRowsReadsTheRestOfAQuery) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 3 fetch blocks, so the first read cannot return every row: 256 pages × 12 labels.
    const int rows = 3 * data::TDatasheet::kFetchBlock; // 256 pages of 12
    const QString db = dir.filePath(QStringLiteral("numbers.db"));
    test::WriteSqlite(db,
                      {"CREATE TABLE numbers (n INTEGER)",
                       QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                                      "n < %1) INSERT INTO numbers SELECT n FROM s")
                           .arg(rows)});
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        project::TProjectDocument doc;
        // The bound case adds the barcode label; its one CSV row is then replaced by the query
        // connected below.
        if (bound) makeDocument(doc, 1);
        doc.Datasheet.ConnectQuery(QStringLiteral("Driver=QSQLITE;Database=") + db,
                                   QStringLiteral("SELECT 'C-' || n AS code FROM numbers ORDER BY n"));
        // After connecting, only part of the query has been read, and CanFetchMore confirms that
        // rows remain.
        doc.Datasheet.UpdatePrintList();
        ASSERT_TRUE(doc.Datasheet.CanFetchMore());
        TFM_Print dialog;
        dialog.Prepare(doc, false);
        if (bound) child<QRadioButton>(dialog, "RBTN_AllPages")->click();
        dialog.reject();
        // Only a label with bound data makes the dialog read the remaining rows to count pages;
        // the plain label leaves the query partly read.
        EXPECT_EQ(doc.Datasheet.CanFetchMore(), !bound);
        if (bound) {
            EXPECT_EQ(child<QLabel>(dialog, "LAB_PageCount")->text(), "[ 256 pages]");
            EXPECT_EQ(doc.PageInfo.LabelCount, rows);
        }
    }
}

TEST(Preview, PagesSizesZoomAndPlacement) {
    project::TProjectDocument doc;
    makeDocument(doc, 25);
    // The range is set directly, so no print dialog is needed for this test.
    doc.PageInfo.RangeMode = rmAllPages;
    doc.PageInfo.LabelCount = 25;
    TFM_Preview preview;
    preview.resize(1324, 900);
    // Shown so the layout gives the scroll area's viewport its real size; the placement checks
    // depend on it.
    preview.show();
    preview.Prepare(doc, 0);
    auto* page = child<QSpinBox>(preview, "EDT_Page");
    EXPECT_EQ(page->minimum(), 1);
    EXPECT_EQ(page->maximum(), 3);
    // An A4 sheet at the offscreen screen's 96 pixels per inch.
    ASSERT_EQ(preview.logicalDpiX(), 96);
    // A4 is 8.268 × 11.693 inches. At 96 dpi that is 793.7 × 1122.5, which rounds to 794 × 1123.
    EXPECT_EQ(preview.BaseSize(), QSize(794, 1123));

    auto* image = child<QLabel>(preview, "IMG_Preview");
    auto* shadow = child<QWidget>(preview, "SHP_SD");
    auto* box = child<QScrollArea>(preview, "SB_Preview");
    const QSize viewport = box->viewport()->size();
    // Taller than the box: at the top; narrower: centred across.
    EXPECT_EQ(image->pos(), QPoint(qRound((viewport.width() - 794) / 2.0), 0));
    // The shadow widget sits 3 pixels right of and below the page image, with the same size.
    EXPECT_EQ(shadow->geometry(), image->geometry().translated(3, 3));

    auto* scale = child<QComboBox>(preview, "CBX_Scale");
    EXPECT_EQ(scale->currentText(), "Actual Size");
    scale->setCurrentIndex(2); // Fit Width
    // Fit Width scales the page to the viewport width minus 50 pixels.
    EXPECT_DOUBLE_EQ(preview.ScaleFor(2), (viewport.width() - 50.0) / 794);
    EXPECT_EQ(image->width(), qRound(794 * preview.ScaleFor(2)));
    scale->setCurrentIndex(5); // 20%
    // At 20%: 794 × 0.2 = 158.8 → 159 and 1123 × 0.2 = 224.6 → 225. The page is then smaller than
    // the viewport both ways and centred both ways.
    EXPECT_EQ(image->size(), QSize(qRound(794 * 0.2), qRound(0.2 * 1123)));
    EXPECT_EQ(image->pos(), QPoint(qRound((viewport.width() - image->width()) / 2.0),
                                   qRound((viewport.height() - image->height()) / 2.0)));

    // Page 3 holds one label, in the first slot; the rest of the sheet is white.
    page->setValue(3);
    const QImage sheet = image->pixmap().toImage();
    const TLabelCell first = *doc.PageInfo.LabelCell(0), second = *doc.PageInfo.LabelCell(1);
    // Counts pixels darker than mid-grey in a 2.5 × 1.5 inch box at the cell's origin. The pixmap
    // is read at 96 pixels per inch even though the view is at 20%.
    const auto darkIn = [&](const TLabelCell& cell) {
        int dark = 0;
        for (int y = qRound(cell.Y * 96); y < qRound((cell.Y + 1.5) * 96); ++y)
            for (int x = qRound(cell.X * 96); x < qRound((cell.X + 2.5) * 96); ++x)
                dark += qGray(sheet.pixel(x, y)) < 128;
        return dark;
    };
    // The barcode gives well over 200 dark pixels; the empty second slot must give none.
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
    // 14 rows fill 12 + 2, so 2 pages. The trailing newline keeps "/Type /Pages" out of the count.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 2);
    // Writing into a folder that does not exist fails with an error naming the folder. No other
    // file, hidden ones included, is left beside the earlier PDF.
    EXPECT_FALSE(ExportPdf(doc, dir.filePath(QStringLiteral("missing/labels.pdf")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing"))) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("labels.pdf")});
    EXPECT_FALSE(doc.Canvas.Modified());
}

namespace {

// A label whose text takes the column "code", with a text and a Code 128 that prompt when printing
// (hints "Lot" and "Serial number"); `rows` datasheet rows.
void makePromptedDocument(project::TProjectDocument& doc, int rows) {
    doc.PageInfo.CR = 0; // square corners: the corner mark is not clipped away
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    // A small black square in the label's top-left corner (the label spans -1.25 … 1.25 × -0.75 …
    // 0.75). cellCodes reads it as proof that a label was drawn in a cell.
    test::AddShape(doc.Canvas, "Rectangle", -1.25, -0.75, -1.15, -0.65,
                   "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
    test::AddShape(doc.Canvas, "Text", -1.1, -0.7, 0, -0.5,
                   "<DataProperty DataValue='x' DataExpression='code' DataOrigin='1'/>"
                   "<TextProperty DrawStyle='1'/>");
    // This text and the barcode carry DataValue 'Prompt', with their hints in DataExpression.
    test::AddShape(doc.Canvas, "Text", 0.1, -0.7, 1.2, -0.5,
                   "<DataProperty DataValue='Prompt' DataExpression='Lot' DataOrigin='3'/>"
                   "<TextProperty DrawStyle='1'/>");
    test::AddShape(doc.Canvas, "Barcode", -1.1, -0.4, 1.1, 0.6,
                   "<DataProperty DataValue='Prompt' DataExpression='Serial number' DataOrigin='3'/>"
                   "<BarcodeProperty BarType='CODE128' BarWidth='0.02'/>");
    std::string csv = "code\n";
    for (int i = 1; i <= rows; ++i)
        csv += "C-" + std::to_string(i) + "\n";
    doc.Datasheet.ReplaceGrid(data::ParseDelimitedText(csv));
    doc.Datasheet.BuildPrintList();
    doc.Canvas.DeselectAll();
    doc.Canvas.SetModified(false);
    doc.Datasheet.ClearModified();
}

// The Code 128 of each of the first `cells` label cells of a sheet picture at `dpi`; "<empty>"
// where the corner mark is missing.
std::vector<std::string> cellCodes(const project::TProjectDocument& doc, const QImage& sheet, int dpi,
                                   int cells) {
    std::vector<std::string> codes;
    for (int slot = 0; slot < cells; ++slot) {
        const TLabelCell cell = *doc.PageInfo.LabelCell(slot);
        const QRect box(qRound(cell.X * dpi), qRound(cell.Y * dpi), qRound(2.5 * dpi), qRound(1.5 * dpi));
        // Samples 2 pixels inside the cell's corner; anything darker than 80 grey counts as the
        // corner mark. Only marked cells are cropped and decoded.
        const bool marked = qGray(sheet.pixel(box.x() + 2, box.y() + 2)) < 80;
        codes.push_back(marked ? test::DecodeCode128(sheet.copy(box)) : std::string("<empty>"));
    }
    return codes;
}

// Puts the prompt hook back after a test replaced it.
struct HookGuard {
    TPromptHook saved = PromptHook();
    ~HookGuard() {
        PromptHook() = saved;
        RememberedAnswers().clear();
    }
};

} // namespace

TEST(PromptCommands, PreviewAsksOncePerJobAndEveryPageShowsTheAnswers) {
    HookGuard guard;
    project::TProjectDocument doc;
    makePromptedDocument(doc, 14);
    TFM_Print dialog;
    TFM_Preview preview;
    preview.resize(1000, 800);
    std::vector<std::vector<std::string>> pages;
    std::vector<TPromptField> seen;
    int asked = 0;
    // Stands in for the prompt dialog: it counts calls, keeps the fields it was offered and fills
    // in both answers. Returning true lets the job go on.
    PromptHook() = [&](QWidget*, std::vector<TPromptField>& fields) {
        ++asked;
        seen = fields;
        fields[0].Value = QStringLiteral("LOT-7");
        fields[1].Value = QStringLiteral("S42");
        // Once the preview is up: both pages, then close it.
        QTimer::singleShot(0, &preview, [&] {
            auto* image = preview.findChild<QLabel*>(QStringLiteral("IMG_Preview"));
            pages.push_back(cellCodes(doc, image->pixmap().toImage(), 96, 12));
            preview.findChild<QSpinBox*>(QStringLiteral("EDT_Page"))->setValue(2);
            // Page 2 holds 14 - 12 = 2 labels, so its third cell must read "<empty>".
            pages.push_back(cellCodes(doc, image->pixmap().toImage(), 96, 3));
            preview.accept();
        });
        return true;
    };
    const auto runPreview = [&] {
        // Queued so the clicks land after PreviewCommand has shown the dialog: All Pages, then the
        // button that opens the preview.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QRadioButton*>(QStringLiteral("RBTN_AllPages"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("BTN_Print"))->click();
        });
        PreviewCommand(nullptr, dialog, preview, doc, [] {});
    };
    runPreview();
    // One question per job, even though the preview shows two pages.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Hint, "Lot");
    EXPECT_EQ(seen[1].Hint, "Serial number");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::vector<std::string>(12, "S42"));
    EXPECT_EQ(pages[1], (std::vector<std::string>{"S42", "S42", "<empty>"}));

    // The next job offers the last answers; Cancel stops it before the preview.
    PromptHook() = [&](QWidget*, std::vector<TPromptField>& fields) {
        ++asked;
        seen = fields;
        // Returning false acts as Cancel for the whole job.
        return false;
    };
    runPreview();
    EXPECT_EQ(asked, 2);
    // The second job offers the answers given in the first.
    EXPECT_EQ(seen[0].Value, "LOT-7");
    EXPECT_EQ(seen[1].Value, "S42");
    EXPECT_EQ(pages.size(), 2u);
    // With the prompt cancelled the preview never opens, so no page was read.
    EXPECT_FALSE(preview.isVisible());

    EXPECT_FALSE(doc.Canvas.Modified());
    EXPECT_FALSE(doc.Datasheet.Modified());
    // The answers are not written into the shapes: both prompting shapes still hold 'Prompt', and
    // the document stays unmodified.
    for (const int shape : {2, 3})
        EXPECT_EQ(static_cast<const draw::TDataBindRectShape*>(doc.Canvas.ShapeAt(shape))->DataValue,
                  "Prompt");
}

TEST(PromptCommands, ExportPdfTakesTheAnswersOnEveryLabel) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // pdftoppm turns the PDF into pictures that cellCodes can read; without it the test is
    // skipped, not failed.
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    HookGuard guard;
    project::TProjectDocument doc;
    makePromptedDocument(doc, 5);
    doc.PageInfo.RangeMode = rmAllPages;
    int asked = 0;
    PromptHook() = [&](QWidget*, std::vector<TPromptField>& fields) {
        ++asked;
        fields[0].Value = QStringLiteral("LOT-9");
        fields[1].Value = QStringLiteral("S77");
        return true;
    };
    // As the main window's Export PDF does it.
    TPromptAnswers answers;
    // The answers are gathered once and then passed to ExportPdf, as below.
    ASSERT_TRUE(AskPrompts(nullptr, doc.Canvas, answers));
    EXPECT_EQ(asked, 1);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(ExportPdf(doc, dir.filePath(QStringLiteral("labels.pdf")), &error, 0, answers))
        << error.toStdString();
    QProcess run;
    // Renders each page at 200 dpi as "page-N.png" in the same folder. cellCodes is called with
    // the same 200.
    run.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                         dir.filePath(QStringLiteral("labels.pdf")), dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // 5 rows fill 5 cells, so the sixth cell has no label.
    EXPECT_EQ(cellCodes(doc, QImage(dir.filePath(QStringLiteral("page-1.png"))), 200, 6),
              (std::vector<std::string>{"S77", "S77", "S77", "S77", "S77", "<empty>"}));
    EXPECT_FALSE(doc.Canvas.Modified());
}

TEST(PromptDialog, OneLinePerHintPrefilledAndAnswered) {
    std::vector<TPromptField> fields{{QStringLiteral("Lot <b>&number</b>"), QStringLiteral("L-1"), {0}},
                                     {QStringLiteral("Serial number"), QString(), {1, 2}}};
    // Queued so it runs while Ask's modal dialog is open; Ask returns after the click on OK.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Prompt when printing");
        auto* first = dialog->findChild<QLineEdit*>(QStringLiteral("EDT_Prompt1"));
        auto* second = dialog->findChild<QLineEdit*>(QStringLiteral("EDT_Prompt2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->text(), "L-1");
        EXPECT_EQ(second->text(), "");
        EXPECT_EQ(second->accessibleName(), "Serial number");
        // The hint shows as typed: no markup, and an ampersand is no mnemonic.
        QStringList captions;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            captions << label->text();
        // The caption keeps the tags as text, and the typed ampersand appears doubled, which Qt
        // shows as one literal '&'.
        EXPECT_TRUE(captions.contains(QStringLiteral("Lot <b>&&number</b>")))
            << captions.join('|').toStdString();
        second->setText(QStringLiteral("S-5"));
        QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/page"));
        dialog->grab().save(QStringLiteral(QUILL_TEST_OUTPUT "/page/prompt-dialog.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("BTN_OK"))->click();
    });
    ASSERT_TRUE(TFM_Prompt::Ask(nullptr, fields));
    EXPECT_EQ(fields[0].Value, "L-1");
    EXPECT_EQ(fields[1].Value, "S-5");

    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("EDT_Prompt1"))->setText(QStringLiteral("changed"));
        // Cancel makes Ask return false and leaves the values as they were, despite the edit in
        // the first line.
        dialog->findChild<QPushButton*>(QStringLiteral("BTN_Cancel"))->click();
    });
    EXPECT_FALSE(TFM_Prompt::Ask(nullptr, fields));
    EXPECT_EQ(fields[0].Value, "L-1");
}

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller chose one. It must be set before QApplication
    // is built, and the 96 dpi checks depend on it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
