// quillmark-batch barcode, run as a separate process: exit statuses, messages, the module line
// and the three file formats, read back by zxing-cpp where it reads the format.

#define ZX_USE_UTF8
#include "barcode/Barcode1D.h"
#include "common/BatchTool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

using quill::test::ToolRun;

// The caller passes the subcommand itself, so tests can also run the tool with no subcommand or
// with an unknown one.
ToolRun runTool(const QStringList& args) {
    return quill::test::RunProgram(QStringLiteral(QUILLMARK_BATCH), args, 60000);
}

// Clears any file left by an earlier run, so a stale output cannot pass the read-back checks.
QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/cli"));
    const QString path = QStringLiteral(QUILL_TEST_OUTPUT "/cli/") + name;
    QFile::remove(path);
    return path;
}

// Decodes an image held in memory, so rendered SVG can be checked as well as saved PNG files. With
// addOn the EAN add-on is required, and the returned text then holds both parts, e.g.
// "4006381333931 52495". Without addOn any add-on is ignored. Failure returns "<not decoded>".
std::string decode(const QImage& source, ZXing::BarcodeFormat format, bool addOn = false) {
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setEanAddOnSymbol(addOn ? ZXing::EanAddOnSymbol::Require : ZXing::EanAddOnSymbol::Ignore);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<not decoded>");
}

// Builds the expected module line from the library's TStBarCode in this process, so the command's
// output is compared with the encoder itself rather than with hand-made tables. All settings go
// between BeginLoad and EndLoad, and ModulePattern is read after EndLoad.
std::string libraryPattern(quill::barcode::TStBarCodeType type, const std::string& storedData,
                           bool addCheckChar = true) {
    quill::barcode::TStBarCode bc;
    bc.BeginLoad();
    bc.SetBarCodeType(type);
    bc.SetCode(storedData);
    bc.SetAddCheckChar(addCheckChar);
    bc.EndLoad();
    return bc.ModulePattern();
}

} // namespace

TEST(BarcodeCommand, PatternLine) {
    struct Case {
        QStringList args;
        std::string expected;
    };
    // EAN-8 96385074: start, set A 9 6 3 8, centre, set C 5 0 7 4, end (ISO/IEC 15420 tables).
    const std::string ean8 = "101"
                             "0001011"
                             "0101111"
                             "0111101"
                             "0110111"
                             "01010"
                             "1001110"
                             "1110010"
                             "1000100"
                             "1011100"
                             "101";
    // The first two cases give the same bars. For "9638507" the weights 3,1,3,1,3,1,3 give
    // 27+6+9+8+15+0+21 = 86, so the check digit is 90-86 = 4; with 96385074 that 4 is supplied and
    // accepted. The string is 3+28+5+28+3 = 67 modules long.
    const std::vector<Case> cases = {
        {{"--type", "EAN8", "--data", "9638507"}, ean8},
        {{"--type", "ean8", "--data", "96385074"}, ean8},
        // Add-on 12: 12 mod 4 = 0, both digits in set A, after the gap and the add-on start.
        {{"--type", "Ean8", "--data", "9638507", "--addon", "12"},
         ean8 + "0000000"
                "1011"
                "0011001"
                "01"
                "0010011"},
        // UTF-8 in, stored text on: U+00C1 is the FNC1 byte of Code 128.
        {{"--type", "code128", "--data",
          QString::fromUtf8("\xC3\x81"
                            "0104012345678901")},
         libraryPattern(quill::barcode::bcCode128, "\xC1"
                                                   "0104012345678901")},
        // A character outside Windows-1252 becomes '?', which Code 128 can carry.
        {{"--type", "CODE128", "--data", QString::fromUtf8("A\xCE\xA9")},
         libraryPattern(quill::barcode::bcCode128, "A?")},
        {{"--type", "INTER25", "--data", "12345", "--no-check-char"},
         libraryPattern(quill::barcode::bcInterleaved2of5, "012345", false)},
    };
    // --pattern must print exactly one line, the module string followed by '\n', with status 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(QStringList{"barcode", "--pattern"} + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected + "\n");
    }
}

