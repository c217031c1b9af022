#include "page/PageInfo.h"

#include "markup/StoredText.h"

#include <cmath>

namespace quill::page {

namespace {

// Attribute values go into the stream unescaped and the markup reader knows no escapes, so the three
// characters that would end a value or a tag are written as their typographic look-alikes of
// Windows-1252 (’ ‹ ›): a name with an apostrophe then reads back looking the same.
std::string attributeText(std::string_view value) {
    std::string out(value);
    for (char& ch : out) {
        if (ch == '\'')
            ch = '\x92';
        else if (ch == '<')
            ch = '\x8B';
        else if (ch == '>')
            ch = '\x9B';
    }
    return out;
}

std::string trimmed(std::string_view s) {
    return std::string(markup::TrimBlanks(s));
}

std::string num(long long value) {
    return std::to_string(value);
}
std::string len(float value) {
    return FormatTwoDecimals(value);
}

// Readers of one attribute each: absent attributes leave the field alone.
void readText(const markup::TXMLNode* node, std::string_view name, std::string& field, bool trim = false) {
    if (!node) return;
    if (const std::string* value = node->FindAttribute(name)) field = trim ? trimmed(*value) : *value;
}

template <typename T> void readInt(const markup::TXMLNode* node, std::string_view name, T& field) {
    if (!node) return;
    if (const std::string* value = node->FindAttribute(name))
        field = static_cast<T>(markup::TextToInt(*value));
}

void readFloat(const markup::TXMLNode* node, std::string_view name, float& field) {
    if (!node) return;
    if (const std::string* value = node->FindAttribute(name))
        field = static_cast<float>(markup::TextToFloat(*value));
}

const markup::TXMLNode* child(const markup::TXMLNode* node, std::string_view name) {
    return node ? node->FindChild(name) : nullptr;
}

} // namespace

std::string FormatTwoDecimals(double value) {
    const long long hundredths = std::llround(value * 100.0);
    const long long whole = std::llabs(hundredths);
    std::string out = hundredths < 0 ? "-" : "";
    out += std::to_string(whole / 100) + '.';
    const long long cents = whole % 100;
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

const std::vector<TPaperSizeInfo>& BuiltInPaperTable() {
    static const std::vector<TPaperSizeInfo> table = {
        {1, "Letter", 0, 11.0f, 8.5f},        {5, "Legal", 0, 14.0f, 8.5f},
        {9, "A4", 0, 11.693f, 8.268f},        {12, "B4", 0, 14.330708f, 10.122047f},
        {13, "B5", 0, 10.122047f, 7.165354f},
    };
    return table;
}

TPageInfo::TPageInfo() : PaperTable(BuiltInPaperTable()) {
    const QString current = CurrentPrinterName();
    PrinterName = current.isEmpty() ? std::string("None") : markup::ToStoredText(current);
    Rows = AutoRows();
    Cols = AutoCols();
}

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

std::string TPageInfo::WriteStream() {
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
    m_document.Parse(s);
    return s;
}

void TPageInfo::ReadStream(std::string_view text) {
    m_document.Parse(text);
    const markup::TXMLNode* root = &m_document;
    readText(root, "TemplateDir", TemplateDir);
    readText(root, "TemplateName", TemplateName);

    if (const markup::TXMLNode* printer = child(root, "Printer"); printer && printer->HasAttribute("Name")) {
        PrinterName = trimmed(printer->GetAttribute("Name"));
        if (PrinterInstalled()) {
            SelectCurrentPrinter(markup::FromStoredText(PrinterName));
            PrinterName = markup::ToStoredText(CurrentPrinterName());
        }
    }

    if (const markup::TXMLNode* label = child(root, "Label")) {
        readInt(label, "BackMode", BackMode);
        readInt(label, "Color", Color);
        if (BackMode == 1) {
            readInt(label, "BackPicDrawStyle", BackPicDrawStyle);
            if (const markup::TXMLNode* pic = label->FindChild("EmbedBackPic")) EmbedBackPic = pic->Text();
        }
        const markup::TXMLNode* outside = child(label, "Outside");
        readInt(outside, "Figure", OutsideFigure);
        readFloat(outside, "Width", LabelWidth);
        readFloat(outside, "Height", LabelHeight);
        readFloat(outside, "CR", CR);
        const markup::TXMLNode* inside = child(label, "Inside");
        readInt(inside, "Figure", InsideFigure);
        readFloat(inside, "Width", InsideWidth);
        readFloat(inside, "Height", InsideHeight);
        readFloat(inside, "CR", InsideCR);
    }

    if (const markup::TXMLNode* layout = child(root, "PageLayout")) {
        const markup::TXMLNode* paper = child(layout, "Paper");
        readInt(paper, "Type", PaperType);
        readText(paper, "Name", PaperName, true);
        readFloat(paper, "Width", PaperWidth);
        readFloat(paper, "Height", PaperHeight);
        readInt(paper, "Orientation", Orientation);
        const markup::TXMLNode* margin = child(layout, "Margin");
        readFloat(margin, "Left", MarginLeft);
        readFloat(margin, "Right", MarginRight);
        readFloat(margin, "Top", MarginTop);
        readFloat(margin, "Bottom", MarginBottom);
        const markup::TXMLNode* space = child(layout, "Space");
        readInt(space, "VStyle", VStyle);
        readInt(space, "HStyle", HStyle);
        readFloat(space, "VSpace", VSpace);
        readFloat(space, "HSpace", HSpace);
        // The stored counts are taken as they are, even with AutoCalc on.
        const markup::TXMLNode* arrange = child(layout, "Arrange");
        if (arrange)
            if (const std::string* value = arrange->FindAttribute("AutoCalc"))
                AutoCalc = markup::TextToBool(*value);
        readInt(arrange, "Rows", Rows);
        readInt(arrange, "Cols", Cols);
        readInt(arrange, "Order", Order);
    }
}

void TPageInfo::CopyFrom(TPageInfo& other) {
    if (&other == this) {
        ReadStream(WriteStream());
        return;
    }
    ReadStream(other.WriteStream());
}

void TPageInfo::SwapPaperSides() {
    std::swap(PaperWidth, PaperHeight);
}

void TPageInfo::RotateLayout() {
    std::swap(LabelWidth, LabelHeight);
    std::swap(InsideWidth, InsideHeight);
    std::swap(Rows, Cols);
    std::swap(MarginLeft, MarginTop);
    std::swap(MarginRight, MarginBottom);
    std::swap(HStyle, VStyle);
    std::swap(HSpace, VSpace);
}

int TPageInfo::FindPaper(std::uint16_t paperType) const {
    for (std::size_t i = 0; i < PaperTable.size(); ++i)
        if (PaperTable[i].PaperType == paperType) return static_cast<int>(i);
    return -1;
}

} // namespace quill::page
