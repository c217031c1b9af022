// Objects that prompt when printing: the questions a label asks, the answers reaching every
// label of a job (its PDF read back with poppler and zxing-cpp) but never the design, the check
// of answered barcode values, and the asking once per job.

#define ZX_USE_UTF8
#include "page/Prompts.h"
#include "barcode/MaxiCodeBarcode.h"
#include "common/LabelShapes.h"
#include "data/Datasheet.h"
#include "draw/BarcodeShape.h"
#include "page/PageRenderer.h"
#include "page/PrintJob.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::page;

namespace {

// Builds the data markup of an object that asks when printing: the hint goes into DataExpression
// with DataOrigin 3, and the stored value defaults to "Prompt", the placeholder that
// PromptedFields does not offer as an answer.
std::string prompted(const char* hint, const char* value = "Prompt") {
    return std::string("<DataProperty DataValue='") + value + "' DataExpression='" + hint +
           "' DataOrigin='3'/>";
}

// A 2.5 x 1.25 in label: a black mark at its top-left corner, a paragraph text asking "Lot",
// a text bound to the column "Name", a Code 128 asking "Serial number" and a second text asking
// "Lot"; five datasheet rows, 6 x 2 labels to an A4 sheet.
class PromptTest : public ::testing::Test {
protected:
    // Shape indices follow the order of AddShape: 0 the corner mark, 1 the "Lot" paragraph, 2 the
    // "Name" text, 3 the "Serial number" barcode, 4 the second "Lot" text. The tests below rely on
    // these numbers, e.g. {1, 4} for "Lot".
    void SetUp() override {
        canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
        test::AddShape(canvas, "Rectangle", -1.25, -0.625, -1.15, -0.525,
                       "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
        test::AddShape(canvas, "Text", -1.1, -0.6, 0.0, -0.42,
                       prompted("Lot") + "<TextProperty DrawStyle='1' FontSize='10'/>");
        test::AddShape(canvas, "Text", 0.1, -0.6, 1.2, -0.42,
                       "<DataProperty DataValue='x' DataExpression='Name' DataOrigin='1'/>"
                       "<TextProperty DrawStyle='1' FontSize='10'/>");
        test::AddShape(canvas, "Barcode", -1.1, -0.35, 1.1, 0.45,
                       prompted("Serial number") + "<BarcodeProperty BarType='CODE128' BarWidth='0.01'/>");
        test::AddShape(canvas, "Text", -1.1, 0.47, 1.1, 0.6,
                       prompted("Lot") + "<TextProperty DrawStyle='1' FontSize='8'/>");
        canvas.DeselectAll();
        canvas.SetModified(false);
        // Five rows in "Name" give an all-pages job of five labels, fewer than the 12 cells of a 6
        // x 2 page, so the sixth cell of page 1 stays blank.
        ASSERT_TRUE(sheet.RenameColumn(1, "Name").isEmpty());
        sheet.FillDown(1, 1, {"one", "two", "three", "four", "five"});
        sheet.BuildPrintList();
        info.SetAutoCalc(false);
        info.Rows = 6;
        info.Cols = 2;
    }

    // The Code 128 of each label cell of a page picture at `dpi`, "<empty>" for a cell without
    // the corner mark.
    std::vector<std::string> labelCodes(const QImage& page, int dpi, int cells) const {
        // Each box has the label's size in pixels, e.g. 500 x 250 at 200 dpi, placed at the cell's
        // corner from LabelCell.
        std::vector<std::string> codes;
        for (int slot = 0; slot < cells; ++slot) {
            const TLabelCell cell = *info.LabelCell(slot);
            const QRect box(qRound(cell.X * dpi), qRound(cell.Y * dpi), qRound(2.5 * dpi),
                            qRound(1.25 * dpi));
            // The corner mark is 0.1 in square, 20 pixels at 200 dpi, so the pixel 3 in from the
            // corner falls inside it only when a label was drawn in that cell. Unmarked cells are
            // reported as "<empty>" and are not passed to the decoder.
            const bool marked = qGray(page.pixel(box.x() + 3, box.y() + 3)) < 80;
            codes.push_back(marked ? test::DecodeCode128(page.copy(box)) : std::string("<empty>"));
        }
        return codes;
    }

    // "Lot" answers both objects 1 and 4, and "Serial number" answers the barcode, so every
    // decoded label should read SN-0042.
    const TPromptAnswers answers{{QStringLiteral("Lot"), QStringLiteral("LOT-7")},
                                 {QStringLiteral("Serial number"), QStringLiteral("SN-0042")}};
    draw::TBaseCanvas canvas;
    data::TDatasheet sheet;
    TPageInfo info;
};

// The static_cast assumes the index names a data-bound shape; the callers pass 0, 1, 3 or 4, never
// the rectangle.
QString dataValue(const draw::TBaseCanvas& canvas, int shape) {
    return static_cast<const draw::TDataBindRectShape*>(canvas.ShapeAt(shape))->DataValue;
}

} // namespace

// One question per distinct hint, ordered by the first object that asks it, with Shapes listing
// every object that shares the hint.
TEST_F(PromptTest, EachHintIsOneQuestionInTheOrderOfTheObjects) {
    std::vector<TPromptField> fields = PromptedFields(canvas);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].Hint, "Lot");
    EXPECT_EQ(fields[0].Shapes, (std::vector<int>{1, 4}));
    EXPECT_EQ(fields[0].Value, ""); // the placeholder is not offered as an answer
    EXPECT_EQ(fields[1].Hint, "Serial number");
    EXPECT_EQ(fields[1].Shapes, (std::vector<int>{3}));

    // A value the design holds besides the placeholder is offered first.
    static_cast<draw::TDataBindRectShape*>(canvas.ShapeAt(3))->SetDataValue(QStringLiteral("SN-1"));
    EXPECT_EQ(PromptedFields(canvas)[1].Value, "SN-1");

    // "Colour" matches no object and "Serial number" is left out, so each check reports exactly
    // one hint.
    const TPromptAnswers partial{{QStringLiteral("Lot"), QStringLiteral("x")},
                                 {QStringLiteral("Colour"), QStringLiteral("red")}};
    EXPECT_EQ(UnansweredHints(canvas, partial), QStringList{QStringLiteral("Serial number")});
    EXPECT_EQ(UnknownHints(canvas, partial), QStringList{QStringLiteral("Colour")});
    EXPECT_TRUE(UnansweredHints(canvas, answers).isEmpty());
    EXPECT_TRUE(UnknownHints(canvas, answers).isEmpty());
}

