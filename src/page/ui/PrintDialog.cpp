/*
 * Lets the user pick a printer, a range mode with its numbers, copies and a start slot, and writes
 * those choices into the document's page info whenever the dialog closes. Prepare binds the
 * document and counts pages from the datasheet's print list when the label has bound shapes. It
 * also enables or disables the range controls to match and refills the printer list. The Print or
 * Preview, Page Setup and Close buttons each end exec with their own result code for the caller to
 * act on. updateBarNote reports how barcode modules would snap to whole dots at the selected
 * printer's resolution.
 */
#include "page/ui/PrintDialog.h"

#include "markup/StoredText.h"
#include "page/PrintJob.h"
#include "page/PrintRange.h"
#include "project/ProjectFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace quill::page {

namespace {

// The range is set before the value, so setValue keeps the value inside that range.
QSpinBox* numberField(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

TFM_Print::TFM_Print(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FM_Print"));
    setWindowTitle(QStringLiteral("Print ..."));

    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("CBX_Printer"));

    auto* rangeBox = new QGroupBox(this);
    m_range = new QButtonGroup(this);
    m_quantityChoice = new QRadioButton(QStringLiteral("Print quantity of current label"), rangeBox);
    m_quantityChoice->setObjectName(QStringLiteral("RBTN_Quantity"));
    m_allChoice = new QRadioButton(QStringLiteral("Print all pages "), rangeBox);
    m_allChoice->setObjectName(QStringLiteral("RBTN_AllPages"));
    m_pagesChoice = new QRadioButton(QStringLiteral("Page from"), rangeBox);
    m_pagesChoice->setObjectName(QStringLiteral("RBTN_Pages"));
    m_rowsChoice = new QRadioButton(QStringLiteral("Range of datasheet from"), rangeBox);
    m_rowsChoice->setObjectName(QStringLiteral("RBTN_Rows"));
    // The button ids are the range modes, so checkedId can be stored directly as the page info's
    // RangeMode.
    m_range->addButton(m_quantityChoice, rmQuantity);
    m_range->addButton(m_allChoice, rmAllPages);
    m_range->addButton(m_pagesChoice, rmPages);
    m_range->addButton(m_rowsChoice, rmRows);
    m_quantityChoice->setChecked(true);

    m_quantity = numberField(rangeBox, "SEDT_Quantity", 1, 999999, 1);
    m_pageFrom = numberField(rangeBox, "SEDT_PageFrom", 1, 999999999, 1);
    m_pageTo = numberField(rangeBox, "SEDT_PageTo", 1, 999999999, 1);
    m_rowFrom = numberField(rangeBox, "SEDT_RowFrom", 1, 999999999, 1);
    m_rowTo = numberField(rangeBox, "SEDT_RowTo", 1, 999999999, 1);
    m_pageCount = new QLabel(rangeBox);
    m_pageCount->setObjectName(QStringLiteral("LAB_PageCount"));

    auto* grid = new QGridLayout(rangeBox);
    grid->addWidget(m_quantityChoice, 0, 0);
    grid->addWidget(m_quantity, 0, 1);
    grid->addWidget(m_allChoice, 1, 0);
    // The page count spans the three columns to its right, across the from, "to" and to fields of
    // the rows below.
    grid->addWidget(m_pageCount, 1, 1, 1, 3);
    grid->addWidget(m_pagesChoice, 2, 0);
    grid->addWidget(m_pageFrom, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), rangeBox), 2, 2);
    grid->addWidget(m_pageTo, 2, 3);
    grid->addWidget(m_rowsChoice, 3, 0);
    grid->addWidget(m_rowFrom, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), rangeBox), 3, 2);
    grid->addWidget(m_rowTo, 3, 3);

    m_copies = numberField(this, "SEDT_Copies", -999, 9999, 1);
    // The start slot counts from 1; the commands subtract 1 to get the job's zero-based first
    // slot.
    m_startSlot = numberField(this, "SEDT_StartSlot", 1, 999999, 1);
    m_startSlot->setToolTip(
        QStringLiteral("Begin on this slot of the first sheet, for a sheet partly used already"));
    auto* copiesRow = new QHBoxLayout;
    auto* copiesLabel = new QLabel(QStringLiteral("Print copies:"), this);
    copiesLabel->setBuddy(m_copies);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(m_copies);
    auto* slotLabel = new QLabel(QStringLiteral("Start at slot:"), this);
    slotLabel->setBuddy(m_startSlot);
    copiesRow->addWidget(slotLabel);
    copiesRow->addWidget(m_startSlot);
    copiesRow->addStretch();

    m_barNote = new QLabel(this);
    m_barNote->setObjectName(QStringLiteral("LAB_BarNote"));
    m_barNote->setWordWrap(true);
    m_barNote->hide();

    auto* setup = new QPushButton(QStringLiteral("Page &Setup"), this);
    setup->setObjectName(QStringLiteral("BTN_PageSetup"));
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName(QStringLiteral("BTN_Print"));
    m_print->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("BTN_Close"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("BTN_Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setup);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    buttons->addWidget(helpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_printers);
    layout->addWidget(rangeBox);
    layout->addLayout(copiesRow);
    layout->addWidget(m_barNote);
    layout->addLayout(buttons);

    // Each button ends exec with its own code through the overridden done, so the range and
    // printer choices are stored before the caller sees the result.
    connect(setup, &QPushButton::clicked, this, [this] { done(kResultPageSetup); });
    connect(m_print, &QPushButton::clicked, this, [this] { done(kResultGo); });
    connect(close, &QPushButton::clicked, this, [this] { done(kResultClose); });
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (ShowHelp) ShowHelp(QStringLiteral("print.htm"));
    });
    connect(m_range, &QButtonGroup::idClicked, this, [this] { updateRangeControls(); });
    connect(m_printers, &QComboBox::currentIndexChanged, this, [this] { updateBarNote(); });
}

