// The page info's dealings with the printer, on Qt Print Support (CUPS on this platform).

#include "page/PageInfo.h"

#include "markup/StoredText.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>

namespace quill::page {

namespace {

// The one printer of the process, created lazily on first use by CurrentPrinter and kept until
// exit.
std::unique_ptr<QPrinter>& currentPrinterSlot() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// Strings stored in the page info go through the markup layer's conversion before Qt sees them.
QString storedToQString(const std::string& s) {
    return markup::FromStoredText(s);
}

} // namespace

QStringList InstalledPrinters() {
    return QPrinterInfo::availablePrinterNames();
}

bool PrinterInstalled() {
    return !InstalledPrinters().isEmpty();
}

// The first call builds a high-resolution printer aimed at the system default, when there is one.
// Later calls return the same object, so settings made through it carry over to every later job.
QPrinter& CurrentPrinter() {
    auto& slot = currentPrinterSlot();
    if (!slot) {
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString fallback = QPrinterInfo::defaultPrinterName();
        if (!fallback.isEmpty()) slot->setPrinterName(fallback);
    }
    return *slot;
}

// A name that is empty or no longer installed falls back to the system default. With no printer at
// all, the result is empty.
QString CurrentPrinterName() {
    if (!PrinterInstalled()) return {};
    const QString name = CurrentPrinter().printerName();
    if (!name.isEmpty() && InstalledPrinters().contains(name)) return name;
    return QPrinterInfo::defaultPrinterName();
}

// The name is trimmed of blanks. An unknown name picks the default printer, and with no default,
// the first installed printer.
void SelectCurrentPrinter(const QString& name) {
    if (!PrinterInstalled()) return;
    const QStringList printers = InstalledPrinters();
    const QString trimmed = markup::TrimBlanks(name);
    QString chosen = printers.contains(trimmed) ? trimmed : QPrinterInfo::defaultPrinterName();
    if (chosen.isEmpty()) chosen = printers.first();
    CurrentPrinter().setPrinterName(chosen);
}

// An unknown printer, or no printer at all, leaves the old table as it was. Only a known printer
// clears it, and one that reports no sizes leaves it empty.
void TPageInfo::LoadPaperTable(const std::string& printerName) {
    if (!PrinterInstalled()) return;
    const QString name = markup::TrimBlanks(storedToQString(printerName));
    if (!InstalledPrinters().contains(name)) return;
    PaperTable.clear();
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(name).supportedPageSizes();
    if (sizes.isEmpty()) return;
    // Blank entries first: a paper the driver cannot describe stops the load with them in place.
    PaperTable.resize(static_cast<std::size_t>(sizes.size()));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QPageSize& size = sizes[i];
        if (!size.isValid()) throw EPageError("DevCap Error");
        // Sizes travel in tenths of a millimetre, as the printer interface reports them.
        const QSizeF mm = size.size(QPageSize::Millimeter);
        TPaperSizeInfo& entry = PaperTable[static_cast<std::size_t>(i)];
        // windowsId is the paper code that Qt keeps for each size in the Windows paper numbering.
        entry.PaperType = static_cast<std::uint16_t>(size.windowsId());
        entry.Name = markup::ToStoredText(size.name()).substr(0, 64);
        // Millimetres are rounded to whole tenths, then divided by 254 to give inches: 210 mm
        // becomes 2100 tenths, which is about 8.2677 in.
        entry.Width = static_cast<float>(std::lround(mm.width() * 10.0) / 254.0);
        entry.Height = static_cast<float>(std::lround(mm.height() * 10.0) / 254.0);
        entry.Orientation = 0;
    }
}

void TPageInfo::ReadPrinterPaper() {
    if (!PrinterInstalled()) return;
    ReadPrinterPaper(CurrentPrinter());
}

void TPageInfo::ReadPrinterPaper(const QPrinter& printer) {
    int resolution = printer.resolution();
    // A printer that reports no resolution is measured at 300 dpi; the result in inches changes
    // only by pixel rounding.
    if (resolution < 1) resolution = 300;
    const QPageLayout layout = printer.pageLayout();
    PrinterFormName = markup::ToStoredText(layout.pageSize().name()).substr(0, 32);
    const QRect paper = layout.fullRectPixels(resolution);
    // The full paper rectangle in pixels divided by the resolution gives inches: 2550 px at 300
    // dpi is 8.5 in.
    PrinterPaperWidth = static_cast<float>(paper.width()) / static_cast<float>(resolution);
    PrinterPaperHeight = static_cast<float>(paper.height()) / static_cast<float>(resolution);
    PrinterPaperType = static_cast<std::uint16_t>(layout.pageSize().windowsId());
    // An orientation other than portrait or landscape leaves PrinterOrientation as it was.
    if (layout.orientation() == QPageLayout::Portrait)
        PrinterOrientation = 0;
    else if (layout.orientation() == QPageLayout::Landscape)
        PrinterOrientation = 1;
}

TPrinterPaperRequest TPageInfo::PrinterPaperRequest() const {
    TPrinterPaperRequest request;
    request.Landscape = Orientation != 0;
    // A standard paper is requested by its code alone; only the user paper type carries a size.
    if (PaperType != kUserPaperType) {
        request.PaperType = PaperType;
        return request;
    }
    const auto tenths = [](float inches) -> std::int16_t {
        // Four inches become 1016 tenths of a millimetre. The negated range test also throws for
        // NaN.
        const double value = std::round(static_cast<double>(inches) * 254.0);
        if (!(value >= INT16_MIN && value <= INT16_MAX))
            throw EPageError("Range check error: a paper side of " + FormatTwoDecimals(inches) +
                             " in does not fit the printer interface (at most 3276.7 mm).");
        return static_cast<std::int16_t>(value);
    };
    request.UserSize = true;
    request.WidthTenthsMm = tenths(PaperWidth);
    request.LengthTenthsMm = tenths(PaperHeight);
    return request;
}

// The printer named in the page info (or its fallback) is selected first, so the settings land on
// the printer the job will use.
void TPageInfo::ApplyToPrinter() {
    if (!PrinterInstalled()) return;
    SelectCurrentPrinter(storedToQString(PrinterName));
    ApplyToPrinter(CurrentPrinter());
}

void TPageInfo::ApplyToPrinter(QPrinter& printer) const {
    const TPrinterPaperRequest request = PrinterPaperRequest();
    if (request.UserSize) {
        // Qt describes a paper upright and turns it by the orientation, so the size goes in upright.
        const double a = request.WidthTenthsMm / 10.0, b = request.LengthTenthsMm / 10.0;
        // For landscape, the shorter side becomes the width: a 100 by 50 mm request goes in as 50
        // by 100, and Qt then turns it.
        const QSizeF upright = request.Landscape ? QSizeF(std::min(a, b), std::max(a, b)) : QSizeF(a, b);
        printer.setPageSize(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    } else {
        // A code Qt does not know maps to Custom and leaves the printer's page size as it was; the
        // orientation below is still set.
        const QPageSize::PageSizeId id = QPageSize::id(request.PaperType);
        if (id != QPageSize::Custom) printer.setPageSize(QPageSize(id));
    }
    printer.setPageOrientation(request.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace quill::page
