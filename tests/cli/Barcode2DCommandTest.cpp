// quillmark-batch barcode for PDF417 and MaxiCode, run as a separate process: the codeword lines
// and the pictures, read back by zxing-cpp.

#define ZX_USE_UTF8
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct BatchRun {
    int status = -1;
    std::string out, err;
};

// Runs the batch tool with "barcode" put before args and waits up to 60 seconds (waitForFinished
// takes milliseconds). On a timeout or a crash it returns the default record, so status stays -1
// and out and err stay empty; any later ASSERT_EQ(status, 0) then fails instead of hanging.
BatchRun batch(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUILLMARK_BATCH), QStringList{QStringLiteral("barcode")} + args);
    BatchRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Reads whitespace-separated integers until the first token that is not one, so "8 214 341" gives
// {8, 214, 341} and empty text gives an empty vector. The size checks below therefore hold only if
// the tool prints nothing but numbers on stdout.
std::vector<int> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    return v;
}

// The picture is turned into 8-bit grey so its bytes match ImageFormat::Lum, and bytesPerLine is
// passed as the row stride because Qt pads each scanline to a multiple of 4 bytes. Decoding is
// limited to the one expected format. A failed read returns "<not decoded>" rather than an empty
// string, so EXPECT_EQ prints a clear mismatch.
std::string decodeFile(const QString& path, ZXing::BarcodeFormat format) {
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<not decoded>");
}

// Creates the cli output folder and deletes any earlier file of this name, so a picture left by a
// previous run cannot be decoded in place of a new one.
QString output(const char* name) {
    QDir().mkpath(QStringLiteral(QUILL_TEST_OUTPUT "/cli"));
    const QString path = QStringLiteral(QUILL_TEST_OUTPUT "/cli/") + QString::fromLatin1(name);
    QFile::remove(path);
    return path;
}

} // namespace

TEST(Barcode2DCommand, Pdf417CodewordsAndPicture) {
    // HELLO in text compaction: 214 341 449, four columns and four rows, descriptor 8.
    const BatchRun r = batch({"--type", "pdf417", "--data", "HELLO", "--columns", "4", "--codewords"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> cw = numbers(r.out);
    // Four columns by four rows gives 16 codewords. Only the first four are pinned, so the
    // remaining codewords may change without breaking the test.
    ASSERT_EQ(cw.size(), 16u);
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 4), (std::vector<int>{8, 214, 341, 449}));

    const QString png = output("pdf417.png");
    // The type is written "PDF417" here and "pdf417" above, so both spellings must be accepted.
    const BatchRun img =
        batch({"--type", "PDF417", "--data", "Quillmark PDF417 0042", "--ecc", "3", "-o", png});
    ASSERT_EQ(img.status, 0) << img.err;
    EXPECT_EQ(decodeFile(png, ZXing::BarcodeFormat::PDF417), "Quillmark PDF417 0042");

    // An impossible column count must fail, and the message on stderr must name the option at
    // fault.
    const BatchRun bad = batch({"--type", "PDF417", "--data", "x", "--columns", "40", "--codewords"});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--columns"), std::string::npos);
}

