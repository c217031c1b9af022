// .xls workbooks: the real fixtures cell by cell, and workbook streams built record by record
// here (put into a compound file with libgsf's writer) for the records and damages the fixtures
// do not have.

// libgsf's headers must come before any Qt header: GLib uses names Qt turns into macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "data/DataFiles.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quill::data;

namespace {

const QString kFixtures = QStringLiteral(QUILL_TEST_FIXTURES "/data/");

QString outputPath(const QString& name) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/xls");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Rows of the grid, header row first, fixed column left out, cells joined by "|".
std::vector<std::string> rowsOf(const TGridData& grid) {
    std::vector<std::string> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        std::string line;
        for (int c = 1; c < grid.ColCount(); ++c)
            line += (c > 1 ? "|" : "") +
                    std::string(grid.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
        rows.push_back(line);
    }
    return rows;
}

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return le32(static_cast<std::uint32_t>(bits)) + le32(static_cast<std::uint32_t>(bits >> 32));
}
std::string rec(unsigned id, const std::string& body) {
    return le16(id) + le16(static_cast<unsigned>(body.size())) + body;
}
std::string cell(unsigned row, unsigned col, unsigned style = 0) {
    return le16(row) + le16(col) + le16(style);
}
// An RK value: a whole number (times 100 when `hundredths`) in 30 bits.
std::uint32_t rkInt(std::int32_t v, bool hundredths = false) {
    return (static_cast<std::uint32_t>(v) << 2) | 2u | (hundredths ? 1u : 0u);
}
// An RK value: the top 30 bits of a double.
std::uint32_t rkDouble(double v, bool hundredths = false) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFFCu) | (hundredths ? 1u : 0u);
}
// A text of Excel 97 and later: 16-bit count, option byte (8-bit characters), characters.
std::string text8(const std::string& latin1) {
    return le16(static_cast<unsigned>(latin1.size())) + '\0' + latin1;
}
std::string utf16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += le16(c);
    return out;
}
// A formula cell's result part: a number, or the marked kinds (0 text, 1 boolean, 2 error, 3 empty).
std::string formula(unsigned row, unsigned col, const std::string& result, unsigned style = 0) {
    return rec(0x0006, cell(row, col, style) + result + le16(0) + le32(0) + le16(3) + "\x1E\x01\x00");
}
std::string marked(int kind, int value) {
    return std::string{static_cast<char>(kind), '\0', static_cast<char>(value), '\0', '\0', '\0'} +
           le16(0xFFFF);
}

struct Sheet {
    std::string name;
    int kind = 0;        // 0 worksheet, 2 chart
    std::string records; // between BOF and EOF
};

// A workbook stream: globals (BOF, `globals`, one sheet record per sheet, EOF), then the sheets.
std::string workbook(unsigned version, const std::string& globals, const std::vector<Sheet>& sheets) {
    const bool biff8 = version == 0x0600;
    const auto bof = [&](unsigned kind) {
        return rec(0x0809, le16(version) + le16(kind) + std::string(biff8 ? 12 : 4, '\0'));
    };
    const auto sheetRecord = [&](std::uint32_t offset, const Sheet& s) {
        std::string body = le32(offset) + '\0' + static_cast<char>(s.kind);
        body += static_cast<char>(s.name.size());
        if (biff8) body += '\0';
        return rec(0x0085, body + s.name);
    };
    std::size_t globalsSize = bof(5).size() + globals.size() + rec(0x000A, "").size();
    for (const Sheet& s : sheets)
        globalsSize += sheetRecord(0, s).size();
    std::string out = bof(5) + globals;
    std::uint32_t offset = static_cast<std::uint32_t>(globalsSize);
    std::string body;
    for (const Sheet& s : sheets) {
        out += sheetRecord(offset, s);
        const std::string sub = bof(s.kind == 2 ? 0x20 : 0x10) + s.records + rec(0x000A, "");
        body += sub;
        offset += static_cast<std::uint32_t>(sub.size());
    }
    return out + rec(0x000A, "") + body;
}