// Status 2 is expected when the encoder refuses the data, and its result code is quoted in the
// message. Status 1 is expected for mistakes on the command line. In every case stderr holds
// exactly one line and stdout stays empty. For example, in 036000291453 the odd places sum to 14,
// and 14×3 = 42; the even places sum to 16. The total is 58, so the check digit must be 60-58 = 2,
// not 3.
TEST(BarcodeCommand, RefusalsAndStatuses) {
    struct Case {
        QStringList args;
        int status;
        std::string message; // part of the one line on stderr
    };
    const std::vector<Case> cases = {
        {{"--type", "CODE39", "--data", "ABC#", "--pattern"},
         2,
         "bad character (result 2): '#' at position 4"},
        {{"--type", "CODE39", "--data", QString::fromUtf8("\xCE\xA9"), "--pattern"}, 2, "bad character"},
        {{"--type", "UPCA", "--data", "12345", "--pattern"}, 2, "bad length (result 1): needs 11 digits"},
        {{"--type", "UPCA", "--data", "036000291453", "--pattern"},
         2,
         "bad check character (result 3): check character '3' at position 12 should be '2'"},
        {{"--type", "EAN13", "--data", "400638133393", "--addon", "1x", "--pattern"},
         2,
         "invalid add-on: bad character (result 2): 'x' at position 2"},
        {{"--type", "EAN13", "--data", "400638133393", "--addon", "123", "--pattern"}, 2, "bad length"},
        {{"--type", "MAXICODE", "--data", "AB\\300", "--pattern"},
         2,
         "Invalid Codeword (bad character: character code 300 at position 3"},
        {{"--type", "PDF417", "--data", QString(3000, '~'), "--columns", "1", "--pattern"},
         2,
         "Code too large for barcode (bad length)"},
        {{"--type", "CODE128", "--data", QString::fromUtf8("caf\xC3\xA9"), "--pattern"}, 2, "bad character"},
        {{"--type", "QR", "--data", "x", "--pattern"}, 1, "unknown symbology 'QR'"},
        {{"--data", "x", "--pattern"}, 1, "--type is required"},
        {{"--type", "CODE39", "--pattern"}, 1, "--data is required"},
        {{"--type", "CODE39", "--data", "X"}, 1, "either -o"},
        {{"--type", "CODE39", "--data", "X", "--pattern", "-o", "x.png"}, 1, "either -o"},
        {{"--type", "CODE39", "--data", "X", "-o", "x.bmp"}, 1, ".png, .svg or .pdf"},
        {{"--type", "CODE39", "--data", "X", "-o", "/nonexistent-dir/x.png"},
         1,
         "Cannot save '/nonexistent-dir/x.png': No such file or directory"},
        {{"--type", "CODE39", "--data", "X", "--module", "-1", "--pattern"},
         1,
         "--module needs a positive number"},
        {{"--type", "CODE39", "--data", "X", "--dpi", "many", "--pattern"}, 1, "--dpi"},
        {{"--type", "CODE39", "--data", "X", "--show-code", "above", "--pattern"}, 1, "--show-code"},
        {{"--type", "CODE128", "--data", "X", "--addon", "12", "--pattern"}, 1, "--addon applies"},
        {{"--type", "CODE39", "--data", "X", "--frobnicate"}, 1, "unknown option '--frobnicate'"},
        {{"--type", "CODE39", "--data", "X", "--pattern", "stray"}, 1, "unknown option 'stray'"},
        {{"--type", "CODE39", "--data", "X", "--pattern", "--dpi"}, 1, "--dpi needs a value"},
        {{"--type", "PDF417", "--data", "X", "--pattern", "--mode", "3"},
         1,
         "--mode applies to MAXICODE only"},
        {{"--type", "CODE39", "--data", QString(300, 'A'), "--pattern"}, 1, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(QStringList{"barcode"} + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // An unknown subcommand also ends with status 1.
    const ToolRun unknown = runTool({"frobnicate"});
    EXPECT_EQ(unknown.status, 1);
}

// Help goes to stdout with status 0. It must name each option, two symbology names and the word
// "center". A --help with no subcommand must also succeed.
TEST(BarcodeCommand, HelpNamesEveryOption) {
    const ToolRun r = runTool({"barcode", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--type", "--data", "--addon", "--no-check-char", "--show-code", "--module",
                               "--height", "--dpi", "-o", "--pattern", "UPCA", "MAXICODE", "center"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(runTool({"--help"}).status, 0);
}

TEST(BarcodeCommand, PngIsReadBackWithWholePixelModules) {
    const QString path = outputPath("ean13.png");
    const ToolRun r = runTool({"barcode", "--type", "EAN13", "--data", "400638133393", "--addon", "52495",
                               "--dpi", "300", "--module", "0.012", "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    // 0.012 in at 300 dpi is 3.6 pixels, drawn as 4: 95 + 7 + 47 modules and 10 on each side.
    EXPECT_EQ(image.width(), (95 + 7 + 47 + 20) * 4);
    // Resolution is stored in dots per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
    EXPECT_EQ(image.dotsPerMeterX(), qRound(300 / 0.0254));
    EXPECT_EQ(decode(image, ZXing::BarcodeFormat::EAN13, true), "4006381333931 52495");
    // The quiet zone above and beside the bars is white (the first digit of EAN-13 is printed in
    // the left quiet zone, below the bars).
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            ASSERT_EQ(image.pixel(image.width() - 1 - x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(BarcodeCommand, SvgAndPdf) {
    const QString svgPath = outputPath("code128.svg");
    ToolRun r =
        runTool({"barcode", "--type", "CODE128", "--data", "Quill 128", "--module", "0.01", "-o", svgPath});
    ASSERT_EQ(r.status, 0) << r.err;
    QSvgRenderer svg(svgPath);
    ASSERT_TRUE(svg.isValid());
    // The image is a quarter of the view box in each direction. The renderer scales the drawing to
    // fill the painter's image, so the decode only needs enough pixels per module.
    QImage image(qRound(svg.viewBoxF().width() / 4), qRound(svg.viewBoxF().height() / 4),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        svg.render(&painter);
    }
    EXPECT_EQ(decode(image, ZXing::BarcodeFormat::Code128), "Quill 128");

    const QString pdfPath = outputPath("code39.pdf");
    r = runTool({"barcode", "--type", "CODE39", "--data", "PDF-39", "--module", "0.01", "-o", pdfPath});
    ASSERT_EQ(r.status, 0) << r.err;
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Page size: *PDF-39W* is 9 characters of 13 modules (with the gap), plus 20 quiet modules.
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = mediaBox.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch());
    // 0.01 inch is 0.72 points, so (117 + 20) × 0.72 = 98.64 points wide, allowed to differ by 1.
    EXPECT_NEAR(m.captured(1).toDouble(), (9 * 13 + 20) * 0.01 * 72, 1.0);
}

TEST(BarcodeCommand, DigitsBesideSmallSymbolsStayInThePicture) {
    // At 2 pixels per module the quiet zone is narrower than a 9-point digit, so the picture
    // widens on the side of the digit instead of cutting it.
    const QString path = outputPath("upca-small.png");
    const ToolRun r = runTool({"barcode", "--type", "UPCA", "--data", "03600029145", "--module", "0.004",
                               "--dpi", "600", "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // 0.004 inch at 600 dpi is 2.4 pixels, drawn as 2. The bars and quiet zones alone would be (95
    // + 20) × 2 = 230 pixels wide, so a wider picture shows the margin grew for the digits.
    EXPECT_GT(image.width(), (95 + 20) * 2);
    // The first and last columns and the bottom row must be white, so no digit is cut at the
    // picture's edge.
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.pixel(0, y), qRgb(255, 255, 255)) << y;
        ASSERT_EQ(image.pixel(image.width() - 1, y), qRgb(255, 255, 255)) << y;
    }
    for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(image.pixel(x, image.height() - 1), qRgb(255, 255, 255)) << x;
    // Only 11 digits were given, so the decoded text ends with the computed check digit 2.
    EXPECT_EQ(decode(image, ZXing::BarcodeFormat::UPCA), "036000291452");
}