// The carrier fields (postal code, country, service) are given twice: once for the codeword count
// and once for the picture. The decoded text is only searched for the postal code and the data, so
// the order and separators of the fields in it are left open.
TEST(Barcode2DCommand, MaxiCodeCarrierMessage) {
    const BatchRun r = batch({"--type", "MAXICODE", "--data", "PARCEL 7", "--mode", "2", "--postal",
                              "152382802", "--country", "840", "--service", "1", "--codewords"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(numbers(r.out).size(), 144u);

    const QString png = output("maxicode.png");
    const BatchRun img = batch({"--type", "maxicode", "--data", "PARCEL 7", "--mode", "2", "--postal",
                                "152382802", "--country", "840", "--service", "1", "-o", png});
    ASSERT_EQ(img.status, 0) << img.err;
    const std::string text = decodeFile(png, ZXing::BarcodeFormat::MaxiCode);
    EXPECT_NE(text.find("152382802"), std::string::npos) << text;
    EXPECT_NE(text.find("PARCEL 7"), std::string::npos) << text;
}

TEST(Barcode2DCommand, QrCodeAndDataMatrixPictures) {
    // Each case holds the arguments without -o, the picture's file name, the format zxing must
    // read, and the exact text it must return.
    struct Case {
        std::vector<const char*> args;
        const char* file;
        ZXing::BarcodeFormat format;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"--type", "qrcode", "--data", "Quillmark QR", "--ecc", "H", "--version", "4"},
         "qr.png",
         ZXing::BarcodeFormat::QRCode,
         "Quillmark QR"},
        {{"--type", "DATAMATRIX", "--data", "Quillmark DM", "--size", "16x48"},
         "dm.png",
         ZXing::BarcodeFormat::DataMatrix,
         "Quillmark DM"},
        {{"--type", "DATAMATRIX", "--data", "(01)09501101530003(17)270101", "--gs1", "--size", "auto"},
         "dm-gs1.png",
         ZXing::BarcodeFormat::DataMatrix,
         "010950110153000317270101"}, // the element string; both AIs are of fixed length
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        QStringList args;
        for (const char* a : k.args)
            args << QString::fromLatin1(a);
        const QString png = output(k.file);
        // "-o" is added here so each picture goes to the freshly cleared path returned by
        // output().
        const BatchRun r = batch(args + QStringList{"-o", png});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(decodeFile(png, k.format), k.text);
    }
    // Version 2 at level H holds 16 data codewords: 44 in all, interleaved.
    const BatchRun cw =
        batch({"--type", "QRCODE", "--data", "12345", "--ecc", "H", "--version", "2", "--codewords"});
    ASSERT_EQ(cw.status, 0) << cw.err;
    EXPECT_EQ(numbers(cw.out).size(), 44u);
    // With --pattern the grid is printed one row per line of '0' and '1'. Only the first 11
    // characters are checked: ten modules and the newline that ends the top row.
    const BatchRun pattern = batch({"--type", "DATAMATRIX", "--data", "A", "--pattern"});
    ASSERT_EQ(pattern.status, 0) << pattern.err;
    EXPECT_EQ(pattern.out.substr(0, 11), "1010101010\n"); // 10x10: the clock track on top
}

// Each input must end with a non-zero status and a stderr containing the quoted words; the exact
// status is not pinned here. For example, 100 letters cannot fit version 1, and
// "(01)09501101530004" differs from the valid GS1 string used earlier only in its last digit.
TEST(Barcode2DCommand, MatrixRefusalsSayWhy) {
    struct Case {
        QStringList args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--type", "QRCODE", "--data", std::string(100, 'A').c_str(), "--version", "1", "--codewords"},
         "bad length"},
        {{"--type", "QRCODE", "--data", "x", "--ecc", "5", "--codewords"}, "--ecc"},
        {{"--type", "DATAMATRIX", "--data", "x", "--size", "11x11", "--codewords"}, "Invalid symbol size"},
        {{"--type", "DATAMATRIX", "--data", "x", "--size", "big", "--codewords"}, "--size"},
        {{"--type", "DATAMATRIX", "--data", "(01)09501101530004", "--gs1", "--codewords"}, "check digit"},
        {{"--type", "MAXICODE", "--data", "x", "--gs1", "--codewords"},
         "applies to QRCODE and DATAMATRIX only"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.said);
        const BatchRun r = batch(k.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(k.said), std::string::npos) << r.err;
    }
}

// GS1-128 is read back as Code 128, and the decoded text is the element string with the
// parentheses removed. The bad run must say which digit it found and which one it expected.
TEST(Barcode2DCommand, Gs1_128GoesThroughTheLinearPart) {
    const QString png = output("gs1-128.png");
    const BatchRun r = batch({"--type", "GS1-128", "--data", "(01)09501101530003(17)270101", "-o", png});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decodeFile(png, ZXing::BarcodeFormat::Code128), "010950110153000317270101");
    const BatchRun bad = batch({"--type", "gs1-128", "--data", "(01)09501101530004", "-o", png});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("check digit 4 should be 3"), std::string::npos) << bad.err;
}