// Writes `stream` as the element `streamName` of a new compound file.
QString compoundFile(const QString& name, const std::string& stream, const char* streamName = "Workbook") {
    static const bool started = (gsf_init(), true);
    (void)started;
    const QString path = outputPath(name);
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &err);
    EXPECT_NE(sink, nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, streamName, FALSE);
    gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
    return path;
}

std::string errorOf(const QString& path) {
    try {
        (void)ReadXlsFile(path);
    } catch (const EDataError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(XlsReader, Excel95FixtureCellByCellWithItsFormulaResults) {
    // Columns B and C and most of E are formulas (each number, its square, sums of squares);
    // the file keeps their last results.
    const std::vector<std::string> expected = {
        "Sample Excel Worksheet - Numbers and their Squares||||",
        "||||",
        "||||",
        "|Number|Square||Formatted",
        "||||",
        "|1|1||1",
        "|2|4||1.55",
        "|3|9||",
        "|4|16||",
        "|5|25||1125",
        "|6|36||1620",
        "|7|49||7105",
        "|8|64||15680",
        "|9|81||189945",
        "|10|100||1234500",
        "|11|121||",
        "|12|144||",
        "|13|169||169",
        "|14|196||1960",
        "|15|225||1253.82",
        "||||",
        "Written and saved in Microsoft Excel X for Mac Service Release 1.\n||||",
    };
    EXPECT_EQ(rowsOf(ReadDataFile(kFixtures + QStringLiteral("testEXCEL_95.xls"))), expected);
}

TEST(XlsReader, Excel97FixtureGivesItsActiveSheetLikeTheXlsxOfTheSameWorkbook) {
    // The second sheet is the active one in both files; its last cell is a formula (=SUM) whose
    // stored result is 13; the texts are shared strings.
    const TGridData xls = ReadDataFile(kFixtures + QStringLiteral("SampleSS.xls"));
    EXPECT_EQ(rowsOf(xls), (std::vector<std::string>{"Start of 2nd sheet|||", "Sheet 2 row 2|||", "|||",
                                                     "I'm in bold blue, on a yellow background|||", "|||",
                                                     "cb=1|cb=10|cb=2|cb=sum", "1|10|2|13"}));
    EXPECT_EQ(rowsOf(xls), rowsOf(ReadDataFile(kFixtures + QStringLiteral("SampleSS.xlsx"))));
}

TEST(XlsReader, ReadsEveryKindOfCellRecord) {
    // Shared strings across CONTINUE records: the second one switches from 8-bit to 16-bit
    // characters at the break, the third carries formatting runs and phonetic data that run on
    // into the next record without an option byte.
    const std::string s0 = text8("Name");
    const std::string s1head = le16(8) + '\0' +
                               "Gr\xFC\xDF"
                               "e ";
    const std::string s1tail = std::string(1, '\x01') + utf16(u"日本");
    const std::string s2 = le16(3) + '\x0C' + le16(1) + le32(4) + "abc" + le16(0) + le16(0);
    const std::string phonetic = "\x01\x02\x03\x04";
    const std::string sst = rec(0x00FC, le32(3) + le32(3) + s0 + s1head) +
                            rec(0x003C, s1tail + s2.substr(0, 14)) + rec(0x003C, s2.substr(14) + phonetic);
    const std::string globals = rec(0x0042, le16(1200)) + rec(0x0022, le16(0)) +
                                rec(0x003D, std::string(10, '\0') + le16(1) + std::string(6, '\0')) +
                                rec(0x041E, le16(164) + text8("dd/mm/yyyy")) +
                                rec(0x00E0, le16(0) + le16(0) + std::string(16, '\0')) +
                                rec(0x00E0, le16(0) + le16(164) + std::string(16, '\0')) +
                                rec(0x00E0, le16(0) + le16(14) + std::string(16, '\0')) + sst;
    const std::string longText(300, 'x');
    const std::string cells =
        rec(0x00FD, cell(0, 0) + le32(0)) + rec(0x00FD, cell(0, 1) + le32(1)) +
        rec(0x00FD, cell(0, 2) + le32(2)) + rec(0x0203, cell(1, 0) + f64(0.1 + 0.2)) +
        rec(0x027E, cell(1, 1) + le32(rkInt(42))) + rec(0x027E, cell(1, 2) + le32(rkInt(12345, true))) +
        rec(0x027E, cell(1, 3) + le32(rkDouble(1.5))) +
        rec(0x00BD, le16(2) + le16(0) + le16(0) + le32(rkInt(-7)) + le16(0) + le32(rkDouble(3.25)) + le16(0) +
                        le32(rkInt(1234, true)) + le16(0) + le32(rkDouble(-2.5, true)) + le16(3)) +
        rec(0x0205, cell(3, 0) + std::string("\x01\x00", 2)) +
        rec(0x0205, cell(3, 1) + std::string("\x00\x00", 2)) + rec(0x0205, cell(3, 2) + "\x07\x01") +
        rec(0x0204, cell(3, 3) + le16(5) + '\x01' + utf16(u"Ωmega")) + formula(4, 0, f64(13)) +
        formula(4, 1, marked(0, 0)) + rec(0x04BC, std::string(12, '\0')) +
        rec(0x0207, text8("from formula")) + formula(4, 2, marked(1, 1)) + formula(4, 3, marked(2, 0x2A)) +
        formula(4, 4, marked(3, 0)) + rec(0x0201, cell(4, 5)) + rec(0x0203, cell(5, 0, 1) + f64(45356)) +
        rec(0x0203, cell(5, 1, 2) + f64(45356.5)) + formula(5, 2, f64(45357), 1) +
        // A text result longer than one record goes on in a CONTINUE record.
        formula(6, 0, marked(0, 0)) + rec(0x0207, le16(300) + '\0' + longText.substr(0, 200)) +
        rec(0x003C, '\0' + longText.substr(200)) +
        // A text formula whose STRING record never comes stays empty, as do the empty text
        // result and the blank cell in columns E and F above, so the used range ends at D.
        formula(6, 1, marked(0, 0)) + rec(0x0203, cell(6, 2) + f64(1));
    const std::string stream =
        workbook(0x0600, globals,
                 {{"Other", 0, rec(0x00FD, cell(0, 0) + le32(0))}, {"Data", 0, cells}, {"Chart", 2, ""}});
    const TGridData grid = ReadXlsFile(compoundFile(QStringLiteral("kinds.xls"), stream));
    EXPECT_EQ(rowsOf(grid), (std::vector<std::string>{
                                "Name|Grüße 日本|abc|",
                                "0.3|42|123.45|1.5",
                                "-7|3.25|12.34|-0.025",
                                "TRUE|FALSE|#DIV/0!|Ωmega",
                                "13|from formula|TRUE|#N/A",
                                "2024-03-05|2024-03-05 12:00:00|2024-03-06|",
                                longText + "||1|",
                            }));
}

TEST(XlsReader, Excel95TextsAreInTheWorkbooksCodePage) {
    const struct {
        unsigned codePage;
        std::string bytes;
        std::string text;
    } cases[] = {
        {1252,
         "Gr\xFC\xDF"
         "e \x80",
         "Grüße €"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {1250, "\x8A\xE8", "Šč"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string cells =
            rec(0x0204, cell(0, 0) + le16(static_cast<unsigned>(c.bytes.size())) + c.bytes) +
            formula(0, 1, marked(0, 0)) + rec(0x0207, le16(static_cast<unsigned>(c.bytes.size())) + c.bytes);
        const std::string stream = workbook(0x0500, rec(0x0042, le16(c.codePage)), {{"Sheet1", 0, cells}});
        const TGridData grid = ReadXlsFile(compoundFile(QStringLiteral("cp.xls"), stream, "Book"));
        EXPECT_EQ(rowsOf(grid), (std::vector<std::string>{c.text + "|" + c.text, "|"}));
    }
}

TEST(XlsReader, DamagedWorkbooksGiveTheReason) {
    const std::string bof8 = rec(0x0809, le16(0x0600) + le16(5) + std::string(12, '\0'));
    const std::string eof = rec(0x000A, "");
    const std::string label = rec(0x00FD, cell(0, 0) + le32(1));
    const struct {
        const char* name;
        std::string stream;
        const char* message;
    } cases[] = {
        {"empty stream", "", "the workbook stream ends inside a record"},
        {"record longer than the stream", bof8 + le16(0x0042) + le16(100) + "ab", "runs beyond the end"},
        {"Excel 3 workbook", rec(0x0209, le16(0) + le16(0x10)) + eof, "Excel 95 or later is needed"},
        {"unknown version", rec(0x0809, le16(0x0400) + le16(5) + std::string(4, '\0')) + eof,
         "is not Excel 95 or later"},
        {"globals without end", bof8 + rec(0x0042, le16(1200)), "the workbook's globals have no end"},
        {"sheet beyond the stream",
         bof8 + rec(0x0085, le32(100000) + le16(0) + std::string("\x01\x00S", 3)) + eof,
         "a sheet starts beyond the end"},
        {"password", bof8 + rec(0x002F, le16(0)) + eof, "is protected by a password"},
        {"only a chart", workbook(0x0600, "", {{"Chart", 2, ""}}), "holds no worksheet"},
        {"shared text beyond the list (the list claims four billion)",
         workbook(0x0600, rec(0x00FC, le32(1) + le32(0xFFFFFFFFu) + text8("a")), {{"S", 0, label}}),
         "refers to shared text 1 of 1"},
        {"shared text longer than its record",
         workbook(0x0600, rec(0x00FC, le32(1) + le32(1) + le16(1000) + '\0' + "abc"), {{"S", 0, ""}}),
         "a text runs beyond its record"},
        {"row of numbers of a wrong length", workbook(0x0600, "", {{"S", 0, rec(0x00BD, cell(0, 0) + "x")}}),
         "wrong length"},
        {"sheet without end",
         bof8 +
             rec(0x0085, le32(static_cast<std::uint32_t>(bof8.size() + 13 + 4)) + le16(0) +
                             std::string("\x01\x00S", 3)) +
             eof + rec(0x0809, le16(0x0600) + le16(0x10) + std::string(12, '\0')),
         "the worksheet has no end"},
        {"cell record cut short", workbook(0x0600, "", {{"S", 0, rec(0x0203, cell(0, 0) + "1234")}}),
         "a number cell is too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = errorOf(compoundFile(QStringLiteral("damaged.xls"), c.stream));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("damaged.xls\""), std::string::npos) << message;
    }
    EXPECT_NE(errorOf(compoundFile(QStringLiteral("other.xls"), bof8 + eof, "Other"))
                  .find("holds no workbook stream"),
              std::string::npos);
}

TEST(XlsReader, FilesThatCrashedTheOldReaderAreRefused) {
    // Damaged workbooks found by fuzzing the library the import used before; kept as seeds.
    for (const char* name :
         {"known-freexl-memcpy.xls", "known-freexl-overread.xls", "known-freexl-segv.xls"}) {
        SCOPED_TRACE(name);
        const std::string message =
            errorOf(QStringLiteral(QUILL_TEST_FIXTURES "/../../fuzz/") + QString::fromLatin1(name));
        EXPECT_NE(message.find("is not a readable .xls workbook"), std::string::npos) << message;
    }
}

TEST(XlsReader, TheCompoundFileLibrarysWarningsAreQuietUnlessAsked) {
    // libgsf warns about this file's directory on its own; the import refuses the file anyway.
    const QString path = kFixtures + QStringLiteral("damaged-directory.xls");
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "QUILLMARK_DEBUG=1" : "quiet");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(pipeFds[1], 2);
            if (asked)
                setenv("QUILLMARK_DEBUG", "1", 1);
            else
                unsetenv("QUILLMARK_DEBUG");
            const bool refused = errorOf(path).find("is not a readable .xls workbook") != std::string::npos;
            _exit(refused ? 0 : 1);
        }
        close(pipeFds[1]);
        std::string printed;
        char buffer[512];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (asked)
            EXPECT_EQ(printed.rfind("quillmark: libgsf", 0), 0u) << printed;
        else
            EXPECT_EQ(printed, "");
    }
}
