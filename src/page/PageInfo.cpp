/*
 * Formats lengths with two decimals, keeps the built-in paper list, and moves a TPageInfo to and
 * from its page-info markup. WriteStream builds the text in a fixed order and also parses it into
 * m_document. ReadStream parses the text into that same document and then takes each field it
 * finds from it. CopyFrom goes through both, so a copy carries only stored fields, rounded as they
 * are written. The constructor and SetAutoCalc fill Rows and Cols from AutoRows and AutoCols.
 */
#include "page/PageInfo.h"

#include "markup/Attributes.h"
#include "markup/StoredText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quill::page {

namespace {

std::string num(long long value) {
    return std::to_string(value);
}
// The float widens to double here, so the rounding below works on its exact value.
std::string len(float value) {
    return FormatTwoDecimals(value);
}

} // namespace

std::string FormatTwoDecimals(double value) {
    // NaN is written as "0.00", and an infinity as the largest float with its sign, so the output
    // is always a number.
    if (std::isnan(value)) value = 0;
    if (std::isinf(value))
        value = std::copysign(static_cast<double>(std::numeric_limits<float>::max()), value);
    // At this size the llround below would need hundredths of 1e17 and more, which soon passes the
    // long long range.
    if (std::fabs(value) >= 1e15) {
        // Hundredths no longer fit a whole number here (and the value has no fraction left to
        // round): the exact decimal expansion, which reads back as the same value.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
        return std::string(buf, res.ptr);
    }
    // llround takes halves away from zero. For example 0.125 becomes 12.5 and then 13, giving
    // "0.13", and -0.125 gives "-0.13". A small negative such as -0.004 rounds to 0 and gives
    // "0.00", with no minus sign.
    const long long hundredths = std::llround(value * 100.0);
    const long long whole = std::llabs(hundredths);
    std::string out = hundredths < 0 ? "-" : "";
    // The whole part and the two-digit fraction are built from the magnitude, with the zero
    // padding done by hand. For example 305 gives "3.05".
    out += std::to_string(whole / 100) + '.';
    const long long cents = whole % 100;
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

// The table is built once, on the first call. Each entry reads {code, name, orientation, Height,
// Width}, so Letter is 11 in high and 8.5 in wide.
const std::vector<TPaperSizeInfo>& BuiltInPaperTable() {
    static const std::vector<TPaperSizeInfo> table = {
        {1, "Letter", 0, 11.0f, 8.5f},        {5, "Legal", 0, 14.0f, 8.5f},
        {9, "A4", 0, 11.693f, 8.268f},        {12, "B4", 0, 14.330708f, 10.122047f},
        {13, "B5", 0, 10.122047f, 7.165354f},
    };
    return table;
}

// Rows and Cols are computed in the body, after every field has taken its default. PrinterName
// falls back to "None" when no printer is current.
TPageInfo::TPageInfo() : PaperTable(BuiltInPaperTable()) {
    const QString current = CurrentPrinterName();
    PrinterName = current.isEmpty() ? std::string("None") : markup::ToStoredText(current);
    Rows = AutoRows();
    Cols = AutoCols();
}

// Turning it off keeps the present counts, and turning it on recomputes them.
void TPageInfo::SetAutoCalc(bool value) {
    AutoCalc = value;
    if (value) {
        Rows = AutoRows();
        Cols = AutoCols();
    }
}

void TPageInfo::SetOrientation(std::uint8_t value) {
    if (value != Orientation) Orientation = value;
}

// num takes its value as long long, so uint8_t fields such as Orientation are written as digits
// and not as characters. Each line ends in CR LF, and the background picture is written only when
// BackMode is 1.
std::string TPageInfo::WriteStream() {
    // Names go into attribute values, which the markup reader reads without escapes: a name with
    // an apostrophe is written with its look-alike and reads back looking the same.
    const auto attributeText = [](std::string_view value) { return markup::AttributeLookAlikes(value); };
    std::string s;
    s += "<PageInfo TemplateDir='" + attributeText(TemplateDir) + "' TemplateName='" +
         attributeText(TemplateName) + "'>\r\n";
    s += "<Printer Name='" + attributeText(PrinterName) + "'/>\r\n";
    s += "<Label BackMode='" + num(BackMode) + "' Color='" + num(Color) + "' BackPicDrawStyle='" +
         num(BackPicDrawStyle) + "'>\r\n";
    s += "<Outside Figure='" + num(OutsideFigure) + "' Width='" + len(LabelWidth) + "' Height='" +
         len(LabelHeight) + "' CR='" + len(CR) + "'/>\r\n";
    s += "<Inside Figure='" + num(InsideFigure) + "' Width='" + len(InsideWidth) + "' Height='" +
         len(InsideHeight) + "' CR='" + len(InsideCR) + "'/>\r\n";
    if (BackMode == 1) s += "<EmbedBackPic>\r\n" + EmbedBackPic + "\r\n</EmbedBackPic>\r\n";
    s += "</Label>\r\n";
    s += "<PageLayout>\r\n";
    s += "<Paper Type='" + num(PaperType) + "' Name='" + attributeText(PaperName) + "' Orientation='" +
         num(Orientation) + "' Width='" + len(PaperWidth) + "' Height='" + len(PaperHeight) + "'/>\r\n";
    s += "<Margin Left='" + len(MarginLeft) + "' Right='" + len(MarginRight) + "' Top='" + len(MarginTop) +
         "' Bottom='" + len(MarginBottom) + "'/>\r\n";
    s += "<Space VStyle='" + num(VStyle) + "' HStyle='" + num(HStyle) + "' VSpace='" + len(VSpace) +
         "' HSpace='" + len(HSpace) + "'/>\r\n";
    s += "<Arrange AutoCalc='" + markup::BoolToText(AutoCalc) + "' Rows='" + num(Rows) + "' Cols='" +
         num(Cols) + "' Order='" + num(Order) + "'/>\r\n";
    s += "</PageLayout>\r\n";
    s += "</PageInfo>\r\n";
    // The document is re-parsed from what was written, so Document() matches the returned text.
    m_document.Parse(s);
    return s;
}

void TPageInfo::ReadStream(std::string_view text) {
    m_document.Parse(text);
    using markup::ChildOf;
    using markup::ReadAttribute;
    const markup::TXMLNode* root = &m_document;
    ReadAttribute(root, "TemplateDir", TemplateDir);
    ReadAttribute(root, "TemplateName", TemplateName);

    // When a printer is installed, the stored name is selected, and PrinterName becomes whatever
    // is current afterwards. With no printer installed, the name read from the stream is kept as
    // it is.
    if (markup::ReadTrimmedAttribute(ChildOf(root, "Printer"), "Name", PrinterName)) {
        if (PrinterInstalled()) {
            SelectCurrentPrinter(markup::FromStoredText(PrinterName));
            PrinterName = markup::ToStoredText(CurrentPrinterName());
        }
    }

    if (const markup::TXMLNode* label = ChildOf(root, "Label")) {
        ReadAttribute(label, "BackMode", BackMode);
        ReadAttribute(label, "Color", Color);
        // The draw style and the picture are read only for BackMode 1; otherwise they keep their
        // earlier values.
        if (BackMode == 1) {
            ReadAttribute(label, "BackPicDrawStyle", BackPicDrawStyle);
            if (const markup::TXMLNode* pic = label->FindChild("EmbedBackPic")) EmbedBackPic = pic->Text();
        }
        const markup::TXMLNode* outside = ChildOf(label, "Outside");
        ReadAttribute(outside, "Figure", OutsideFigure);
        ReadAttribute(outside, "Width", LabelWidth);
        ReadAttribute(outside, "Height", LabelHeight);
        ReadAttribute(outside, "CR", CR);
        const markup::TXMLNode* inside = ChildOf(label, "Inside");
        ReadAttribute(inside, "Figure", InsideFigure);
        ReadAttribute(inside, "Width", InsideWidth);
        ReadAttribute(inside, "Height", InsideHeight);
        ReadAttribute(inside, "CR", InsideCR);
    }

    if (const markup::TXMLNode* layout = ChildOf(root, "PageLayout")) {
        const markup::TXMLNode* paper = ChildOf(layout, "Paper");
        ReadAttribute(paper, "Type", PaperType);
        markup::ReadTrimmedAttribute(paper, "Name", PaperName);
        ReadAttribute(paper, "Width", PaperWidth);
        ReadAttribute(paper, "Height", PaperHeight);
        ReadAttribute(paper, "Orientation", Orientation);
        const markup::TXMLNode* margin = ChildOf(layout, "Margin");
        ReadAttribute(margin, "Left", MarginLeft);
        ReadAttribute(margin, "Right", MarginRight);
        ReadAttribute(margin, "Top", MarginTop);
        ReadAttribute(margin, "Bottom", MarginBottom);
        const markup::TXMLNode* space = ChildOf(layout, "Space");
        ReadAttribute(space, "VStyle", VStyle);
        ReadAttribute(space, "HStyle", HStyle);
        ReadAttribute(space, "VSpace", VSpace);
        ReadAttribute(space, "HSpace", HSpace);
        // The stored counts are taken as they are, even with AutoCalc on.
        const markup::TXMLNode* arrange = ChildOf(layout, "Arrange");
        ReadAttribute(arrange, "AutoCalc", AutoCalc);
        ReadAttribute(arrange, "Rows", Rows);
        ReadAttribute(arrange, "Cols", Cols);
        ReadAttribute(arrange, "Order", Order);
    }
}

// Copying from itself still round-trips through the text, so its own lengths come back rounded to
// two decimals. The source is not const, because WriteStream re-parses its document.
void TPageInfo::CopyFrom(TPageInfo& other) {
    if (&other == this) {
        ReadStream(WriteStream());
        return;
    }
    ReadStream(other.WriteStream());
}

// Only the two sides trade places; Orientation is left as it was.
void TPageInfo::SwapPaperSides() {
    std::swap(PaperWidth, PaperHeight);
}

// Turns the layout a quarter turn: the label and inside sizes, the grid counts, the margin pairs
// (left with top, right with bottom), and the spacing styles and gaps. The paper, CR and Order
// stay as they are.
void TPageInfo::RotateLayout() {
    std::swap(LabelWidth, LabelHeight);
    std::swap(InsideWidth, InsideHeight);
    std::swap(Rows, Cols);
    std::swap(MarginLeft, MarginTop);
    std::swap(MarginRight, MarginBottom);
    std::swap(HStyle, VStyle);
    std::swap(HSpace, VSpace);
}

// Returns the index of the first entry with that code, or -1 when none has it.
int TPageInfo::FindPaper(std::uint16_t paperType) const {
    for (std::size_t i = 0; i < PaperTable.size(); ++i)
        if (PaperTable[i].PaperType == paperType) return static_cast<int>(i);
    return -1;
}

} // namespace quill::page
