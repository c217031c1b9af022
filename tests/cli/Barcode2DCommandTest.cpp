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

std::vector<int> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<int> v;
    for (int x; in >> x;)
        v.push_back(x);
    return v;
}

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
    ASSERT_EQ(cw.size(), 16u);
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 4), (std::vector<int>{8, 214, 341, 449}));

    const QString png = output("pdf417.png");
    const BatchRun img =
        batch({"--type", "PDF417", "--data", "Quillmark PDF417 0042", "--ecc", "3", "-o", png});
    ASSERT_EQ(img.status, 0) << img.err;
    EXPECT_EQ(decodeFile(png, ZXing::BarcodeFormat::PDF417), "Quillmark PDF417 0042");

    const BatchRun bad = batch({"--type", "PDF417", "--data", "x", "--columns", "40", "--codewords"});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--columns"), std::string::npos);
}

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
