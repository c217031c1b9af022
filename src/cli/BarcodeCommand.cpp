/*
 * Implements the "barcode" command: RunBarcodeCommand parses the arguments into BarcodeOptions,
 * checks them, renders a linear symbol through the barcode component, and then either prints its
 * module pattern or writes the drawing as PNG, SVG or PDF. Two-dimensional types reach
 * renderTwoDimensional, which only refuses them. Problems found along the way go through fail or
 * throw, and RunBarcodeCommand turns CommandError, E1DBarcodeError and standard exceptions into
 * one line on err and an exit status. parseCommandLine is also declared for other commands, and
 * the help text is built from the symbology table once and cached.
 */
#include "cli/BarcodeCommand.h"
#include "cli/CommandError.h"

#include "barcode/Barcode1D.h"
#include "barcode/SymbolPainter.h"
#include "cli/SymbolOutput.h"
#include "markup/StoredText.h"

#include <QCommandLineParser>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace quill::cli {

using namespace quill::barcode;

namespace {

// Defaults apply when an option is absent; sizes are in inches, so the default module is 0.012 in
// and the default height 0.75 in.
struct BarcodeOptions {
    TStBarCodeType type = bcCode128;
    std::string data; // stored text
    // Left empty when --addon is absent; a given but empty value is still set, and the length
    // check in renderLinear then refuses it.
    std::optional<std::string> addOn;
    bool addCheckChar = true;
    TShowCodeStyle showCode = csCenter;
    double module = 0.012; // inches
    double height = 0.75;  // inches: bars and human-readable text
    int dpi = 300;
    QString output;
    // After parseOptions, exactly one of pattern and a non-empty output holds.
    bool pattern = false;
};

// What a symbology family hands back: the drawing for a file and the module text for --pattern.
struct RenderedSymbol {
    SymbolDrawing drawing;
    std::string pattern;
};

constexpr int kQuietModules = 10;

// The negated comparison also rejects NaN, and isfinite rejects infinity, so "0", "-1", "nan" and
// "inf" all fail.
double parsePositive(const QString& option, const QString& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !(v > 0) || !std::isfinite(v))
        fail(kExitError,
             option.toStdString() + " needs a positive number, not '" + value.toStdString() + "'");
    return v;
}

// Every option of the command, as the help text lists them.
QList<QCommandLineOption> linearOptions() {
    return {
        {QStringLiteral("type"), QStringLiteral("symbology"), QStringLiteral("NAME")},
        {QStringLiteral("data"), QStringLiteral("the data, UTF-8"), QStringLiteral("TEXT")},
        {QStringLiteral("addon"), QStringLiteral("EAN/UPC add-on of 2 or 5 digits"),
         QStringLiteral("DIGITS")},
        {QStringLiteral("no-check-char"), QStringLiteral("no optional check character")},
        {QStringLiteral("show-code"), QStringLiteral("human-readable text"), QStringLiteral("STYLE")},
        {QStringLiteral("module"), QStringLiteral("width of the narrowest bar"), QStringLiteral("INCHES")},
        {QStringLiteral("height"), QStringLiteral("height of bars and text"), QStringLiteral("INCHES")},
        {QStringLiteral("dpi"), QStringLiteral("PNG resolution"), QStringLiteral("N")},
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("output file"),
         QStringLiteral("FILE")},
        {QStringLiteral("pattern"), QStringLiteral("print the modules")},
    };
}

