// Renders the program's SVG icon to PNG files of the given sizes: IconPng SVG OUTDIR SIZE...
// Writes OUTDIR/SIZExSIZE/quillmark.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SVG OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The SVG is read once and drawn again for each size.
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        // toInt gives 0 for text that is not a number, so an argument like "abc" or "-16" ends the
        // run with status 2; images already written stay.
        if (size <= 0) return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The image's memory starts undefined, so it is cleared to transparent before the SVG is
        // drawn over the whole image; size 48 gives OUTDIR/48x48/quillmark.png.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        const QString dir = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("%1x%1").arg(size));
        QDir().mkpath(dir);
        if (!image.save(QDir(dir).filePath(QStringLiteral("quillmark.png")))) return 1;
    }
    return 0;
}
