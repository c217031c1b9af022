#include "page/PrintJob.h"

#include "data/Datasheet.h"
#include "data/Merge.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"
#include "page/PageRenderer.h"

#include <QFileDevice>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <string>

namespace quill::page {

namespace {

using barcode::bcMaxiCode;
using barcode::bcPDF417;

// The barcodes whose bar or module width is a setting: the linear symbologies and PDF417 (a
// MaxiCode has one size; QR Code and Data Matrix take their module from the rectangle).
const draw::TxBarcode* widthSetBarcode(const draw::TBaseShape* shape) {
    const auto* barcode = dynamic_cast<const draw::TxBarcode*>(shape);
    if (!barcode) return nullptr;
    if (!barcode->IsLinear() && barcode->BarType != bcPDF417) return nullptr;
    return barcode;
}

QString inches(double v) {
    return QString::number(v, 'f', 4);
}

[[noreturn]] void fail(const QString& message) {
    throw EPageError(message.toStdString());
}

// Labels of rows come from the whole print list; a query that cannot be read to its end stops
// the job before its first page rather than print a part of the rows as if it were all of them.
void requireRows(const TPageInfo& info, const data::TDatasheet& sheet) {
    if (info.RangeMode == rmQuantity) return;
    try {
        sheet.EnsurePrintList();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Paints the range of the job on a paged device that `painter` is active on.
TJobOutcome paintJob(TPageRenderer& renderer, QPainter& painter, QPagedPaintDevice& device,
                     const TJobOptions& options) {
    TJobOutcome outcome;
    outcome.Snaps = renderer.Label().ModuleSnaps();
    outcome.Pages = renderer.PageCount();
    for (int page = 1; page <= outcome.Pages; ++page) {
        if (page > 1 && !device.newPage()) fail(QStringLiteral("The output refused page %1.").arg(page));
        outcome.Labels += renderer.PaintPage(painter, page);
        if (options.AfterPage) options.AfterPage(page);
    }
    return outcome;
}

// What the PDF writer writes goes through here: the writer does not report a failed write (a
// full disk, a file-size limit), and it closes the device it was given when it ends.
class TWriteWatch : public QIODevice {
public:
    explicit TWriteWatch(QIODevice& out) : m_out(out) { QIODevice::open(QIODevice::WriteOnly); }

    bool Failed() const { return !m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    bool isSequential() const override { return true; }
    void close() override {
        flushOut();
        QIODevice::close();
    }
    void flushOut() {
        if (auto* file = qobject_cast<QFileDevice*>(&m_out))
            if (!file->flush() || file->error() != QFileDevice::NoError) note();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (Failed()) return -1;
        if (m_out.write(data, length) != length) {
            note();
            return -1;
        }
        return length;
    }

private:
    void note() {
        if (m_error.isEmpty())
            m_error = m_out.errorString().isEmpty() ? QStringLiteral("write error") : m_out.errorString();
    }

    QIODevice& m_out;
    QString m_error;
};

} // namespace

double MinimumBarWidth(int dotsPerInch) {
    if (dotsPerInch < 1) return 9999;
    // 1 / dpi in ten-thousandths, rounded in whole numbers so that a tie is a tie.
    const long long q = 10000 / dotsPerInch, r = 10000 % dotsPerInch;
    long long tenThousandths = q;
    if (2 * r > dotsPerInch || (2 * r == dotsPerInch && q % 2 != 0)) ++tenThousandths;
    return static_cast<double>(tenThousandths) / 10000.0;
}

int CurrentPrinterResolution() {
    if (!PrinterInstalled()) return 0;
    return CurrentPrinter().resolution();
}

bool CheckBarWidths(const draw::TBaseCanvas& canvas, double minimum) {
    for (int i = 0; i < canvas.ShapeCount(); ++i) {
        const auto* barcode = dynamic_cast<const draw::TxBarcode*>(canvas.ShapeAt(i));
        if (!barcode || barcode->BarType == bcMaxiCode) continue;
        if (!widthSetBarcode(barcode)) continue;
        if (barcode->BarWidthOf() < minimum) return false;
    }
    return true;
}

bool CheckBarWidths(const draw::TBaseCanvas& canvas) {
    return CheckBarWidths(canvas, MinimumBarWidth(CurrentPrinterResolution()));
}

std::vector<TModuleSnap> PlanModuleSnaps(const draw::TBaseCanvas& label, double dotsPerInch) {
    std::vector<TModuleSnap> snaps;
    if (!(dotsPerInch >= 1)) return snaps;
    for (int i = 0; i < label.ShapeCount(); ++i) {
        const draw::TxBarcode* barcode = widthSetBarcode(label.ShapeAt(i));
        if (!barcode) continue;
        const double width = barcode->BarWidthOf();
        if (!(width > 0) || !std::isfinite(width)) continue;
        const double dots = std::max(1.0, std::round(width * dotsPerInch));
        if (dots > 1e6) continue; // no device has modules this wide; a damaged file might
        snaps.push_back({i, width, dots / dotsPerInch, static_cast<int>(dots)});
    }
    return snaps;
}

QStringList DescribeModuleSnaps(const std::vector<TModuleSnap>& snaps, double dotsPerInch, double share) {
    QStringList lines;
    for (const TModuleSnap& snap : snaps) {
        if (!(snap.Before > 0) || std::abs(snap.After - snap.Before) <= share * snap.Before) continue;
        const double percent = std::round(100.0 * (snap.After - snap.Before) / snap.Before);
        lines << QStringLiteral("Barcode %1 is printed %2%3% %4: its module of %5 in becomes %6 %7 "
                                "(%8 in) so that every bar lands on whole dots of the %9 dpi printer.")
                     .arg(snap.Shape + 1)
                     .arg(percent > 0 ? QStringLiteral("+") : QString())
                     .arg(percent)
                     .arg(percent > 0 ? QStringLiteral("wider") : QStringLiteral("narrower"))
                     .arg(inches(snap.Before))
                     .arg(snap.Dots)
                     .arg(snap.Dots == 1 ? QStringLiteral("dot") : QStringLiteral("dots"))
                     .arg(inches(snap.After))
                     .arg(dotsPerInch);
    }
    return lines;
}

TJobOutcome RunPrintJob(draw::TBaseCanvas& design, TPageInfo& info, const data::TDatasheet& sheet,
                        const TJobOptions& options) {
    if (!PrinterInstalled()) return {};
    info.ApplyToPrinter();
    return RunPrintJob(design, info, sheet, CurrentPrinter(), options);
}

TJobOutcome RunPrintJob(draw::TBaseCanvas& design, const TPageInfo& info, const data::TDatasheet& sheet,
                        QPrinter& printer, const TJobOptions& options) {
    const QString name = printer.printerName();
    if (printer.outputFormat() == QPrinter::NativeFormat && !InstalledPrinters().contains(name))
        fail(QStringLiteral("The printer '%1' is not installed.").arg(name));
    // Copies are the driver's: the document holds each label once.
    printer.setCopyCount(info.Copies);
    requireRows(info, sheet);
    TPageRenderer renderer(design, info, sheet);
    renderer.SetFirstSlot(options.FirstSlot);
    const int dpi = options.DotsPerInch > 0 ? options.DotsPerInch : printer.resolution();
    renderer.Label().SetModuleSnaps(PlanModuleSnaps(renderer.Label().Label(), dpi));
    if (!options.PromptAnswers.isEmpty()) renderer.Label().SetPromptAnswers(options.PromptAnswers);

    QPainter painter;
    if (!painter.begin(&printer)) fail(QStringLiteral("The printer '%1' cannot begin a document.").arg(name));
    TJobOutcome outcome;
    try {
        outcome = paintJob(renderer, painter, printer, options);
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        fail(QStringLiteral("The printer '%1' did not take the document.").arg(name));
    // The document goes to the queue when it ends; a queue removed meanwhile loses it silently.
    if (printer.outputFormat() == QPrinter::NativeFormat && !InstalledPrinters().contains(name))
        fail(QStringLiteral("The printer '%1' went away during the job; the document was not printed.")
                 .arg(name));
    return outcome;
}

TJobOutcome WritePdfJob(draw::TBaseCanvas& design, const TPageInfo& info, const data::TDatasheet& sheet,
                        QIODevice& out, const TJobOptions& options) {
    const double w = info.PaperWidth, h = info.PaperHeight;
    if (!(w > 0 && h > 0 && w <= 200 && h <= 200))
        fail(QStringLiteral("A sheet of %1 x %2 in cannot be written to a PDF.").arg(inches(w), inches(h)));
    requireRows(info, sheet);
    TPageRenderer renderer(design, info, sheet);
    renderer.SetFirstSlot(options.FirstSlot);
    if (options.DotsPerInch > 0)
        renderer.Label().SetModuleSnaps(PlanModuleSnaps(renderer.Label().Label(), options.DotsPerInch));
    if (!options.PromptAnswers.isEmpty()) renderer.Label().SetPromptAnswers(options.PromptAnswers);

    TWriteWatch watch(out);
    QPdfWriter pdf(&watch);
    pdf.setCreator(QStringLiteral("Quillmark"));
    // A fine grid: the drawing is vector, so this only sets how finely positions are written.
    pdf.setResolution(1200);
    // Qt keeps a page size upright and turns it by the orientation.
    const bool landscape = w > h;
    const QSizeF upright = landscape ? QSizeF(h, w) : QSizeF(w, h);
    pdf.setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) fail(QStringLiteral("The PDF could not be begun."));
    TJobOutcome outcome;
    try {
        outcome = paintJob(renderer, painter, pdf, options);
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    watch.flushOut();
    if (watch.Failed()) fail(QStringLiteral("The PDF could not be written: %1").arg(watch.Error()));
    return outcome;
}

TPrintCommandResult RunPrintCommand(const draw::TBaseCanvas& design, const data::TDatasheet& sheet,
                                    bool preview, const TPrintCommandUi& ui) {
    if (!preview && !PrinterInstalled()) {
        if (ui.Inform) ui.Inform(kNoPrinterFound);
        return pcStopped;
    }
    // A query's records are read here at the latest: the dialog counts every row, and a database
    // that fails part-way stops the command before anything is printed.
    if (design.HasBoundShapes()) {
        try {
            sheet.EnsurePrintList();
        } catch (const std::exception& e) {
            if (ui.Warn) ui.Warn(QString::fromUtf8(e.what()));
            return pcStopped;
        }
    }
    const int result = ui.ShowDialog ? ui.ShowDialog(preview) : -1;
    if (!data::CheckDatasheetRows(design, sheet,
                                  [&](const QString& q) { return ui.Confirm && ui.Confirm(q); }))
        return pcStopped;
    if (!preview && !CheckBarWidths(design)) {
        if (ui.Warn) ui.Warn(kBarWidthWarning);
        return pcStopped;
    }
    if (result == 1) return pcGo;
    if (result == 3) {
        if (ui.PageSetup) ui.PageSetup();
        return pcPageSetup;
    }
    return pcStopped;
}

} // namespace quill::page