TEST_F(PromptTest, AnswersReachEveryLabelOfTheJobButNotTheDesign) {
    struct Case {
        TRangeMode mode;
        int labels;
    };
    // Quantity mode prints three copies and all-pages mode prints one per datasheet row. Reading
    // labels + 1 cells checks that the cell after the last label is empty.
    for (const Case c : {Case{rmQuantity, 3}, Case{rmAllPages, 5}}) {
        info.RangeMode = c.mode;
        // LabelCount is only set for quantity mode, and to zero in the other case.
        info.LabelCount = c.mode == rmQuantity ? c.labels : 0;
        TPageRenderer renderer(canvas, info, sheet);
        renderer.Label().SetPromptAnswers(answers);
        // The page is rendered at 200 dpi, the same resolution labelCodes uses to place its boxes.
        const std::vector<std::string> codes = labelCodes(renderer.PageImage(1, 200), 200, c.labels + 1);
        for (int i = 0; i < c.labels; ++i)
            EXPECT_EQ(codes[static_cast<std::size_t>(i)], "SN-0042") << "mode " << c.mode << " label " << i;
        EXPECT_EQ(codes.back(), "<empty>");
        // The last label's row was merged after the answers: the answers stay with the copy.
        EXPECT_EQ(dataValue(renderer.Label().Label(), 1), "LOT-7");
        EXPECT_EQ(dataValue(renderer.Label().Label(), 4), "LOT-7");
        EXPECT_TRUE(renderer.Label().Refusals().empty());
    }
    // The design's prompted objects keep the placeholder and the canvas is not marked modified, so
    // the answers live only in the copy.
    for (const int shape : {1, 3, 4})
        EXPECT_EQ(dataValue(canvas, shape), "Prompt") << shape;
    EXPECT_FALSE(canvas.Modified());
}

// The same answers passed through TJobOptions must reach all five labels of the PDF. Page 1 is
// rasterised by pdftoppm and its six cells are decoded, the sixth expected empty.
TEST_F(PromptTest, ThePdfOfAJobCarriesTheAnswers) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    info.RangeMode = rmAllPages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    TJobOptions options;
    options.PromptAnswers = answers;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(WritePdfJob(canvas, info, sheet, file, options).Labels, 5);
    }
    QProcess run;
    run.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), path,
                         dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const std::vector<std::string> codes =
        labelCodes(QImage(dir.filePath(QStringLiteral("page-1.png"))), 200, 6);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"SN-0042", "SN-0042", "SN-0042", "SN-0042", "SN-0042", "<empty>"}));
    EXPECT_FALSE(canvas.Modified());
}

