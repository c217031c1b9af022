/*
 * Runs the batch command for the 2D symbologies. RunBarcode2DCommand claims a command only when
 * its --type names PDF417, MaxiCode, QR Code or Data Matrix. parse reads the options in the order
 * given into Options, refusing options that belong to another symbology. run builds the component
 * and passes each setting through apply, so that a refusal becomes a message with an exit status.
 * It then prints the codewords or the module pattern, or measures the drawn extent and writes a
 * PNG, SVG or PDF with a quiet zone around it.
 */
#include "cli/Barcode2DCommand.h"
#include "cli/CommandError.h"

#include "barcode/DataMatrixBarcode.h"
#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"
#include "barcode/QrCodeBarcode.h"
#include "barcode/SymbolPainter.h"
#include "barcode/Symbology.h"
#include "cli/BarcodeCommand.h"
#include "cli/SymbolOutput.h"
#include "markup/StoredText.h"

#include <QCommandLineParser>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quill::cli {

using namespace quill::barcode;

namespace {

// Quiet zone on every side, in modules: with the default 0.0208-inch module it is 0.208 inch per
// side.
constexpr int kQuietModules = 10;

// The settings of one run, starting from their defaults. haveData tells an empty --data apart from
// a missing one. carrierGiven records whether any of --postal, --country or --service was given,
// so that parse can refuse them outside modes 2 and 3.
struct Options {
    TStBarCodeType type = bcPDF417;
    std::string data;
    bool haveData = false;
    // PDF417
    int columns = 0;
    int rows = 0;
    TStPDF417ECCLevels ecc = ecAuto;
    bool truncated = false;
    // Default module width in inches; for a PNG at 300 dpi it rounds to 6 pixels, that is 0.02
    // inch.
    double module = 0.0208;
    double rowHeight = 0; // 0: three modules
    // MaxiCode
    int mode = 4;
    std::string postal = "000000000";
    int country = 0;
    int service = 0;
    bool carrierGiven = false;
    // QR Code and Data Matrix
    TStQrEccLevel qrEcc = qrEccM;
    // Zero in version and in the size pair means no fixed choice is passed on; --size auto resets
    // the pair to zero.
    int version = 0;
    int sizeRows = 0, sizeColumns = 0;
    bool gs1 = false;
    // output
    int dpi = 300;
    QString output;
    bool pattern = false;
    bool codewords = false;
};

// Accepts lengths above 0 and up to 10 inches. "0" and negative values fail the first range test,
// and so does NaN, since any comparison with it is false. "1e1" reads as 10 and is accepted.
double parseInches(const QString& option, const QString& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !(v > 0) || !std::isfinite(v) || v > 10)
        fail(kExitError, option.toStdString() + " needs a length in inches above 0 and up to 10, not '" +
                             value.toStdString() + "'");
    return v;
}

// Every option of the 2D symbologies; `only` names the symbologies an option belongs to (empty:
// all of them).
struct TwoDOption {
    QCommandLineOption option;
    // Symbologies the option is restricted to; an empty list means every 2D type.
    std::vector<TStBarCodeType> only;
};

// One list serves both ends: parse registers every entry with the parser, so an option of another
// 2D type is still recognised, and then uses the `only` lists to refuse it with a message that
// names the types it belongs to.
std::vector<TwoDOption> twoDimensionalOptions() {
    auto value = [](const char* name, const char* description, const char* valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                                  QString::fromLatin1(valueName));
    };
    auto flag = [](const char* name, const char* description) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
    };
    return {
        {value("type", "symbology", "NAME"), {}},
        {value("data", "the data", "TEXT"), {}},
        {value("columns", "data columns", "N"), {bcPDF417}},
        {value("rows", "rows", "N"), {bcPDF417}},
        {value("ecc", "error-correction level", "LEVEL"), {bcPDF417, bcQRCode}},
        {flag("truncated", "the truncated form"), {bcPDF417}},
        {value("module", "module width", "INCHES"), {bcPDF417, bcQRCode, bcDataMatrix}},
        {value("row-height", "row height", "INCHES"), {bcPDF417}},
        {value("mode", "mode", "N"), {bcMaxiCode}},
        {value("postal", "postal code", "TEXT"), {bcMaxiCode}},
        {value("country", "country code", "N"), {bcMaxiCode}},
        {value("service", "service class", "N"), {bcMaxiCode}},
        {value("version", "QR Code version", "N"), {bcQRCode}},
        {value("size", "Data Matrix size", "RxC"), {bcDataMatrix}},
        {flag("gs1", "GS1 element strings"), {bcQRCode, bcDataMatrix}},
        {value("dpi", "PNG resolution", "N"), {}},
        {QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("output file"),
                            QStringLiteral("FILE")),
         {}},
        {flag("pattern", "print the modules"), {}},
        {flag("codewords", "print the codewords"), {}},
    };
}

