// quillmark-batch print, run as a separate process: the PDF of a job read back with poppler and
// zxing-cpp, the range choices, the read-back before printing, and the statuses of refusals,
// with the output file never left half written.

#define ZX_USE_UTF8
#include "common/BatchTool.h"
#include "common/LabelShapes.h"
#include "data/DataFiles.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quill;

namespace {

using test::ToolRun;

// Every process these tests start goes through here, so the status, out and err the checks read
// are what test::RunProgram gathers for the program and arguments given.
ToolRun runProgram(const QString& program, const QStringList& args) {
    return test::RunProgram(program, args);
}

// Puts the print subcommand in front of the arguments and runs the tool named by QUILLMARK_BATCH,
// so {job, "--pdf", out} runs it as print job --pdf out.
ToolRun printJob(const QStringList& args) {
    return runProgram(QStringLiteral(QUILLMARK_BATCH), QStringList{QStringLiteral("print")} + args);
}

// Every test of this file shares the folder named cli-print and reuses names such as job.qvx,
// rows.csv and out.pdf, so each test writes the inputs it needs before it runs the tool.
QString outputFolder() {
    return test::TestOutputFolder(QStringLiteral("cli-print"));
}

// The default A4 sheet of 6 x 2 labels of 2.5 x 1.5 in: a black mark at each label's corner, a
// text bound to "name" and a Code 128 bound to "code" (bars `barWidth` in wide). `blot` puts a
// black box over the middle of the barcode, which no scanner reads through.
void writeProject(const QString& file, double barWidth = 0.01, bool blot = false) {
    project::TProjectDocument doc;
    // CR is changed before ApplyLabelFrame, so the frame is built from the changed layout;
    // swapping the two lines would build it from the default value.
    doc.PageInfo.CR = 0;
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    // The label is 2.5 x 1.5 in with its origin at the centre, so x runs -1.25..1.25 and y
    // -0.75..0.75. This is a 0.1 in square in the top-left corner. The slot checks sample it 3 px
    // inside the cell (0.015 in at 200 dpi) to tell a printed label from an empty slot.
    test::AddShape(doc.Canvas, "Rectangle", -1.25, -0.75, -1.15, -0.65,
                   "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
    test::AddShape(doc.Canvas, "Text", -1.0, -0.7, 1.2, -0.45,
                   "<DataProperty DataValue='name' DataExpression='name' DataOrigin='1'/>");
    // DataOrigin 1 binds the barcode to the column code, so each printed label carries its row's
    // code; STORED is the value kept in the shape itself.
    test::AddShape(doc.Canvas, "Barcode", -1.1, -0.35, 1.1, 0.6,
                   "<DataProperty DataValue='STORED' DataExpression='code' DataOrigin='1'/>"
                   "<BarcodeProperty BarType='CODE128' BarWidth='" +
                       markup::FloatToText(barWidth) + "'></BarcodeProperty>");
    // The blot spans y -0.4..0.65, past both ends of the barcode's -0.35..0.6, so every horizontal
    // scan line through the bars crosses 0.6 in of solid black.
    if (blot)
        test::AddShape(doc.Canvas, "Rectangle", -0.3, -0.4, 0.3, 0.65,
                       "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
    // The project's own datasheet has a single row. A job run without --data prints from it, which
    // is why rows:7-9 is refused in the refusal test.
    doc.Datasheet.ReplaceGrid(data::ParseDelimitedText("name,code\nStored one,STORED-1\n"));
    doc.File.SaveProject(file);
}

// ASSERT_TRUE in a void helper returns only from the helper: the failure is recorded, but the
// calling test goes on running.
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray fourteenRows() {
    // A header and 14 rows, with the code padded to three digits: row 1 is "Item 1,CODE-001" and
    // row 14 is "Item 14,CODE-014". On the 12-slot sheet, 14 labels need 2 pages.
    QByteArray csv = "name,code\n";
    for (int i = 1; i <= 14; ++i)
        csv += QStringLiteral("Item %1,CODE-%2\n").arg(i).arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    return csv;
}

// Pages of a PDF as pictures at `dpi`.
std::vector<QImage> pdfPages(const QString& pdf, const QString& folder, int dpi) {
    std::vector<QImage> pages;
    // pdftoppm writes each page as folder/page-N.png with N counted from 1; the loop below picks
    // the pages up until the first number without a file.
    const ToolRun run = runProgram(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf,
                                    folder + QStringLiteral("/page")});
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the caller's own page-count check decides whether to go on.
    EXPECT_EQ(run.status, 0) << run.err;
    for (int i = 1; QFile::exists(folder + QStringLiteral("/page-%1.png").arg(i)); ++i)
        pages.emplace_back(folder + QStringLiteral("/page-%1.png").arg(i));
    return pages;
}

} // namespace

// --start-slot 11 puts the first label in the eleventh slot, index 10. Slots 0..9 stay blank, so
// 10 + 14 = 24 slots fill exactly 2 sheets of 12; --verify reads the barcodes back as well.
TEST(PrintCommand, DataFileAndStartSlotReachThePdfLabelByLabel) {
    // The pages are read back through poppler's pdftoppm; without it the test is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const QString dir = outputFolder();
    writeProject(dir + "/job.qvx");
    writeText(dir + "/rows.csv", fourteenRows());
    const ToolRun run = printJob({dir + "/job.qvx", "--pdf", dir + "/out.pdf", "--data", dir + "/rows.csv",
                                  "--start-slot", "11", "--verify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "14 labels on 2 pages\n");

    constexpr int dpi = 200;
    const std::vector<QImage> pages = pdfPages(dir + "/out.pdf", dir, dpi);
    ASSERT_EQ(pages.size(), 2u);
    page::TPageInfo layout; // the project's layout is the default one
    // Cuts one label out of a page by its cell on the sheet: at 200 dpi a cell at X inches starts
    // at X*200 px and spans 500 x 300 px. A dark pixel 3 px inside the corner means the corner
    // mark was printed; only then is the barcode decoded, so empty slots come back as "<empty>".
    const auto label = [&](const QImage& page, int slot) {
        const page::TLabelCell cell = *layout.LabelCell(slot);
        const QRect box(qRound(cell.X * dpi), qRound(cell.Y * dpi), qRound(2.5 * dpi), qRound(1.5 * dpi));
        const bool marked = qGray(page.pixel(box.x() + 3, box.y() + 3)) < 80;
        return marked ? test::DecodeCode128(page.copy(box)) : std::string("<empty>");
    };
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(label(pages[0], slot), "<empty>") << slot;
    // Row 1 lands in slot index 10 and row 2 in index 11, the last two slots of sheet 1.
    EXPECT_EQ(label(pages[0], 10), "CODE-001");
    EXPECT_EQ(label(pages[0], 11), "CODE-002");
    // Sheet 2 holds rows 3..14 in order: slot 0 is CODE-003 and slot 11 is CODE-014.
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(label(pages[1], slot),
                  QStringLiteral("CODE-%1").arg(slot + 3, 3, 10, QLatin1Char('0')).toStdString());

    // Fonts embedded: pdffonts lists every font with "yes" under "emb".
    const ToolRun fonts =
        runProgram(QStandardPaths::findExecutable(QStringLiteral("pdffonts")), {dir + "/out.pdf"});
    ASSERT_EQ(fonts.status, 0);
    const QStringList lines = QString::fromStdString(fonts.out).split('\n', Qt::SkipEmptyParts);
    // At least three lines means at least one font is listed, so the loop below has something to
    // check.
    ASSERT_GE(lines.size(), 3) << fonts.out;
    // The header's emb column gives the character offset at which every font line holds yes or no.
    const qsizetype emb = lines[0].indexOf(QLatin1String("emb"));
    for (qsizetype i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].mid(emb, 3), "yes") << lines[i].toStdString();
}

TEST(PrintCommand, RangesCountTheirLabels) {
    const QString dir = outputFolder();
    writeProject(dir + "/job.qvx");
    writeText(dir + "/rows.csv", fourteenRows());
    // qty.csv has a TAG-QTY column of 1, 2, 0 and 3. The expected counts: pages:2-2 keeps only
    // sheet 2, which holds 14 - 12 = 2 labels. quantity:30 fills 12 + 12 + 6 = 3 sheets. rows:2-4
    // gives 2 + 0 + 3 = 5, with row C adding none. all with --copies 2 is expected at 6, the sum 1
    // + 2 + 0 + 3.
    writeText(dir + "/qty.csv", "name,code,TAG-QTY\nA,A-1,1\nB,B-2,2\nC,C-3,0\nD,D-4,3\n");
    struct Case {
        QStringList args;
        const char* out;
    };
    const Case cases[] = {
        {{"--data", dir + "/rows.csv"}, "14 labels on 2 pages\n"},
        {{"--data", dir + "/rows.csv", "--range", "pages:2-2"}, "2 labels on 1 page\n"},
        {{"--data", dir + "/rows.csv", "--range", "quantity:30"}, "30 labels on 3 pages\n"},
        {{"--data", dir + "/qty.csv", "--range", "rows:2-4"}, "5 labels on 1 page\n"},
        {{"--data", dir + "/qty.csv", "--range", "all", "--copies", "2"}, "6 labels on 1 page\n"},
    };
    // Every case writes the same out.pdf; only the status and the summary line on stdout are
    // checked.
    for (const Case& c : cases) {
        const ToolRun run = printJob(QStringList{dir + "/job.qvx", "--pdf", dir + "/out.pdf"} + c.args);
        EXPECT_EQ(run.status, 0) << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
    }
}

// Status 2 is expected when an input file is missing or unreadable. Status 1 is expected when a
// range, slot, target folder or printer cannot be honoured. Status 3 is expected when the printed
// result fails a check.
TEST(PrintCommand, RefusalsNameTheirReasonAndLeaveTheOutputAlone) {
    const QString dir = outputFolder();
    writeProject(dir + "/job.qvx");
    // A bar width of 0.015 in at --dpi 50 is 0.75 of a printer pixel, below one pixel, which the
    // narrow case expects to be refused.
    writeProject(dir + "/narrow.qvx", 0.015);
    // The blotted project keeps the default bar width, but its barcode cannot be read back.
    // Barcode 3 in the expected message is the third shape writeProject adds.
    writeProject(dir + "/blotted.qvx", 0.01, true);
    writeText(dir + "/rows.csv", fourteenRows());
    writeText(dir + "/not-a-workbook.xlsx", "plain text, not a zip");
    // out.pdf starts as known text, so the check after the loop shows that no refused run replaced
    // or removed it.
    writeText(dir + "/out.pdf", "the previous PDF");
    const QString job = dir + "/job.qvx";
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{dir + "/missing.qvx", "--pdf", dir + "/out.pdf"}, 2, "does not exist"},
        {{job, "--pdf", dir + "/out.pdf", "--data", dir + "/missing.csv"}, 2, "missing.csv"},
        {{job, "--pdf", dir + "/out.pdf", "--data", dir + "/not-a-workbook.xlsx"}, 2, "not-a-workbook.xlsx"},
        {{job, "--pdf", dir + "/out.pdf", "--data", dir + "/rows.csv", "--range", "pages:3-4"},
         1,
         "the print list has 2 pages"},
        {{job, "--pdf", dir + "/out.pdf", "--range", "rows:7-9"}, 1, "no label of row 7"},
        {{job, "--pdf", dir + "/no-such-folder/out.pdf"}, 1, "no-such-folder"},
        {{job, "--printer", "NoSuchPrinter"}, 1, "no printer 'NoSuchPrinter'"},
        {{job, "--pdf", dir + "/out.pdf", "--start-slot", "13"}, 1, "a sheet has 12 slots"},
        {{dir + "/narrow.qvx", "--pdf", dir + "/out.pdf", "--dpi", "50"},
         3,
         "There are some barcode's bar width is less than the minimum pixel width of current printer"},
        {{dir + "/blotted.qvx", "--pdf", dir + "/out.pdf", "--data", dir + "/rows.csv", "--verify"},
         3,
         "row 1: barcode 3 ('CODE-001') does not read back"},
    };
    for (const Case& c : cases) {
        const ToolRun run = printJob(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    QFile previous(dir + "/out.pdf");
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "the previous PDF");
    // Names containing .save- are counted, hidden ones included; none may remain after the refused
    // runs.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".save-").size(), 0);
}

TEST(PrintCommand, AWriteThatFailsMidwayLeavesNoPartialPdf) {
    // A file-size limit of 8 KiB stops the PDF's bytes partway, as a full disk does; ten sheets
    // make sure bytes reach the file while pages are still being written, not only at the end.
    const QString dir = outputFolder();
    writeProject(dir + "/job.qvx");
    QByteArray rows = fourteenRows();
    // Rows 15..140 continue the same pattern, for 140 labels on sheets of 12 slots.
    for (int i = 15; i <= 140; ++i)
        rows += QStringLiteral("Item %1,CODE-%2\n").arg(i).arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    writeText(dir + "/rows.csv", rows);
    // With sh -c the word after the script becomes $0 and the rest become $1..$3, so the paths
    // reach the tool quoted as single words. exec replaces the shell, so the tool runs under the
    // file-size limit and its own status is the one returned.
    const ToolRun run =
        runProgram(QStringLiteral("/bin/sh"),
                   {"-c", "ulimit -f 8 && exec \"$0\" print \"$1\" --pdf \"$2\" --data \"$3\"",
                    QUILLMARK_BATCH, dir + "/job.qvx", dir + "/out.pdf", dir + "/rows.csv"});
    // The limit must end in the tool's own write error, status 1 with a message, with neither
    // out.pdf nor a .save- file left behind.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("could not be written"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(dir + "/out.pdf"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".save-").size(), 0);
}

namespace {

// The default sheet's label with a corner mark, a text asking "Lot" and a Code 128 asking
// "Serial number" when printing.
void writePromptedProject(const QString& file) {
    // DataOrigin 3 marks an object whose value is asked for when printing; DataExpression holds
    // the hint that --set NAME must match, here Lot and Serial number.
    project::TProjectDocument doc;
    doc.PageInfo.CR = 0;
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    test::AddShape(doc.Canvas, "Rectangle", -1.25, -0.75, -1.15, -0.65,
                   "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
    test::AddShape(doc.Canvas, "Text", -1.0, -0.7, 1.2, -0.45,
                   "<DataProperty DataValue='Prompt' DataExpression='Lot' DataOrigin='3'/>");
    test::AddShape(doc.Canvas, "Barcode", -1.1, -0.35, 1.1, 0.6,
                   "<DataProperty DataValue='Prompt' DataExpression='Serial number' DataOrigin='3'/>"
                   "<BarcodeProperty BarType='CODE128' BarWidth='0.01'></BarcodeProperty>");
    doc.File.SaveProject(file);
}

} // namespace

// Lot=L=1 gives a value that itself holds '=', and the run must still succeed. Serial number, with
// its space, reaches the tool as one argument because no shell is involved.
TEST(PrintCommand, SetAnswersThePromptsOnEveryLabel) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const QString dir = outputFolder();
    writePromptedProject(dir + "/job.qvx");
    const ToolRun run = printJob({dir + "/job.qvx", "--pdf", dir + "/out.pdf", "--range", "quantity:4",
                                  "--set", "Serial number=SN-0077", "--set", "Lot=L=1", "--verify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4 labels on 1 page\n");
    constexpr int dpi = 200;
    const std::vector<QImage> pages = pdfPages(dir + "/out.pdf", dir, dpi);
    ASSERT_EQ(pages.size(), 1u);
    page::TPageInfo layout;
    // quantity:4 fills slots 0..3 with the answered serial; slot 4 is checked to stay blank.
    for (int slot = 0; slot < 5; ++slot) {
        const page::TLabelCell cell = *layout.LabelCell(slot);
        const QRect box(qRound(cell.X * dpi), qRound(cell.Y * dpi), qRound(2.5 * dpi), qRound(1.5 * dpi));
        const bool marked = qGray(pages[0].pixel(box.x() + 3, box.y() + 3)) < 80;
        EXPECT_EQ(marked ? test::DecodeCode128(pages[0].copy(box)) : std::string("<empty>"),
                  slot < 4 ? "SN-0077" : "<empty>")
            << slot;
    }

    // render takes the same answers.
    const ToolRun render =
        runProgram(QStringLiteral(QUILLMARK_BATCH), {"render", dir + "/job.qvx", "-o", dir + "/label.png",
                                                     "--set", "Serial number=SN-0078", "--set", "Lot=L-2"});
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(test::DecodeCode128(QImage(dir + "/label.png")), "SN-0078");
}

TEST(PrintCommand, PromptsLeftUnansweredOrUnknownRefuseTheJob) {
    const QString dir = outputFolder();
    writePromptedProject(dir + "/job.qvx");
    writeProject(dir + "/plain.qvx");
    const QString job = dir + "/job.qvx";
    struct Case {
        QString command;
        QStringList args;
        int status;
        const char* says;
        const char* notSaid;
    };
    // pdf and png are the output arguments of print and render; both files must still be absent
    // after the loop.
    const QStringList pdf{"--pdf", dir + "/out.pdf"};
    const QStringList png{"-o", dir + "/out.png"};
    // The expected statuses are 3 when a prompt is left unanswered, 2 when --set names a hint no
    // object has, and 1 when --set lacks '='. notSaid checks that answered hints drop out of the
    // unanswered list: after Lot=1, only 'Serial number' may be named.
    const Case cases[] = {
        {"print", QStringList{job} + pdf, 3, "prompts for 'Lot', 'Serial number' when printing", nullptr},
        {"print", QStringList{job, "--set", "Lot=1"} + pdf, 3, "prompts for 'Serial number'", "'Lot'"},
        {"render", QStringList{job, "--set", "Serial number=2"} + png, 3, "prompts for 'Lot'", "'Serial"},
        {"print", QStringList{job, "--set", "Lot=1", "--set", "Serial number=2", "--set", "Colour=red"} + pdf,
         2, "'Colour': no object of the label prompts with this hint (its hints: 'Lot', 'Serial number')",
         nullptr},
        {"render", QStringList{dir + "/plain.qvx", "--set", "Lot=1"} + png, 2, "(it prompts for nothing)",
         nullptr},
        {"print", QStringList{job, "--set", "Lot"} + pdf, 1, "--set takes NAME=VALUE, not 'Lot'", nullptr},
    };
    for (const Case& c : cases) {
        const ToolRun run = runProgram(QStringLiteral(QUILLMARK_BATCH), QStringList{c.command} + c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // A null notSaid means the case only checks what the message contains.
        if (c.notSaid) {
            EXPECT_EQ(run.err.find(c.notSaid), std::string::npos) << run.err;
        }
    }
    EXPECT_FALSE(QFile::exists(dir + "/out.pdf"));
    EXPECT_FALSE(QFile::exists(dir + "/out.png"));

    // print --help must document the --set option.
    const ToolRun help = printJob({"--help"});
    EXPECT_NE(help.out.find("--set NAME=VALUE"), std::string::npos) << help.out;
}
