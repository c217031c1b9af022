#pragma once
// The sheet and the label outline: printer, paper, margins, label figure, spacing, the grid of
// label cells and its fill order, with the page-info stream that stores them in a project.
//
// Every length is a single-precision float in inches. Texts are 8-bit Windows-1252, as stored.
// The fields carry the names the stored files and the rest of the program use; the few setters
// with behaviour of their own (AutoCalc, Orientation) are functions.

#include "data/PrintList.h"
#include "markup/Markup.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QPrinter;

namespace quill::page {

// Failures of the page engine with a message for the user ("DevCap Error", range errors, templates).
class EPageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPaperSizeInfo {
    std::uint16_t PaperType = 0; // paper code of the printer interface (DEVMODE dmPaperSize)
    std::string Name;
    std::uint8_t Orientation = 0; // always portrait in every table built here
    float Height = 0;             // inches, portrait
    float Width = 0;
};

// Letter, Legal, A4, B4, B5: the papers offered until a printer's own list is loaded.
const std::vector<TPaperSizeInfo>& BuiltInPaperTable();

// The user-defined paper code: the size comes from PaperWidth and PaperHeight.
inline constexpr std::uint16_t kUserPaperType = 256;

// Where the top-left corner of a label's outer figure goes on the page, in inches.
struct TLabelCell {
    float X = 0;
    float Y = 0;
};

// What ApplyToPrinter pushes into the printer's settings, in the printer interface's units.
struct TPrinterPaperRequest {
    bool UserSize = false;       // true: the size below is set, the paper code is not
    std::uint16_t PaperType = 0; // set when !UserSize
    std::int16_t WidthTenthsMm = 0;
    std::int16_t LengthTenthsMm = 0;
    bool Landscape = false;
};

class TPageInfo {
public:
    TPageInfo();
    TPageInfo(const TPageInfo&) = delete;
    TPageInfo& operator=(const TPageInfo&) = delete;

    std::string TemplateDir = "Custom";
    std::string TemplateName = "Custom";
    std::string PrinterName; // the current printer, or "None" when no printer is installed
    std::int32_t Copies = 1; // print dialog only, not stored
    std::uint16_t PaperType = 9;
    std::string PaperName = "A4";
    std::uint8_t Orientation = 0; // 0 portrait, 1 landscape; use SetOrientation
    float PaperHeight = 11.693f;  // as oriented
    float PaperWidth = 8.268f;
    std::vector<TPaperSizeInfo> PaperTable;
    std::uint16_t PrinterPaperType = 0;
    std::string PrinterFormName;
    std::uint8_t PrinterOrientation = 0;
    float PrinterPaperHeight = 0;
    float PrinterPaperWidth = 0;
    float MarginLeft = 0.7874f; // 2 cm
    float MarginRight = 0.7874f;
    float MarginTop = 0.7874f;
    float MarginBottom = 0.7874f;
    std::uint8_t BackMode = 0; // stored and copied; nothing paints it
    std::uint32_t Color = 0xFFFFFF;
    std::string EmbedBackPic;
    std::uint8_t BackPicDrawStyle = 0;
    std::uint8_t OutsideFigure = 0; // 0 rounded rectangle, 1 ellipse
    float LabelHeight = 1.5f;
    float LabelWidth = 2.5f;
    float CR = 0.2f;               // corner square side as a share of the shorter side, 0..0.5
    std::uint8_t InsideFigure = 2; // 0 rounded rectangle, 1 ellipse, 2 none
    float InsideHeight = 0.75f;
    float InsideWidth = 1.0f;
    float InsideCR = 0;
    std::uint8_t VStyle = 2; // 0 Custom, 1 Top, 2 Center, 3 Bottom
    std::uint8_t HStyle = 2; // 0 Custom, 1 Left, 2 Center, 3 Right
    float VSpace = 0;
    float HSpace = 0;
    bool AutoCalc = true;   // use SetAutoCalc to recompute Rows and Cols
    std::uint8_t Order = 0; // start corner + 4 x direction
    std::int32_t Rows = 0;
    std::int32_t Cols = 0;
    std::int32_t LabelCount = 1; // print range, not stored
    std::uint8_t RangeMode = 0;
    std::int32_t RangeFrom = 0;
    std::int32_t RangeTo = 0;

    void SetAutoCalc(bool value);
    void SetOrientation(std::uint8_t value);
    void SetPaperName(const std::string& name) { PaperName = name; }

    // The page-info stream (CR LF lines, two-decimal lengths); also kept parsed in Document().
    std::string WriteStream();
    // Sets the fields found in the stream; missing ones keep their values. A number that does not
    // convert throws markup::EConvertError, leaving the fields read before it changed.
    void ReadStream(std::string_view text);
    // Copies through the stream text, so only stored fields travel, rounded to two decimals.
    void CopyFrom(TPageInfo& other);
    const markup::TXMLParser& Document() const { return m_document; }

    void SwapPaperSides();
    void RotateLayout();
    int FindPaper(std::uint16_t paperType) const;

    // Label arrangement.
    // Rows x Cols: 0 for a grid without cells, at most INT32_MAX (the counts come from files too).
    int LabelsPerPage() const;
    int AutoRows() const;
    int AutoCols() const;
    // The cell of label `index` (counted over the whole job); none when the grid has no cell.
    std::optional<TLabelCell> LabelCell(int index) const;
    float MaxLeftMargin() const;
    float MaxTopMargin() const;
    float MaxHSpace() const;
    float MaxVSpace() const;

    // The print range (RangeMode, RangeFrom, RangeTo, LabelCount) over a print list of datasheet
    // row numbers: where in the list the job starts and how many labels it prints. A range that
    // selects nothing gives 0 labels (and -1 as the start of a row range without entries).
    int FirstLabelIndex(const data::TPrintList& printList) const;
    int RangeLabelCount(const data::TPrintList& printList) const;

    // Printer operations. With no printer installed they leave everything as it is.
    void LoadPaperTable(const std::string& printerName);
    void ReadPrinterPaper();
    void ApplyToPrinter();
    // The settings ApplyToPrinter pushes; throws EPageError when a user size does not fit the
    // printer interface's 16-bit fields.
    TPrinterPaperRequest PrinterPaperRequest() const;
    // Pushes paper and orientation into the given printer (PDF output included).
    void ApplyToPrinter(QPrinter& printer) const;
    void ReadPrinterPaper(const QPrinter& printer);

private:
    markup::TXMLParser m_document;
};

// The program's printers. "Current" is the process-wide selection that printing uses.
QStringList InstalledPrinters();
bool PrinterInstalled();
// The current printer's name; empty when no printer is installed.
QString CurrentPrinterName();
// Makes `name` current; an unknown name selects the system default printer.
void SelectCurrentPrinter(const QString& name);
// The current printer's settings object.
QPrinter& CurrentPrinter();

// "0.00": two decimals, '.', halves away from zero, as the stored streams write lengths.
std::string FormatTwoDecimals(double value);

} // namespace quill::page
