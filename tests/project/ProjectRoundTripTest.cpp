// Whole projects through the project file: a real canvas with every kind of shape, a real page
// info and a real datasheet, saved, opened into fresh objects and saved again.

#include "project/ProjectFile.h"

#include "TestFiles.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseShape.h"
#include "draw/DataBoundShapes.h"
#include "markup/StoredText.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>

using namespace quill;
using namespace quill::project;
using quill::project::test::ReadFileBytes;
using quill::project::test::TestFolder;
using quill::project::test::WriteFileBytes;

namespace {

// Builds one self-closing Figure element. Coordinates go through markup::FloatToText, and any
// extra attributes are placed right before the closing "/>".
std::string figure(double l, double t, double r, double b, const std::string& extra = {}) {
    auto f = [](double v) { return markup::FloatToText(v); };
    return "<Figure Left='" + f(l) + "' Top='" + f(t) + "' Right='" + f(r) + "' Bottom='" + f(b) + "'" +
           extra + "/>";
}

// Wraps the figure and any further child markup in the named element, builds the shape and appends
// it to the canvas. It returns the pointer the canvas now holds; markup the factory rejects shows
// up as a failure naming the element.
draw::TBaseShape* addShape(draw::TBaseCanvas& canvas, const std::string& element, double l, double t,
                           double r, double b, const std::string& more = {},
                           const std::string& figureExtra = {}) {
    auto shape = draw::CreateShapeFromMarkup(
        "<" + element + ">\r\n" + figure(l, t, r, b, figureExtra) + more + "\r\n</" + element + ">", &canvas);
    EXPECT_NE(shape, nullptr) << element;
    return canvas.AppendShape(std::move(shape));
}

// Every barcode sits in the same 2 by 1 box centred on the origin. By default its value is fixed
// text (empty DataExpression, DataOrigin 0); callers pass another binding to take the value from
// the datasheet.
draw::TxBarcode* addBarcode(draw::TBaseCanvas& canvas, const std::string& type, const std::string& value,
                            const std::string& property = {}, const std::string& items = {},
                            const std::string& binding = " DataExpression='' DataOrigin='0'") {
    // The cast relies on a Barcode element producing a TxBarcode.
    return static_cast<draw::TxBarcode*>(addShape(canvas, "Barcode", -1, -0.5, 1, 0.5,
                                                  "<DataProperty DataValue='" + value + "'" + binding + "/>" +
                                                      "<BarcodeProperty BarType='" + type + "'" + property +
                                                      ">" + items + "</BarcodeProperty>"));
}

// Encodes the image in memory in the given format; these bytes are what a picture shape stores and
// must return unchanged.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture with transparency and one a camera would give: both kept to the byte.
QByteArray transparentPng() {
    // Only a 12 by 5 block is painted, so pixel (0,0) stays fully transparent, which the round
    // trip checks after reopening.
    QImage img(17, 9, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(2, 2, 12, 5, QColor(200, 30, 40, 180));
    p.end();
    return encoded(img, "PNG");
}

QByteArray photoJpeg() {
    // RGB32 has no alpha channel, unlike the PNG picture, so the two pictures cover both kinds of
    // image data.
    QImage img(64, 40, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) & 0xFF));
    return encoded(img, "JPG");
}

// Every element of a compound file: path -> bytes for streams, path -> "<storage>" for storages.
void collect(TStgStorage& storage, const QString& prefix, std::map<QString, std::string>& out) {
    // Walks the storage recursively and joins names with a backslash, giving paths such as
    // Canvas\CanvasInfo.dat. A storage gets the marker, and its children are collected under its
    // own path.
    for (const QString& name : storage.ElementNames()) {
        const QString path = prefix.isEmpty() ? name : prefix + u'\\' + name;
        if (storage.IsStorageElement(name)) {
            out[path] = "<storage>";
            collect(*storage.OpenStorage(name), path, out);
        } else {
            out[path] = storage.OpenStream(name)->ReadAllBytes();
        }
    }
}

// Opens the compound file and returns all its elements, keyed and sorted by path through std::map.
std::map<QString, std::string> elementsOf(const QString& file) {
    std::map<QString, std::string> out;
    auto root = OpenStorageFile(file);
    collect(*root, {}, out);
    return out;
}

// The lines without their leading blanks. A frame is stored as built on the first save and as
// the markup writer indents it once it has been read back; nothing else differs.
std::string unindented(const std::string& text) {
    // Drops only spaces at the start of a line, and a new line starts after each '\n'. For
    // example, "<A>\r\n  <B/>" becomes "<A>\r\n<B/>", while spaces inside a line stay.
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == ' ') continue;
        lineStart = c == '\n';
        out += c;
    }
    return out;
}

// Returns the same element map with every stream unindented, for comparing files whose only
// difference may be the frame's layout.
std::map<QString, std::string> unindentedElementsOf(const QString& file) {
    auto out = elementsOf(file);
    for (auto& [path, bytes] : out)
        bytes = unindented(bytes);
    return out;
}