// Letters in an EAN-13 or Interleaved 2 of 5 answer are refused, while 12 digits for EAN-13 and
// free text for Code 128 or Code 39 pass. A refusal message must quote the hint and contain the
// answer.
TEST(PromptAnswers, AValueTheBarcodeRefusesIsFoundBeforeTheJob) {
    struct Case {
        const char* type;
        const char* answer;
        bool refused;
    };
    const Case cases[] = {
        {"EAN13", "12AB", true},          {"EAN13", "590123412345", false}, {"INTER25", "12A4", true},
        {"CODE128", "any Text 1", false}, {"CODE39", "ABC-12", false},
    };
    for (const Case& c : cases) {
        draw::TBaseCanvas canvas;
        canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
        test::AddShape(canvas, "Barcode", -1.1, -0.4, 1.1, 0.4,
                       prompted("Item") + "<BarcodeProperty BarType='" + c.type + "'/>");
        canvas.SetModified(false);
        const TPromptAnswers given{{QStringLiteral("Item"), QString::fromLatin1(c.answer)}};
        const QString problem = PromptAnswersProblem(canvas, given);
        EXPECT_EQ(!problem.isEmpty(), c.refused)
            << c.type << " " << c.answer << ": " << problem.toStdString();
        if (c.refused) {
            EXPECT_TRUE(problem.contains(QLatin1String("\"Item\""))) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QLatin1String(c.answer))) << problem.toStdString();
        }

        // The job's copy draws nothing for a refused answer rather than the design's value.
        TLabelRenderer label(canvas);
        // A refused answer is recorded in Refusals, once per refused object, instead of falling
        // back to the design's value. Either way the design keeps "Prompt" and is not marked
        // modified.
        label.SetPromptAnswers(given);
        EXPECT_EQ(label.Refusals().size(), c.refused ? 1u : 0u) << c.type << " " << c.answer;
        EXPECT_EQ(dataValue(canvas, 0), "Prompt");
        EXPECT_FALSE(canvas.Modified());
    }
}

TEST_F(PromptTest, AskingIsOncePerJobAndCancelOrNoStopsIt) {
    TPromptAnswers remembered, given;
    std::vector<std::vector<TPromptField>> asked;
    QStringList typed{QStringLiteral("LOT-1"), QStringLiteral("SN-1")};
    bool cancel = false;
    // The fake dialog records the fields it was offered, then fills them from typed in field
    // order, and returns false when cancel is set.
    const TAskPrompts ask = [&](std::vector<TPromptField>& fields) {
        asked.push_back(fields);
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i].Value = typed[static_cast<qsizetype>(i)];
        return !cancel;
    };
    QStringList questions;
    bool yes = false;
    // The fake Yes/No question records each question and answers with yes.
    const auto confirm = [&](const QString& q) {
        questions << q;
        return yes;
    };

    // First job: nothing is remembered yet. Two fields are shown, and both answers are accepted
    // without a question.
    ASSERT_TRUE(AskPromptAnswers(canvas, given, remembered, ask, confirm));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].size(), 2u); // "Lot" once for its two objects
    EXPECT_EQ(given, (TPromptAnswers{{"Lot", "LOT-1"}, {"Serial number", "SN-1"}}));
    EXPECT_TRUE(questions.isEmpty());

    // The next job offers what was typed last; Cancel stops it and keeps the answers it had.
    typed = QStringList{QStringLiteral("LOT-2"), QStringLiteral("SN-2")};
    cancel = true;
    // Cancel makes the call return false. The fields offered were prefilled with the first job's
    // answers, and given keeps them.
    EXPECT_FALSE(AskPromptAnswers(canvas, given, remembered, ask, confirm));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1][0].Value, "LOT-1");
    EXPECT_EQ(asked[1][1].Value, "SN-1");
    EXPECT_EQ(given.value("Lot"), "LOT-1");

    // A value a barcode refuses is put as a question: No stops, Yes goes on.
    test::AddShape(canvas, "Barcode", -1.1, 0.1, 1.1, 0.4,
                   prompted("Item") + "<BarcodeProperty BarType='EAN13'/>");
    // The modified flag is cleared after adding the EAN-13 so the final check covers only the
    // asking.
    canvas.SetModified(false);
    cancel = false;
    // A third typed value is needed because the new "Item" field comes last, in object order;
    // "12AB" is one that EAN-13 refuses.
    typed = QStringList{QStringLiteral("LOT-3"), QStringLiteral("SN-3"), QStringLiteral("12AB")};
    // The refused value leads to one question ending in " Continue?", and the No answer stops the
    // job.
    EXPECT_FALSE(AskPromptAnswers(canvas, given, remembered, ask, confirm));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].endsWith(QLatin1String(" Continue?"))) << questions[0].toStdString();
    yes = true;
    // With Yes the job goes on and given takes the newly typed answers.
    EXPECT_TRUE(AskPromptAnswers(canvas, given, remembered, ask, confirm));
    EXPECT_EQ(given.value("Lot"), "LOT-3");

    // A label that prompts for nothing asks nothing.
    draw::TBaseCanvas plain;
    EXPECT_TRUE(AskPromptAnswers(plain, given, remembered, ask, confirm));
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_FALSE(canvas.Modified());
}