// Options are handled in the order the parser found them. Checks that need every option, such as
// the required data, the carrier-versus-mode rule and the single output, come after the loop.
Options parse(const QStringList& args, TStBarCodeType type) {
    Options o;
    o.type = type;
    const std::vector<TwoDOption> specs = twoDimensionalOptions();
    QList<QCommandLineOption> options;
    for (const TwoDOption& s : specs)
        options.append(s.option);
    QCommandLineParser parser;
    parseCommandLine(parser, options, args, " for " + std::string(symbologyInfo(type).markupName));

    // In the order given, so that the first refusal is the first wrong option.
    for (const QString& name : parser.optionNames()) {
        // Single-letter names are shown as "-o" and longer ones as "--module", so messages echo
        // the option as it is typed.
        const QString option = name.size() == 1 ? QStringLiteral("-") + name : QStringLiteral("--") + name;
        for (const TwoDOption& s : specs)
            if (s.option.names().contains(name) && !s.only.empty() &&
                std::find(s.only.begin(), s.only.end(), type) == s.only.end()) {
                // Joins the owning types with commas and a final "and": the --module list gives
                // "PDF417, QRCODE and DATAMATRIX".
                std::string names;
                for (std::size_t i = 0; i < s.only.size(); ++i)
                    names += (i == 0                   ? ""
                              : i + 1 == s.only.size() ? " and "
                                                       : ", ") +
                             std::string(symbologyInfo(s.only[i]).markupName);
                fail(kExitError, option.toStdString() + " applies to " + names + " only");
            }
        const QString v = parser.value(name);
        if (name == QLatin1String("data")) {
            o.data = markup::ToStoredText(v);
            o.haveData = true;
        } else if (name == QLatin1String("columns")) {
            o.columns = parseWholeNumber(option, v, 0, 30);
        } else if (name == QLatin1String("rows")) {
            o.rows = parseWholeNumber(option, v, 0, 90);
        } else if (name == QLatin1String("ecc") && type == bcQRCode) {
            // Reached only for QR Code: this branch is tested before the general "ecc" branch
            // below, so QR Code takes a letter while PDF417 falls through to the numeric form.
            const std::string letter = v.toStdString();
            // Anything other than exactly one character is refused without being looked up.
            const auto level = letter.size() == 1 ? TStQrCodeBarcode::EccFromLetter(letter[0]) : std::nullopt;
            if (!level) fail(kExitError, "--ecc takes L, M, Q or H for QRCODE, not '" + letter + "'");
            o.qrEcc = *level;
        } else if (name == QLatin1String("version")) {
            o.version = parseWholeNumber(option, v, 0, TStQrCodeBarcode::kMaxVersion);
        } else if (name == QLatin1String("size")) {
            // "auto", in any letter case, clears both numbers.
            if (v.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
                o.sizeRows = o.sizeColumns = 0;
            } else {
                // Lowered first so "24X24" splits as well. "16x48" gives 16 rows and 48 columns.
                // "24" gives one part, so both flags stay false and it is refused.
                const QStringList parts = v.toLower().split(QLatin1Char('x'));
                bool rowsOk = false, columnsOk = false;
                if (parts.size() == 2) {
                    o.sizeRows = parts[0].toInt(&rowsOk);
                    o.sizeColumns = parts[1].toInt(&columnsOk);
                }
                // A part that is not a number, or is zero or negative, is refused the same way.
                if (!rowsOk || !columnsOk || o.sizeRows <= 0 || o.sizeColumns <= 0)
                    fail(kExitError,
                         "--size takes ROWSxCOLUMNS (such as 24x24) or auto, not '" + v.toStdString() + "'");
            }
        } else if (name == QLatin1String("gs1")) {
            o.gs1 = true;
        } else if (name == QLatin1String("ecc")) {
            // "auto" becomes ecAuto; a number 0 to 8 is added to ecLevel0, so "5" gives ecLevel0 +
            // 5.
            o.ecc = v.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0
                        ? ecAuto
                        : static_cast<TStPDF417ECCLevels>(ecLevel0 + parseWholeNumber(option, v, 0, 8));
        } else if (name == QLatin1String("truncated")) {
            o.truncated = true;
        } else if (name == QLatin1String("module")) {
            o.module = parseInches(option, v);
        } else if (name == QLatin1String("row-height")) {
            o.rowHeight = parseInches(option, v);
        } else if (name == QLatin1String("mode")) {
            o.mode = parseWholeNumber(option, v, 2, 6);
        } else if (name == QLatin1String("postal")) {
            // Like --data, the postal code goes through the stored-text conversion, which keeps
            // backslash escapes in the text it passes on.
            o.postal = markup::ToStoredText(v);
            o.carrierGiven = true;
        } else if (name == QLatin1String("country")) {
            o.country = parseWholeNumber(option, v, 0, 999);
            o.carrierGiven = true;
        } else if (name == QLatin1String("service")) {
            o.service = parseWholeNumber(option, v, 0, 999);
            o.carrierGiven = true;
        } else if (name == QLatin1String("dpi")) {
            o.dpi = parseWholeNumber(option, v, 10, 4800);
        } else if (name == QLatin1String("o") || name == QLatin1String("output")) {
            o.output = v;
        } else if (name == QLatin1String("pattern")) {
            o.pattern = true;
        } else if (name == QLatin1String("codewords")) {
            o.codewords = true;
        }
    }
    // A command without --data is refused only after the options themselves have been read, so an
    // option that does not apply is reported first.
    if (!o.haveData) fail(kExitError, "--data is required (see --help)");
    // The mode defaults to 4, so --postal, --country or --service alone is refused until --mode 2
    // or 3 is also given.
    if (o.carrierGiven && o.mode > 3)
        fail(kExitError, "--postal, --country and --service need --mode 2 or 3");
    // Exactly one result is allowed: a file, the pattern or the codewords. Giving none or two is
    // refused.
    const int outputs = (o.output.isEmpty() ? 0 : 1) + (o.pattern ? 1 : 0) + (o.codewords ? 1 : 0);
    if (outputs != 1) fail(kExitError, "give one of -o OUT.png|OUT.svg|OUT.pdf, --pattern or --codewords");
    return o;
}