// --type and --data are required; an unknown type name is refused with the full list of markup
// names.
BarcodeOptions parseOptions(const QStringList& args) {
    QCommandLineParser parser;
    parseCommandLine(parser, linearOptions(), args, {});
    BarcodeOptions o;
    if (!parser.isSet(QStringLiteral("type"))) fail(kExitError, "--type is required (see --help)");
    const QString name = parser.value(QStringLiteral("type"));
    const auto t = symbologyFromMarkupName(name.toStdString());
    if (!t)
        fail(kExitError, "unknown symbology '" + name.toStdString() + "' (one of " +
                             markupNamesWhere([](const SymbologyInfo&) { return true; }) + ")");
    o.type = *t;
    if (!parser.isSet(QStringLiteral("data"))) fail(kExitError, "--data is required (see --help)");
    o.data = markup::ToStoredText(parser.value(QStringLiteral("data")));
    if (parser.isSet(QStringLiteral("addon")))
        o.addOn = markup::ToStoredText(parser.value(QStringLiteral("addon")));
    o.addCheckChar = !parser.isSet(QStringLiteral("no-check-char"));
    if (parser.isSet(QStringLiteral("show-code"))) {
        // Lower-casing makes the style case-insensitive, so "LEFT" selects csLeft.
        const QString v = parser.value(QStringLiteral("show-code")).toLower();
        if (v == QLatin1String("left"))
            o.showCode = csLeft;
        else if (v == QLatin1String("center"))
            o.showCode = csCenter;
        else if (v == QLatin1String("right"))
            o.showCode = csRight;
        else if (v == QLatin1String("none"))
            o.showCode = csNone;
        else
            fail(kExitError, "--show-code takes left, center, right or none, not '" + v.toStdString() + "'");
    }
    if (parser.isSet(QStringLiteral("module")))
        o.module = parsePositive(QStringLiteral("--module"), parser.value(QStringLiteral("module")));
    if (parser.isSet(QStringLiteral("height")))
        o.height = parsePositive(QStringLiteral("--height"), parser.value(QStringLiteral("height")));
    if (parser.isSet(QStringLiteral("dpi"))) {
        const QString v = parser.value(QStringLiteral("dpi"));
        bool ok = false;
        o.dpi = v.toInt(&ok);
        // Fractions such as "300.5" fail toInt; the range 10 to 4800 is inclusive.
        if (!ok || o.dpi < 10 || o.dpi > 4800)
            fail(kExitError, "--dpi takes a whole number from 10 to 4800, not '" + v.toStdString() + "'");
    }
    o.output = parser.value(QStringLiteral("output"));
    o.pattern = parser.isSet(QStringLiteral("pattern"));
    // Equal when both -o and --pattern are given or when neither is, since either way the command
    // has no single output.
    if (o.pattern == !o.output.isEmpty())
        fail(kExitError, "give either -o OUT.png|OUT.svg|OUT.pdf or --pattern");
    return o;
}

// One line: what was refused, the kind and its number, then what and where ("'#' at position 4
// cannot be encoded").
[[noreturn]] void invalidData(const std::string& what, const TValidation& r) {
    // Gives, for example, "invalid add-on: <kind text> (result N): <message>"; the message part is
    // left out when empty.
    std::string line = "invalid " + what + ": " + std::string(ValidationResultText(r.kind)) + " (result " +
                       std::to_string(static_cast<int>(r.kind)) + ")";
    if (!r.message.empty()) line += ": " + r.message;
    fail(kExitInvalidData, line);
}

// ---- linear symbologies -------------------------------------------------------------------

RenderedSymbol renderLinear(const BarcodeOptions& o) {
    // The data is validated before the add-on, and the add-on's characters before its length, so
    // "1a3" is reported as a bad character at position 1 rather than a bad length.
    const std::string name = SymbologyName(o.type);
    const TValidation r = ValidateBarcodeText(o.type, o.data);
    if (!r.Valid()) invalidData("data for " + name, r);
    if (o.addOn) {
        // An add-on on a symbology without one is a usage error (kExitError), not invalid data.
        if (!symbologyInfo(o.type).supportsAddOn)
            fail(kExitError, "--addon applies to " + markupNamesWhere([](const SymbologyInfo& s) {
                                 return s.supportsAddOn;
                             }) + " only");
        for (std::size_t i = 0; i < o.addOn->size(); ++i)
            if ((*o.addOn)[i] < '0' || (*o.addOn)[i] > '9')
                invalidData("add-on", TValidation::Character(*o.addOn, i));
        if (o.addOn->size() != 2 && o.addOn->size() != 5)
            invalidData("add-on (2 or 5 digits)",
                        TValidation::Length("needs 2 or 5 digits, not " + std::to_string(o.addOn->size())));
    }

    // Shared so the paint lambda below keeps the component alive after renderLinear returns.
    auto bc = std::make_shared<TStBarCode>();
    // All settings go in between BeginLoad and EndLoad; the component's elements, pattern and
    // width are read only after EndLoad.
    bc->BeginLoad();
    bc->SetBarCodeType(o.type);
    bc->SetCode(o.data);
    // An empty supplemental code stands for no add-on.
    bc->SetSupplementalCode(o.addOn.value_or(std::string()));
    bc->SetAddCheckChar(o.addCheckChar);
    bc->SetShowCodeAlign(o.showCode);
    bc->SetBarWidth(o.module);
    bc->EndLoad(); // encoding errors propagate to the caller
    if (bc->Elements().Count() == 0) fail(kExitError, "nothing to draw for data '" + o.data + "'");

    RenderedSymbol s;
    s.pattern = bc->ModulePattern();
    // The quiet zone surrounds the bars; text that reaches farther (EAN/UPC digits beside the
    // bars, a text line wider than a short symbol) widens the margin on its side, leaving one
    // module of white beyond the text for its anti-aliased edge.
    const double quiet = kQuietModules * bc->BarWidth();
    // One module of white beyond any text that reaches past the quiet zone.
    const double room = bc->BarWidth();
    const auto symbolWidth = static_cast<float>(bc->GetSymbolWidth());
    const auto height = static_cast<float>(o.height);
    // Measured with the symbol at the origin, so text to the left of the bars gives a negative x;
    // with a 0.012 in module and used.x() of -0.2, left is max(0.12, 0.012 + 0.2) = 0.212 in.
    const QRectF used = PaintedBounds(*bc, 0, 0, symbolWidth, height);
    const double left = std::max(quiet, room - used.x());
    const double right = std::max(quiet, room + used.right() - symbolWidth);
    const double top = std::max(quiet, room - used.y());
    const double bottom = std::max(quiet, room + used.bottom() - height);
    // The drawing's size in inches: the symbol plus both margins on each axis.
    s.drawing.width = left + symbolWidth + right;
    s.drawing.height = top + height + bottom;
    // Captures are by value, so the drawing can be painted after this function returns; the symbol
    // is offset by the left and top margins.
    s.drawing.paint = [bc, left, top, symbolWidth, height](QPainter& painter) {
        PaintComponent(painter, *bc, static_cast<float>(left), static_cast<float>(top), symbolWidth, height,
                       QBrush(Qt::black));
    };
    return s;
}

