/*
 * Checks TPageInfo: its defaults and the text stream it writes, the two-decimal number format,
 * copying, partial and failing reads, the background picture, names with quotes, layout rotation,
 * the paper table and printer handling. WriteStream and ReadStream are the hub: CopyFrom goes
 * through them, so values come back rounded to hundredths (8.268 becomes 8.27). Fields the stream
 * does not hold keep whatever the receiving object had. ReadStream sets attributes in document
 * order and stops at the first bad value, so fields read earlier keep their new values. Printer
 * tests either skip when a printer is installed or use a PDF QPrinter, so the results do not
 * depend on the machine.
 */
#include "page/PageInfo.h"

#include "markup/StoredText.h"

#include <QPrinter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quill::page;

namespace {

// Everything the default page info writes after its Printer element. Each element ends with CR LF,
// a true AutoCalc is written as -1, and the A4 sizes 8.268 × 11.693 appear as 8.27 × 11.69.
const std::string kDefaultStreamTail =
    "<Label BackMode='0' Color='16777215' BackPicDrawStyle='0'>\r\n"
    "<Outside Figure='0' Width='2.50' Height='1.50' CR='0.20'/>\r\n"
    "<Inside Figure='2' Width='1.00' Height='0.75' CR='0.00'/>\r\n"
    "</Label>\r\n"
    "<PageLayout>\r\n"
    "<Paper Type='9' Name='A4' Orientation='0' Width='8.27' Height='11.69'/>\r\n"
    "<Margin Left='0.79' Right='0.79' Top='0.79' Bottom='0.79'/>\r\n"
    "<Space VStyle='2' HStyle='2' VSpace='0.00' HSpace='0.00'/>\r\n"
    "<Arrange AutoCalc='-1' Rows='6' Cols='2' Order='0'/>\r\n"
    "</PageLayout>\r\n"
    "</PageInfo>\r\n";

} // namespace

TEST(PageInfo, DefaultsAndTheirStream) {
    TPageInfo info;
    EXPECT_EQ(info.Rows, 6);
    EXPECT_EQ(info.Cols, 2);
    EXPECT_EQ(info.LabelsPerPage(), 12);
    EXPECT_EQ(info.PaperTable.size(), 5u);
    // The printer name depends on the machine, so it is taken from the object and spliced into the
    // expected text.
    const std::string printer = info.PrinterName;
    EXPECT_EQ(info.WriteStream(), "<PageInfo TemplateDir='Custom' TemplateName='Custom'>\r\n<Printer Name='" +
                                      printer + "'/>\r\n" + kDefaultStreamTail);
    EXPECT_EQ(info.Document().Name(), "PageInfo");
    ASSERT_NE(info.Document().FindChild("PageLayout"), nullptr);
}