// A refused setting: the component explains why; a data problem gets the data exit status.
template <class F> void apply(TStCustom2DBarcode& b, F&& setter, int status) {
    // Runs one setter. An E2DBarcodeError becomes "cannot encode: " followed by the exception's
    // text, or by the component's LastErrorDetail when that text is only "Error". That detail
    // itself falls back to the exception's text when it is empty.
    try {
        setter();
    } catch (const E2DBarcodeError& e) {
        const std::string detail = b.LastErrorDetail().empty() ? e.what() : b.LastErrorDetail();
        std::string line =
            "cannot encode: " + (std::string(e.what()) == "Error" ? detail : std::string(e.what()));
        // The reason, where the data was at fault: its kind and, when it says more, what and where.
        const TValidation& reason = e.Reason();
        // A data fault (bad length, character or check character) adds its kind in parentheses.
        // Its sentence is added too, unless it only repeats the detail.
        if (reason.kind != vrOtherError && reason.kind != vrValid) {
            line += " (" + std::string(ValidationResultText(reason.kind));
            if (!reason.message.empty() && reason.message != detail) line += ": " + reason.message;
            line += ")";
        }
        fail(status, line);
    }
}

// Each value is cast to int and joined with single spaces: {900, 12, 7} gives "900 12 7".
std::string joined(const auto& values) {
    std::string s;
    for (auto v : values) {
        if (!s.empty()) s += ' ';
        s += std::to_string(static_cast<int>(v));
    }
    return s;
}

// One line per row, 1 for a dark module and 0 for a light one.
std::string patternOf(const std::vector<std::vector<bool>>& rows) {
    std::string s;
    for (const auto& row : rows) {
        for (bool m : row)
            s += m ? '1' : '0';
        s += '\n';
    }
    return s;
}