int TFM_Print::StartSlot() const {
    return m_startSlot->value();
}

void TFM_Print::Prepare(project::TProjectDocument& doc, bool preview) {
    m_doc = &doc;
    const QString caption = preview ? QStringLiteral("Preview") : QStringLiteral("Print");
    m_print->setText(caption);
    setWindowTitle(caption);

    m_bound = doc.Canvas.HasBoundShapes();
    // Only a label with bound objects counts rows: one without leaves a query's records unread.
    const long long n = m_bound ? static_cast<long long>(doc.Datasheet.PrintList().size()) : 0;
    const long long P = PageSlots(doc.PageInfo);
    // Example: 25 rows and 10 slots per page give (25 + 9) / 10 = 3 pages; no slots per page gives
    // 0 pages.
    const long long pages = P > 0 ? (n + P - 1) / P : 0;
    m_pageCount->setText(QStringLiteral("[ %1 pages]").arg(pages));
    m_pageCount->setVisible(m_bound);
    // An unbound label has no rows to range over, so any other mode is switched back to Quantity,
    // the only mode left enabled.
    if (!m_bound && m_range->checkedId() != rmQuantity) m_quantityChoice->setChecked(true);
    updateRangeControls();

    // Signals are blocked while the list is refilled, so updateBarNote runs once, after the final
    // printer is selected.
    m_printers->blockSignals(true);
    m_printers->clear();
    const QStringList printers = InstalledPrinters();
    if (printers.isEmpty()) {
        m_printers->addItem(kNoPrintersListed);
    } else {
        m_printers->addItems(printers);
        // indexOf gives -1 when the current printer is not listed, and max turns that into the
        // first entry.
        m_printers->setCurrentIndex(std::max(0, static_cast<int>(printers.indexOf(CurrentPrinterName()))));
    }
    m_printers->blockSignals(false);
    updateBarNote();
}

int TFM_Print::RunFor(project::TProjectDocument& doc, bool preview) {
    Prepare(doc, preview);
    return exec();
}

void TFM_Print::updateRangeControls() {
    // The Quantity choice and its field stay enabled in every case; every other range control
    // follows whether the label has bound shapes.
    for (QWidget* w :
         {static_cast<QWidget*>(m_allChoice), static_cast<QWidget*>(m_pagesChoice),
          static_cast<QWidget*>(m_rowsChoice), static_cast<QWidget*>(m_pageFrom),
          static_cast<QWidget*>(m_pageTo), static_cast<QWidget*>(m_rowFrom), static_cast<QWidget*>(m_rowTo)})
        w->setEnabled(m_bound);
}

// Bars go on whole dots of the chosen printer; say so when a symbol changes much.
void TFM_Print::updateBarNote() {
    QStringList lines;
    if (m_doc && PrinterInstalled()) {
        const QPrinterInfo printer = QPrinterInfo::printerInfo(m_printers->currentText());
        if (!printer.isNull()) {
            // The probe printer only supplies the device resolution in dots per inch, at which
            // PlanModuleSnaps plans the canvas's bars.
            const QPrinter probe(printer, QPrinter::HighResolution);
            const int dpi = probe.resolution();
            lines = DescribeModuleSnaps(PlanModuleSnaps(m_doc->Canvas, dpi), dpi);
        }
    }
    m_barNote->setText(lines.join(QLatin1Char('\n')));
    // The note is hidden when no symbol needs one. That includes having no document, no installed
    // printer, or a name without printer info.
    m_barNote->setVisible(!lines.isEmpty());
}

void TFM_Print::storeChoices() {
    if (!m_doc) return;
    TPageInfo& info = m_doc->PageInfo;
    // Only a name found among the installed printers is stored, so the placeholder for an empty
    // list never becomes the page info's printer.
    if (PrinterInstalled() && InstalledPrinters().contains(m_printers->currentText())) {
        info.PrinterName = markup::ToStoredText(m_printers->currentText());
        SelectCurrentPrinter(m_printers->currentText());
    }
    // Asked for by the modes that count rows only, so that "Quantity" reads no records.
    const auto list = [this]() -> const data::TPrintList& { return m_doc->Datasheet.PrintList(); };
    const int mode = m_range->checkedId();
    info.RangeMode = static_cast<std::uint8_t>(mode);
    switch (mode) {
    case rmQuantity:
        info.LabelCount = m_quantity->value();
        break;
    case rmAllPages:
        // All Pages takes one label per row of the print list.
        info.LabelCount = static_cast<int>(list().size());
        break;
    case rmPages:
        info.RangeFrom = m_pageFrom->value();
        info.RangeTo = m_pageTo->value();
        info.LabelCount = info.RangeLabelCount(list());
        break;
    // Any id other than the first three is taken as the datasheet-row range.
    default:
        info.RangeFrom = m_rowFrom->value();
        info.RangeTo = m_rowTo->value();
        info.LabelCount = info.RangeLabelCount(list());
        break;
    }
    info.Copies = m_copies->value();
}

void TFM_Print::done(int result) {
    // QDialog's accept and reject also end through done, so Escape and the window's close button
    // store the choices too, before the result is set.
    storeChoices();
    QDialog::done(result);
}

} // namespace quill::page
