/*
 * Writes a SymbolDrawing, whose size is in inches, to PNG, SVG or PDF. OutputFormatOf picks the
 * format from the file's extension. WriteSymbol paints through paintOn, which scales inches to
 * device units and fills the area white before the drawing paints. The painting is handed to
 * WriteFileAtomically, and any failure comes back as message text, empty on success.
 */
#include "cli/SymbolOutput.h"

#include "project/SafeSave.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <stdexcept>

namespace quill::cli {

namespace {

// Vector outputs are written on a fine grid so that no edge moves.
constexpr int kVectorResolution = 1200;

// After the scale, one unit is one inch, so d.paint and the white background both work in the
// drawing's inches.
void paintOn(QPainter& painter, const SymbolDrawing& d, double unitsPerInch) {
    painter.scale(unitsPerInch, unitsPerInch);
    painter.fillRect(QRectF(0, 0, d.width, d.height), Qt::white);
    d.paint(painter);
}

} // namespace

bool OutputFormatOf(const QString& path, OutputFormat& format) {
    // Only the part after the last dot counts, compared in lower case: "OUT.PNG" is PNG and
    // "OUT.tar.pdf" is PDF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        format = OutputFormat::Png;
    else if (suffix == QLatin1String("svg"))
        format = OutputFormat::Svg;
    else if (suffix == QLatin1String("pdf"))
        format = OutputFormat::Pdf;
    else
        return false;
    return true;
}

QString WriteSymbol(const SymbolDrawing& d, const QString& path, OutputFormat format, int dpi) {
    // Drawn into a temporary file next to the output and renamed over it when complete: a failed
    // write (a full disk, a size limit) leaves the previous output as it was.
    const auto draw = [&](QIODevice& device) {
        switch (format) {
        case OutputFormat::Png: {
            // Pixels are rounded, at least 1 a side: 4.125 in at 300 dpi is 1237.5, which rounds
            // to 1238.
            const QSize size(qMax(1, qRound(d.width * dpi)), qMax(1, qRound(d.height * dpi)));
            QImage image(size, QImage::Format_RGB32);
            // QImage comes back null when its memory cannot be allocated; this is reported as an
            // error instead of painting on nothing.
            if (image.isNull())
                throw std::runtime_error(QStringLiteral("the image of %1 x %2 pixels is too large")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .toStdString());
            // The resolution is stored in the PNG as dots per meter: 300 dpi gives 11811.
            const int dotsPerMeter = qRound(dpi / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            {
                // The painter is scoped so it has finished with the image before the image is
                // saved.
                QPainter painter(&image);
                paintOn(painter, d, dpi);
            }
            if (!image.save(&device, "PNG"))
                throw std::runtime_error(
                    QStringLiteral("cannot write %1: %2").arg(path, device.errorString()).toStdString());
            return;
        }
        case OutputFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&device);
            svg.setResolution(kVectorResolution);
            // 1200 units an inch: a 4.125 in side is 4950 units, and the view box uses the same
            // units as the size.
            const QSizeF units(d.width * kVectorResolution, d.height * kVectorResolution);
            svg.setSize(units.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), units));
            svg.setTitle(QStringLiteral("Barcode"));
            QPainter painter;
            if (!painter.begin(&svg)) throw std::runtime_error("cannot write " + path.toStdString());
            paintOn(painter, d, kVectorResolution);
            painter.end();
            return;
        }
        case OutputFormat::Pdf: {
            QPdfWriter pdf(&device);
            pdf.setResolution(kVectorResolution);
            pdf.setPageSize(
                QPageSize(QSizeF(d.width, d.height), QPageSize::Inch, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            if (!painter.begin(&pdf)) throw std::runtime_error("cannot write " + path.toStdString());
            // Scaled by the writer's own resolution.
            paintOn(painter, d, pdf.resolution());
            painter.end();
            return;
        }
        }
        // Reached only for a value outside the three formats.
        throw std::runtime_error("unknown output format");
    };
    try {
        project::WriteFileAtomically(path, draw);
    } catch (const std::exception& e) {
        // The exception's text becomes the returned message.
        return QString::fromStdString(e.what());
    }
    return {};
}

} // namespace quill::cli