// Builds and configures the component for the chosen type, then either prints and returns, or
// leaves the component and its quiet zone in inches for the drawing step at the end.
int run(const Options& o, std::ostream& out) {
    std::shared_ptr<TStCustom2DBarcode> component;
    double quiet = 0;
    // QR Code and Data Matrix share TStMatrixBarcode, so m points to the same object as whichever
    // of qr or dm is set. That pointer then chooses the type-specific calls below.
    if (o.type == bcQRCode || o.type == bcDataMatrix) {
        std::shared_ptr<TStMatrixBarcode> m;
        std::shared_ptr<TStQrCodeBarcode> qr;
        std::shared_ptr<TStDataMatrixBarcode> dm;
        if (o.type == bcQRCode)
            m = qr = std::make_shared<TStQrCodeBarcode>();
        else
            m = dm = std::make_shared<TStDataMatrixBarcode>();
        double module = o.module;
        // Only a PNG (an output that does not end in .svg or .pdf) rounds the module to whole
        // pixels, and never to less than one: 0.001 inch at 300 dpi gives 0.3, which rounds to 0
        // and is raised to 1/300 inch. With --pattern or --codewords the output is empty and
        // nothing is rounded.
        if (!o.output.isEmpty() && !o.output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
            !o.output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            module = std::max(1L, std::lround(module * o.dpi)) / static_cast<double>(o.dpi);
        m->SetBarWidth(static_cast<float>(module));
        // Setting refusals take the general exit status; GS1 mode and the data below take the data
        // status.
        if (qr) {
            apply(
                *qr, [&] { qr->SetEccLevel(o.qrEcc); }, kExitError);
            apply(
                *qr, [&] { qr->SetVersion(o.version); }, kExitError);
        } else {
            apply(
                *dm, [&] { dm->SetSymbolSize(o.sizeRows, o.sizeColumns); }, kExitError);
        }
        apply(
            *m, [&] { m->SetGs1(o.gs1); }, kExitInvalidData);
        // Empty data is refused with the data status before SetCode runs.
        if (o.data.empty()) fail(kExitInvalidData, "cannot encode: the data is empty");
        apply(
            *m, [&] { m->SetCode(o.data); }, kExitInvalidData);
        if (o.codewords) {
            // Codewords come from the concrete type, because they are read through qr or dm rather
            // than through m.
            out << (qr ? joined(qr->Codewords()) : joined(dm->Codewords())) << '\n';
            return kExitOk;
        }
        if (o.pattern) {
            // The matrix is read row by row, as At(x, y) with x across, and becomes one line per
            // row.
            std::vector<std::vector<bool>> rows(static_cast<std::size_t>(m->MatrixHeight()));
            for (int y = 0; y < m->MatrixHeight(); ++y)
                for (int x = 0; x < m->MatrixWidth(); ++x)
                    rows[static_cast<std::size_t>(y)].push_back(m->Matrix().At(x, y));
            out << patternOf(rows);
            return kExitOk;
        }
        // Uses the module width as set, so a rounded PNG module also gives a quiet zone of whole
        // pixels.
        quiet = kQuietModules * m->BarWidth();
        component = m;
    } else if (o.type == bcPDF417) {
        auto pdf = std::make_shared<TStPDF417Barcode>();
        // The row height defaults to three modules: 0.0208 inch gives 0.0624 inch.
        double module = o.module, rowHeight = o.rowHeight > 0 ? o.rowHeight : 3 * o.module;
        // Raster modules must be whole pixels, or modules of one width would come out unequal.
        if (!o.output.isEmpty() && !o.output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
            !o.output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            module = std::max(1L, std::lround(module * o.dpi)) / static_cast<double>(o.dpi);
            // Rounded on its own: 0.0624 inch at 300 dpi is 18.72 pixels, which gives 19, while
            // the module gives 6.
            rowHeight = std::max(1L, std::lround(rowHeight * o.dpi)) / static_cast<double>(o.dpi);
        }
        // The limit applies after rounding: 0.008 inch at 300 dpi is 2.4 pixels, which rounds to 2
        // (about 0.0067 inch) and is refused.
        if (module < 0.0075) fail(kExitError, "--module must be at least 0.0075 inch");
        if (rowHeight < module) fail(kExitError, "--row-height must be at least the module width");
        pdf->SetBarWidth(static_cast<float>(module));
        pdf->SetBarHeight(static_cast<float>(rowHeight));
        apply(
            *pdf, [&] { pdf->SetNumColumns(o.columns); }, kExitError);
        apply(
            *pdf, [&] { pdf->SetNumRows(o.rows); }, kExitError);
        apply(
            *pdf, [&] { pdf->SetECCLevel(o.ecc); }, kExitError);
        pdf->SetTruncated(o.truncated);
        apply(
            *pdf, [&] { pdf->SetCode(o.data); }, kExitInvalidData);
        // Checked after SetCode, so a refusal by SetCode is the one reported first.
        if (o.data.empty()) fail(kExitInvalidData, "cannot encode: the data is empty");
        if (o.codewords) {
            out << joined(pdf->SymbolCodewords()) << '\n';
            return kExitOk;
        }
        if (o.pattern) {
            // Building the rows runs inside apply, so a refusal there leaves with the data status.
            apply(
                *pdf, [&] { out << patternOf(pdf->ModuleRows()); }, kExitInvalidData);
            return kExitOk;
        }
        quiet = kQuietModules * pdf->BarWidth();
        component = pdf;
    } else {
        auto maxi = std::make_shared<TStMaxiCodeBarcode>();
        // Modes 2 to 6 map onto consecutive values from cmMode2, so --mode 4 gives cmMode2 + 2.
        const TStMaxiCodeMode mode = static_cast<TStMaxiCodeMode>(cmMode2 + (o.mode - 2));
        apply(
            *maxi, [&] { maxi->SetMode(mode); }, kExitInvalidData);
        apply(
            *maxi, [&] { maxi->SetCarrierPostalCode(o.postal); }, kExitInvalidData);
        apply(
            *maxi, [&] { maxi->SetCarrierCountryCode(o.country); }, kExitInvalidData);
        apply(
            *maxi, [&] { maxi->SetCarrierServiceClass(o.service); }, kExitInvalidData);
        apply(
            *maxi, [&] { maxi->SetCode(o.data); }, kExitInvalidData);
        if (o.codewords) {
            out << joined(maxi->SymbolCodewords()) << '\n';
            return kExitOk;
        }
        if (o.pattern) {
            out << patternOf(maxi->ModuleRows());
            return kExitOk;
        }
        // MaxiCode uses the component's fixed module width; --module is refused for it in parse.
        quiet = kQuietModules * TStMaxiCodeBarcode::kModuleWidth;
        component = maxi;
    }

    // The file extension is checked only here, after the pattern and codeword outputs have
    // returned, so those never need a file name.
    OutputFormat format = OutputFormat::Png;
    if (!OutputFormatOf(o.output, format)) fail(kExitError, "the output file must end in .png, .svg or .pdf");
    // The drawn extent: MaxiCode's hexagons reach below its nominal height.
    apply(
        *component, [&] { component->PaintToRect(0, 0, 0, 0); }, kExitInvalidData);
    // PaintToRect with an empty rectangle is run only to fill Geometry. The extent starts from the
    // nominal size and grows to cover every rectangle and every hexagon, taken as its centre plus
    // half its width and height.
    double right = component->BarCodeWidth(), bottom = component->BarCodeHeight();
    const T2DGeometry& g = component->Geometry();
    for (const auto& r : g.rects) {
        right = std::max<double>(right, r.x + r.width);
        bottom = std::max<double>(bottom, r.y + r.height);
    }
    for (const auto& h : g.hexagons) {
        right = std::max<double>(right, h.cx + g.hexagonWidth / 2);
        bottom = std::max<double>(bottom, h.cy + g.hexagonHeight / 2);
    }
    SymbolDrawing drawing;
    // The quiet zone is added on both sides; the symbol is painted at its nominal size, offset by
    // the quiet zone.
    drawing.width = right + 2 * quiet;
    drawing.height = bottom + 2 * quiet;
    // The lambda holds its own shared_ptr, so the component outlives run for as long as
    // drawing.paint exists.
    drawing.paint = [component, quiet](QPainter& painter) {
        PaintComponent(painter, *component, static_cast<float>(quiet), static_cast<float>(quiet),
                       component->BarCodeWidth(), component->BarCodeHeight(), QBrush(Qt::black),
                       QPen(Qt::black));
    };
    // An empty result means the file was written; any other text becomes the message.
    const QString problem = WriteSymbol(drawing, o.output, format, o.dpi);
    if (!problem.isEmpty()) fail(kExitError, problem.toStdString());
    return kExitOk;
}

} // namespace

