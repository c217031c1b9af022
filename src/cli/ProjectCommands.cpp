#include "cli/ProjectCommands.h"
#include "cli/CommandError.h"

#include "cli/BarcodeCommand.h"
#include "cli/SymbolOutput.h"
#include "data/Merge.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "markup/Attributes.h"
#include "markup/StoredText.h"
#include "project/ProjectFile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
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

std::string utf8(const QString& s) {
    return s.toStdString();
}

std::string stored(const std::string& s) {
    return markup::FromStoredText(s).toStdString();
}

std::string fixed4(double v) {
    return QString::number(v, 'f', 4).toStdString();
}

bool isHelp(const QStringList& args) {
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// Opens `path` into `doc` as the window's Open does; a refusal ends the command with status 2
// and the program's message.
void openProject(TProjectDocument& doc, const QString& path, std::ostream& err) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        fail(kExitInvalidData, utf8(QStringLiteral("File %1 does not exist, Please check it! ").arg(path)));
    bool opened = false;
    try {
        opened = doc.File.OpenProject(path);
    } catch (const std::exception& e) {
        fail(kExitInvalidData, e.what());
    }
    if (!opened) fail(kExitInvalidData, utf8(doc.File.Info.LastMessage()));
    if (!doc.File.CanvasLoadComplete())
        err << "quillmark-batch: warning: the label in " << utf8(path)
            << " could not be read completely; the shapes after the damaged one are missing\n";
}

int runGuarded(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const CommandError& e) {
        err << "quillmark-batch: " << e.message << '\n';
        return e.status;
    } catch (const std::exception& e) {
        err << "quillmark-batch: " << e.what() << '\n';
        return kExitError;
    }
}

const char* shapeClassName(int kind) {
    switch (kind) {
    case draw::skLine:
        return "TLine";
    case draw::skRectangle:
        return "TRectangle";
    case draw::skSquarePolygon:
        return "TSquarePolygon";
    case draw::skEllipse:
        return "TEllipse";
    case draw::skPicture:
        return "TxPicture";
    case draw::skText:
        return "TText";
    case draw::skBarcode:
        return "TxBarcode";
    default:
        return "none";
    }
}

// A text on one line: line breaks become blanks.
std::string oneLine(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return utf8(s);
}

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
    const long long perPage = p.Rows > 0 && p.Cols > 0 ? static_cast<long long>(p.Rows) * p.Cols : 0;
    const int listed = static_cast<int>(std::min<long long>(perPage, kMaxListedCells));
    for (int i = 0; i < listed; ++i)
        if (const auto cell = p.LabelCell(i))
            kv("cell " + std::to_string(i + 1), fixed4(cell->X) + " " + fixed4(cell->Y));
    if (perPage > listed) kv("cells not listed", std::to_string(perPage - listed));

    const draw::TBaseCanvas& canvas = doc.Canvas;
    kv("frame width", fixed4(canvas.FrameWidth));
    kv("frame height", fixed4(canvas.FrameHeight));
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        const draw::TBaseShape* s = canvas.ShapeAt(i);
        std::string line = std::string(shapeClassName(s->Kind)) + " " + fixed4(s->Left) + " " +
                           fixed4(s->Top) + " " + fixed4(s->Right) + " " + fixed4(s->Bottom) + " " +
                           std::to_string(s->Angle);
        if (const auto* bound = dynamic_cast<const draw::TDataBindRectShape*>(s))
            line += " origin " + std::to_string(bound->DataOrigin) + " expression " +
                    oneLine(bound->DataExpression);
        kv("shape " + std::to_string(i + 1), line);
    }

    const data::TDatasheet& sheet = doc.Datasheet;
    kv("datasheet mode", std::to_string(info.OwnGridDataFrom));
    if (info.OwnGridDataFrom == 1) {
        kv("connection string", oneLine(project::ConnectionStringWithoutPassword(info.ConnectionString)));
        kv("sql", oneLine(info.SqlText));
    }
    const QStringList columns = sheet.ColumnNames();
    kv("datasheet columns", std::to_string(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i)
        kv("column " + std::to_string(i + 1), oneLine(columns[i]));
    kv("datasheet rows", std::to_string(std::max(0, sheet.DataRowCount())));
}

