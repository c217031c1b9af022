/*
 * Runs the print command. A project is opened, its datasheet may be replaced, and the label range
 * and job options are read from the command line. Then come the window's pre-print checks, an
 * optional barcode read-back, and finally the job itself, sent to a printer or written to a PDF.
 * Every check, the read-back included, comes before any output, so a refused job prints nothing.
 * The read-back draws the label row by row into an image, crops each barcode's area and decodes it
 * with ZXing. It then compares the result leniently with the shape's data value.
 */
#define ZX_USE_UTF8
#include "cli/PrintCommand.h"

#include "barcode/SymbolPainter.h"
#include "cli/BarcodeCommand.h"
#include "cli/CommandError.h"
#include "cli/DatabaseAccess.h"
#include "cli/PromptOption.h"
#include "data/DataFiles.h"
#include "data/Merge.h"
#include "draw/BarcodeShape.h"
#include "markup/StoredText.h"
#include "page/PageRenderer.h"
#include "page/PrintJob.h"
#include "page/PrintRange.h"
#include "project/ProjectFile.h"
#include "project/SafeSave.h"

#include <QCommandLineParser>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTransform>
#include <ZXing/ReadBarcode.h>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace quill::cli {

namespace {

using project::TProjectDocument;

// The resolution a read-back draws at when the output has none of its own (a PDF without --dpi).
constexpr int kVerifyDpi = 300;
// White room around the label in a read-back picture, inches: a symbol at the label's edge still
// gets a quiet zone from the paper around the label.
constexpr double kVerifyMargin = 0.25;

// A parsed --range: from and to are used only by pages and rows, quantity only by quantity mode,
// and the defaults stand for all.
struct Range {
    page::TRangeMode mode = page::rmAllPages;
    int from = 0, to = 0, quantity = 0;
};

Range parseRange(const QString& text) {
    // The digit limits keep every capture within int, so toInt cannot overflow; a leading zero, as
    // in rows:03-5, still matches.
    static const QRegularExpression span(QStringLiteral("^(pages|rows):(\\d{1,9})-(\\d{1,9})$"));
    static const QRegularExpression quantity(QStringLiteral("^quantity:(\\d{1,6})$"));
    Range r;
    if (text == QLatin1String("all")) return r;
    if (const auto m = quantity.match(text); m.hasMatch()) {
        r.mode = page::rmQuantity;
        r.quantity = m.captured(1).toInt();
        // The pattern already caps N at six digits, so in practice this test turns away
        // quantity:0.
        if (r.quantity < 1 || r.quantity > 999999)
            fail(kExitError, "--range quantity:N takes N from 1 to 999999");
        return r;
    }
    if (const auto m = span.match(text); m.hasMatch()) {
        // Example: rows:3-7 gives rmRows with from 3 and to 7; pages:5-2 or rows:0-4 fails the
        // test below.
        r.mode = m.captured(1) == QLatin1String("pages") ? page::rmPages : page::rmRows;
        r.from = m.captured(2).toInt();
        r.to = m.captured(3).toInt();
        if (r.from < 1 || r.to < r.from)
            fail(kExitError,
                 "--range " + utf8(text) + ": the first number must be 1 or more and not above the last");
        return r;
    }
    // fail never returns, so no value is needed after it.
    fail(kExitError, "--range takes quantity:N, all, pages:A-B or rows:A-B, not '" + utf8(text) + "'");
}

// Maps each symbology to the one ZXing format the decoder is told to look for. GS1-128 reads as
// plain Code 128, and None marks a type that verifyBarcodes reports as unchecked.
ZXing::BarcodeFormat zxingFormat(barcode::TStBarCodeType type) {
    using F = ZXing::BarcodeFormat;
    switch (type) {
    case barcode::bcUPC_A:
        return F::UPCA;
    case barcode::bcUPC_E:
        return F::UPCE;
    case barcode::bcEAN_8:
        return F::EAN8;
    case barcode::bcEAN_13:
        return F::EAN13;
    case barcode::bcInterleaved2of5:
        return F::ITF;
    case barcode::bcCodabar:
        return F::Codabar;
    case barcode::bcCode39:
        return F::Code39;
    case barcode::bcCode93:
        return F::Code93;
    case barcode::bcCode128:
    case barcode::bcGS1_128:
        return F::Code128;
    case barcode::bcPDF417:
        return F::PDF417;
    case barcode::bcMaxiCode:
        return F::MaxiCode;
    case barcode::bcQRCode:
        return F::QRCode;
    case barcode::bcDataMatrix:
        return F::DataMatrix;
    default:
        return F::None; // Code 11: no reader to check it with
    }
}

// The content a scanner reports, compared leniently where the symbology adds characters of its
// own: EAN and UPC check digits (and UPC-E's number system), an unchecked optional check
// character, Codabar's start and stop characters, GS1 brackets and separators.
bool readsAs(barcode::TStBarCodeType type, const QString& decoded, const QString& value) {
    // Examples: the EAN-13 value 590123412345 passes as 5901234123457 by its prefix. The UPC-E
    // value 123456 passes as 01234565 once the leading digit is skipped. Codabar passes A1234B as
    // 1234, and Code 39 passes ABCX for ABC, one extra character. For GS1, (01)123 passes as 01123
    // once the brackets and the 0x1D separator are removed.
    if (decoded == value) return true;
    switch (type) {
    case barcode::bcUPC_A:
    case barcode::bcUPC_E:
    case barcode::bcEAN_8:
    case barcode::bcEAN_13:
        // An empty value is refused here, since every decoded string would start with it.
        return !value.isEmpty() && (decoded.startsWith(value) || decoded.mid(1).startsWith(value));
    case barcode::bcCodabar:
        // Only the first and last characters are dropped, whatever they are, and a result shorter
        // than two characters never matches.
        return decoded.size() >= 2 && decoded.mid(1, decoded.size() - 2) == value;
    case barcode::bcCode39:
    case barcode::bcCode93:
    case barcode::bcInterleaved2of5:
        return decoded.size() == value.size() + 1 && decoded.startsWith(value);
    case barcode::bcGS1_128:
    case barcode::bcQRCode:
    case barcode::bcDataMatrix: {
        static const QRegularExpression marks(QStringLiteral("[()\\x1D]"));
        QString a = decoded, b = value;
        return a.remove(marks) == b.remove(marks);
    }
    default:
        return false;
    }
}

QString decode(const QImage& source, ZXing::BarcodeFormat format) {
    // Grayscale8 holds one byte per pixel, the layout ImageFormat::Lum describes; bytesPerLine is
    // passed as the stride because QImage rows may be padded.
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    // Limiting the search to the shape's one format and trying harder trades speed for fewer
    // misses on the small crops given here.
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // When no symbol is found the result is an empty string, which verifyBarcodes reports as not
    // reading back.
    if (!r.isValid()) return {};
    return QString::fromStdString(r.text());
}

// Draws every distinct barcode value of the job as it will be put out and reads it back. Returns
// one line per refusal; `notes` gets the symbologies that cannot be checked.
QStringList verifyBarcodes(TProjectDocument& doc, const std::vector<int>& rows, int dpi,
                           const std::vector<page::TModuleSnap>& snaps, const page::TPromptAnswers& answers,
                           QStringList& notes) {
    QStringList problems;
    page::TLabelRenderer label(doc.Canvas);
    label.SetModuleSnaps(snaps);
    label.SetPromptAnswers(answers);
    const QSizeF size = label.Size();
    // Label size and margins are in inches. Example: a 4 by 6 inch label at 300 dpi with 0.25 inch
    // margins gives 1350 by 1950 pixels.
    const int w = static_cast<int>(std::ceil((size.width() + 2 * kVerifyMargin) * dpi));
    const int h = static_cast<int>(std::ceil((size.height() + 2 * kVerifyMargin) * dpi));
    // A degenerate size, or more than 200 million pixels (about 800 MB at four bytes each), skips
    // the read-back with a note rather than refusing the job.
    if (w < 1 || h < 1 || static_cast<double>(w) * h > 200e6) {
        notes << QStringLiteral("the label is too large to read back");
        return problems;
    }
    QImage image(w, h, QImage::Format_RGB32);
    // The image records dpi as its resolution: 300 dpi gives 11811 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Values already read, per shape: a value repeated on many rows is checked once.
    std::map<int, std::set<QString>> seen;
    // Indexes of shapes whose symbology has no reader; each is reported once after the loop, not
    // once per row.
    std::set<int> unchecked;
    const QRectF frame = label.Label().FrameBounds;
    for (const int row : rows) {
        // The row is shown in the label before any of its shapes is looked at, and DataValue is
        // read after that, for each row.
        label.ShowRow(doc.Datasheet, row);
        bool drawn = false;
        for (int i = 0; i < label.Label().ShapeCount(); ++i) {
            const auto* shape = dynamic_cast<const draw::TxBarcode*>(label.Label().ShapeAt(i));
            if (!shape) continue;
            const QString value = shape->DataValue;
            // insert gives false for a value this shape already checked on an earlier row.
            if (!seen[i].insert(value).second) continue;
            const ZXing::BarcodeFormat format = zxingFormat(shape->BarType);
            if (format == ZXing::BarcodeFormat::None) {
                unchecked.insert(i);
                continue;
            }
            // The label is painted at most once per row, and only when a shape on that row needs
            // reading, on a white page offset by the margin.
            if (!drawn) {
                image.fill(Qt::white);
                QPainter painter(&image);
                label.Draw(painter, QPointF(kVerifyMargin, kVerifyMargin), 1);
                drawn = true;
            }
            // What the symbol covers as drawn (a merged value may be wider than the box the
            // design fitted), turned by the shape's angle about the box's centre.
            const QRectF& r = shape->Bounds;
            // United with the design box, so a symbol narrower than its box still has the whole
            // box searched.
            const QRectF painted =
                barcode::PaintedBounds(const_cast<draw::TxBarcode*>(shape)->Component(), float(r.x()),
                                       float(r.y()), float(r.width()), float(r.height()))
                    .united(r);
            QTransform turn;
            const QPointF c = r.center();
            turn.translate(c.x(), c.y()).rotate(shape->Angle).translate(-c.x(), -c.y());
            // Moved from label coordinates to image coordinates by the frame's corner and the
            // margin, then widened by 0.2 inch on each side so the crop keeps white room around
            // the symbol.
            const QRectF box = turn.mapRect(painted)
                                   .translated(kVerifyMargin - frame.left(), kVerifyMargin - frame.top())
                                   .adjusted(-0.2, -0.2, 0.2, 0.2);
            // Floor and ceil make the pixel rectangle cover every partly covered pixel.
            // Intersecting with the image keeps the crop inside it, and a crop wholly outside is
            // empty and counts as unread.
            const QRect pixels =
                QRect(QPoint(int(std::floor(box.left() * dpi)), int(std::floor(box.top() * dpi))),
                      QPoint(int(std::ceil(box.right() * dpi)), int(std::ceil(box.bottom() * dpi))))
                    .intersected(image.rect());
            const QString decoded = pixels.isEmpty() ? QString() : decode(image.copy(pixels), format);
            if (readsAs(shape->BarType, decoded, value)) continue;
            // Row 0 is quantity mode's label as designed, named "the label"; barcode numbers count
            // shapes from 1.
            const QString where = row > 0 ? QStringLiteral("row %1").arg(row) : QStringLiteral("the label");
            problems << (decoded.isEmpty()
                             ? QStringLiteral("%1: barcode %2 ('%3') does not read back at %4 dpi")
                                   .arg(where)
                                   .arg(i + 1)
                                   .arg(value)
                                   .arg(dpi)
                             : QStringLiteral("%1: barcode %2 ('%3') reads back as '%4'")
                                   .arg(where)
                                   .arg(i + 1)
                                   .arg(value, decoded));
        }
    }
    for (const int i : unchecked)
        notes << QStringLiteral("barcode %1 is a symbology no reader here can check; it was not read back")
                     .arg(i + 1);
    return problems;
}

// The datasheet rows of the job in the order printed; 0 for labels as designed.
std::vector<int> jobRows(const page::TPageInfo& info, const data::TPrintList& printList) {
    std::vector<int> rows;
    // Quantity mode prints the design without datasheet rows, so the single entry 0 stands for it.
    if (info.RangeMode == page::rmQuantity) return {0};
    const int first = info.FirstLabelIndex(printList);
    const int count = info.RangeLabelCount(printList);
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        const long long entry = static_cast<long long>(first) + i;
        // Stops at the end of the print list if the range count runs past it.
        if (entry < 0 || entry >= static_cast<long long>(printList.size())) break;
        const int row = printList[static_cast<std::size_t>(entry)];
        // Example: print-list entries 3, 3, 4, 4, 3 give rows 3, 4, 3. Only back-to-back repeats
        // collapse and rows of 0 or less are left out; the per-shape value sets in verifyBarcodes
        // skip the rest.
        if (row > 0 && row != previous) rows.push_back(row);
        previous = row;
    }
    return rows;
}

} // namespace