// Printed after the shared barcode help when --help or -h is given with a 2D --type.
const char* Barcode2DCommandHelp() {
    return "PDF417 options (--type PDF417):\n"
           "  --columns N         data columns, 1 to 30 (default 0: automatic)\n"
           "  --rows N            rows, up to 90 (default 0: automatic)\n"
           "  --ecc auto|0..8     error-correction level (default auto, by size)\n"
           "  --truncated         the truncated form (no right row indicator, one-module stop)\n"
           "  --module INCHES     module width, at least 0.0075 (default 0.0208)\n"
           "  --row-height INCHES row height, at least the module (default three modules)\n"
           "MaxiCode options (--type MAXICODE):\n"
           "  --mode 2..6         mode (default 4); 2 and 3 carry the carrier data below, 2 for a\n"
           "                      numeric postal code and 3 for any other (chosen by the code)\n"
           "  --postal TEXT       postal code (default 000000000)\n"
           "  --country N         country code, 0 to 999\n"
           "  --service N         service class, 0 to 999\n"
           "QR Code options (--type QRCODE):\n"
           "  --ecc L|M|Q|H       error-correction level (default M)\n"
           "  --version N         version 1 to 40 (default 0: the smallest that holds the data)\n"
           "Data Matrix options (--type DATAMATRIX):\n"
           "  --size RxC|auto     symbol size such as 24x24 or 16x48 (default auto: smallest square)\n"
           "QR Code and Data Matrix:\n"
           "  --gs1               the data is a GS1 element string such as (01)09501101530003(17)270101\n"
           "  --module INCHES     module size (default 0.0208)\n"
           "All:\n"
           "  --codewords         print the final codewords as decimal numbers separated by spaces\n"
           "                      (PDF417: every row and column, descriptor first and error\n"
           "                      correction last; MaxiCode: the 144 codewords)\n"
           "  --pattern           print the modules, one line per row, 1 dark and 0 light\n"
           "  -o, --output FILE   PNG, SVG or PDF with a quiet zone of 10 modules\n"
           "  --dpi N             PNG resolution (default 300)\n"
           "Data may use backslash escapes: \\nnn character code, \\\\ backslash; PDF417 \\Cnnn\n"
           "codeword, \\Gnnnnnn GLI, \\Xhh; MaxiCode \\Cnn codeword, \\Ennnnnn ECI, \\EOT, \\FS \\GS \\RS.\n";
}