// The label at actual size: the shapes as the print job draws them (clipped to the label),
// the outline of the label figure and its hole on top.
SymbolDrawing labelDrawing(draw::TBaseCanvas& canvas) {
    SymbolDrawing d;
    const QRectF frame = canvas.FrameBounds;
    d.width = std::max(0.0, frame.width()) + 2 * kRenderMargin;
    d.height = std::max(0.0, frame.height()) + 2 * kRenderMargin;
    d.paint = [&canvas, frame](QPainter& painter) {
        // The output hands over a painter in inches; the shapes draw in device units at the
        // device's resolution.
        painter.save();
        const QTransform inches = painter.worldTransform();
        painter.setWorldTransform(QTransform::fromScale(1.0 / inches.m11(), 1.0 / inches.m22()), true);
        canvas.DrawTo(painter, QPointF(kRenderMargin, kRenderMargin), 1);
        painter.restore();

        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(kRenderMargin - frame.left(), kRenderMargin - frame.top());
        QPen pen(Qt::black);
        pen.setWidthF(kOutlineWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(canvas.FrameOutline);
        painter.restore();
    };
    return d;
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
           "\n"
           "Draws the label (its outline and every shape) at actual size, with 1/16 in of room\n"
           "around it.\n"
           "  -o PATH     output file; the extension chooses PNG, SVG or PDF\n"
           "  --dpi N     PNG resolution (default 300)\n"
           "  --row N     merge datasheet row N (from 1) into the bound objects first\n"
           "A file the program refuses ends with status 2 and the program's message.\n";
}

const char* CopyCommandHelp() {
    return "Usage: quillmark-batch copy IN.qvx OUT.qvx\n"
           "\n"
           "Opens a project and saves it under another name, as Open followed by Save As does.\n"
           "A file the program refuses ends with status 2 and the program's message.\n";
}

int RunInfoCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    if (isHelp(args)) {
        out << InfoCommandHelp();
        return kExitOk;
    }
    return runGuarded(err, [&] {
        if (args.size() != 1) fail(kExitError, "info takes one project file (see info --help)");
        TProjectDocument doc;
        openProject(doc, args[0], err);
        printInfo(doc, out);
        return int(kExitOk);
    });
}

int RunRenderCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    if (isHelp(args)) {
        out << RenderCommandHelp();
        return kExitOk;
    }
    return runGuarded(err, [&] {
        QString input, output;
        int dpi = 300, row = 0;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            auto value = [&]() -> QString {
                if (i + 1 >= args.size()) fail(kExitError, a.toStdString() + " needs a value");
                return args[++i];
            };
            if (a == QLatin1String("-o") || a == QLatin1String("--output"))
                output = value();
            else if (a == QLatin1String("--dpi"))
                dpi = parseWholeNumber(a, value(), 10, 4800);
            else if (a == QLatin1String("--row"))
                row = parseWholeNumber(a, value(), 1, 1'000'000'000);
            else if (a.startsWith(u'-') && a.size() > 1)
                fail(kExitError, "unknown option '" + a.toStdString() + "' (see render --help)");
            else if (input.isEmpty())
                input = a;
            else
                fail(kExitError, "render takes one project file (see render --help)");
        }
        if (input.isEmpty()) fail(kExitError, "render needs a project file (see render --help)");
        if (output.isEmpty()) fail(kExitError, "render needs -o OUT.png, OUT.svg or OUT.pdf");
        OutputFormat format;
        if (!OutputFormatOf(output, format))
            fail(kExitError, "the output must end in .png, .svg or .pdf, not '" + output.toStdString() + "'");

        auto doc = std::make_unique<TProjectDocument>();
        openProject(*doc, input, err);
        if (row > 0) {
            const int rows = doc->Datasheet.DataRowCount();
            if (row > rows)
                fail(kExitError, "--row " + std::to_string(row) + ": the datasheet has " +
                                     std::to_string(rows) + (rows == 1 ? " row" : " rows"));
            data::ApplyRow(doc->Canvas, doc->Datasheet, row);
        }
        const QRectF frame = doc->Canvas.FrameBounds;
        if (!(frame.width() <= kMaxLabelSide && frame.height() <= kMaxLabelSide))
            fail(kExitInvalidData, "the label of " + fixed4(frame.width()) + " x " + fixed4(frame.height()) +
                                       " in is too large to draw (at most " + fixed4(kMaxLabelSide) +
                                       " in a side)");
        const QString problem = WriteSymbol(labelDrawing(doc->Canvas), output, format, dpi);
        if (!problem.isEmpty()) fail(kExitError, problem.toStdString());
        return int(kExitOk);
    });
}

int RunCopyCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    if (isHelp(args)) {
        out << CopyCommandHelp();
        return kExitOk;
    }
    return runGuarded(err, [&] {
        if (args.size() != 2) fail(kExitError, "copy takes a project file and the name to save it as");
        auto doc = std::make_unique<TProjectDocument>();
        openProject(*doc, args[0], err);
        try {
            doc->File.SaveProject(args[1]);
        } catch (const std::exception& e) {
            fail(kExitError, std::string("cannot save ") + args[1].toStdString() + ": " + e.what());
        }
        return int(kExitOk);
    });
}

} // namespace quill::cli
