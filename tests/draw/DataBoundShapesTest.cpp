#include "draw/DataBoundShapes.h"
#include "ShapeTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quill::draw;
using namespace quill::draw::test;

namespace {

QRect inkBox(const QImage& img, int threshold = 160) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < threshold) box |= QRect(x, y, 1, 1);
    return box;
}

QImage paintAt96(TBaseShape& shape, int w, int h) {
    QImage img = whiteImage(w, h);
    shape.Selected = shape.Focused = false;
    QPainter p(&img);
    shape.Draw(p, shape.Canvas->ScreenContext());
    return img;
}

std::unique_ptr<TText> makeText(TBaseCanvas& canvas, double w, double h, const std::string& textProperty,
                                const std::string& figureExtra = " BrushColor='0'") {
    return make<TText>(canvas, "Text", 0, 0, w, h,
                       "<DataProperty DataValue='Sample' DataExpression='' DataOrigin='0'/>" + textProperty,
                       figureExtra);
}

QByteArray encode(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

} // namespace

TEST(TextShape, SingleLineFillsItsRectangle) {
    TBaseCanvas canvas;
    auto wide = makeText(canvas, 2, 0.5, "");
    QRect ink = inkBox(paintAt96(*wide, 220, 80));
    EXPECT_NEAR(ink.left(), 0, 2);
    EXPECT_NEAR(ink.right(), 192, 3);
    EXPECT_NEAR(ink.top(), 0, 2);
    EXPECT_NEAR(ink.bottom(), 48, 3);

    auto tall = makeText(canvas, 0.5, 2, "");
    ink = inkBox(paintAt96(*tall, 80, 220));
    EXPECT_NEAR(ink.width(), 48, 3);
    EXPECT_NEAR(ink.height(), 192, 3);
}

TEST(TextShape, ParagraphWrapsAndAligns) {
    TBaseCanvas canvas;
    auto t = make<TText>(
        canvas, "Text", 0, 0, 1.2, 1.5,
        "<DataProperty DataValue='Sample text that wraps' DataExpression='' DataOrigin='0'/>"
        "<TextProperty DrawStyle='1' HAlignment='2' VAlignment='2' FontName='Arial' FontSize='12' "
        "FontStyle='[]' FontCharset='1'/>",
        " BrushColor='0'");
    const QRect ink = inkBox(paintAt96(*t, 130, 160));
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.right(), 116);  // inside the 1.2 in width
    EXPECT_GT(ink.height(), 30);  // more than one 12 pt line
    EXPECT_GT(ink.top(), 60);     // bottom-aligned
    EXPECT_LT(ink.height(), 100); // the size is the font's, not the rectangle's

    t->SetBrushMode(60); // no fill: nothing in paragraph mode
    EXPECT_TRUE(inkBox(paintAt96(*t, 130, 160)).isNull());
}

TEST(TextShape, ShadowAndOutlineOnly) {
    TBaseCanvas canvas;
    auto t = makeText(canvas, 2, 0.5, "");
    const QRect plain = inkBox(paintAt96(*t, 240, 90), 250);
    t->SetShadow(true);
    const QRect shadowed = inkBox(paintAt96(*t, 240, 90), 250);
    EXPECT_NEAR(shadowed.right() - plain.right(), 96.0 / 36, 1.5);
    EXPECT_NEAR(shadowed.bottom() - plain.bottom(), 96.0 / 36, 1.5);
    // Not stored: gone after a round trip through markup.
    auto again = CreateShape<TText>(t->MarkupText(), &canvas);
    EXPECT_FALSE(again->Shadow);

    // Outline only: the letters' inside stays white; the outline is still there.
    auto outline = makeText(canvas, 2, 0.5, "", " BrushColor='0' BrushMode='60'");
    const QImage img = paintAt96(*outline, 220, 80);
    EXPECT_FALSE(inkBox(img).isNull());
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += img.pixelColor(x, y).lightness() < 160;
    EXPECT_LT(dark, 1800);
}

TEST(TextShape, MarkupRoundTripAndCreationDefaults) {
    TBaseCanvas canvas;
    const std::string tool =
        "<BaseShape>\r\n<Figure Left='0' Top='0' Right='1' Bottom='0.5' Angle='0' LineWidth='0.01' "
        "BrushColor='0' BrushAlpha='255'  />\r\n</BaseShape>\r\n";
    auto t = CreateShapeFromMarkup(tool, &canvas, skText);
    ASSERT_NE(t, nullptr);
    auto* text = static_cast<TText*>(t.get());
    EXPECT_EQ(text->BrushColor, 0u);
    EXPECT_EQ(text->BrushAlpha, 255);
    EXPECT_EQ(text->DataValue, "12345");
    EXPECT_TRUE(text->HasMoreProperties());

    text->SetFont({QStringLiteral("Tahoma"), 14, 3, 0});
    text->SetDataValue(QString::fromUtf8("it's \u00e9 &amp; \u4e2d"));
    text->SetDrawStyle(1);
    const std::string written = text->MarkupText();
    EXPECT_NE(written.find("FontStyle='[fsBold,fsItalic]'"), std::string::npos);
    EXPECT_NE(written.find("DataValue=\"it's \xe9 &amp; ?\""), std::string::npos);
    auto again = CreateShapeFromMarkup(written, &canvas);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Kind, skText);
    EXPECT_EQ(again->MarkupText(), written);
    EXPECT_EQ(static_cast<TText*>(again.get())->Font.Size, 14);
}