// Returns no value when the command is not for a 2D type, so the caller can hand it to another
// handler. Otherwise it returns the exit status.
std::optional<int> RunBarcode2DCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    // Only the type decides whether this part handles the command.
    std::optional<TStBarCodeType> type;
    // Both "--type NAME" and "--type=NAME" are accepted; when --type appears more than once, the
    // last one decides.
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i] == QLatin1String("--type") && i + 1 < args.size())
            type = symbologyFromMarkupName(args[i + 1].toStdString());
        else if (args[i].startsWith(QLatin1String("--type=")))
            type = symbologyFromMarkupName(args[i].mid(7).toStdString());
    if (!type || (*type != bcPDF417 && *type != bcMaxiCode && *type != bcQRCode && *type != bcDataMatrix))
        return std::nullopt;
    // Help is handled before parsing, so --help works without --data and without any other option.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << BarcodeCommandHelp() << '\n' << Barcode2DCommandHelp();
        return kExitOk;
    }
    // A CommandError carries its own status and message; any other exception is reported with the
    // general error status.
    try {
        return run(parse(args, *type), out);
    } catch (const CommandError& e) {
        err << "quillmark-batch: " << e.message << '\n';
        return e.status;
    } catch (const std::exception& e) {
        err << "quillmark-batch: " << e.what() << '\n';
        return kExitError;
    }
}

} // namespace quill::cli
