/*
 * Implements the info, render and copy commands. Each Run function runs inside RunGuarded, reads
 * its line with CommandLine and opens the project with openProject. Info then fetches every
 * datasheet record and prints "key: value" lines through printInfo. Render either draws one label
 * (labelDrawing over a TLabelRenderer) or one page of the job (pageDrawing over a TPageRenderer);
 * the size is checked before anything is drawn, and the result goes to WriteSymbol. Copy saves the
 * opened document under the second name. Refusals end the command through fail with an exit
 * status, and a SymbolDrawing's paint holds a reference to its renderer, so it must be painted
 * while that renderer lives.
 */
#include "cli/ProjectCommands.h"
#include "cli/CommandError.h"

#include "cli/BarcodeCommand.h"
#include "cli/DatabaseAccess.h"
#include "cli/PromptOption.h"
#include "cli/SymbolOutput.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "draw/ShapeKinds.h"
#include "markup/Attributes.h"
#include "markup/StoredText.h"
#include "page/LabelRenderer.h"
#include "page/PageRenderer.h"
#include "page/PrintJob.h"
#include "project/ProjectFile.h"

#include <QCommandLineParser>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

namespace quill::cli {

namespace {

using project::TProjectDocument;

// More label cells than this are summed up instead of listed: a damaged page layout can ask for
// millions.
constexpr int kMaxListedCells = 10000;
// Room around the label in a rendered picture, inches, so that the outline is drawn whole.
constexpr double kRenderMargin = 1.0 / 16.0;
// The outline of the label, inches.
constexpr double kOutlineWidth = 1.0 / 96.0;
// The largest label side drawn, inches: a damaged frame can claim any size.
constexpr double kMaxLabelSide = 200;

// Turns a text kept in its stored form into plain UTF-8 through markup::FromStoredText, for values
// such as the paper name.
std::string stored(const std::string& s) {
    return markup::FromStoredText(s).toStdString();
}

std::string fixed4(double v) {
    return QString::number(v, 'f', 4).toStdString();
}

// An option's name as typed: "-o", "--dpi".
QString dashed(const QString& name) {
    // A one-letter name takes one dash and a longer name takes two, so "o" gives "-o" and "dpi"
    // gives "--dpi".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// One command's options on QCommandLineParser, with the tool's own wording for refusals.
class CommandLine {
public:
    // The help option is registered here, before any of the command's own options, so every
    // command accepts -h and --help.
    explicit CommandLine(const char* command) : m_command(command) { m_parser.addOption(m_help); }

    // Registers an option with no description. Each name of an option that takes a value is
    // remembered in its dashed form, so that parse can tell when such an option ends the line
    // without its value.
    QCommandLineOption add(const QStringList& names, const QString& valueName = {}) {
        QCommandLineOption option(names, QString(), valueName);
        m_parser.addOption(option);
        if (!valueName.isEmpty())
            for (const QString& name : names)
                m_valued << dashed(name);
        return option;
    }

    // False when help was asked for, anywhere on the line. A line the parser refuses ends the
    // command with status 1.
    bool parse(const QStringList& args) {
        // QCommandLineParser skips the first word as the program's name, so the command's name is
        // put in front of the arguments.
        const bool parsed = m_parser.parse(QStringList{QString::fromLatin1(m_command)} + args);
        // Help is checked before the parse result, so "-h" next to an unknown option still shows
        // the help text instead of a refusal.
        if (m_parser.isSet(m_help)) return false;
        if (parsed) return true;
        // The refusals are tried in order: an unknown option first, then a valued option left last
        // on the line, then the parser's own text.
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            fail(kExitError,
                 "unknown option '" + utf8(dashed(unknown.first())) + "' (see " + m_command + " --help)");
        // The parser takes the next word as an option's value whatever it is, so only the last
        // word can lack one.
        if (!args.isEmpty() && m_valued.contains(args.last()))
            fail(kExitError, utf8(args.last()) + " needs a value");
        fail(kExitError, utf8(m_parser.errorText()) + " (see " + m_command + " --help)");
    }

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList values(const QCommandLineOption& option) const { return m_parser.values(option); }
    QStringList positional() const { return m_parser.positionalArguments(); }

private:
    // Not owned: callers pass string literals, which outlive the parser.
    const char* m_command;
    QCommandLineParser m_parser;
    QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")}};
    // Dashed names of the options that take a value, for example "-o", "--output" and "--dpi" for
    // render.
    QStringList m_valued;
};

// The whole number an option was given, or `fallback` when it was not.
int wholeNumber(const CommandLine& line, const QCommandLineOption& option, int low, int high, int fallback) {
    // When the option is given, parseWholeNumber checks it against low..high and names the option
    // as typed in its messages, for example "--dpi".
    if (!line.isSet(option)) return fallback;
    return parseWholeNumber(dashed(option.names().first()), line.value(option), low, high);
}

// Count with its noun: 0 gives "no pages", 1 gives "1 page", 3 gives "3 pages".
std::string countOf(int n, const char* one, const char* many) {
    if (n == 0) return std::string("no ") + many;
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Opens `path` into `doc` as the window's Open does; a refusal ends the command with status 2
// and the program's message.
void openProject(TProjectDocument& doc, const QString& path, std::ostream& err) {
    // A refused file ends the command here with status 2. The warnings the file raised are printed
    // next, each prefixed with the path.
    OpenProjectForCommand(doc, path);
    const QStringList& warnings = doc.File.Info.Warnings();
    for (const QString& warning : warnings)
        err << "quillmark-batch: warning: " << utf8(path) << ": " << utf8(warning) << '\n';
    // The generic note about a damaged label is printed only when the file raised no warning of
    // its own, so one problem is not reported twice.
    if (!doc.File.CanvasLoadComplete() && warnings.isEmpty())
        err << "quillmark-batch: warning: the label in " << utf8(path)
            << " could not be read completely; the shapes after the damaged one are missing\n";
}

// A kind with no entry in the shape table is listed as "none".
std::string shapeClassName(int kind) {
    const draw::TShapeKindInfo* info = draw::ShapeKindInfo(kind);
    return info ? std::string(info->ClassName) : std::string("none");
}

// A text on one line: line breaks become blanks.
std::string oneLine(QString s) {
    // "\r\n" is replaced before the single characters, so a Windows line break becomes one blank,
    // not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return utf8(s);
}

// Prints the header, the page layout with its cells, the frame and shapes, then the datasheet, in
// that order; the help text of info describes the same order.
void printInfo(TProjectDocument& doc, std::ostream& out) {
    const project::TBaseInfo& info = doc.File.Info;
    const auto kv = [&out](const std::string& key, const std::string& value) {
        out << key << ": " << value << '\n';
    };

    // The header as stored: the edition is written into it, never read back into the fields.
    const markup::TXMLNode* version = markup::ChildOf(info.Header.FindChild("Statement"), "Version");
    kv("author", utf8(info.Author));
    kv("edition", utf8(markup::AttributeText(version, "Ver")));
    kv("release", utf8(markup::AttributeText(version, "Release")));

    const page::TPageInfo& p = doc.PageInfo;
    kv("paper name", stored(p.PaperName));
    kv("paper width", fixed4(p.PaperWidth));
    kv("paper height", fixed4(p.PaperHeight));
    kv("orientation", std::to_string(p.Orientation));
    kv("margin left", fixed4(p.MarginLeft));
    kv("margin top", fixed4(p.MarginTop));
    kv("margin right", fixed4(p.MarginRight));
    kv("margin bottom", fixed4(p.MarginBottom));
    kv("label figure", std::to_string(p.OutsideFigure));
    kv("label width", fixed4(p.LabelWidth));
    kv("label height", fixed4(p.LabelHeight));
    kv("corner ratio", fixed4(p.CR));
    kv("hole figure", std::to_string(p.InsideFigure));
    kv("hole width", fixed4(p.InsideWidth));
    kv("hole height", fixed4(p.InsideHeight));
    kv("horizontal style", std::to_string(p.HStyle));
    kv("vertical style", std::to_string(p.VStyle));
    kv("horizontal gap", fixed4(p.HSpace));
    kv("vertical gap", fixed4(p.VSpace));
    kv("rows", std::to_string(p.Rows));
    kv("columns", std::to_string(p.Cols));
    kv("order", std::to_string(p.Order));
    // Computed in long long so Rows times Cols cannot overflow, and 0 when either is not positive.
    // For example, 3000 rows by 5000 columns gives 15,000,000: 10,000 cells are listed and "cells
    // not listed: 14990000" follows.
    const long long perPage = p.Rows > 0 && p.Cols > 0 ? static_cast<long long>(p.Rows) * p.Cols : 0;
    const int listed = static_cast<int>(std::min<long long>(perPage, kMaxListedCells));
    // A cell that LabelCell gives nothing for is skipped, but the numbering still follows the
    // index, so a gap shows which cell is missing.
    for (int i = 0; i < listed; ++i)
        if (const auto cell = p.LabelCell(i))
            kv("cell " + std::to_string(i + 1), fixed4(cell->X) + " " + fixed4(cell->Y));
    if (perPage > listed) kv("cells not listed", std::to_string(perPage - listed));

    const draw::TBaseCanvas& canvas = doc.Canvas;
    kv("frame width", fixed4(canvas.FrameWidth));
    kv("frame height", fixed4(canvas.FrameHeight));
    // One line per shape in canvas order: class name, Left, Top, Right and Bottom with four
    // decimals, then the angle.
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        const draw::TBaseShape* s = canvas.ShapeAt(i);
        std::string line = shapeClassName(s->Kind) + " " + fixed4(s->Left) + " " + fixed4(s->Top) + " " +
                           fixed4(s->Right) + " " + fixed4(s->Bottom) + " " + std::to_string(s->Angle);
        // Data-bound shapes also give their data origin and their expression, the expression put
        // on one line.
        if (const auto* bound = dynamic_cast<const draw::TDataBindRectShape*>(s))
            line += " origin " + std::to_string(bound->DataOrigin) + " expression " +
                    oneLine(bound->DataExpression);
        kv("shape " + std::to_string(i + 1), line);
    }

    const data::TDatasheet& sheet = doc.Datasheet;
    kv("datasheet mode", std::to_string(info.OwnGridDataFrom));
    // The connection string, SQL and record count are listed only in mode 1; the password is
    // removed from the connection string before it is printed.
    if (info.OwnGridDataFrom == 1) {
        kv("connection string", oneLine(project::ConnectionStringWithoutPassword(info.ConnectionString)));
        kv("sql", oneLine(info.SqlText));
        // A query that is not connected shows "not connected" instead of a count.
        kv("query records",
           sheet.QueryConnected() ? std::to_string(sheet.QueryRecordCount()) : std::string("not connected"));
    }
    const QStringList columns = sheet.ColumnNames();
    kv("datasheet columns", std::to_string(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i)
        kv("column " + std::to_string(i + 1), oneLine(columns[i]));
    // A negative row count is printed as 0.
    kv("datasheet rows", std::to_string(std::max(0, sheet.DataRowCount())));
}

// The output hands its painter over in inches; the renderers draw in device pixels at the
// device's resolution.
void toDevicePixels(QPainter& painter) {
    // The painter arrives scaled from inches to device units. Composing the inverse scale returns
    // it to device pixels: at 300 dpi the scale of 300 is undone by 1/300. Only m11 and m22 are
    // undone.
    const QTransform inches = painter.worldTransform();
    painter.setWorldTransform(QTransform::fromScale(1.0 / inches.m11(), 1.0 / inches.m22()), true);
}

// The label at actual size: the shapes as the print job draws them (clipped to the label), the
// outline of the label figure and its hole on top.
SymbolDrawing labelDrawing(page::TLabelRenderer& label) {
    SymbolDrawing d;
    const QSizeF size = label.Size();
    // The room is added on each side, and a negative size counts as zero: a 4 x 2 in label gives a
    // 4.125 x 2.125 in picture.
    d.width = std::max(0.0, size.width()) + 2 * kRenderMargin;
    d.height = std::max(0.0, size.height()) + 2 * kRenderMargin;
    // Captures the renderer by reference, so the drawing is valid only while `label` lives.
    // RunRenderCommand keeps both in one scope.
    d.paint = [&label](QPainter& painter) {
        // save and restore keep the pixel transform from leaking into anything painted after the
        // label.
        painter.save();
        toDevicePixels(painter);
        const QPointF corner(kRenderMargin, kRenderMargin);
        // Drawn at scale 1, moved in by the margin. The outline follows, so it lies over the
        // shapes.
        label.Draw(painter, corner, 1);
        label.DrawOutline(painter, corner, 1, kOutlineWidth);
        painter.restore();
    };
    return d;
}

// One page of the job as the printer would print it: the whole sheet, labels in their cells.
SymbolDrawing pageDrawing(page::TPageRenderer& pages, int page) {
    SymbolDrawing d;
    const QSizeF paper = pages.PaperSize();
    // The whole sheet with no added room, since the labels already sit in their cells on the
    // paper.
    d.width = std::max(0.0, paper.width());
    d.height = std::max(0.0, paper.height());
    // The page number is copied into the lambda, while the renderer is captured by reference.
    d.paint = [&pages, page](QPainter& painter) {
        painter.save();
        toDevicePixels(painter);
        pages.PaintPage(painter, page);
        painter.restore();
    };
    return d;
}

std::string sizeText(const QSizeF& size) {
    return fixed4(size.width()) + " x " + fixed4(size.height()) + " in";
}

void checkDrawable(const char* what, const QSizeF& size) {
    // Written as a negation so that a NaN side, which compares false, is refused too: a side above
    // 200 in or a NaN side ends the command with status 2.
    if (!(size.width() <= kMaxLabelSide && size.height() <= kMaxLabelSide))
        fail(kExitInvalidData, std::string("the ") + what + " of " + sizeText(size) +
                                   " is too large to draw (at most " + fixed4(kMaxLabelSide) + " in a side)");
}

// A picture takes 4 bytes a pixel; beyond this the render is refused before any memory is asked
// for, with the resolution that would fit.
constexpr double kMaxRasterBytes = 1024.0 * 1024.0 * 1024.0;

void checkRaster(const SymbolDrawing& d, OutputFormat format, int dpi) {
    // Only PNG is rasterized, so only PNG is checked; SVG and PDF pass whatever their size.
    if (format != OutputFormat::Png) return;
    // Example: an 8.5 x 11 in sheet at 4800 dpi gives 40800 x 52800 pixels, or 8,616,960,000 bytes
    // (about 8218 MB), far over the 1024 MB allowed.
    const double bytes = std::ceil(d.width * dpi) * std::ceil(d.height * dpi) * 4.0;
    if (bytes <= kMaxRasterBytes) return;
    // Solves width times height times dpi squared times 4 ≤ the limit for dpi, ignoring the
    // rounding up. For the 8.5 x 11 in sheet that is floor(sqrt(268435456 / 93.5)) = 1694. The
    // suggestion is never below 1.
    const int fits = static_cast<int>(std::floor(std::sqrt(kMaxRasterBytes / 4.0 / (d.width * d.height))));
    fail(kExitError, "a picture of " + fixed4(d.width) + " x " + fixed4(d.height) + " in at " +
                         std::to_string(dpi) + " dpi needs " +
                         std::to_string(std::llround(bytes / 1048576.0)) + " MB, more than the " +
                         std::to_string(std::llround(kMaxRasterBytes / 1048576.0)) +
                         " MB allowed; try a lower resolution (--dpi " + std::to_string(std::max(fits, 1)) +
                         " or less), or SVG or PDF");
}

// Every value an object refused while the rows were merged: that object printed empty.
void reportRefusals(const page::TLabelRenderer& label, std::ostream& err) {
    // Refusals are warnings only: the output is still written, with those objects empty.
    for (const data::TMergeRefusal& refusal : label.Refusals())
        err << "quillmark-batch: warning: " << utf8(refusal.Message()) << " It prints empty.\n";
}

} // namespace

const char* InfoCommandHelp() {
    return "Usage: quillmark-batch info FILE.qvx\n"
           "\n"
           "Lists what a project file holds, one \"key: value\" per line: the header (author,\n"
           "edition, release), the page layout, the label cells of page one (\"cell N: X Y\",\n"
           "inches from the paper's top-left corner), the label frame, one line per shape (class,\n"
           "Left, Top, Right, Bottom, Angle, and for bound objects the data origin and expression)\n"
           "and the datasheet (mode, columns, rows). Lengths are inches with four decimals.\n"
           "A file the program refuses ends with status 2 and the program's message.\n";
}

const char* RenderCommandHelp() {
    return "Usage: quillmark-batch render FILE.qvx -o OUT.png|OUT.svg|OUT.pdf [--dpi N] [--row N]\n"
           "                              [--page N [--quantity N]] [--set NAME=VALUE ...]\n"
           "\n"
           "Draws the label (its outline and every shape) at actual size, with 1/16 in of room\n"
           "around it, or with --page one page of the print job as the printer prints it.\n"
           "  -o PATH       output file; the extension chooses PNG, SVG or PDF\n"
           "  --dpi N       PNG resolution (default 300); bars are put on whole pixels\n"
           "  --row N       merge datasheet row N (from 1) into the bound objects first\n"
           "  --page N      draw page N (from 1) of the job: the whole sheet with the labels in\n"
           "                their cells, one label per entry of the print list (every datasheet\n"
           "                row, as often as a TAG-QTY column says), without outlines\n"
           "  --quantity N  with --page: a job of N labels as designed, the datasheet unread\n"
           "  --set NAME=VALUE  the value of the objects that prompt when printing with the hint\n"
           "                words NAME (repeat for each hint); every hint must be answered\n"
           "The project file is not changed. A file the program refuses, or a --set NAME no\n"
           "object prompts with, ends with status 2 and the program's message; a hint left\n"
           "unanswered or a value a barcode refuses ends with status 3.\n";
}

const char* CopyCommandHelp() {
    return "Usage: quillmark-batch copy IN.qvx OUT.qvx\n"
           "\n"
           "Opens a project and saves it under another name, as Open followed by Save As does.\n"
           "A file the program refuses ends with status 2 and the program's message.\n";
}

// Takes exactly one project file. The help text goes to `out` and ends with status 0.
int RunInfoCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    return RunGuarded(err, [&] {
        CommandLine line("info");
        if (!line.parse(args)) {
            out << InfoCommandHelp();
            return int(kExitOk);
        }
        const QStringList files = line.positional();
        if (files.size() != 1) fail(kExitError, "info takes one project file (see info --help)");
        TProjectDocument doc;
        openProject(doc, files[0], err);
        // The counts are of every record: a query that cannot be read to its end says so rather
        // than give the records read so far as its size.
        try {
            // Every record is fetched before anything is printed, so the counts are complete. A
            // read error ends the command with status 2 and nothing listed.
            doc.Datasheet.FetchAll();
        } catch (const std::exception& e) {
            fail(kExitInvalidData, e.what());
        }
        printInfo(doc, out);
        return int(kExitOk);
    });
}

int RunRenderCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    return RunGuarded(err, [&] {
        CommandLine line("render");
        const QCommandLineOption outputOption = line.add({"o", "output"}, "PATH");
        const QCommandLineOption dpiOption = line.add({"dpi"}, "N");
        const QCommandLineOption rowOption = line.add({"row"}, "N");
        const QCommandLineOption pageOption = line.add({"page"}, "N");
        const QCommandLineOption quantityOption = line.add({"quantity"}, "N");
        const QCommandLineOption setOption = line.add({"set"}, "NAME=VALUE");
        if (!line.parse(args)) {
            out << RenderCommandHelp();
            return int(kExitOk);
        }
        const QStringList files = line.positional();
        if (files.size() > 1) fail(kExitError, "render takes one project file (see render --help)");
        if (files.isEmpty()) fail(kExitError, "render needs a project file (see render --help)");
        const QString output = line.value(outputOption);
        // The fallback 0 for row, page and quantity means "not given", since each allowed range
        // starts at 1. The DPI defaults to 300 within 10..4800.
        const int dpi = wholeNumber(line, dpiOption, 10, 4800, 300);
        const int row = wholeNumber(line, rowOption, 1, 1'000'000'000, 0);
        const int page = wholeNumber(line, pageOption, 1, 1'000'000'000, 0);
        const int quantity = wholeNumber(line, quantityOption, 1, 999'999, 0);
        // Checked after the numbers are read, so a malformed --dpi is reported before a missing
        // -o.
        if (output.isEmpty()) fail(kExitError, "render needs -o OUT.png, OUT.svg or OUT.pdf");
        OutputFormat format;
        if (!OutputFormatOf(output, format))
            fail(kExitError, "the output must end in .png, .svg or .pdf, not '" + output.toStdString() + "'");
        // --row merges a single row, while a page takes its rows from the print list, so the two
        // are refused together with status 1.
        if (row > 0 && page > 0)
            fail(kExitError,
                 "--row and --page do not go together: a page takes its rows from the print list");
        if (quantity > 0 && page == 0) fail(kExitError, "--quantity goes with --page (see render --help)");

        auto doc = std::make_unique<TProjectDocument>();
        openProject(*doc, files[0], err);
        // The query's records are required only when a row or a page is asked for.
        if (row > 0 || page > 0) RequireQueryRecords(*doc);
        // The answers are read and checked before anything is drawn, so an unanswered hint or a
        // refused value (status 3) leaves no output file.
        const page::TPromptAnswers answers = ReadPromptAnswers(line.values(setOption), doc->Canvas);
        QString problem;
        if (page > 0) {
            page::TPageInfo& layout = doc->PageInfo;
            // With --quantity the job is N labels as designed and LabelCount is N. Otherwise every
            // entry of the print list is printed and LabelCount is 0.
            layout.RangeMode = quantity > 0 ? page::rmQuantity : page::rmAllPages;
            layout.LabelCount = quantity;
            // The print list is built only when the datasheet is read. A failure to build it ends
            // the command with status 2.
            if (layout.RangeMode != page::rmQuantity) {
                try {
                    doc->Datasheet.EnsurePrintList();
                } catch (const std::exception& e) {
                    fail(kExitInvalidData, e.what());
                }
            }
            page::TPageRenderer pages(doc->Canvas, layout, doc->Datasheet);
            // A picture has whole pixels: every bar goes on whole ones.
            if (format == OutputFormat::Png)
                pages.Label().SetModuleSnaps(page::PlanModuleSnaps(pages.Label().Label(), dpi));
            pages.Label().SetPromptAnswers(answers);
            const int pageCount = pages.PageCount();
            // A page past the end is refused with status 1 and the job's size: a job with no
            // labels says "the job has no pages".
            if (page > pageCount)
                fail(kExitError, "--page " + std::to_string(page) + ": the job has " +
                                     countOf(pageCount, "page", "pages"));
            // The size check comes before the drawing is built and the memory check comes after,
            // so no image is allocated for a refused size.
            checkDrawable("sheet", pages.PaperSize());
            const SymbolDrawing drawing = pageDrawing(pages, page);
            checkRaster(drawing, format, dpi);
            problem = WriteSymbol(drawing, output, format, dpi);
            // Refusals are reported after the write, whether or not it succeeded, and before a
            // write problem ends the command.
            reportRefusals(pages.Label(), err);
        } else {
            // When the row is not there, FetchError decides which failure it is: a read error is
            // status 2, a row past the end is status 1. For example, --row 12 on a 10-row sheet
            // gives "the datasheet has 10 rows".
            if (row > 0 && !doc->Datasheet.HasRow(row)) {
                if (const QString& why = doc->Datasheet.FetchError(); !why.isEmpty())
                    fail(kExitInvalidData,
                         "--row " + std::to_string(row) +
                             ": the query's records could not be read that far: " + utf8(why));
                const int rows = doc->Datasheet.DataRowCount();
                if (row > rows)
                    fail(kExitError, "--row " + std::to_string(row) + ": the datasheet has " +
                                         std::to_string(rows) + (rows == 1 ? " row" : " rows"));
            }
            page::TLabelRenderer label(doc->Canvas);
            if (format == OutputFormat::Png) label.SetModuleSnaps(page::PlanModuleSnaps(label.Label(), dpi));
            label.SetPromptAnswers(answers);
            // Same order as the page branch. ShowRow merges the row only after both checks, and it
            // gets 0 when no --row was given.
            checkDrawable("label", label.Size());
            const SymbolDrawing drawing = labelDrawing(label);
            checkRaster(drawing, format, dpi);
            label.ShowRow(doc->Datasheet, row);
            problem = WriteSymbol(drawing, output, format, dpi);
            reportRefusals(label, err);
        }
        // A write that failed, for example a full disk or a path that cannot be written, ends the
        // command with status 1 and WriteSymbol's message.
        if (!problem.isEmpty()) fail(kExitError, problem.toStdString());
        return int(kExitOk);
    });
}

// Takes exactly two positionals: the project to open and the name to save it as.
int RunCopyCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    return RunGuarded(err, [&] {
        CommandLine line("copy");
        if (!line.parse(args)) {
            out << CopyCommandHelp();
            return int(kExitOk);
        }
        const QStringList files = line.positional();
        if (files.size() != 2) fail(kExitError, "copy takes a project file and the name to save it as");
        auto doc = std::make_unique<TProjectDocument>();
        openProject(*doc, files[0], err);
        try {
            // A failed save is status 1 with the target name and the exception's text. A refused
            // input was already status 2 in openProject.
            doc->File.SaveProject(files[1]);
        } catch (const std::exception& e) {
            fail(kExitError, std::string("cannot save ") + files[1].toStdString() + ": " + e.what());
        }
        return int(kExitOk);
    });
}

} // namespace quill::cli
