// quillmark-batch info, render and copy, run as a separate process on project files written by
// the project file code: listings, pictures read back pixel by pixel and by zxing-cpp, copies
// compared stream by stream, and the statuses of refused files.

#define ZX_USE_UTF8
#include "common/BatchTool.h"
#include "common/LabelShapes.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "markup/StoredText.h"
#include "project/ProjectFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <gtest/gtest.h>
#include <map>

using namespace quill;

namespace {

using test::ToolRun;

// Unlike the print helper elsewhere, the arguments go to the tool as given, subcommand included.
ToolRun runBatch(const QStringList& args) {
    return test::RunProgram(QStringLiteral(QUILLMARK_BATCH), args);
}

// Every test of this file shares this folder, so each test writes its own sample.qvx before using
// it.
QString outputFolder() {
    return test::TestOutputFolder(QStringLiteral("cli"));
}

// A 3 x 2 in label: a black square in its top-left quarter, a text bound to "Name" and a Code 128
// barcode bound to "Code"; a datasheet of two rows; a page of 2 x 3 cells.
void writeSampleProject(const QString& file) {
    project::TProjectDocument doc;
    // The page fields are set by hand so the info test can check them: Letter 8.5 x 11 in, 3 x 2
    // in labels, 0.5 in side margins, 0.75 in top and bottom margins, and gaps of 0.25 in across
    // and 0.1 in down.
    page::TPageInfo& p = doc.PageInfo;
    p.PaperName = "Letter";
    p.PaperType = 1;
    p.PaperWidth = 8.5f;
    p.PaperHeight = 11;
    p.LabelWidth = 3;
    p.LabelHeight = 2;
    p.CR = 0;
    p.MarginLeft = 0.5f;
    p.MarginTop = 0.75f;
    p.MarginRight = 0.5f;
    p.MarginBottom = 0.75f;
    p.HStyle = 0;
    p.VStyle = 0;
    p.HSpace = 0.25f;
    p.VSpace = 0.1f;
    // SetAutoCalc(false) is called before Rows and Cols are set; the info test expects 3 rows and
    // 2 columns back.
    p.SetAutoCalc(false);
    p.Rows = 3;
    p.Cols = 2;
    project::ApplyLabelFrame(doc.Canvas, p);
    // With the origin at the label's centre, the 3 x 2 in label runs -1.5..1.5 and -1..1, so this
    // square sits 0.1..0.6 in from the top-left corner. Colours 0 make it solid black.
    test::AddShape(doc.Canvas, "Rectangle", -1.4, -0.9, -0.9, -0.4,
                   "<AdditionalProperty CornerRoundRatio='0'/>", " Angle='0' BrushColor='0' PenColor='0'");
    // The text's Angle 15 comes back as the 15 in info's shape 2 line.
    test::AddShape(doc.Canvas, "Text", 0.1, -0.9, 1.4, -0.5,
                   "<DataProperty DataValue='Name' DataExpression='Name' DataOrigin='1'/>", " Angle='15'");
    // The barcode stores STORED-1 and is bound to Code: render without --row draws STORED-1, and
    // with --row 2 it draws ROW-TWO-22.
    test::AddShape(doc.Canvas, "Barcode", -1.2, 0, 1.2, 0.8,
                   "<DataProperty DataValue='STORED-1' DataExpression='Code' DataOrigin='1'/>"
                   "<BarcodeProperty BarType='CODE128' ShowCodeAlign='0'></BarcodeProperty>");
    {
        // An opaque green picture in the bottom-right corner (not transparent: its colour is drawn).
        test::AddShape(doc.Canvas, "Picture", 1.2, 0.7, 1.4, 0.9);
        // RGB32 has no alpha, so the PNG is fully opaque; it is encoded into memory through a
        // QBuffer that is opened for writing first.
        QImage green(8, 8, QImage::Format_RGB32);
        green.fill(QColor(0, 160, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
        // AddShape appends, so the last shape is the picture just added; the static_cast relies on
        // Picture being read as a TxPicture, which InfoNamesEveryShapeClass checks.
        auto* picture = static_cast<draw::TxPicture*>(doc.Canvas.ShapeAt(doc.Canvas.ShapeCount() - 1));
        picture->SetPictureData(png);
        picture->SetTransparent(false);
    }
    // The grid is 3 x 3, and cells are set as (column, row): row 0 holds the names Name and Code,
    // rows 1 and 2 hold the data, and column 0 is left empty. info reports 2 columns and 2 rows
    // for it.
    data::TGridData grid;
    grid.Resize(3, 3);
    doc.Datasheet.ReplaceGrid(std::move(grid));
    doc.Datasheet.SetCell(1, 0, QStringLiteral("Name"));
    doc.Datasheet.SetCell(2, 0, QStringLiteral("Code"));
    doc.Datasheet.SetCell(1, 1, QStringLiteral("Ann"));
    doc.Datasheet.SetCell(2, 1, QStringLiteral("ROW-ONE"));
    doc.Datasheet.SetCell(1, 2, QStringLiteral("Bo"));
    doc.Datasheet.SetCell(2, 2, QStringLiteral("ROW-TWO-22"));
    // Comes back as info's author line.
    doc.File.Info.Author = QStringLiteral("Ann");
    doc.File.SaveProject(file);
}

// Splits the tool's output into lines, and each line at its first ': ' into key and value, so
// "paper width: 8.5000" becomes {"paper width", "8.5000"}. Lines without ': ' are dropped, a
// repeated key keeps its last value, and a last line without a newline is still read.
std::map<std::string, std::string> infoLines(const std::string& out) {
    std::map<std::string, std::string> m;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        const auto colon = line.find(": ");
        if (colon != std::string::npos) m[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 1;
    }
    return m;
}

// Walks the storage tree depth first, joining names with a backslash: stream CanvasInfo.dat inside
// storage Canvas becomes Canvas\CanvasInfo.dat, the form the tests use to replace a stream. The
// root gets an empty prefix, so no path starts with a backslash.
void collect(project::TStgStorage& storage, const QString& prefix, std::map<QString, std::string>& out) {
    for (const QString& name : storage.ElementNames()) {
        const QString path = prefix.isEmpty() ? name : prefix + u'\\' + name;
        if (storage.IsStorageElement(name))
            collect(*storage.OpenStorage(name), path, out);
        else
            out[path] = storage.OpenStream(name)->ReadAllBytes();
    }
}

// Every stream of a file keyed by path, so two files compare equal only when they hold the same
// stream names with the same bytes.
std::map<QString, std::string> streamsOf(const QString& file) {
    std::map<QString, std::string> out;
    collect(*project::OpenStorageFile(file), {}, out);
    return out;
}

// Between 60 and 230 a pixel counts as neither black nor white, so an anti-aliased edge pixel
// fails both checks.
bool isBlack(QRgb c) {
    return qGray(c) < 60;
}
bool isWhite(QRgb c) {
    return qGray(c) > 230;
}

} // namespace

TEST(ProjectCommands, InfoListsHeaderPageCellsShapesAndDatasheet) {
    const QString file = outputFolder() + "/sample.qvx";
    writeSampleProject(file);
    const ToolRun r = runBatch({"info", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto m = infoLines(r.out);
    // The cell lines follow from the sample layout: cell 2 is 0.5 + 3 + 0.25 = 3.75 in across,
    // cell 3 is 0.75 + 2 + 0.1 = 2.85 in down, and cell 6 is 0.75 + 2 x 2.1 = 4.95 in down.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"author", "Ann"},
        {"edition", "Enterprise"},
        {"release", "6.00"},
        {"paper name", "Letter"},
        {"paper width", "8.5000"},
        {"paper height", "11.0000"},
        {"orientation", "0"},
        {"margin left", "0.5000"},
        {"margin top", "0.7500"},
        {"label width", "3.0000"},
        {"label height", "2.0000"},
        {"corner ratio", "0.0000"},
        {"hole figure", "2"},
        {"horizontal gap", "0.2500"},
        {"vertical gap", "0.1000"},
        {"rows", "3"},
        {"columns", "2"},
        {"order", "0"},
        // Custom spacing: cells step by label size plus gap from the margins.
        {"cell 1", "0.5000 0.7500"},
        {"cell 2", "3.7500 0.7500"},
        {"cell 3", "0.5000 2.8500"},
        {"cell 6", "3.7500 4.9500"},
        {"frame width", "3.0000"},
        {"frame height", "2.0000"},
        {"shape 1", "TRectangle -1.4000 -0.9000 -0.9000 -0.4000 0"},
        {"shape 2", "TText 0.1000 -0.9000 1.4000 -0.5000 15 origin 1 expression Name"},
        {"datasheet mode", "0"},
        {"datasheet columns", "2"},
        {"column 1", "Name"},
        {"column 2", "Code"},
        {"datasheet rows", "2"},
    };
    // SCOPED_TRACE names the key in any failure; ASSERT stops at the first missing key, whose
    // absence would make m.at throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(m.count(c.key)) << r.out;
        EXPECT_EQ(m.at(c.key), c.value);
    }
    // 3 rows x 2 columns give exactly six cells.
    EXPECT_FALSE(m.count("cell 7"));
    ASSERT_TRUE(m.count("shape 3"));
    // rfind at position 0 is a starts-with check; the barcode line is pinned only by its class and
    // binding, not by its coordinates.
    EXPECT_EQ(m.at("shape 3").rfind("TxBarcode ", 0), 0u);
    EXPECT_NE(m.at("shape 3").find(" origin 1 expression Code"), std::string::npos);
    ASSERT_TRUE(m.count("shape 4"));
    // The picture has no data binding, which is listed as origin 0 and an empty expression.
    EXPECT_EQ(m.at("shape 4"), "TxPicture 1.2000 0.7000 1.4000 0.9000 0 origin 0 expression ");
    // Four shapes were added; the label frame is not listed among them.
    EXPECT_FALSE(m.count("shape 5"));
}

TEST(ProjectCommands, RefusedFilesEndWithStatusTwoAndTheMessage) {
    const QString folder = outputFolder();
    {
        QFile f(folder + "/plain.qvx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text\r\n");
    }
    {
        project::TProjectDocument newer;
        // ProgramRelease 7, where a sample project lists release 6.00; the tool refuses this file
        // with the version message.
        newer.File.Info.ProgramRelease = 7;
        newer.File.SaveProject(folder + "/newer.qvx");
    }
    {
        writeSampleProject(folder + "/bad-grid.qvx");
        // The stream map is read, Data\DataFile.dat is replaced by one line, and the whole file is
        // written anew from the map, so only that stream differs from a sound project.
        auto streams = streamsOf(folder + "/bad-grid.qvx");
        streams["Data\\DataFile.dat"] = "3,x\r\n";
        auto root = project::CreateStorageFile(folder + "/bad-grid.qvx");
        for (const auto& [path, bytes] : streams)
            root->CreateStream(path, true)->WriteBytes(bytes);
        root->Commit();
    }
    struct Case {
        QString file;
        std::string message;
    } cases[] = {
        {folder + "/plain.qvx", "quillmark-batch: Unknown file format!\n"},
        {folder + "/newer.qvx", "quillmark-batch: Can not open this file, please check the version of it!\n"},
        {folder + "/none.qvx", "quillmark-batch: File " + (folder + "/none.qvx").toStdString() +
                                   " does not exist, Please check it! \n"},
    };
    // Each refused file is tried with all three commands: status 2, exactly the message on stderr,
    // and nothing on stdout.
    for (const Case& c : cases) {
        for (const QStringList& args :
             {QStringList{"info", c.file}, QStringList{"copy", c.file, folder + "/out.qvx"},
              QStringList{"render", c.file, "-o", folder + "/out.png"}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const ToolRun r = runBatch(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.message);
            EXPECT_EQ(r.out, "");
        }
    }
    // No refused copy or render may leave an output file.
    EXPECT_FALSE(QFile::exists(folder + "/out.qvx"));
    EXPECT_FALSE(QFile::exists(folder + "/out.png"));

    // A frame claiming a label two miles wide is listed, but not drawn.
    {
        // The frame corners at X ±63360 give a width of 2 x 63360 = 126720 in, which info lists as
        // it is.
        writeSampleProject(folder + "/huge.qvx");
        auto streams = streamsOf(folder + "/huge.qvx");
        streams["Canvas\\CanvasInfo.dat"] =
            "<Canvas>\r\n<Frame>\r\n<OutsideFigurePnts>\r\n<P0 X='-63360' Y='-1' Typ='0'/>\r\n"
            "<P1 X='63360' Y='-1' Typ='1'/>\r\n<P2 X='63360' Y='1' Typ='1'/>\r\n<P3 X='-63360' Y='1' "
            "Typ='129'/>\r\n"
            "</OutsideFigurePnts>\r\n</Frame>\r\n<Shapes>\r\n</Shapes>\r\n<Canvas>\r\n";
        auto root = project::CreateStorageFile(folder + "/huge.qvx");
        for (const auto& [path, bytes] : streams)
            root->CreateStream(path, true)->WriteBytes(bytes);
        root->Commit();
    }
    const ToolRun listed = runBatch({"info", folder + "/huge.qvx"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("frame width: 126720.0000\n"), std::string::npos) << listed.out;
    // render refuses that frame with status 2 whether the target is PNG or PDF, and leaves no
    // file.
    for (const char* name : {"/huge.png", "/huge.pdf"}) {
        const ToolRun huge = runBatch({"render", folder + "/huge.qvx", "-o", folder + name});
        EXPECT_EQ(huge.status, 2);
        EXPECT_NE(huge.err.find("too large to draw"), std::string::npos) << huge.err;
        EXPECT_FALSE(QFile::exists(folder + name));
    }

    // The damaged grid stops info with status 2; only the prefix and some text after it are
    // checked, not the wording.
    const ToolRun bad = runBatch({"info", folder + "/bad-grid.qvx"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("quillmark-batch: ", 0), 0u);
    EXPECT_GT(bad.err.size(), std::string("quillmark-batch: \n").size());
}

TEST(ProjectCommands, WrongCommandLinesEndWithStatusOne) {
    const QString folder = outputFolder();
    const QString file = folder + "/sample.qvx";
    writeSampleProject(file);
    // Each line misuses the command line and must end with status 1 and a message starting with
    // quillmark-batch:. Among them are a .bmp target, --dpi 0, --row 3 with only two datasheet
    // rows, --page 2 when the job has one page, --page together with --row, --quantity without
    // --page, and copy --force.
    const QStringList cases[] = {
        {"info"},
        {"info", file, file},
        {"render", file},
        {"render", file, "-o", folder + "/out.bmp"},
        {"render", file, "-o", folder + "/out.png", "--dpi", "0"},
        {"render", file, "-o", folder + "/out.png", "--row", "3"},
        {"render", file, "-o", folder + "/out.png", "--row", "none"},
        {"render", file, "-o", folder + "/out.png", "--shade"},
        {"render", file, "-o", folder + "/out.png", "--dpi"},
        {"render", file, "-o"},
        {"render", file, "-o", folder + "/out.png", "--page", "0"},
        {"render", file, "-o", folder + "/out.png", "--page", "2"},
        {"render", file, "-o", folder + "/out.png", "--page", "1", "--row", "1"},
        {"render", file, "-o", folder + "/out.png", "--quantity", "2"},
        {"render", file, "-o", folder + "/out.png", "--page", "1", "--quantity", "1000000"},
        {"info", file, "--row", "1"},
        {"copy", file, folder + "/out.qvx", "--force"},
        {"copy", file},
        {"copy", file, folder + "/no-such-folder/out.qvx"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = runBatch(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("quillmark-batch: ", 0), 0u) << r.err;
    }
    // None of the refused runs may create the outputs.
    EXPECT_FALSE(QFile::exists(folder + "/out.png"));
    EXPECT_FALSE(QFile::exists(folder + "/out.qvx"));
    // The messages name what was wrong.
    struct Message {
        QStringList args;
        std::string err;
    } messages[] = {
        {{"render", file, "-o", folder + "/out.png", "--shade"},
         "quillmark-batch: unknown option '--shade' (see render --help)\n"},
        {{"render", file, "-o", folder + "/out.png", "--dpi"}, "quillmark-batch: --dpi needs a value\n"},
        {{"render", file, "-o", folder + "/out.png", "--page", "2"},
         "quillmark-batch: --page 2: the job has 1 page\n"},
        {{"render", file, file, "-o", folder + "/out.png"},
         "quillmark-batch: render takes one project file (see render --help)\n"},
        {{"info", "-x", file}, "quillmark-batch: unknown option '-x' (see info --help)\n"},
    };
    // These messages are compared whole, newline included.
    for (const Message& m : messages) {
        SCOPED_TRACE(m.args.join(' ').toStdString());
        const ToolRun r = runBatch(m.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, m.err);
    }
    // --help ends with status 0 and prints that command's usage on stdout.
    for (const char* command : {"info", "render", "copy"}) {
        const ToolRun help = runBatch({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: quillmark-batch ") + command, 0), 0u);
    }
}

// The PNG is the label plus a 1/16 in margin on each side: (3 + 0.125) x 200 = 625 px by (2 +
// 0.125) x 200 = 425 px. px truncates, so px(margin + 0.35) = px(0.4125) = 82.
TEST(ProjectCommands, RenderDrawsTheLabelAtActualSizeAndMergesARow) {
    const QString folder = outputFolder();
    const QString file = folder + "/sample.qvx";
    writeSampleProject(file);
    constexpr int dpi = 200;
    constexpr double margin = 1.0 / 16;
    const auto px = [&](double labelInch) { return static_cast<int>(labelInch * dpi); };

    const ToolRun r = runBatch({"render", file, "-o", folder + "/label.png", "--dpi", QString::number(dpi)});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(folder + "/label.png");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(qRound((3 + 2 * margin) * dpi), qRound((2 + 2 * margin) * dpi)));
    // The resolution is stored in the PNG: 200 dpi is about 7874 dots per metre, which times
    // 0.0254 rounds back to 200.
    EXPECT_EQ(qRound(png.dotsPerMeterX() * 0.0254), dpi);
    // The square: label x -1.4..-0.9, y -0.9..-0.4, i.e. 0.1..0.6 in from the frame's corner.
    EXPECT_TRUE(isBlack(png.pixel(px(margin + 0.35), px(margin + 0.35))));
    EXPECT_TRUE(isWhite(png.pixel(px(margin + 0.75), px(margin + 0.35))));
    // The outline on the frame's edge, nothing outside it.
    EXPECT_TRUE(isBlack(png.pixel(px(margin + 1.5), px(margin))) ||
                isBlack(png.pixel(px(margin + 1.5), px(margin) - 1)));
    // (2, 2) lies in the margin, outside the frame, and must stay white.
    EXPECT_TRUE(isWhite(png.pixel(2, 2)));
    // The picture: label x 1.2..1.4, y 0.7..0.9, i.e. 2.7..2.9 and 1.6..1.8 in from the corner.
    const QRgb picture = png.pixel(px(margin + 2.8), px(margin + 1.7));
    // The sample point is the middle of the picture's 2.7..2.9 x 1.6..1.8 in area; the check asks
    // for mostly green with little red or blue, not an exact colour.
    EXPECT_TRUE(qGreen(picture) > 120 && qRed(picture) < 60 && qBlue(picture) < 60) << std::hex << picture;
    // Without --row, the barcode draws its stored value.
    EXPECT_EQ(test::DecodeCode128(png), "STORED-1");

    const ToolRun merged =
        runBatch({"render", file, "-o", folder + "/row2.png", "--dpi", QString::number(dpi), "--row", "2"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    // --row counts data rows from 1, so --row 2 draws the second row's code.
    EXPECT_EQ(test::DecodeCode128(QImage(folder + "/row2.png")), "ROW-TWO-22");

    // This render has no --dpi; only the SVG's aspect ratio is checked, 3.125 / 2.125 ≈ 1.4706.
    const ToolRun svg = runBatch({"render", file, "-o", folder + "/label.svg", "--row", "1"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    QSvgRenderer renderer(folder + "/label.svg");
    ASSERT_TRUE(renderer.isValid());
    EXPECT_NEAR(renderer.viewBoxF().width() / renderer.viewBoxF().height(),
                (3 + 2 * margin) / (2 + 2 * margin), 1e-3);
    QImage fromSvg(QSize(qRound((3 + 2 * margin) * dpi), qRound((2 + 2 * margin) * dpi)),
                   QImage::Format_RGB32);
    // A new QImage's pixels are not initialised, so it is filled white before the SVG is painted
    // over it.
    fromSvg.fill(Qt::white);
    {
        // The painter lives in its own block, so painting has ended before the pixels are read.
        QPainter painter(&fromSvg);
        renderer.render(&painter);
    }
    EXPECT_TRUE(isBlack(fromSvg.pixel(px(margin + 0.35), px(margin + 0.35))));
    EXPECT_EQ(test::DecodeCode128(fromSvg), "ROW-ONE");

    const ToolRun pdf = runBatch({"render", file, "-o", folder + "/label.pdf"});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    QFile f(folder + "/label.pdf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The page is the label with its margin: 3.125 x 2.125 in = 225 x 153 points.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(bytes));
    // The first /MediaBox in the file gives the page size in points, 72 to the inch.
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 225, 0.01);
    EXPECT_NEAR(box.captured(2).toDouble(), 153, 0.01);
}

TEST(ProjectCommands, CopyWritesTheSameStreams) {
    const QString folder = outputFolder();
    // A new label's frame is stored as built and comes back in the markup writer's layout, so the
    // copies are compared from the first read-back on.
    writeSampleProject(folder + "/new.qvx");
    ASSERT_EQ(runBatch({"copy", folder + "/new.qvx", folder + "/in.qvx"}).status, 0);
    const ToolRun r = runBatch({"copy", folder + "/in.qvx", folder + "/out.qvx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Equal maps mean the same stream names with the same bytes.
    EXPECT_EQ(streamsOf(folder + "/out.qvx"), streamsOf(folder + "/in.qvx"));
    // Over itself: the file is replaced whole, still the same project.
    const auto before = streamsOf(folder + "/in.qvx");
    // Copying a file onto itself must succeed and leave every stream as it was.
    const ToolRun self = runBatch({"copy", folder + "/in.qvx", folder + "/in.qvx"});
    ASSERT_EQ(self.status, 0) << self.err;
    EXPECT_EQ(streamsOf(folder + "/in.qvx"), before);
}

TEST(ProjectCommands, InfoOfAQueryProjectShowsTheQueryWithoutASecret) {
    const QString file = outputFolder() + "/query.qvx";
    {
        project::TProjectDocument doc;
        // No such server here: a handler stands for the database.
        doc.File.DatasheetPart().OnConnectQuery = [](data::TDatasheet&, const QString&, const QString&) {};
        // The connection string holds a Pwd part and the SQL a CRLF. info must show the string
        // without the Pwd part and the SQL on one line, and hush must appear nowhere in stdout.
        doc.File.SetQuery(QStringLiteral("Driver=PG;Server=db;Uid=ann;Pwd=hush"),
                          QStringLiteral("SELECT a\r\nFROM t"));
        doc.File.SaveProject(file);
    }
    const ToolRun r = runBatch({"info", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto m = infoLines(r.out);
    EXPECT_EQ(m.at("datasheet mode"), "1");
    EXPECT_EQ(m.at("connection string"), "Driver=PG;Server=db;Uid=ann");
    EXPECT_EQ(m.at("sql"), "SELECT a FROM t");
    EXPECT_EQ(r.out.find("hush"), std::string::npos);
}

TEST(ProjectCommands, RenderPageDrawsTheSheetWithEveryLabelOfThePage) {
    const QString folder = outputFolder();
    const QString file = folder + "/sample.qvx";
    writeSampleProject(file);
    constexpr int dpi = 300;
    // Cuts a 3 x 2 in label, 900 x 600 px at 300 dpi, at a cell position given in inches.
    const auto cellImage = [&](const QImage& sheet, double x, double y) {
        return sheet.copy(QRect(qRound(x * dpi), qRound(y * dpi), 3 * dpi, 2 * dpi));
    };

    // Two datasheet rows: one page, labels in the first two cells (see the info test).
    const ToolRun r =
        runBatch({"render", file, "-o", folder + "/page.png", "--page", "1", "--dpi", QString::number(dpi)});
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage page(folder + "/page.png");
    // 8.5 x 300 = 2550 by 11 x 300 = 3300 px; both doubles are whole numbers when converted.
    ASSERT_EQ(page.size(), QSize(8.5 * dpi, 11 * dpi));
    // The positions are cells 1 to 3 from the info test; the two data rows fill the first two, so
    // cell 3 carries no label.
    const struct {
        double x, y;
        const char* code;
    } cells[] = {{0.5, 0.75, "ROW-ONE"}, {3.75, 0.75, "ROW-TWO-22"}, {0.5, 2.85, nullptr}};
    for (const auto& c : cells) {
        // The trace is a number naming the cell, for example 0.5 x 10 + 0.75 = 5.75.
        SCOPED_TRACE(c.x * 10 + c.y);
        const QImage label = cellImage(page, c.x, c.y);
        // The square 0.1..0.6 in from the label's corner.
        EXPECT_EQ(isBlack(label.pixel(qRound(0.35 * dpi), qRound(0.35 * dpi))), c.code != nullptr);
        EXPECT_EQ(test::DecodeCode128(label), c.code ? c.code : "<not decoded>");
    }
    // No outline on the label's left edge: the printer does not print it.
    EXPECT_TRUE(isWhite(page.pixel(qRound(0.5 * dpi), qRound(1.75 * dpi))));

    // Three labels as designed, the datasheet unread.
    const ToolRun designed = runBatch({"render", file, "-o", folder + "/designed.png", "--page", "1",
                                       "--quantity", "3", "--dpi", QString::number(dpi)});
    // --quantity 3 draws the stored STORED-1 into three cells, including cell 3, which the
    // datasheet leaves empty.
    ASSERT_EQ(designed.status, 0) << designed.err;
    const QImage three(folder + "/designed.png");
    for (const auto& c : cells)
        EXPECT_EQ(test::DecodeCode128(cellImage(three, c.x, c.y)), "STORED-1");

    // The sheet in a PDF: one Letter page.
    const ToolRun pdf = runBatch({"render", file, "-o", folder + "/page.pdf", "--page", "1"});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    QFile f(folder + "/page.pdf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(box.hasMatch());
    // 612 x 792 points is 8.5 x 11 in at 72 points to the inch.
    EXPECT_NEAR(box.captured(1).toDouble(), 612, 0.01);
    EXPECT_NEAR(box.captured(2).toDouble(), 792, 0.01);

    // A sheet a damaged page layout makes a mile wide is not drawn.
    {
        project::TProjectDocument doc;
        // The sample is opened and saved again with only PaperWidth changed, to 63360 in.
        ASSERT_TRUE(doc.File.OpenProject(file));
        doc.PageInfo.PaperWidth = 63360;
        doc.File.SaveProject(folder + "/wide.qvx");
    }
    const ToolRun wide =
        runBatch({"render", folder + "/wide.qvx", "-o", folder + "/wide.png", "--page", "1"});
    // Expected: status 2, a message naming the sheet's size, and no file.
    EXPECT_EQ(wide.status, 2);
    EXPECT_NE(wide.err.find("the sheet of 63360.0000 x 11.0000 in is too large to draw"), std::string::npos)
        << wide.err;
    EXPECT_FALSE(QFile::exists(folder + "/wide.png"));
}

TEST(ProjectCommands, InfoNamesEveryShapeClass) {
    const QString file = outputFolder() + "/kinds.qvx";
    const struct {
        const char* element;
        const char* className;
    } kinds[] = {
        {"Line", "TLine"},        {"Rectangle", "TRectangle"}, {"SuqarePolygon", "TSquarePolygon"},
        {"Ellipse", "TEllipse"},  {"Picture", "TxPicture"},    {"Text", "TText"},
        {"Barcode", "TxBarcode"},
    };
    {
        project::TProjectDocument doc;
        for (const auto& k : kinds)
            test::AddShape(doc.Canvas, k.element, -0.5, -0.5, 0.5, 0.5);
        doc.File.SaveProject(file);
    }
    const ToolRun r = runBatch({"info", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto m = infoLines(r.out);
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const std::string key = "shape " + std::to_string(i + 1);
        ASSERT_TRUE(m.count(key)) << r.out;
        // The class is the first word of each shape line.
        EXPECT_EQ(m.at(key).substr(0, m.at(key).find(' ')), kinds[i].className);
    }
}

TEST(ProjectCommands, OversizedPicturesAndLostShapesAreReported) {
    const QString folder = outputFolder();
    // Builds a sample project, then writes it again with only the canvas stream replaced.
    const auto rewrite = [&](const QString& file, const std::string& canvas) {
        writeSampleProject(file);
        auto streams = streamsOf(file);
        streams["Canvas\\CanvasInfo.dat"] = canvas;
        auto root = project::CreateStorageFile(file);
        for (const auto& [path, bytes] : streams)
            root->CreateStream(path, true)->WriteBytes(bytes);
        root->Commit();
    };
    // A 199-inch square label at 300 dpi would be a 14 GB picture: refused with a resolution
    // that fits, before anything is allocated.
    rewrite(folder + "/wide.qvx",
            "<Canvas>\r\n<Frame>\r\n<OutsideFigurePnts>\r\n<P0 X='-99.5' Y='-99.5' Typ='0'/>\r\n"
            "<P1 X='99.5' Y='-99.5' Typ='1'/>\r\n<P2 X='99.5' Y='99.5' Typ='1'/>\r\n<P3 X='-99.5' Y='99.5' "
            "Typ='129'/>\r\n</OutsideFigurePnts>\r\n</Frame>\r\n<Shapes>\r\n</Shapes>\r\n<Canvas>\r\n");
    // 199 in at 300 dpi is 59700 px a side, and 59700 x 59700 x 4 bytes ≈ 14.3 GB; at the
    // suggested 82 dpi a side is 199 x 82 = 16318 px.
    const ToolRun wide = runBatch({"render", folder + "/wide.qvx", "-o", folder + "/wide.png"});
    EXPECT_NE(wide.status, 0);
    EXPECT_NE(wide.err.find("try a lower resolution (--dpi 82 or less)"), std::string::npos) << wide.err;
    EXPECT_FALSE(QFile::exists(folder + "/wide.png"));

    // A shape written by an older program with '>' in its value: the open goes on and says what
    // is missing.
    rewrite(folder + "/lost.qvx",
            "<Canvas>\r\n<Shapes>\r\n<Rectangle>\r\n  <Figure Left='0' Top='0' Right='1' Bottom='1'/>\r\n"
            "</Rectangle>\r\n<Text>\r\n  <Figure Left='0' Top='0' Right='1' Bottom='1'/>\r\n"
            "  <DataProperty DataValue='5 > 4' DataExpression='' DataOrigin='0'/>\r\n</Text>\r\n"
            "<Rectangle>\r\n  <Figure Left='0' Top='0' Right='1' Bottom='1'/>\r\n</Rectangle>\r\n"
            "</Shapes>\r\n<Canvas>\r\n");
    // The damaged Text is shape 2 and the Rectangle after it is lost; info still ends with status
    // 0 and reports both on stderr.
    const ToolRun info = runBatch({"info", folder + "/lost.qvx"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.err.find("shape 2 (Text) is damaged"), std::string::npos) << info.err;
    EXPECT_NE(info.err.find("1 shape is missing (shape 3: Rectangle)"), std::string::npos) << info.err;
}