// A project that uses every part: a page layout away from the defaults, the label frame made from
// it, one shape of every kind (barcodes of each family) and a datasheet with a quantity column.
struct RichProject {
    // doc holds the page info, canvas, datasheet and project file together. png and jpeg are kept
    // so the pictures can be compared byte for byte after reopening.
    TProjectDocument doc;
    QByteArray png = transparentPng();
    QByteArray jpeg = photoJpeg();

    RichProject() {
        page::TPageInfo& p = doc.PageInfo;
        p.TemplateDir = "Shipping";
        p.TemplateName = "Caf\xE9 labels"; // stored text is Windows-1252
        p.PaperType = page::kUserPaperType;
        p.PaperName = "Custom roll";
        p.PaperWidth = 4.25f;
        p.PaperHeight = 6.5f;
        p.MarginLeft = 0.12f;
        p.MarginTop = 0.25f;
        p.MarginRight = 0.33f;
        p.MarginBottom = 0.4f;
        p.OutsideFigure = 0;
        p.LabelWidth = 3.5f;
        p.LabelHeight = 1.75f;
        p.CR = 0.15f;
        p.InsideFigure = 1;
        p.InsideWidth = 0.3f;
        p.InsideHeight = 0.2f;
        p.VStyle = 0;
        p.HStyle = 1;
        p.VSpace = 0.05f;
        p.HSpace = 0;
        // AutoCalc is switched off before Rows and Cols are set, and the reopened page info must
        // still report it off.
        p.SetAutoCalc(false);
        p.Rows = 3;
        p.Cols = 1;
        p.Order = 5;
        // Builds the canvas frame from this page info. The frame's 3.5 by 1.75 size follows
        // LabelWidth and LabelHeight and is checked after reopening.
        ApplyLabelFrame(doc.Canvas, p);

        draw::TBaseCanvas& c = doc.Canvas;
        // These figure attributes are shared by the line and the rectangle, so angle, pen and
        // brush values must survive the round trip as well.
        const std::string fig =
            " Angle='-30' LineWidth='0.02' PenColor='255' BrushColor='65280' PenAlpha='12' "
            "BrushAlpha='200' BrushMode='7' PenMode='3'";
        addShape(c, "Line", -1.5, -0.75, 1.25, 0.6, {}, fig);
        addShape(c, "Rectangle", -1.2, -0.7, 0.3, 0.1, "<AdditionalProperty CornerRoundRatio='0.25'/>", fig);
        addShape(c, "Ellipse", 0.1, 0.2, 0.9, 0.8);
        addShape(c, "SuqarePolygon", -0.5, -0.5, 0.25, 0.25,
                 "<AdditionalProperty CornerRoundRatio='0' Segments='7' Ratio='0.3'/>", " Angle='45'");
        // This text is bound to the Name column (DataOrigin 1) and has a full TextProperty; the
        // next text carries fixed content instead.
        addShape(c, "Text", -1.6, -0.8, -0.2, -0.4,
                 "<DataProperty DataValue='Name here' DataExpression='Name' DataOrigin='1'/>"
                 "<TextProperty DrawStyle='1' HAlignment='2' VAlignment='1' FontName='Arial' FontSize='12' "
                 "FontStyle='[fsBold,fsItalic]'/>");
        addShape(c, "Text", 0.2, -0.8, 1.6, -0.4,
                 "<DataProperty DataValue='Fixed \xA9 text' DataExpression='' DataOrigin='0'/>");
        auto* pic = static_cast<draw::TxPicture*>(addShape(c, "Picture", -1.7, 0.1, -1.1, 0.6));
        pic->SetPictureData(png);
        // The JPEG picture turns transparency off and is rotated 90 degrees; both settings are
        // checked after reopening.
        auto* photo = static_cast<draw::TxPicture*>(addShape(c, "Picture", 1.1, 0.1, 1.7, 0.6));
        photo->SetPictureData(jpeg);
        photo->SetTransparent(false);
        photo->SetAngle(90);
        // An EAN13 barcode whose supplemental code is bound to the AddOn column.
        addBarcode(c, "EAN13", "590123412345",
                   " ShowCodeAlign='0' TallGuardBars='0' FontName='Tahoma' FontSize='11'",
                   "<SuppCdeData Value='12' Expression='AddOn' Origin='1'/>");
        // A CODE128 barcode that takes its value from the Code column instead of the fixed
        // default.
        addBarcode(c, "CODE128", "Quill 1", " BearerBars='-1' AddCheckChar='0'", {},
                   " DataExpression='Code' DataOrigin='1'");
        addBarcode(c, "INTER25", "1234567890");
        addBarcode(c, "PDF417", "PDF417 text", " EccLevel='3' Columns='6' Truncated='-1' BarHeight='0.05'");
        // A MaxiCode barcode with three extra data items, of which the country item is bound to
        // the Country column.
        addBarcode(
            c, "MAXICODE", "MaxiCode text", " MaxiMode='0'",
            "<MaxiPstData Value='12345' Expression='' Origin='0'/><MaxiSevData Value='840' Expression='' "
            "Origin='0'/><MaxiCtyData Value='1' Expression='Country' Origin='1'/>");
        c.DeselectAll();

        data::TDatasheet& s = doc.Datasheet;
        data::TGridData grid;
        // A 4 by 4 grid replaces the default sheet. SetCell fills columns 1 to 3, with row 0 as
        // the header row, which leaves three data rows.
        grid.Resize(4, 4);
        s.ReplaceGrid(std::move(grid));
        // The TAG-QTY cells hold 2, 0 and the non-number x, and these shape the print list checked
        // after reopening.
        const char* cells[][3] = {{"Name", "Code", "TAG-QTY"},
                                  {"Ann, Jr.", "A-1", "2"},
                                  {"Bj\xC3\xB6rn", "B-2", "0"},
                                  {"", "C-3", "x"}};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 3; ++col)
                s.SetCell(col + 1, r, QString::fromUtf8(cells[r][col]));
        s.SetColWidth(2, 120);
        doc.File.Info.Author = QStringLiteral("Zo\u00eb");
    }
};