// ---- two-dimensional symbologies ----------------------------------------------------------

// PDF417 and MaxiCode plug in here: build the component from the options, validate, and return its
// drawing (quiet zone included) and its module rows for --pattern.
RenderedSymbol renderTwoDimensional(const BarcodeOptions& o) {
    // Reports every two-dimensional type as unavailable; it produces no symbol.
    fail(kExitError, SymbologyName(o.type) + " output is not available in this build yet");
}

} // namespace

// Single-dash words are read as long options, so "-type" equals "--type".
void parseCommandLine(QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                      const QStringList& args, const std::string& context) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    // The program name is prepended because QCommandLineParser takes the first element as the
    // application name.
    const bool parsed = parser.parse(QStringList{QStringLiteral("quillmark-batch")} + args);
    // Exits with status 1; context is appended after the quoted word.
    auto unknown = [&](const QString& word) {
        fail(1, "unknown option '" + word.toStdString() + "'" + context + " (see --help)");
    };
    if (!parsed) {
        const QStringList names = parser.unknownOptionNames();
        if (!names.isEmpty()) {
            // Name the word as the user typed it.
            for (const QString& a : args) {
                // Strips the leading dashes and any "=value", so "--colour=red" becomes "colour"
                // and "-x" becomes "x".
                const QString bare =
                    a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
                if (a.startsWith(QLatin1Char('-')) && bare == names.front()) unknown(a);
            }
            // Used when no argument matched the reported name.
            unknown(QStringLiteral("--") + names.front());
        }
        // The only other refusal: an option that takes a value came last.
        if (!args.isEmpty()) {
            // Only the last argument can be a value-taking option without its value, in either its
            // "--name" or "-name" form.
            const QString last = args.back();
            for (const QCommandLineOption& o : options)
                for (const QString& name : o.names())
                    if (!o.valueName().isEmpty() &&
                        (last == QLatin1String("--") + name || last == QLatin1String("-") + name))
                        fail(1, last.toStdString() + " needs a value");
        }
        // Any remaining refusal falls back to Qt's own error text.
        fail(1, parser.errorText().toStdString());
    }
    // Positional arguments are refused, naming the first.
    if (!parser.positionalArguments().isEmpty()) unknown(parser.positionalArguments().front());
}

namespace {

// `text` wrapped after commas into lines of at most 92 columns, the first starting with `first`,
// the others indented to the description column.
std::string wrapped(const std::string& first, const std::string& text) {
    // The text is split at spaces, each word keeping its trailing space; the indent of 22 is the
    // description column of the help text.
    const std::string indent(22, ' ');
    std::string out, line = first;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string word = text.substr(start, end - start);
        // A line of 85 characters plus a 9-character word reaches 94 and breaks; a line holding
        // only the indent never breaks, so one over-long word still gets placed.
        if (line.size() + word.size() > 92 && line.size() > indent.size()) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            out += line + "\n";
            line = indent;
        }
        line += word;
        start = end;
    }
    return out + line + "\n";
}

// Display names joined by ", " in table order; empty when none match.
std::string displayNamesWhere(bool (*p)(const SymbologyInfo&)) {
    std::string s;
    for (const SymbologyInfo& info : kSymbologies)
        if (p(info)) s += (s.empty() ? "" : ", ") + std::string(info.displayName);
    return s;
}

