/*
 * Tests TTemplateFile, an INI-like file of [category] sections whose entries are "name=" followed
 * by 24 comma-separated page fields. LoadTemplate fills a TPageInfo from one entry, SaveTemplate
 * writes one into the Custom section, and DeleteTemplate removes one from it. Lookups ignore the
 * case of both category and name, but the stored spelling is what gets reported. An absent or
 * blank entry returns false, while a record with too few fields or a non-numeric field throws
 * EPageError; either way the target keeps its values. The installed file is also checked sheet by
 * sheet for geometry that fits its paper.
 */
#include "page/Templates.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quill::page;

namespace {

// Same installed templates file as the store tests; it is only read here.
const QString kShipped = QStringLiteral(QUILL_TEST_FIXTURES "/../../resources/templates.dat");

// All tests share one scratch folder, so each needs its own file name. The old file is removed so
// the test starts from exactly `content`.
QString scratchFile(const QString& name, const QByteArray& content) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/templates");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name;
    QFile::remove(path);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Flags a failure when the file cannot be opened, but still returns an empty array.
QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// The "Custom" entry in "Custom" must equal a default-constructed TPageInfo.
TEST(Templates, ShippedFileStartsWithCustomHoldingTheDefaults) {
    const TTemplateFile file(kShipped);
    const QStringList categories = file.Categories();
    ASSERT_FALSE(categories.isEmpty());
    EXPECT_EQ(categories.first(), QStringLiteral("Custom"));
    EXPECT_EQ(file.Templates(QStringLiteral("Custom")).first(), QStringLiteral("Custom"));

    TPageInfo fresh, loaded;
    // Width and orientation are changed first, so the equal streams prove the load overwrote them.
    // The mixed-case names prove the lookup ignores case.
    loaded.LabelWidth = 9;
    loaded.SetOrientation(1);
    ASSERT_TRUE(file.LoadTemplate(QStringLiteral("custom"), QStringLiteral("CUSTOM"), loaded));
    EXPECT_EQ(loaded.WriteStream(), fresh.WriteStream());
}

TEST(Templates, ShippedSheetsFitTheirPaperAndMatchTheirNames) {
    const TTemplateFile file(kShipped);
    const QRegularExpression perSheet(QStringLiteral(", (\\d+) per sheet$"));
    int count = 0, a4 = 0, letter = 0;
    for (const QString& category : file.Categories()) {
        for (const QString& name : file.Templates(category)) {
            // "Custom" holds the defaults, not a named sheet, so it is left out of the geometry
            // checks.
            if (category == u"Custom") continue;
            SCOPED_TRACE((category + u'/' + name).toStdString());
            TPageInfo info;
            ASSERT_TRUE(file.LoadTemplate(category, name, info));
            ++count;
            a4 += info.PaperType == 9;
            letter += info.PaperType == 1;
            // Type 9 must carry the name "A4" and every other type "Letter". The counters above
            // require at least one sheet of each.
            EXPECT_EQ(info.PaperName, info.PaperType == 9 ? "A4" : "Letter");
            const auto match = perSheet.match(name);
            ASSERT_TRUE(match.hasMatch());
            // Every sheet name must end in ", N per sheet", and N must equal the computed labels
            // per page.
            EXPECT_EQ(info.LabelsPerPage(), match.captured(1).toInt());
            // Every label cell lies on the sheet, and the margins add up to the paper.
            for (int i = 0; i < info.LabelsPerPage(); ++i) {
                const auto cell = info.LabelCell(i);
                ASSERT_TRUE(cell.has_value());
                // Coordinates are in inches, as the 8.268 × 11.693 A4 records show. The 0.001
                // slack absorbs float rounding.
                EXPECT_GE(cell->X, -0.001f);
                EXPECT_GE(cell->Y, -0.001f);
                EXPECT_LE(cell->X + info.LabelWidth, info.PaperWidth + 0.001f);
                EXPECT_LE(cell->Y + info.LabelHeight, info.PaperHeight + 0.001f);
            }
            const auto last = info.LabelCell(info.LabelsPerPage() - 1);
            // The last cell plus the label size plus the right and bottom margins must reach the
            // paper edge, so the margins and the grid account for the whole sheet.
            EXPECT_NEAR(last->X + info.LabelWidth + info.MarginRight, info.PaperWidth, 0.001);
            EXPECT_NEAR(last->Y + info.LabelHeight + info.MarginBottom, info.PaperHeight, 0.001);
            EXPECT_LE(info.CR, 0.5f);
        }
    }
    // A lower bound, so a truncated installed file fails.
    EXPECT_GE(count, 30);
    EXPECT_GT(a4, 0);
    EXPECT_GT(letter, 0);
}

TEST(Templates, LoadSetsFieldsInOrderAndLooksUpThePaperName) {
    // The file has a comment line, CRLF line ends, a name containing a space, and a blank value.
    const QString path = scratchFile(QStringLiteral("load.dat"),
                                     "; hand-made\r\n[Shipping]\r\nLetter "
                                     "2x2=1,4.00,5.00,0.10,0,2.00,1.00,0.30,1,8.5,11,1,0.25,0.5,0.75,1.0,"
                                     "3,0.20,1,0.10,-1,9,8,5\r\nBlank=  \r\n");
    const TTemplateFile file(path);
    TPageInfo info;
    // The lookup uses different case from the file, but TemplateDir and TemplateName get the
    // spelling stored in the file.
    ASSERT_TRUE(file.LoadTemplate(QStringLiteral("SHIPPING"), QStringLiteral("letter 2X2"), info));
    EXPECT_EQ(info.TemplateDir, "Shipping");
    EXPECT_EQ(info.TemplateName, "Letter 2x2");
    EXPECT_EQ(info.OutsideFigure, 1);
    EXPECT_FLOAT_EQ(info.LabelWidth, 4.0f);
    EXPECT_FLOAT_EQ(info.InsideCR, 0.3f);
    EXPECT_EQ(info.PaperType, 1);
    // PaperName is not in the record; it is looked up from paper type 1.
    EXPECT_EQ(info.PaperName, "Letter");
    EXPECT_EQ(info.Orientation, 1);
    EXPECT_FLOAT_EQ(info.MarginLeft, 0.25f);
    EXPECT_FLOAT_EQ(info.MarginTop, 0.5f);
    EXPECT_FLOAT_EQ(info.MarginRight, 0.75f);
    EXPECT_FLOAT_EQ(info.MarginBottom, 1.0f);
    EXPECT_EQ(info.VStyle, 3);
    EXPECT_FLOAT_EQ(info.VSpace, 0.2f);
    EXPECT_EQ(info.HStyle, 1);
    // The -1 in the AutoCalc position turns it on. The rows and columns check below shows the
    // record's values still win over the calculation.
    EXPECT_TRUE(info.AutoCalc);
    EXPECT_EQ(info.Rows, 9); // fields 21 and 22 come after the recomputation
    EXPECT_EQ(info.Cols, 8);
    EXPECT_EQ(info.Order, 5);

    const std::string before = info.WriteStream();
    // Blank value, unknown name and unknown category each return false. The stream compare proves
    // none of them touched `info`.
    EXPECT_FALSE(file.LoadTemplate(QStringLiteral("Shipping"), QStringLiteral("Blank"), info));
    EXPECT_FALSE(file.LoadTemplate(QStringLiteral("Shipping"), QStringLiteral("None such"), info));
    EXPECT_FALSE(file.LoadTemplate(QStringLiteral("Nowhere"), QStringLiteral("Letter 2x2"), info));
    EXPECT_EQ(info.WriteStream(), before);
}

TEST(Templates, DamagedTemplatesChangeNothing) {
    // LF-only line ends. One record is short, one has a word in the AutoCalc position, and one has
    // a word in the Cols position.
    const QString path = scratchFile(QStringLiteral("damaged.dat"),
                                     "[Bad]\nShort=0,1,2\nWord=0,2.5,1.5,0.2,2,1,0.75,0,9,8.268,11.693,0,"
                                     "0.79,0.79,0.79,0.79,2,0,2,0,maybe,6,2,0\n"
                                     "Number=0,2.5,1.5,0.2,2,1,0.75,0,9,8.268,11.693,0,"
                                     "0.79,0.79,0.79,0.79,2,0,2,0,-1,6,two,0\n");
    const TTemplateFile file(path);
    for (const char* name : {"Short", "Word", "Number"}) {
        SCOPED_TRACE(name);
        TPageInfo info;
        const std::string before = info.WriteStream();
        // A damaged record throws instead of returning false, and the check after it proves
        // nothing was assigned before the error.
        EXPECT_THROW(file.LoadTemplate(QStringLiteral("Bad"), QString::fromLatin1(name), info), EPageError);
        EXPECT_EQ(info.WriteStream(), before);
    }
}

TEST(Templates, SaveAndDeleteInCustom) {
    // The file starts with a comment and a "Sheets" section but no "Custom" section.
    const QString path = scratchFile(QStringLiteral("save.dat"), "; kept comment\r\n[Sheets]\r\nA=1\r\n");
    TTemplateFile file(path);
    TPageInfo info;
    info.LabelWidth = 2.0004f;  // rounds to 2.000 then shows 2.00
    info.LabelHeight = 1.2345f; // 1.235 -> 1.24 (the three-decimal rounding comes first)
    info.PaperType = 1;
    info.PaperWidth = 8.5f, info.PaperHeight = 11;
    info.SetOrientation(1);
    info.InsideFigure = 1;
    // The leading and trailing spaces are trimmed from the name. "Custom" is created ahead of the
    // existing section, and the comment line is kept.
    file.SaveTemplate(QStringLiteral(" My sheet "), info, false);
    EXPECT_EQ(file.Categories(), (QStringList{QStringLiteral("Custom"), QStringLiteral("Sheets")}));
    // Values are written with two decimals, and the paper fields are A4 portrait
    // (9,8.268,11.693,0) whatever `info` held. InsideFigure 1 is written as 2, while the second
    // save below writes 0 as 0.
    EXPECT_EQ(readAll(path),
              QByteArray("; kept comment\r\n[Custom]\r\nMy sheet=0,2.00,1.24,0.20,2,0,0,0,9,8.268,"
                         "11.693,0,0.79,0.79,0.79,0.79,2,0.00,2,0.00,-1,6,2,0\r\n[Sheets]\r\nA=1\r\n"));

    // Saved from Letter landscape, it comes back as A4 portrait.
    TPageInfo back;
    ASSERT_TRUE(TTemplateFile(path).LoadTemplate(QStringLiteral("Custom"), QStringLiteral("my sheet"), back));
    EXPECT_EQ(back.PaperType, 9);
    EXPECT_EQ(back.PaperName, "A4");
    EXPECT_EQ(back.Orientation, 0);
    EXPECT_EQ(back.InsideFigure, 2);

    info.InsideFigure = 0;
    info.InsideWidth = 0.5f;
    // With `true`, a name that matches an existing key ignoring case replaces that record in place
    // and keeps the stored spelling "My sheet".
    file.SaveTemplate(QStringLiteral("MY SHEET"), info, true); // same key: replaced in place
    EXPECT_EQ(TTemplateFile(path).Templates(QStringLiteral("Custom")),
              QStringList{QStringLiteral("My sheet")});
    EXPECT_EQ(TTemplateFile(path).Value(QStringLiteral("Custom"), QStringLiteral("my sheet"))->substr(0, 25),
              "0,2.00,1.24,0.20,0,0.50,0");

    // Rejected names: empty, only spaces, containing '=', starting with '[' or ';'. Each throws
    // EPageError.
    for (const char* bad : {"", "   ", "a=b", "[x", ";x"})
        EXPECT_THROW(file.SaveTemplate(QString::fromLatin1(bad), info, true), EPageError) << bad;

    // DeleteTemplate searches only "Custom", so "A" in "Sheets" is not found and stays in the
    // file.
    EXPECT_FALSE(file.DeleteTemplate(QStringLiteral("A"))); // only Custom
    EXPECT_TRUE(file.DeleteTemplate(QStringLiteral("my sheet")));
    EXPECT_TRUE(TTemplateFile(path).Templates(QStringLiteral("Custom")).isEmpty());
    // Value gives the raw text after '=', unparsed.
    EXPECT_EQ(TTemplateFile(path).Value(QStringLiteral("Sheets"), QStringLiteral("A")),
              std::optional<std::string>("1"));
}

// A file that does not exist behaves as empty: no categories, and a load returns false instead of
// throwing.
TEST(Templates, MissingFileReadsAsEmpty) {
    const TTemplateFile file(QStringLiteral(QUILL_TEST_OUTPUT "/templates/does-not-exist.dat"));
    EXPECT_TRUE(file.Categories().isEmpty());
    TPageInfo info;
    EXPECT_FALSE(file.LoadTemplate(QStringLiteral("Custom"), QStringLiteral("Custom"), info));
}