// Collects the markup of every shape in stacking order; this is the form used to compare two
// canvases.
std::vector<std::string> shapeTexts(draw::TBaseCanvas& canvas) {
    std::vector<std::string> out;
    for (int i = 0; i < canvas.ShapeCount(); ++i)
        out.push_back(canvas.ShapeAt(i)->MarkupText());
    return out;
}

} // namespace

namespace {

// Writes a compound file holding `elements` (as collected above).
void writeElements(const QString& file, const std::map<QString, std::string>& elements) {
    // Storage markers are skipped, so storages exist only through the paths of their streams. The
    // file is finished with Commit.
    auto root = CreateStorageFile(file);
    for (const auto& [path, bytes] : elements)
        if (bytes != "<storage>") root->CreateStream(path, true)->WriteBytes(bytes);
    root->Commit();
}

// A canvas stream whose shape `bad` (from 0) carries a fractional angle, which does not convert.
std::string canvasTextWithBadShape(draw::TBaseCanvas& canvas, int count, int bad) {
    // Rebuilds the canvas stream by hand from the frame and the first count shapes, replacing the
    // angle of shape bad with 30.5.
    std::string text = "<Canvas>\r\n" + canvas.FrameText() + "\r\n<Shapes>\r\n";
    for (int i = 0; i < count; ++i) {
        std::string shape = canvas.ShapeAt(i)->MarkupText();
        if (i == bad) {
            // Finds the Angle attribute in the shape's own markup and replaces its whole quoted
            // value. end is the closing quote found after the 7 characters of "Angle='".
            const auto at = shape.find("Angle='");
            const auto end = shape.find('\'', at + 7);
            shape.replace(at, end - at + 1, "Angle='30.5'");
        }
        text += shape + "\r\n";
    }
    return text + "</Shapes>\r\n<Canvas>\r\n";
}

} // namespace

