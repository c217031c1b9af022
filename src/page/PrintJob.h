#pragma once
// The print job and what may stop it: the checks made before a document is begun, bars put on
// whole printer dots, the job itself on a printer or into a PDF, and the Print and Preview
// commands' order of questions. The windows, the batch tool and the tests run this same code;
// the windows only supply the message boxes and the dialog.

#include "page/LabelRenderer.h"
#include "page/PageInfo.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;
class QPrinter;

namespace quill::data {
class TDatasheet;
}
namespace quill::draw {
class TBaseCanvas;
}

namespace quill::page {

inline const QString kNoPrinterFound = QStringLiteral("No printer be found! ");
inline const QString kNoPrintersListed = QStringLiteral("No printers be found");
inline const QString kBarWidthWarning =
    QStringLiteral("There are some barcode's bar width is less than the minimum pixel width of current "
                   "printer, Please increase the bar width or printer's DPI value! ");

// The narrowest bar a printer of `dotsPerInch` can make: one dot, in inches rounded to four
// decimals (halves to even). 9999 for a resolution below 1 (no printer).
double MinimumBarWidth(int dotsPerInch);
// Horizontal resolution of the current printer; 0 when no printer is installed.
int CurrentPrinterResolution();
// True when no barcode of the label (MaxiCode aside, whose size is fixed) has a narrow bar or
// module narrower than `minimum` inches.
bool CheckBarWidths(const draw::TBaseCanvas& canvas, double minimum);
// The check against the current printer.
bool CheckBarWidths(const draw::TBaseCanvas& canvas);

// Module widths of the label's linear and PDF417 barcodes rounded to whole dots of a device of
// `dotsPerInch` (at least one dot each), so that every bar of a kind comes out equally wide on
// paper. A resolution below 1 plans nothing.
std::vector<TModuleSnap> PlanModuleSnaps(const draw::TBaseCanvas& label, double dotsPerInch);
// One line per snap that changes a symbol's width by more than `share`, saying why.
QStringList DescribeModuleSnaps(const std::vector<TModuleSnap>& snaps, double dotsPerInch,
                                double share = 0.10);

// What a job put out.
struct TJobOutcome {
    int Pages = 0;
    int Labels = 0;
    std::vector<TModuleSnap> Snaps;
};

struct TJobOptions {
    int FirstSlot = 0; // slot of the first sheet where the first label goes, from 0
    // Resolution the bars are put on whole dots of; 0: the output's own when it has one (a
    // printer), none for a PDF.
    int DotsPerInch = 0;
    // Values for the label's prompted objects, by hint words (see Prompts.h).
    QMap<QString, QString> PromptAnswers;
    // Called after each page; a job that must stop throws from here (the job is then abandoned).
    std::function<void(int page)> AfterPage;
};

// The printer document on the current printer: the page info's printer, paper and orientation
// and its copies go into the printer settings, then the range of the print list is drawn, a new
// page after each full one, each run of equal rows merged once into the job's own copy of the
// label (the label being edited, and so the project, are never touched). Nothing happens when no
// printer is installed. Failures (the printer refuses the document or goes away during the job,
// a merge the barcode refuses) throw EPageError; the document is then abandoned.
TJobOutcome RunPrintJob(draw::TBaseCanvas& design, TPageInfo& info, const data::TDatasheet& sheet,
                        const TJobOptions& options = {});
// The same on a given printer, whose settings are taken as they stand (after ApplyToPrinter).
TJobOutcome RunPrintJob(draw::TBaseCanvas& design, const TPageInfo& info, const data::TDatasheet& sheet,
                        QPrinter& printer, const TJobOptions& options = {});

// The whole job as a PDF written to `out` (open for writing): the sheet's size exactly, one page
// per sheet, labels at their cells measured from the paper's corner, vector drawing with the
// fonts embedded. A range that selects nothing gives one empty sheet. Throws EPageError when the
// device refuses the bytes (a full disk).
TJobOutcome WritePdfJob(draw::TBaseCanvas& design, const TPageInfo& info, const data::TDatasheet& sheet,
                        QIODevice& out, const TJobOptions& options = {});

// The Print and Preview commands up to the job, with the window's parts handed in.
struct TPrintCommandUi {
    // An information box with OK.
    std::function<void(const QString&)> Inform;
    // A warning box with OK.
    std::function<void(const QString&)> Warn;
    // A warning box with Yes and No; true for Yes.
    std::function<bool(const QString&)> Confirm;
    // Prepares the print dialog (true: for preview), shows it, stores its choices in the page
    // info and returns its result: 1 print or preview, 3 page setup, anything else close.
    std::function<int(bool preview)> ShowDialog;
    // The page setup command of the main window.
    std::function<void()> PageSetup;
};

enum TPrintCommandResult { pcStopped, pcGo, pcPageSetup };

// Print: the printer check, the dialog, the datasheet check, the bar-width check. pcGo means run
// the job now. Preview: the dialog and the datasheet check only (no printer needed). Result 3
// of the dialog calls PageSetup and returns pcPageSetup.
TPrintCommandResult RunPrintCommand(const draw::TBaseCanvas& design, const data::TDatasheet& sheet,
                                    bool preview, const TPrintCommandUi& ui);

} // namespace quill::page