TEST(PageInfo, TwoDecimalFormat) {
    struct Case {
        double value;
        const char* text;
    };
    // Halves round away from zero: 0.125 gives 0.13 and −0.375 gives −0.38. The double nearest
    // −1.005 lies just above it, so it gives −1.00.
    const Case cases[] = {{8.268f, "8.27"},  {0.7874f, "0.79"}, {0.125, "0.13"},     {0.0, "0.00"},
                          {-1.005, "-1.00"}, {-0.375, "-0.38"}, {1234.5, "1234.50"}, {0.004, "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatTwoDecimals(c.value), c.text);
    }
    // Beyond what hundredths in a whole number hold, and beyond single range: still a number
    // the page-info reader takes back, never a wrapped negative one.
    for (const double v : {9.3e16, -9.3e16, 3.4e38, 1e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        const std::string text = FormatTwoDecimals(v);
        EXPECT_EQ(text.front() == '-', v < 0) << text;
        EXPECT_TRUE(text.ends_with(".00")) << text;
        // Infinity and 1e300 lie beyond the float range and are only checked for sign and suffix.
        if (std::fabs(v) < 1e38) EXPECT_EQ(quill::markup::TextToFloat(text), v) << text;
    }
    TPageInfo info;
    info.LabelWidth = 9.3e16f;
    TPageInfo back;
    back.ReadStream(info.WriteStream());
    // A width near 9.3e16 survives the write and the read unchanged.
    EXPECT_EQ(back.LabelWidth, 9.3e16f);
    // A width beyond any number is a conversion error, not 0.
    EXPECT_THROW(back.ReadStream("<PageInfo><Label><Outside Width='1E999'/></Label></PageInfo>"),
                 quill::markup::EConvertError);
}

TEST(PageInfo, CopyGoesThroughTheStreamAndRoundsToTwoDecimals) {
    TPageInfo source;
    source.Copies = 7;
    source.RangeFrom = 3;
    TPageInfo copy;
    copy.Copies = 2;
    copy.PaperTable.resize(1);
    // The paper table is shrunk to one entry beforehand, so it is clear afterwards that CopyFrom
    // does not replace it.
    copy.CopyFrom(source);
    EXPECT_FLOAT_EQ(copy.PaperWidth, 8.27f);
    EXPECT_FLOAT_EQ(copy.PaperHeight, 11.69f);
    EXPECT_FLOAT_EQ(copy.MarginLeft, 0.79f);
    EXPECT_EQ(copy.Copies, 2);             // not stored
    // 0 here is the receiving object's own value, not the source's 3.
    EXPECT_EQ(copy.RangeFrom, 0);          // not stored
    EXPECT_EQ(copy.PaperTable.size(), 1u); // not stored
    // Rounded values write the same text again, so the copy's stream matches the source's.
    EXPECT_EQ(copy.WriteStream(), source.WriteStream());
}

TEST(PageInfo, ReadStreamSetsOnlyWhatIsPresent) {
    TPageInfo info;
    info.VStyle = 0;
    info.HStyle = 3;
    info.VSpace = 0.5f;
    info.HSpace = 0.25f;
    info.TemplateName = "Mine";
    // No TemplateName attribute is present, and no Label Height, so those fields keep "Mine" and
    // the default 1.5. The padded paper name is trimmed on reading.
    info.ReadStream("<PageInfo TemplateDir='Shipping'>\r\n<Label BackMode='0'>\r\n"
                    "<Outside Width='4.00'/>\r\n</Label>\r\n<PageLayout>\r\n"
                    "<Paper Type='1' Name='  Letter ' Width='8.50' Height='11.00'/>\r\n"
                    "<Arrange AutoCalc='-1' Rows='3' Cols='1'/>\r\n</PageLayout>\r\n</PageInfo>\r\n");
    EXPECT_EQ(info.TemplateDir, "Shipping");
    EXPECT_EQ(info.TemplateName, "Mine");
    EXPECT_FLOAT_EQ(info.LabelWidth, 4.0f);
    EXPECT_FLOAT_EQ(info.LabelHeight, 1.5f);
    EXPECT_EQ(info.PaperType, 1);
    EXPECT_EQ(info.PaperName, "Letter");
    // No Space element: the spacing stays as it was.
    EXPECT_EQ(info.VStyle, 0);
    EXPECT_EQ(info.HStyle, 3);
    EXPECT_FLOAT_EQ(info.VSpace, 0.5f);
    EXPECT_FLOAT_EQ(info.HSpace, 0.25f);
    // The stored counts win even though AutoCalc is on.
    EXPECT_EQ(info.Rows, 3);
    EXPECT_EQ(info.Cols, 1);
}

TEST(PageInfo, AutoCalcReadsBooleansAndRefusesWords) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Numbers read as true when nonzero ("5" included), and True/False are accepted in any letter
    // case. "yes" and an empty value throw.
    const Case cases[] = {{"-1", true, true},     {"0", true, false}, {"True", true, true},
                          {"fALSE", true, false}, {"5", true, true},  {"yes", false, false},
                          {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TPageInfo info;
        info.AutoCalc = !c.value;
        const std::string stream = std::string("<PageInfo><PageLayout><Arrange AutoCalc='") + c.text +
                                   "' Rows='4'/></PageLayout></PageInfo>";
        if (c.ok) {
            info.ReadStream(stream);
            EXPECT_EQ(info.AutoCalc, c.value);
            EXPECT_EQ(info.Rows, 4);
        } else {
            EXPECT_THROW(info.ReadStream(stream), quill::markup::EConvertError);
            EXPECT_EQ(info.Rows, 6); // read after the bad value: untouched
        }
    }
}

TEST(PageInfo, BadNumberKeepsWhatWasReadBeforeIt) {
    TPageInfo info;
    // Attributes are read in order: Figure and Width are set, Height throws, and CR is never
    // reached, so it keeps the default 0.2.
    EXPECT_THROW(
        info.ReadStream("<PageInfo><Label BackMode='0'><Outside Figure='1' Width='3.00' Height='wide' "
                        "CR='0.40'/></Label></PageInfo>"),
        quill::markup::EConvertError);
    EXPECT_EQ(info.OutsideFigure, 1);
    EXPECT_FLOAT_EQ(info.LabelWidth, 3.0f);
    EXPECT_FLOAT_EQ(info.LabelHeight, 1.5f);
    EXPECT_FLOAT_EQ(info.CR, 0.2f);
}

TEST(PageInfo, BackgroundPictureOnlyInPictureMode) {
    TPageInfo info;
    info.BackMode = 1;
    info.BackPicDrawStyle = 1;
    // BackMode 1 is picture mode, and only then is the EmbedBackPic element written and read.
    info.EmbedBackPic = "89504E47";
    const std::string stream = info.WriteStream();
    EXPECT_NE(stream.find("</Inside Figure"), 0u);
    // The picture text sits on its own line between the EmbedBackPic tags, just before </Label>.
    EXPECT_NE(stream.find("<EmbedBackPic>\r\n89504E47\r\n</EmbedBackPic>\r\n</Label>"), std::string::npos);
    TPageInfo back;
    back.ReadStream(stream);
    EXPECT_EQ(back.BackMode, 1);
    EXPECT_EQ(back.BackPicDrawStyle, 1);
    // Reading back may keep the surrounding line breaks or spaces, so the check only requires the
    // hex text to begin at the first character that is not whitespace.
    EXPECT_EQ(back.EmbedBackPic.find("89504E47"), back.EmbedBackPic.find_first_not_of("\r\n "));

    // Colour mode: nothing is written, and a picture in the text is ignored.
    TPageInfo colour;
    EXPECT_EQ(colour.WriteStream().find("EmbedBackPic"), std::string::npos);
    colour.ReadStream("<PageInfo><Label BackMode='0' BackPicDrawStyle='1'><EmbedBackPic>AA</EmbedBackPic>"
                      "</Label></PageInfo>");
    // BackPicDrawStyle keeps its default 0 here.
    EXPECT_EQ(colour.BackPicDrawStyle, 0);
    EXPECT_TRUE(colour.EmbedBackPic.empty());
}

TEST(PageInfo, NamesWithApostrophesSurviveTheStream) {
    TPageInfo info;
    info.TemplateName = "Bob's <best>";
    info.PaperName = "Maker's A4";
    TPageInfo back;
    back.ReadStream(info.WriteStream());
    // The apostrophe and the angle brackets are stored as substitutes, and FromStoredText turns
    // them into typographic quotes and single guillemets.
    EXPECT_EQ(quill::markup::FromStoredText(back.TemplateName), QStringLiteral("Bob’s ‹best›"));
    EXPECT_EQ(quill::markup::FromStoredText(back.PaperName), QStringLiteral("Maker’s A4"));
    EXPECT_FLOAT_EQ(back.PaperWidth, 8.27f); // the rest of the stream still reads
}

TEST(PageInfo, SwapRotateAndFindPaper) {
    TPageInfo info;
    info.MarginLeft = 1, info.MarginTop = 2, info.MarginRight = 3, info.MarginBottom = 4;
    info.HStyle = 0, info.VStyle = 3, info.HSpace = 0.1f, info.VSpace = 0.2f;
    info.InsideWidth = 1.25f;
    info.Rows = 6, info.Cols = 2;
    // RotateLayout swaps label width and height, the inside width to the inside height, rows and
    // cols, left with top and right with bottom margins, and the horizontal style and gap with the
    // vertical ones.
    info.RotateLayout();
    EXPECT_FLOAT_EQ(info.LabelWidth, 1.5f);
    EXPECT_FLOAT_EQ(info.LabelHeight, 2.5f);
    EXPECT_FLOAT_EQ(info.InsideHeight, 1.25f);
    EXPECT_EQ(info.Rows, 2);
    EXPECT_EQ(info.Cols, 6);
    EXPECT_FLOAT_EQ(info.MarginLeft, 2);
    EXPECT_FLOAT_EQ(info.MarginTop, 1);
    EXPECT_FLOAT_EQ(info.MarginRight, 4);
    EXPECT_FLOAT_EQ(info.MarginBottom, 3);
    EXPECT_EQ(info.HStyle, 3);
    EXPECT_EQ(info.VStyle, 0);
    EXPECT_FLOAT_EQ(info.HSpace, 0.2f);
    info.SwapPaperSides();
    EXPECT_FLOAT_EQ(info.PaperWidth, 11.693f);
    EXPECT_FLOAT_EQ(info.PaperHeight, 8.268f);

    // FindPaper returns an index into PaperTable for a paper code, or -1 when the code is absent:
    // code 9 is at index 2, 13 at 4, and 256 is not in the table.
    EXPECT_EQ(info.FindPaper(9), 2);
    EXPECT_EQ(info.FindPaper(13), 4);
    EXPECT_EQ(info.FindPaper(256), -1);
    EXPECT_EQ(BuiltInPaperTable()[3].Name, "B4");
}

TEST(PageInfo, WithoutPrintersEverythingStaysAsItIs) {
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed on this machine";
    TPageInfo info;
    EXPECT_EQ(info.PrinterName, "None");
    // With no printer, the paper table stays the built-in one.
    info.LoadPaperTable("None");
    EXPECT_EQ(info.PaperTable.size(), BuiltInPaperTable().size());
    info.ReadPrinterPaper();
    // Reading the printer's paper leaves code 0 and an empty form name.
    EXPECT_EQ(info.PrinterPaperType, 0);
    EXPECT_TRUE(info.PrinterFormName.empty());
    info.PaperType = 256;
    info.PaperWidth = 5000; // would not fit a printer; nothing is sent, so nothing fails
    EXPECT_NO_THROW(info.ApplyToPrinter());
    // A stored printer name is kept as it is (trimmed) when nothing could be selected.
    info.ReadStream("<PageInfo><Printer Name='  Office Laser '/></PageInfo>");
    EXPECT_EQ(info.PrinterName, "Office Laser");
}

TEST(PageInfo, PrinterRequestInTenthsOfAMillimetre) {
    TPageInfo info;
    info.PaperType = 256;
    info.PaperWidth = 8.5f;
    info.PaperHeight = 11.0f;
    // Paper code 256 asks for a user size in tenths of a millimetre, 254 per inch: 8.5 × 254 =
    // 2159 and 11 × 254 = 2794.
    TPrinterPaperRequest request = info.PrinterPaperRequest();
    EXPECT_TRUE(request.UserSize);
    EXPECT_EQ(request.WidthTenthsMm, 2159);
    EXPECT_EQ(request.LengthTenthsMm, 2794);
    EXPECT_EQ(request.PaperType, 0); // the paper code is not set for a user size

    info.PaperHeight = 129.1f; // 3279.1 mm: beyond the interface's 16-bit field
    // 129.1 × 254 ≈ 32791, which exceeds 32767.
    EXPECT_THROW(info.PrinterPaperRequest(), EPageError);

    info.PaperType = 1;
    info.Orientation = 1;
    // A code other than 256 is passed through as it is, and Orientation 1 gives landscape.
    request = info.PrinterPaperRequest();
    EXPECT_FALSE(request.UserSize);
    EXPECT_EQ(request.PaperType, 1);
    EXPECT_TRUE(request.Landscape);
}

TEST(PageInfo, AppliesPaperAndOrientationToAPdfPrinterAndReadsThemBack) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TPageInfo info;
    info.PaperType = 1;
    info.SetOrientation(1);
    // Code 1 becomes QPageSize::Letter on the printer.
    info.ApplyToPrinter(printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    info.ReadPrinterPaper(printer);
    EXPECT_EQ(info.PrinterPaperType, 1);
    EXPECT_EQ(info.PrinterOrientation, 1);
    // Read back in landscape, the Letter sheet measures 11 × 8.5 in.
    EXPECT_NEAR(info.PrinterPaperWidth, 11.0f, 0.01f);
    EXPECT_NEAR(info.PrinterPaperHeight, 8.5f, 0.01f);

    info.PaperType = 256;
    info.SetOrientation(0);
    info.PaperWidth = 4.0f;
    info.PaperHeight = 6.0f;
    info.ApplyToPrinter(printer);
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    // A 4 × 6 in user size reaches the printer as 4 × 25.4 = 101.6 by 152.4 mm, in portrait.
    EXPECT_NEAR(mm.width(), 101.6, 0.05);
    EXPECT_NEAR(mm.height(), 152.4, 0.05);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}