TEST(ProjectRoundTrip, EveryPartComesBackFromTheFile) {
    const QString file = TestFolder() + "/label.qvx";
    RichProject original;
    // Three data rows sit below the header. The 13 shapes are 4 plain figures, 2 texts, 2 pictures
    // and 5 barcodes.
    ASSERT_EQ(original.doc.Datasheet.DataRowCount(), 3);
    ASSERT_EQ(original.doc.Canvas.ShapeCount(), 13);
    // Every part was changed while building, so the project starts modified. Saving clears the
    // flag and sets FileName.
    ASSERT_TRUE(original.doc.File.IsProjectModified());
    // The streams and markup are taken before the save, so the reopened parts are compared with
    // exactly what was written.
    const std::string pageText = original.doc.PageInfo.WriteStream();
    const std::string gridText = original.doc.Datasheet.SaveGridStream();
    const std::vector<std::string> shapes = shapeTexts(original.doc.Canvas);
    original.doc.File.SaveProject(file);
    EXPECT_FALSE(original.doc.File.IsProjectModified());
    EXPECT_EQ(original.doc.File.Info.FileName, file);

    std::vector<QString> names;
    for (const auto& [path, bytes] : elementsOf(file))
        names.push_back(path);
    // std::map sorts the paths, so each storage comes right before its stream and the list reads
    // alphabetically.
    EXPECT_EQ(names, (std::vector<QString>{"BaseInfo.dat", "Canvas", "Canvas\\CanvasInfo.dat", "Data",
                                           "Data\\DataFile.dat", "PageInfo", "PageInfo\\PageInfo.dat"}));

    TProjectDocument back;
    ASSERT_TRUE(back.File.OpenProject(file)) << back.File.Info.LastMessage().toStdString();
    EXPECT_TRUE(back.File.CanvasLoadComplete());
    EXPECT_FALSE(back.File.IsProjectModified());
    EXPECT_EQ(back.File.Info.FileName, file);
    EXPECT_EQ(back.File.Info.Author, QStringLiteral("Zo\u00eb"));

    // Page info: every stored field (the stream is the whole of it).
    EXPECT_EQ(back.PageInfo.WriteStream(), pageText);
    EXPECT_EQ(back.PageInfo.TemplateName, "Caf\xE9 labels");
    EXPECT_EQ(back.PageInfo.Order, 5);
    EXPECT_FALSE(back.PageInfo.AutoCalc);
    EXPECT_EQ(back.PageInfo.Rows, 3);

    // Canvas: the frame and every shape in stacking order, each to its markup.
    EXPECT_EQ(unindented(back.Canvas.FrameText()), unindented(original.doc.Canvas.FrameText()));
    EXPECT_FLOAT_EQ(back.Canvas.FrameWidth, 3.5f);
    EXPECT_FLOAT_EQ(back.Canvas.FrameHeight, 1.75f);
    EXPECT_EQ(shapeTexts(back.Canvas), shapes);
    std::vector<int> kinds;
    for (int i = 0; i < back.Canvas.ShapeCount(); ++i)
        kinds.push_back(back.Canvas.ShapeAt(i)->Kind);
    // One kind per shape in append order; shapes built from the same element share a kind.
    EXPECT_EQ(kinds, (std::vector<int>{1, 3, 5, 4, 7, 7, 6, 6, 8, 8, 8, 8, 8}));
    // The rectangle took Angle -30 and the line took PenAlpha 12 from the shared figure
    // attributes.
    EXPECT_EQ(back.Canvas.ShapeAt(1)->Angle, -30);
    EXPECT_EQ(back.Canvas.ShapeAt(0)->PenAlpha, 12);

    // Index 4 is the text bound to Name; index 5 is the fixed text.
    const auto* text = static_cast<draw::TText*>(back.Canvas.ShapeAt(4));
    EXPECT_EQ(text->DataOrigin, draw::doDatasheet);
    EXPECT_EQ(text->DataExpression, QStringLiteral("Name"));
    EXPECT_EQ(text->DrawStyle, 1);
    EXPECT_EQ(text->Font.Style, 3);
    EXPECT_EQ(static_cast<draw::TText*>(back.Canvas.ShapeAt(5))->DataValue,
              QStringLiteral("Fixed \u00a9 text"));

    const auto* pic = static_cast<draw::TxPicture*>(back.Canvas.ShapeAt(6));
    const auto* photo = static_cast<draw::TxPicture*>(back.Canvas.ShapeAt(7));
    // The picture data comes back byte for byte rather than re-encoded, and it still decodes to
    // the original sizes.
    EXPECT_EQ(pic->PictureData(), original.png);
    EXPECT_EQ(photo->PictureData(), original.jpeg);
    ASSERT_EQ(pic->Image().size(), QSize(17, 9));
    EXPECT_EQ(qAlpha(pic->Image().pixel(0, 0)), 0);
    EXPECT_EQ(photo->Image().size(), QSize(64, 40));
    EXPECT_FALSE(photo->Transparent);
    EXPECT_EQ(photo->Angle, 90);

    // Indexes 8 to 12 are the barcodes in the order they were added; each must keep its type, box
    // and value.
    struct Case {
        int index;
        barcode::TStBarCodeType type;
    } cases[] = {{8, barcode::bcEAN_13},
                 {9, barcode::bcCode128},
                 {10, barcode::bcInterleaved2of5},
                 {11, barcode::bcPDF417},
                 {12, barcode::bcMaxiCode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto* b = static_cast<draw::TxBarcode*>(back.Canvas.ShapeAt(c.index));
        auto* was = static_cast<draw::TxBarcode*>(original.doc.Canvas.ShapeAt(c.index));
        EXPECT_EQ(b->BarType, c.type);
        EXPECT_EQ(b->Bounds, was->Bounds);
        EXPECT_EQ(b->DataValue, was->DataValue);
    }
    auto* ean = static_cast<draw::TxBarcode*>(back.Canvas.ShapeAt(8));
    EXPECT_EQ(ean->AddOnItem.Expression, QStringLiteral("AddOn"));
    EXPECT_EQ(ean->AddOnItem.Origin, draw::doDatasheet);
    // The EAN add-on keeps both its binding and its stored value 12.
    EXPECT_EQ(ean->Linear().SupplementalCode(), "12");
    EXPECT_EQ(static_cast<draw::TxBarcode*>(back.Canvas.ShapeAt(11))->Pdf417().NumColumns(), 6);
    auto* maxi = static_cast<draw::TxBarcode*>(back.Canvas.ShapeAt(12));
    EXPECT_EQ(maxi->MaxiMode, barcode::cmMode2);
    EXPECT_EQ(maxi->MaxiPostalItem.Value, QStringLiteral("12345"));
    EXPECT_EQ(maxi->MaxiCountryItem.Expression, QStringLiteral("Country"));
    // Several shapes take their data from the datasheet, so the reopened canvas must report bound
    // shapes.
    EXPECT_TRUE(back.Canvas.HasBoundShapes());

    // Datasheet (mode 0): cells, widths, and the print list rebuilt after the open.
    EXPECT_EQ(back.File.Info.OwnGridDataFrom, 0);
    EXPECT_EQ(back.Datasheet.SaveGridStream(), gridText);
    EXPECT_EQ(back.Datasheet.ColumnNames(), (QStringList{"Name", "Code", "TAG-QTY"}));
    EXPECT_EQ(back.Datasheet.Cell(1, 1), QStringLiteral("Ann, Jr."));
    EXPECT_EQ(back.Datasheet.Cell(1, 2), QStringLiteral("Bj\u00f6rn"));
    EXPECT_EQ(back.Datasheet.ColWidth(2), 120);
    // The expected list has row 1 twice, no row 2 and row 3 once, in line with the TAG-QTY values
    // 2, 0 and x.
    EXPECT_EQ(back.Datasheet.PrintList(), (std::vector<int>{1, 1, 3}));
}

TEST(ProjectRoundTrip, SavingWhatWasOpenedWritesTheSameStreams) {
    const QString folder = TestFolder();
    RichProject original;
    original.doc.File.SaveProject(folder + "/first.qvx");
    // The bytes of the first file are the baseline for every later save.
    auto first = elementsOf(folder + "/first.qvx");
    // The new label's frame is stored as it was built, without indentation.
    EXPECT_NE(first.at("Canvas\\CanvasInfo.dat").find("<Canvas>\r\n<Frame>\r\n<OutsideFigurePnts>\r\n<P0 "),
              std::string::npos);

    // Each round opens the file saved last and saves it under a new name, which tests the chain
    // first, second, third.
    QString previous = folder + "/first.qvx";
    for (const char* name : {"/second.qvx", "/third.qvx"}) {
        SCOPED_TRACE(name);
        TProjectDocument doc;
        ASSERT_TRUE(doc.File.OpenProject(previous));
        doc.File.SaveProject(folder + name);
        auto again = elementsOf(folder + name);
        // Only the first reopen changes the frame's layout. The baseline then takes the indented
        // frame, so the third file must match the second exactly.
        if (previous.endsWith("/first.qvx")) {
            // Read back, the frame is in the writer's layout; from then on every save is the same.
            EXPECT_EQ(unindented(again.at("Canvas\\CanvasInfo.dat")),
                      unindented(first.at("Canvas\\CanvasInfo.dat")));
            first.at("Canvas\\CanvasInfo.dat") = again.at("Canvas\\CanvasInfo.dat");
        }
        // Same element count, same paths and same bytes: nothing is added, lost or altered.
        ASSERT_EQ(again.size(), first.size());
        for (const auto& [path, bytes] : first) {
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(again.count(path));
            EXPECT_EQ(again.at(path), bytes);
        }
        previous = folder + name;
    }
}

TEST(ProjectRoundTrip, DataModeOneStoresTheQueryWithoutItsPassword) {
    const QString folder = TestFolder();
    RichProject original;
    // The Password value is braced and contains a semicolon, so it must be dropped as a whole
    // rather than cut at the first semicolon.
    const QString connection =
        QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=ann;Password={s3;cr}");
    // No such server here: a handler stands for the database.
    original.doc.File.DatasheetPart().OnConnectQuery = [](data::TDatasheet&, const QString&, const QString&) {
    };
    // SetQuery goes through the no-op handler and leaves the project modified.
    original.doc.File.SetQuery(connection, QStringLiteral("SELECT Name, Code\r\nFROM Items"));
    EXPECT_TRUE(original.doc.File.IsProjectModified());
    original.doc.File.SaveProject(folder + "/query.qvx");
    // The secret stays in memory for the running program.
    EXPECT_EQ(original.doc.File.Info.ConnectionString, connection);

    const auto elements = elementsOf(folder + "/query.qvx");
    std::vector<QString> data;
    for (const auto& [path, bytes] : elements)
        if (path.startsWith("Data")) data.push_back(path);
    EXPECT_EQ(data, (std::vector<QString>{"Data", "Data\\ConStr.dat", "Data\\SQL.dat"}));
    // The stored connection string lacks the Password part, and each text stream gains a trailing
    // CRLF.
    EXPECT_EQ(elements.at("Data\\ConStr.dat"), "Provider=SQLOLEDB;Data Source=srv;User ID=ann\r\n");
    EXPECT_EQ(elements.at("Data\\SQL.dat"), "SELECT Name, Code\r\nFROM Items\r\n");
    const std::string& header = elements.at("BaseInfo.dat");
    // The header's DataInfo line names the Data storage and both query stream files for mode 1.
    EXPECT_NE(header.find("<DataInfo   OwnGridDataFrom='1' Path='Data'\r\n"
                          " FileConStr='ConStr.dat' FileADOSQL='SQL.dat' />\r\n</DunovXXXXFile>\r\n"),
              std::string::npos);

    // Opening reconnects through the handler with the stored texts; the handler fills the sheet.
    TProjectDocument back;
    std::vector<std::pair<QString, QString>> connects;
    // The handler records each call and builds the sheet itself: a 2 by 3 grid with a Name header.
    back.File.DatasheetPart().OnConnectQuery = [&](data::TDatasheet& sheet, const QString& cs,
                                                   const QString& sql) {
        connects.emplace_back(cs, sql);
        data::TGridData grid;
        grid.Resize(2, 3);
        sheet.ReplaceGrid(std::move(grid));
        sheet.SetCell(1, 0, QStringLiteral("Name"));
    };
    ASSERT_TRUE(back.File.OpenProject(folder + "/query.qvx"));
    ASSERT_EQ(connects.size(), 1u);
    // The reconnect receives the password-free string that was read from the file.
    EXPECT_EQ(connects[0].first, QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=ann"));
    EXPECT_EQ(connects[0].second, QStringLiteral("SELECT Name, Code\r\nFROM Items"));
    EXPECT_EQ(back.File.Info.OwnGridDataFrom, 1);
    // The expected list holds rows 1 and 2 of the handler's grid.
    EXPECT_EQ(back.Datasheet.PrintList(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(back.File.IsProjectModified());
    EXPECT_EQ(shapeTexts(back.Canvas), shapeTexts(original.doc.Canvas));

    // Without a handler the rows of the project shown before do not pass for the query's, and
    // the query is saved again as it was read.
    RichProject shown;
    // With no handler set, the sheet that RichProject built is dropped in favour of a single Data1
    // column with one row.
    ASSERT_TRUE(shown.doc.File.OpenProject(folder + "/query.qvx"));
    EXPECT_EQ(shown.doc.Datasheet.ColumnNames(), QStringList{"Data1"});
    EXPECT_EQ(shown.doc.Datasheet.DataRowCount(), 1);
    // Saving writes the query streams back exactly as they were read, so only indentation may
    // differ from the original file.
    shown.doc.File.SaveProject(folder + "/again.qvx");
    EXPECT_EQ(unindentedElementsOf(folder + "/again.qvx"), unindentedElementsOf(folder + "/query.qvx"));

    // Back to own data: the grid stream replaces the query's streams.
    shown.doc.File.SetOwnData();
    shown.doc.File.SaveProject(folder + "/own.qvx");
    const auto own = elementsOf(folder + "/own.qvx");
    EXPECT_TRUE(own.count("Data\\DataFile.dat"));
    EXPECT_FALSE(own.count("Data\\ConStr.dat"));
    EXPECT_FALSE(own.count("Data\\SQL.dat"));
}

TEST(ProjectRoundTrip, RefusedFilesLeaveTheProjectAsItWas) {
    const QString folder = TestFolder();
    // Plain text under the project extension, not a compound file.
    WriteFileBytes(folder + "/notes.qvx", "<Canvas>\r\nthis is a plain text file\r\n");
    {
        TProjectDocument newer;
        // Saved with ProgramRelease 6.01, this file is expected to be refused with the version
        // message.
        newer.File.Info.ProgramRelease = 6.01;
        newer.File.SaveProject(folder + "/newer.qvx");
    }
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"/notes.qvx", "Unknown file format!"},
                 {"/missing.qvx", "Unknown file format!"},
                 {"/newer.qvx", "Can not open this file, please check the version of it!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case uses a fresh RichProject that was never saved, so it is modified and named
        // Untitled. A refused open must leave both unchanged.
        RichProject project;
        std::vector<QString> shown;
        project.doc.File.Info.OnErrorMessage = [&](const QString& m) { shown.push_back(m); };
        const std::string page = project.doc.PageInfo.WriteStream();
        const auto shapes = shapeTexts(project.doc.Canvas);
        const std::string grid = project.doc.Datasheet.SaveGridStream();
        EXPECT_FALSE(project.doc.File.OpenProject(folder + c.file));
        EXPECT_EQ(shown, std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(project.doc.PageInfo.WriteStream(), page);
        EXPECT_EQ(shapeTexts(project.doc.Canvas), shapes);
        EXPECT_EQ(project.doc.Datasheet.SaveGridStream(), grid);
        EXPECT_TRUE(project.doc.File.IsProjectModified());
        EXPECT_EQ(project.doc.File.Info.FileName, QStringLiteral("Untitled"));
    }
}

TEST(ProjectRoundTrip, DamagedStreamsKeepWhatWasReadBeforeThem) {
    const QString folder = TestFolder();
    RichProject original;
    original.doc.File.SaveProject(folder + "/good.qvx");
    const auto good = elementsOf(folder + "/good.qvx");

    // A shape that does not convert: the open goes on, the frame and the shapes before it stay.
    auto elements = good;
    // Only the first five shapes are written, and the third one (index 2) carries the bad angle.
    elements["Canvas\\CanvasInfo.dat"] = canvasTextWithBadShape(original.doc.Canvas, 5, 2);
    writeElements(folder + "/bad-shape.qvx", elements);
    TProjectDocument doc;
    ASSERT_TRUE(doc.File.OpenProject(folder + "/bad-shape.qvx"));
    EXPECT_FALSE(doc.File.CanvasLoadComplete());
    // Shapes 0 and 1 are kept. The warning counts from 1, so index 2 appears as "shape 3".
    EXPECT_EQ(doc.Canvas.ShapeCount(), 2);
    EXPECT_FLOAT_EQ(doc.Canvas.FrameWidth, 3.5f);
    // The datasheet is read after the canvas, and it still loads despite the bad shape.
    EXPECT_EQ(doc.Datasheet.DataRowCount(), 3);
    EXPECT_EQ(doc.Datasheet.PrintList(), (std::vector<int>{1, 1, 3}));
    // The open says what is missing.
    ASSERT_EQ(doc.File.Info.Warnings().size(), 1);
    EXPECT_TRUE(doc.File.Info.Warnings()[0].contains("shape 3")) << doc.File.Info.Warnings()[0].toStdString();
    EXPECT_TRUE(doc.File.Info.Warnings()[0].contains("shapes after it are missing"))
        << doc.File.Info.Warnings()[0].toStdString();

    // A bad number in the grid: the open fails after page info and canvas were read; the file
    // name and the modified flags stay as they were.
    elements = good;
    // An unparsable grid stream makes OpenProject throw.
    elements["Data\\DataFile.dat"] = "4,x\r\n";
    writeElements(folder + "/bad-grid.qvx", elements);
    TProjectDocument second;
    second.Datasheet.MarkModified();
    EXPECT_ANY_THROW(second.File.OpenProject(folder + "/bad-grid.qvx"));
    // Page info and canvas come from the file even though the open threw, while the datasheet
    // shows a single Data1 column.
    EXPECT_EQ(second.Canvas.ShapeCount(), 13);
    EXPECT_FLOAT_EQ(second.PageInfo.LabelWidth, 3.5f);
    EXPECT_EQ(second.Datasheet.ColumnNames(), QStringList{"Data1"});
    EXPECT_EQ(second.File.Info.FileName, QStringLiteral("Untitled"));
    // The flag set by MarkModified survives the failed open, and so does the Untitled name.
    EXPECT_TRUE(second.File.IsProjectModified());

    // A stream the header names but the file lacks.
    elements = good;
    // The header still names the grid stream, but the file no longer holds it. The open throws
    // after the canvas has loaded.
    elements.erase("Data\\DataFile.dat");
    writeElements(folder + "/no-grid.qvx", elements);
    TProjectDocument third;
    EXPECT_ANY_THROW(third.File.OpenProject(folder + "/no-grid.qvx"));
    EXPECT_EQ(third.Canvas.ShapeCount(), 13);
}

TEST(ProjectRoundTrip, UnknownDataModeOpensLayoutAndLabelWithoutData) {
    const QString folder = TestFolder();
    RichProject original;
    original.doc.File.SaveProject(folder + "/good.qvx");
    auto elements = elementsOf(folder + "/good.qvx");
    std::string& header = elements["BaseInfo.dat"];
    const auto at = header.find("OwnGridDataFrom='0'");
    ASSERT_NE(at, std::string::npos);
    // 19 is the length of "OwnGridDataFrom='0'", so only the digit changes.
    header.replace(at, 19, "OwnGridDataFrom='7'");
    writeElements(folder + "/mode7.qvx", elements);

    TProjectDocument doc;
    // This cell is set before the open, and an unknown data mode must clear it.
    doc.Datasheet.SetCell(1, 1, QStringLiteral("from before"));
    ASSERT_TRUE(doc.File.OpenProject(folder + "/mode7.qvx"));
    EXPECT_EQ(doc.Canvas.ShapeCount(), 13);
    EXPECT_FLOAT_EQ(doc.PageInfo.LabelWidth, 3.5f);
    EXPECT_EQ(doc.Datasheet.ColumnNames(), QStringList{"Data1"});
    EXPECT_EQ(doc.Datasheet.Cell(1, 1), QString());
    ASSERT_EQ(doc.File.Info.Warnings().size(), 1);
    EXPECT_TRUE(doc.File.Info.Warnings()[0].contains("data mode '7'"))
        << doc.File.Info.Warnings()[0].toStdString();
    // Warnings belong to each project object, and the saved original has none.
    EXPECT_TRUE(original.doc.File.Info.Warnings().isEmpty());
}

TEST(ProjectRoundTrip, NewProjectStartsFromThePageInfo) {
    const QString file = TestFolder() + "/label.qvx";
    RichProject original;
    // A no-op handler lets SetQuery work without a database, producing a mode 1 file.
    original.doc.File.DatasheetPart().OnConnectQuery = [](data::TDatasheet&, const QString&, const QString&) {
    };
    original.doc.File.SetQuery("DSN=x", "SELECT 1");
    original.doc.File.SaveProject(file);

    TProjectDocument doc;
    ASSERT_TRUE(doc.File.OpenProject(file));
    // The width is changed after the open but before NewProject. The new frame must take this
    // width together with the file's height of 1.75.
    doc.PageInfo.LabelWidth = 2.25f;
    doc.File.NewProject();
    EXPECT_EQ(doc.Canvas.ShapeCount(), 0);
    EXPECT_FLOAT_EQ(doc.Canvas.FrameWidth, 2.25f);
    EXPECT_FLOAT_EQ(doc.Canvas.FrameHeight, 1.75f);
    EXPECT_EQ(doc.Datasheet.ColumnNames(), QStringList{"Data1"});
    EXPECT_EQ(doc.File.Info.OwnGridDataFrom, 0);
    // NewProject drops the query: the mode returns to 0 and the connection string is emptied.
    EXPECT_TRUE(doc.File.Info.ConnectionString.isEmpty());
    EXPECT_FALSE(doc.File.IsProjectModified());
    // The file of the last open stays with the project object; the window shows "Untitled".
    EXPECT_EQ(doc.File.Info.FileName, file);
}

TEST(ProjectRoundTrip, CutAndGarbledStreamsNeverBreakTheProject) {
    const QString folder = TestFolder();
    RichProject original;
    original.doc.File.SaveProject(folder + "/good.qvx");
    const auto good = elementsOf(folder + "/good.qvx");

    // Every stream of a real project cut at a spread of places and with bytes overwritten: each
    // open succeeds or throws, and the objects it leaves behind still save and reopen.
    std::uint32_t seed = 12345;
    // A linear congruential step. std::uint32_t arithmetic wraps modulo 2^32, so the damage is
    // identical on every run.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int opened = 0, refused = 0;
    for (const auto& [path, bytes] : good) {
        // Storage markers have no bytes to damage.
        if (bytes == "<storage>") continue;
        for (int variant = 0; variant < 12; ++variant) {
            SCOPED_TRACE(path.toStdString() + " variant " + std::to_string(variant));
            std::string damaged = bytes;
            if (variant < 6) {
                // Variants 0 to 5 cut the stream to variant sixths of its length. For example, a
                // 600-byte stream at variant 2 keeps 200 bytes, and variant 0 leaves it empty.
                damaged.resize(bytes.size() * static_cast<std::size_t>(variant) / 6);
            } else {
                // Variants 6 to 11 overwrite 8 bytes, each position and value taken from its own
                // step. An empty stream is left as it is.
                for (int k = 0; k < 8 && !damaged.empty(); ++k)
                    damaged[next() % damaged.size()] = static_cast<char>(next() & 0xFF);
            }
            auto elements = good;
            elements[path] = damaged;
            writeElements(folder + "/damaged.qvx", elements);
            TProjectDocument doc;
            try {
                if (doc.File.OpenProject(folder + "/damaged.qvx"))
                    ++opened;
                else
                    ++refused;
            } catch (const std::exception& e) {
                ++refused;
                // A refusal that throws must carry a non-empty message.
                EXPECT_STRNE(e.what(), "");
            }
            // Whatever the open left behind must save, and the saved file must reopen with the
            // same shape count.
            doc.File.SaveProject(folder + "/resaved.qvx");
            TProjectDocument again;
            EXPECT_TRUE(again.File.OpenProject(folder + "/resaved.qvx"));
            EXPECT_EQ(again.Canvas.ShapeCount(), doc.Canvas.ShapeCount());
        }
    }
    // Both counters above zero prove that the variants reach both outcomes.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

TEST(ProjectRoundTrip, NamesFromADamagedHeaderDoNotStopTheNextSave) {
    const QString folder = TestFolder();
    RichProject original;
    original.doc.File.SaveProject(folder + "/good.qvx");
    const auto good = elementsOf(folder + "/good.qvx");
    struct Case {
        const char* name;
        const char* pageLine;
        const char* canvasLine;
    } cases[] = {
        {"blank", "<PageInfo   Path='' File='PageInfo.dat' />", "<CanvasInfo Path='Canvas' File='' />"},
        {"one stream for two parts", "<PageInfo   Path='Canvas' File='CanvasInfo.dat' />",
         "<CanvasInfo Path='Canvas' File='CanvasInfo.dat' />"},
        {"storage over the header", "<PageInfo   Path='BaseInfo.dat' File='PageInfo.dat' />",
         "<CanvasInfo Path='Canvas' File='CanvasInfo.dat' />"},
        {"too long", "<PageInfo   Path='PageInfo' File='PageInfo.dat' />",
         "<CanvasInfo Path='Canvas' File='A name far longer than a compound file can hold.dat' />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto elements = good;
        std::string header = elements["BaseInfo.dat"];
        // Replaces one header line, from its start tag up to its CRLF, with the line given by the
        // case.
        const auto replaceLine = [&header](const std::string& start, const std::string& line) {
            const auto at = header.find(start);
            header.replace(at, header.find("\r\n", at) - at, line);
        };
        replaceLine("<PageInfo ", c.pageLine);
        replaceLine("<CanvasInfo ", c.canvasLine);
        elements["BaseInfo.dat"] = header;
        writeElements(folder + "/odd.qvx", elements);

        TProjectDocument doc;
        try {
            // Depending on the names, the open may throw; the test then continues with whatever
            // had been read.
            doc.File.OpenProject(folder + "/odd.qvx");
        } catch (const std::exception&) {
            // A name the file does not hold: what was read before stays.
        }
        // Changes the page info and rebuilds the frame, so the next save has new content that must
        // reach the file under the usual stream names.
        doc.PageInfo.LabelWidth = 2.75f;
        ApplyLabelFrame(doc.Canvas, doc.PageInfo);
        doc.File.SaveProject(folder + "/saved.qvx");
        TProjectDocument back;
        ASSERT_TRUE(back.File.OpenProject(folder + "/saved.qvx"));
        EXPECT_FLOAT_EQ(back.PageInfo.LabelWidth, 2.75f);
        EXPECT_FLOAT_EQ(back.Canvas.FrameWidth, 2.75f);
        // The shape count must match, whether the damaged header let the canvas load or not.
        EXPECT_EQ(back.Canvas.ShapeCount(), doc.Canvas.ShapeCount());
    }
}