const char* PrintCommandHelp() {
    return "Usage: quillmark-batch print FILE.qvx (--pdf OUT.pdf | --printer NAME)\n"
           "         [--range quantity:N | all | pages:A-B | rows:A-B] [--copies N] [--data FILE]\n"
           "         [--start-slot N] [--dpi N] [--verify] [--set NAME=VALUE ...]\n"
           "\n"
           "Prints the project's label as the Print command does, without a window.\n"
           "  --pdf PATH       write the whole job to a PDF (the sheet's size, labels in their\n"
           "                   cells, vector drawing, fonts embedded); written through a temporary\n"
           "                   file, so a failed run never leaves a partial PDF under PATH\n"
           "  --printer NAME   send the job to an installed printer\n"
           "  --range R        quantity:N labels as designed, all (every entry of the print list),\n"
           "                   pages:A-B of the print list, rows:A-B of the datasheet; default all\n"
           "                   when the label takes values from the datasheet, else quantity:1\n"
           "  --copies N       copies made by the printer (default 1)\n"
           "  --data FILE      replace the datasheet for this run by a .csv, .txt, .xls or .xlsx\n"
           "                   file (its first row names the columns)\n"
           "  --start-slot N   begin on slot N (from 1) of the first sheet, for a partly used sheet\n"
           "  --dpi N          put every bar on whole dots of a device of N dots per inch and check\n"
           "                   bar widths against it (a printer's own resolution is the default)\n"
           "  --verify         draw every distinct barcode value at the output resolution (--dpi,\n"
           "                   the printer's, or 300 for a PDF) and read it back; refuse the job\n"
           "                   when one does not read as its data\n"
           "  --set NAME=VALUE the value of the objects that prompt when printing with the hint\n"
           "                   words NAME (repeat for each hint); every hint must be answered\n"
           "The project file is not changed. Exit status: 0 done, 1 a wrong command line or an\n"
           "output that failed, 2 a project or data file the program refuses or a --set NAME no\n"
           "object prompts with, 3 a pre-print check, an unanswered prompt, a --set value a\n"
           "barcode refuses or the read-back stopped the job.\n";
}

int RunPrintCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    // A file-size limit makes a write fail instead of ending the process, so the temporary file
    // is removed and the reason reported as for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunGuarded(err, [&] {
        QCommandLineParser parser;
        const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
        const QCommandLineOption pdfOption("pdf", {}, "PATH");
        const QCommandLineOption printerOption("printer", {}, "NAME");
        const QCommandLineOption rangeOption("range", {}, "R");
        const QCommandLineOption copiesOption("copies", {}, "N");
        const QCommandLineOption dataOption("data", {}, "FILE");
        const QCommandLineOption slotOption("start-slot", {}, "N");
        const QCommandLineOption dpiOption("dpi", {}, "N");
        const QCommandLineOption verifyOption("verify");
        const QCommandLineOption setOption("set", {}, "NAME=VALUE");
        const QList<QCommandLineOption> known{help,         pdfOption,  printerOption, rangeOption,
                                              copiesOption, dataOption, slotOption,    dpiOption,
                                              verifyOption, setOption};
        // The project file is the one word that is neither an option nor an option's value.
        QStringList files, optionWords;
        // Example: a.qvx --pdf out.pdf --verify gives files [a.qvx] and option words [--pdf,
        // out.pdf, --verify]. An option that takes a value swallows the next word even when it
        // begins with '-'. --pdf=out.pdf stays one word, because "pdf=out.pdf" names no option.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& word = args[i];
            if (!word.startsWith(QLatin1Char('-'))) {
                files << word;
                continue;
            }
            optionWords << word;
            const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
            for (const QCommandLineOption& o : known)
                if (!o.valueName().isEmpty() && o.names().contains(name) && i + 1 < args.size())
                    optionWords << args[++i];
        }
        // Only option words reach the parser, so it never sees the project file as a stray word;
        // an empty context adds nothing after option names in its messages.
        parseCommandLine(parser, known, optionWords, "");
        if (parser.isSet(help)) {
            out << PrintCommandHelp();
            return kExitOk;
        }
        if (files.size() != 1) fail(kExitError, "print takes one project file (see print --help)");
        // Equal means both or neither was given, and either way the command refuses.
        if (parser.isSet(pdfOption) == parser.isSet(printerOption))
            fail(kExitError, "print needs either --pdf OUT.pdf or --printer NAME");
        const int copies = parser.isSet(copiesOption)
                               ? parseWholeNumber("--copies", parser.value(copiesOption), 1, 9999)
                               : 1;
        // This is only a coarse bound; the sheet's real slot count is checked once the layout is
        // known.
        const int slot = parser.isSet(slotOption)
                             ? parseWholeNumber("--start-slot", parser.value(slotOption), 1, 1000000)
                             : 1;
        // 0 means no --dpi. A printer's resolution may fill it in later, while a PDF keeps 0.
        const int dpi =
            parser.isSet(dpiOption) ? parseWholeNumber("--dpi", parser.value(dpiOption), 10, 9600) : 0;
        const QString pdfPath = parser.value(pdfOption);
        const QString printerName = parser.value(printerOption);
        if (parser.isSet(pdfOption) && !pdfPath.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            fail(kExitError, "--pdf needs a file name ending in .pdf, not '" + utf8(pdfPath) + "'");
        // The printer is checked before the project is opened, so a wrong name costs no project
        // load.
        if (parser.isSet(printerOption) && !page::InstalledPrinters().contains(printerName))
            fail(kExitError, "no printer '" + utf8(printerName) + "' is installed" +
                                 (page::PrinterInstalled()
                                      ? " (installed: " + utf8(page::InstalledPrinters().join(", ")) + ")"
                                      : std::string(" (none is)")));

        auto doc = std::make_unique<TProjectDocument>();
        OpenProjectForCommand(*doc, files[0]);
        // --data replaces the grid for this run only; this command never saves the project.
        if (parser.isSet(dataOption)) {
            const QString dataPath = parser.value(dataOption);
            try {
                doc->Datasheet.ReplaceGrid(data::ReadDataFile(dataPath));
            } catch (const std::exception& e) {
                fail(kExitInvalidData, e.what());
            }
        } else {
            // Labels printed without the query's records would carry whatever the design holds.
            RequireQueryRecords(*doc);
        }
        try {
            // Rebuilt after any --data replacement, so the list refers to the new rows.
            doc->Datasheet.BuildPrintList();
        } catch (const std::exception& e) {
            fail(kExitInvalidData, e.what());
        }

        page::TPageInfo& info = doc->PageInfo;
        const bool bound = doc->Canvas.HasBoundShapes();
        // Without --range, a label bound to the datasheet prints every print-list entry, and an
        // unbound one prints one label as designed.
        const Range range = parser.isSet(rangeOption)
                                ? parseRange(parser.value(rangeOption))
                                : Range{bound ? page::rmAllPages : page::rmQuantity, 0, 0, 1};
        info.RangeMode = range.mode;
        info.RangeFrom = range.from;
        info.RangeTo = range.to;
        info.Copies = copies;
        const data::TPrintList& list = doc->Datasheet.PrintList();
        // The requested quantity is placed in LabelCount before RangeLabelCount is asked for the
        // job's count with the print list; other modes start from 0.
        info.LabelCount = range.mode == page::rmQuantity ? range.quantity : 0;
        info.LabelCount = info.RangeLabelCount(list);
        const int perPage = info.LabelsPerPage();
        // A layout with no label cell comes from the project, hence status 2 rather than 1.
        if (perPage < 1) fail(kExitInvalidData, "the page layout has no label cell");
        if (slot > perPage)
            fail(kExitError, "--start-slot " + std::to_string(slot) + ": a sheet has " +
                                 std::to_string(perPage) + " slots");
        if (info.LabelCount == 0) {
            std::string why = "the range selects no label";
            if (range.mode == page::rmPages) {
                // Pages are rounded up: 25 entries at 10 per page give (25 + 9) / 10 = 3 pages.
                const long long all = (static_cast<long long>(list.size()) + perPage - 1) / perPage;
                why = "--range pages:" + std::to_string(range.from) + "-" + std::to_string(range.to) +
                      ": the print list has " + std::to_string(all) + (all == 1 ? " page" : " pages");
            } else if (range.mode == page::rmRows) {
                why = "--range rows:" + std::to_string(range.from) + "-" + std::to_string(range.to) +
                      ": the print list has no label of row " + std::to_string(range.from);
            } else if (range.mode == page::rmAllPages) {
                why = "the print list is empty";
            }
            fail(kExitError, why);
        }

        // What the window asks before the job comes from the command line.
        const page::TPromptAnswers answers = ReadPromptAnswers(parser.values(setOption), doc->Canvas);

        // The pre-print checks of the Print command, with no one to answer "Continue?".
        if (range.mode != page::rmQuantity) {
            // The datasheet checks apply only when rows are printed; quantity mode uses no rows.
            const QString problem = data::DatasheetRowsProblem(doc->Canvas, doc->Datasheet);
            if (!problem.isEmpty()) fail(kExitCheckFailed, utf8(problem));
        }
        std::unique_ptr<QPrinter> printer;
        int outputDpi = dpi;
        if (!printerName.isEmpty()) {
            // The printer is selected and the page info applied before its resolution is read, so
            // the default dpi is that of the printer as configured for this job.
            page::SelectCurrentPrinter(printerName);
            info.PrinterName = markup::ToStoredText(printerName);
            info.ApplyToPrinter();
            if (outputDpi == 0) outputDpi = page::CurrentPrinter().resolution();
        }
        // With no dpi at all (a PDF without --dpi), both the bar-width check and module snapping
        // are skipped.
        if (outputDpi > 0 && !page::CheckBarWidths(doc->Canvas, page::MinimumBarWidth(outputDpi)))
            fail(kExitCheckFailed, utf8(page::kBarWidthWarning));
        const std::vector<page::TModuleSnap> snaps =
            outputDpi > 0 ? page::PlanModuleSnaps(doc->Canvas, outputDpi) : std::vector<page::TModuleSnap>{};
        // The snap plan's descriptions are notes only and never change the exit status.
        for (const QString& line : page::DescribeModuleSnaps(snaps, outputDpi))
            err << "quillmark-batch: note: " << utf8(line) << '\n';

        if (parser.isSet(verifyOption)) {
            QStringList notes;
            const QStringList problems = verifyBarcodes(
                *doc, jobRows(info, list), outputDpi > 0 ? outputDpi : kVerifyDpi, snaps, answers, notes);
            for (const QString& note : notes)
                err << "quillmark-batch: note: " << utf8(note) << '\n';
            if (!problems.isEmpty()) {
                for (const QString& p : problems)
                    err << "quillmark-batch: " << utf8(p) << '\n';
                fail(kExitCheckFailed, std::to_string(problems.size()) +
                                           (problems.size() == 1 ? " barcode does" : " barcodes do") +
                                           " not read back as their data; nothing was printed");
            }
        }

        page::TJobOptions options;
        // FirstSlot counts from 0, while --start-slot counts from 1.
        options.FirstSlot = slot - 1;
        options.DotsPerInch = outputDpi;
        options.PromptAnswers = answers;
        page::TJobOutcome outcome;
        // Only page errors from the printer job are caught here; any other std::exception reaches
        // RunGuarded and ends with status 1.
        if (!printerName.isEmpty()) {
            try {
                outcome =
                    page::RunPrintJob(doc->Canvas, info, doc->Datasheet, page::CurrentPrinter(), options);
            } catch (const page::EPageError& e) {
                fail(kExitError, e.what());
            }
        } else {
            try {
                // Through a temporary file: a failed job never leaves a partial PDF under the name.
                project::WriteFileAtomically(pdfPath, [&](QIODevice& device) {
                    outcome = page::WritePdfJob(doc->Canvas, info, doc->Datasheet, device, options);
                });
            } catch (const std::exception& e) {
                fail(kExitError, e.what());
            }
        }
        // Example: "1 label on 1 page" or "12 labels on 2 pages"; the counts come from the job's
        // own outcome.
        out << outcome.Labels << (outcome.Labels == 1 ? " label on " : " labels on ") << outcome.Pages
            << (outcome.Pages == 1 ? " page\n" : " pages\n");
        return kExitOk;
    });
}

} // namespace quill::cli