TEST(PromptAnswers, AddOnAndCarrierItemsAskToo) {
    draw::TBaseCanvas canvas;
    canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
    // The EAN-13 has a fixed main value; only its add-on item asks, under the hint "Add-on".
    test::AddShape(canvas, "Barcode", -1.1, -0.6, 1.1, -0.1,
                   "<DataProperty DataValue='590123412345' DataExpression='' DataOrigin='0'/>"
                   "<BarcodeProperty BarType='EAN13'>"
                   "<SuppCdeData Value='Prompt' Expression='Add-on' Origin='3'/></BarcodeProperty>");
    // The MaxiCode's postal code item asks under "Zip", while its main data is fixed.
    test::AddShape(canvas, "Barcode", -1.1, 0, 0, 0.6,
                   "<DataProperty DataValue='MAXI' DataExpression='' DataOrigin='0'/>"
                   "<BarcodeProperty BarType='MAXICODE' MaxiMode='0'>"
                   "<MaxiPstData Value='Prompt' Expression='Zip' Origin='3'/></BarcodeProperty>");
    canvas.SetModified(false);
    auto* ean = static_cast<draw::TxBarcode*>(canvas.ShapeAt(0));
    // Until a job answers it, the design's symbol goes without the add-on.
    EXPECT_EQ(ean->Linear().SupplementalCode(), "");
    EXPECT_EQ(ean->AddOnItem.AllowedOrigins, 0xB);

    // Items inside a barcode count as questions too, each listing the index of the barcode that
    // holds it.
    const std::vector<TPromptField> fields = PromptedFields(canvas);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].Hint, "Add-on");
    EXPECT_EQ(fields[0].Shapes, std::vector<int>{0});
    EXPECT_EQ(fields[1].Hint, "Zip");
    EXPECT_EQ(fields[1].Shapes, std::vector<int>{1});

    // A two-digit add-on and a nine-digit postal code are both accepted, with no problem and no
    // refusal.
    const TPromptAnswers given{{QStringLiteral("Add-on"), QStringLiteral("12")},
                               {QStringLiteral("Zip"), QStringLiteral("123456789")}};
    EXPECT_EQ(PromptAnswersProblem(canvas, given), "");
    TLabelRenderer label(canvas);
    label.SetPromptAnswers(given);
    EXPECT_TRUE(label.Refusals().empty());
    auto* copied =
        const_cast<draw::TxBarcode*>(static_cast<const draw::TxBarcode*>(label.Label().ShapeAt(0)));
    // The answers land in the copied symbols, as the add-on text and the carrier postal code.
    EXPECT_EQ(copied->Linear().SupplementalCode(), "12");
    auto* maxi = const_cast<draw::TxBarcode*>(static_cast<const draw::TxBarcode*>(label.Label().ShapeAt(1)));
    EXPECT_EQ(dynamic_cast<barcode::TStMaxiCodeBarcode&>(maxi->Component()).CarrierPostalCode(), "123456789");

    // A structured carrier message needs a postal code.
    const QString problem = PromptAnswersProblem(
        canvas, {{QStringLiteral("Add-on"), QStringLiteral("12")}, {QStringLiteral("Zip"), QString()}});
    EXPECT_TRUE(problem.contains(QLatin1String("\"\" given for \"Zip\" is an invalid postal code")))
        << problem.toStdString();

    // After all of this the design's add-on still holds the placeholder, and its symbol still
    // carries no add-on.
    EXPECT_EQ(ean->AddOnItem.Value, "Prompt");
    EXPECT_EQ(ean->Linear().SupplementalCode(), "");
    EXPECT_FALSE(canvas.Modified());
}