// The lists of names come from the symbology table, so the help follows any change to it.
std::string buildHelp() {
    const std::string names = markupNamesWhere([](const SymbologyInfo&) { return true; });
    const std::string optionalCheck =
        displayNamesWhere([](const SymbologyInfo& s) { return s.linear && s.optionalCheckChar; });
    const std::string addOn = markupNamesWhere([](const SymbologyInfo& s) { return s.supportsAddOn; });
    return "Usage: quillmark-batch barcode --type NAME --data TEXT [options] (-o OUT | --pattern)\n"
           "\n"
           "Draws one barcode exactly as a label draws it.\n"
           "\n" +
           wrapped("  --type NAME         ", "symbology: " + names + " (any letter case)") +
           "  --data TEXT         the data, UTF-8; stored as Windows-1252 text ('?' for other\n"
           "                      characters). Code 128 special characters: U+00C1 to U+00C4 are\n"
           "                      FNC1 to FNC4, U+20AC is NUL of subset A\n"
           "  --addon DIGITS      EAN/UPC add-on of 2 or 5 digits\n" +
           wrapped("                      ", "(" + addOn + ")") +
           wrapped("  --no-check-char     ",
                   "no optional check character (" + optionalCheck + "; the others always carry theirs)") +
           "  --show-code STYLE   human-readable text: left, center (default), right or none\n"
           "  --module INCHES     width of the narrowest bar (default 0.012)\n"
           "  --height INCHES     height of bars and text (default 0.75)\n"
           "  --dpi N             PNG resolution (default 300); PNG bars are whole pixels, so the\n"
           "                      module is rounded to whole pixels (at least one)\n"
           "  -o, --output FILE   write FILE; its extension chooses PNG, SVG or PDF. A white quiet\n"
           "                      zone of 10 modules surrounds the symbol\n"
           "  --pattern           print the modules left to right as 1 (bar) and 0 (space),\n"
           "                      add-on gap and add-on included\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 done; 2 the data cannot be encoded (bad length, bad character or bad\n"
           "check character); 1 any other error.\n";
}

} // namespace

const char* BarcodeCommandHelp() {
    // Built on the first call only; the static keeps the returned pointer valid for the rest of
    // the program.
    static const std::string help = buildHelp();
    return help.c_str();
}

int RunBarcodeCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    // Help wins over everything else, even over options that would fail to parse.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << BarcodeCommandHelp();
        return kExitOk;
    }
    try {
        BarcodeOptions o = parseOptions(args);
        OutputFormat format = OutputFormat::Png;
        // For PNG the module is then rounded to whole pixels: 0.012 in at 300 dpi is 3.6 px,
        // rounded to 4, giving 4/300 in; at 50 dpi 0.6 px becomes the minimum of 1 px.
        if (!o.pattern && !OutputFormatOf(o.output, format))
            fail(kExitError, "the output file must end in .png, .svg or .pdf");
        // Raster bars must be whole pixels, or bars of one width would come out unequal.
        if (!o.pattern && format == OutputFormat::Png)
            o.module = std::max(1L, std::lround(o.module * o.dpi)) / static_cast<double>(o.dpi);

        // The linear flag of the symbology's entry chooses the rendering path.
        const RenderedSymbol s = symbologyInfo(o.type).linear ? renderLinear(o) : renderTwoDimensional(o);
        if (o.pattern) {
            // With --pattern nothing is written to a file.
            out << s.pattern << '\n';
            return kExitOk;
        }
        // An empty result means the file was written; otherwise it is the text of the problem.
        const QString problem = WriteSymbol(s.drawing, o.output, format, o.dpi);
        if (!problem.isEmpty()) fail(kExitError, problem.toStdString());
        return kExitOk;
    } catch (const CommandError& e) {
        err << "quillmark-batch: " << e.message << '\n';
        return e.status;
    } catch (const E1DBarcodeError& e) {
        err << "quillmark-batch: invalid data: " << DescribeValidation(e.Reason()) << " (" << e.what()
            << ")\n";
        return kExitInvalidData;
    } catch (const std::out_of_range&) {
        // Must stay ahead of the std::exception handler, since std::out_of_range derives from
        // std::exception and would otherwise be caught there.
        err << "quillmark-batch: the data is too long for the symbology (more than 255 symbol characters)\n";
        return kExitError;
    } catch (const std::exception& e) {
        // Any other standard exception ends with the general error status.
        err << "quillmark-batch: " << e.what() << '\n';
        return kExitError;
    }
}

} // namespace quill::cli