TEST(DataBoundShape, DateTimeOriginTakesTheCurrentValueOnRead) {
    TBaseCanvas canvas;
    auto t =
        make<TText>(canvas, "Text", 0, 0, 1, 1,
                    "<DataProperty DataValue='01-01-1999' DataExpression='Fun_Date_YMD' DataOrigin='2'/>");
    EXPECT_EQ(t->DataValue, QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_FALSE(t->UsesDatasheet());
    t->SetDataOrigin(doDatasheet);
    EXPECT_TRUE(t->UsesDatasheet());
    EXPECT_TRUE(t->IsDataBindable());
}

TEST(PictureShape, BytesSurviveMarkupAndFilesLoadEveryTime) {
    TBaseCanvas canvas;
    auto pic = make<TxPicture>(canvas, "Picture", 0, 0, 1, 1);
    // The built-in picture is a landscape-format JPEG.
    ASSERT_FALSE(pic->Image().isNull());
    EXPECT_GT(pic->Image().width(), pic->Image().height());
    EXPECT_TRUE(pic->PictureData().startsWith("\xFF\xD8"));

    QTemporaryDir dir;
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(Qt::blue);
    const QByteArray png = encode(src, "PNG");
    const QString file = dir.filePath("p.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    pic->SetDataValue(file);
    EXPECT_EQ(pic->PictureData(), png);
    EXPECT_TRUE(pic->DataValue.isEmpty());
    pic->SetPictureData("x");
    pic->SetDataValue(file); // the same name again loads again
    EXPECT_EQ(pic->PictureData(), png);
    pic->SetDataValue(dir.filePath("missing.png")); // ignored
    EXPECT_EQ(pic->PictureData(), png);

    const std::string text = pic->MarkupText();
    auto again = CreateShapeFromMarkup(text, &canvas);
    ASSERT_NE(again, nullptr);
    auto* p2 = static_cast<TxPicture*>(again.get());
    EXPECT_EQ(p2->PictureData(), png);
    EXPECT_EQ(p2->Image().size(), QSize(3, 2));
    EXPECT_EQ(p2->Markup->ChildCount(), 0); // the hex text is not kept after reading
    // A picture's value is a load request: an empty stored value leaves the default standing.
    const std::string second = p2->MarkupText();
    EXPECT_EQ(second.substr(second.find("<PictureProperty")), text.substr(text.find("<PictureProperty")));
    EXPECT_EQ(CreateShapeFromMarkup(second, &canvas)->MarkupText(), second);

    // Bytes that are no image are not kept (a saved copy must not carry a file that is no
    // picture, /etc/passwd say), and the shape draws nothing.
    const QString junk = dir.filePath("junk.png");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root:x:0:0:root:/root:/bin/bash\n");
    }
    p2->SetDataValue(junk);
    EXPECT_TRUE(p2->PictureData().isEmpty());
    EXPECT_TRUE(p2->Image().isNull());
    EXPECT_TRUE(inkBox(paintAt96(*p2, 100, 100)).isNull());
    EXPECT_EQ(p2->MarkupText().find("726F6F74"), std::string::npos); // "root" as hex
}

TEST(PictureShape, TopLeftColourIsTransparentWhileSet) {
    TBaseCanvas canvas;
    // Black background with a white square in the middle; the corner's colour is the key.
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(Qt::black);
    src.setPixelColor(1, 1, Qt::red);
    auto pic = make<TxPicture>(canvas, "Picture", 0, 0, 1, 1);
    pic->SetPictureData(encode(src, "PNG"));
    QImage img = whiteImage(96, 96);
    {
        QPainter p(&img);
        pic->Selected = pic->Focused = false;
        pic->Draw(p, canvas.ScreenContext());
    }
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white)); // black keyed out, white paper shows
    EXPECT_EQ(img.pixelColor(36, 36), QColor(Qt::red));
    pic->SetTransparent(false);
    img = paintAt96(*pic, 96, 96);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));

    // A JPEG picture draws opaque where its colours differ from the corner.
    QImage photo(32, 16, QImage::Format_RGB32);
    photo.fill(QColor(0, 128, 0));
    for (int x = 8; x < 24; ++x)
        for (int y = 4; y < 12; ++y)
            photo.setPixelColor(x, y, QColor(200, 30, 30));
    pic->SetPictureData(encode(photo, "JPG"));
    pic->SetTransparent(true);
    img = paintAt96(*pic, 96, 96);
    EXPECT_NE(img.pixelColor(48, 48), QColor(Qt::white));
}

