// fuzz_data_seeds FOLDER: writes the seed corpora of the datasheet and page fuzzers into
// FOLDER/{grid,pageinfo,templates,delimited,xlsx}, each made by the program's own writers.
// The .xlsx seeds come twice: as archives and as the part listing fuzz_xlsx also takes.

#include "data/DataFiles.h"
#include "page/PageInfo.h"
#include "page/Templates.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <zip.h>

using namespace quill;

namespace {

// Truncates or creates the file and writes all the bytes. It throws when the file cannot be
// opened, which makes main stop with exit code 1.
void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write a seed");
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The parts of an archive as "==name" lines, each followed by the part's bytes.
std::string partListing(const QString& path) {
    int error = 0;
    // The archive is opened read-only and closed with zip_discard, so nothing is ever written back
    // to the seed.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip) throw std::runtime_error("cannot reopen a seed workbook");
    std::string out;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry whose stat or open fails is skipped silently, so the listing may hold fewer
        // parts than the archive.
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!file) continue;
        // The buffer is sized from the entry's stated size, then cut to the bytes actually read. A
        // failed read (a negative return) leaves an empty body.
        std::string body(st.size, '\0');
        const zip_int64_t got = zip_fread(file, body.data(), st.size);
        zip_fclose(file);
        body.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        out += "==" + std::string(st.name) + "\n" + body;
        // A body that does not end in a newline gets one, so the next "==" header always starts
        // its own line.
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    zip_discard(zip);
    return out;
}

// Three grids: kind 0 is one header with one value, and kind 1 is a 4-by-4 grid. Kind 1 holds
// quotes, commas, CR LF inside a cell, high bytes and a changed column width. Any other kind gives
// columns 1 and 2 filled for 40 rows.
data::TGridData sampleGrid(int kind) {
    data::TGridData grid = data::TGridData::Fresh();
    switch (kind) {
    case 0:
        grid.Cells[1].set(0, "Code");
        grid.Cells[1].set(1, "4006381333931");
        break;
    case 1:
        grid.Resize(4, 4);
        grid.Cells[1].set(0, "Name");
        grid.Cells[2].set(0, "Price");
        grid.Cells[3].set(0, "TAG-QTY");
        // The literal is split so the hex escape cannot swallow the following "c", which is itself
        // a hex digit.
        grid.Cells[1].set(1, "Caf\xC3\xA9, \"Sp\xC3\xA9"
                             "cial\"");
        grid.Cells[2].set(1, "3.50");
        grid.Cells[3].set(1, "2");
        grid.Cells[1].set(2, "line one\r\nline two");
        grid.Cells[2].set(2, "\xE2\x82\xAC 12");
        grid.Cells[3].set(3, "0");
        grid.ColWidths[2] = 120;
        break;
    default:
        grid.Resize(3, 40);
        for (int r = 0; r < 40; ++r) {
            grid.Cells[1].set(static_cast<std::size_t>(r), "Item " + std::to_string(r));
            grid.Cells[2].set(static_cast<std::size_t>(r),
                              "\xE6\x97\xA5\xE6\x9C\xAC;" + std::to_string(r * 7));
        }
        break;
    }
    return grid;
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2. A seed that cannot be written exits with 1 from the
    // catch below.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    // All five subfolders are made before any seed is written into them.
    for (const char* sub : {"grid", "pageinfo", "templates", "delimited", "xlsx"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    try {
        // Each grid goes out through four writers: the grid stream, CSV, an .xlsx archive, and
        // that archive's part listing. The listing reopens the path WriteXlsxFile returns.
        for (int kind = 0; kind < 3; ++kind) {
            data::TDatasheet sheet;
            sheet.ReplaceGrid(sampleGrid(kind));
            writeFile(QStringLiteral("%1/grid/seed%2.dat").arg(root).arg(kind), sheet.SaveGridStream());
            writeFile(QStringLiteral("%1/delimited/seed%2.csv").arg(root).arg(kind),
                      data::CsvText(sheet.Grid()));
            const QString xlsx =
                data::WriteXlsxFile(sheet.Grid(), QStringLiteral("%1/xlsx/seed%2.xlsx").arg(root).arg(kind));
            writeFile(QStringLiteral("%1/xlsx/seed%2.parts").arg(root).arg(kind), partListing(xlsx));
        }
        writeFile(root + QStringLiteral("/delimited/tabs.txt"),
                  "\xEF\xBB\xBFName\tCode\nA\t1\nB\t\"2\t3\"\n");
        writeFile(root + QStringLiteral("/delimited/semicolons.csv"),
                  "Name;Price\r\nCaf\xE9;\"1;5\"\r\n;\r\n");
        // The length 20 is given explicitly because the literal holds NUL bytes that would
        // otherwise end the string. The "1" sits in its own literal so "\0" cannot run on into an
        // octal escape.
        writeFile(root + QStringLiteral("/delimited/utf16.txt"),
                  std::string("\xFF\xFEN\0a\0,\0b\0\r\0\n\0\xAC\x20,\0"
                              "1\0",
                              20));

        // A default page info is written first. The same object is then customised with quotes and
        // angle brackets in the name and layout fields set by hand with auto calculation off, and
        // written again.
        page::TPageInfo info;
        writeFile(root + QStringLiteral("/pageinfo/default.dat"), info.WriteStream());
        info.TemplateName = "Tom's \"labels\" <A>";
        info.BackMode = 1;
        info.EmbedBackPic = "89504E470D0A1A0A";
        info.SetAutoCalc(false);
        info.Rows = 3;
        info.Cols = 7;
        info.Order = 5;
        info.VStyle = 0;
        info.HSpace = 0.125f;
        writeFile(root + QStringLiteral("/pageinfo/custom.dat"), info.WriteStream());

        const QString saved = root + QStringLiteral("/templates/saved.dat");
        // An earlier run's template file is removed first. This way the file holds only the two
        // templates saved here, which differ in the last argument.
        QFile::remove(saved);
        page::TTemplateFile file(saved);
        file.SaveTemplate(QStringLiteral("Seed label"), info, true);
        file.SaveTemplate(QStringLiteral("No inner figure"), info, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