namespace {

QByteArray runTool(const QString& tool, const QStringList& args) {
    QProcess run;
    run.start(QStandardPaths::findExecutable(tool), args);
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
    return run.readAllStandardOutput();
}

// The shape on a PDF page of 3 x 1.5 in, 0.25 in from the corner.
void writePdf(TBaseShape& shape, const QString& path) {
    shape.Selected = shape.Focused = false;
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageSize(QPageSize(QSizeF(3, 1.5), QPageSize::Inch));
    pdf.setPageMargins(QMarginsF());
    TPaintContext context = shape.Canvas->ScreenContext();
    context.Origin = QPointF(-0.25, -0.25);
    QPainter p(&pdf);
    shape.Draw(p, context);
}

// The same on a 300 dpi picture, where the letters are outlines.
QImage paintAt300(TBaseShape& shape) {
    QImage img(900, 450, QImage::Format_RGB32);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    img.fill(Qt::white);
    TPaintContext context = shape.Canvas->ScreenContext();
    context.Origin = QPointF(-0.25, -0.25);
    QPainter p(&img);
    shape.Draw(p, context);
    return img;
}

QImage pdfAt300(const QString& path, const QString& stem) {
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), path, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A vector device gets the stretched letters as text (searchable, a font embedded once), which
// must leave the same marks on paper as the outlines every other device gets.
TEST(TextShape, OnPdfTheLettersAreTextWithTheMarksOfTheOutlines) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are not installed";
    struct Case {
        const char* value;
        const char* figure;
        const char* font;
        bool shadow;
        bool asText;
    };
    const Case cases[] = {
        // the default outline pen over a black fill
        {"Quill 42 Wagtail", " BrushColor='0'", "[]", false, true},
        // no pen, turned
        {"gyp + Jq 0.5", " PenAlpha='0' BrushColor='0' Angle='20'", "[fsBold]", false, true},
        // no pen, a translucent colour
        {"Wagtail", " PenAlpha='0' BrushColor='8388608' BrushAlpha='200'", "[]", false, true},
        // a red pen around blue letters with their shadow
        {"Shadow 7/8", " PenColor='255' BrushColor='16711680' LineWidth='0.02'", "[fsItalic]", true, true},
        // underlined letters keep their outlines
        {"Under", " BrushColor='0'", "[fsUnderline]", false, false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TBaseCanvas canvas;
        auto t = make<TText>(canvas, "Text", 0, 0, 2.5, 0.6,
                             std::string("<DataProperty DataValue='") + c.value +
                                 "' DataExpression='' DataOrigin='0'/><TextProperty DrawStyle='0' "
                                 "HAlignment='0' VAlignment='0' FontName='Arial' FontSize='10' FontStyle='" +
                                 c.font + "' FontCharset='1'/>",
                             c.figure);
        t->SetShadow(c.shadow);
        const QString path = dir.filePath(QStringLiteral("text%1.pdf").arg(++n));
        writePdf(*t, path);
        const QImage direct = pdfAt300(path, dir.filePath(QStringLiteral("text%1").arg(n)));
        const QImage outlined = paintAt300(*t);
        ASSERT_FALSE(direct.isNull());
        ASSERT_EQ(direct.size(), outlined.size());
        // The two rasterisers shade edge pixels differently (poppler fits a text's glyphs to its
        // pixels); the letters must still cover the same box to the pixel, with as much ink in the
        // same colour.
        const QRect box = inkBox(outlined);
        ASSERT_GT(box.width(), 300);
        const QRect got = inkBox(direct);
        EXPECT_LE(std::abs(got.left() - box.left()), 1);
        EXPECT_LE(std::abs(got.top() - box.top()), 1);
        EXPECT_LE(std::abs(got.right() - box.right()), 1);
        EXPECT_LE(std::abs(got.bottom() - box.bottom()), 1);
        double inkA[3] = {}, inkB[3] = {};
        int apart = 0, inked = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x) {
                const QRgb a = direct.pixel(x, y), b = outlined.pixel(x, y);
                const int ca[3] = {qRed(a), qGreen(a), qBlue(a)}, cb[3] = {qRed(b), qGreen(b), qBlue(b)};
                int d = 0;
                for (int i = 0; i < 3; ++i) {
                    inkA[i] += 255 - ca[i];
                    inkB[i] += 255 - cb[i];
                    d = std::max(d, std::abs(ca[i] - cb[i]));
                }
                inked += qGray(b) < 160;
                apart += d > 128;
            }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(inkA[i], inkB[i], 0.03 * std::max({inkB[0], inkB[1], inkB[2]})) << "channel " << i;
        EXPECT_LT(apart, inked / 10) << apart << " of " << inked << " inked pixels differ";

        QString value = QString::fromLatin1(c.value);
        QString found = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
        found.remove(QRegularExpression(QStringLiteral("\\s")));
        value.remove(QLatin1Char(' '));
        EXPECT_EQ(found.contains(value), c.asText) << found.toStdString();
    }
}
