// .xlsx workbooks in: the archive read with libzip, its parts with Qt's XML reader. The active
// worksheet is read in named steps: the workbook (sheets, active tab, date system), the part of
// the active sheet, the shared strings, the date styles, then the sheet's cells.

#include "data/DataFileParts.h"
#include "data/DataFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <zip.h>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace quill::data {

using namespace files;

namespace {

// An .xlsx part larger than this is taken for a damaged or hostile archive.
constexpr zip_uint64_t kMaxXlsxPart = 512ull << 20;

// Owns the libzip handle, opened read-only. Copying is deleted so that the destructor discards the
// handle exactly once. Parts are looked up by their full archive name, as in "xl/workbook.xml".
class XlsxArchive {
public:
    explicit XlsxArchive(const QString& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            // This is checked first so that a path that is not a regular file is reported as
            // unopenable rather than as a damaged archive.
            if (!QFileInfo(path).isFile()) fail(tr("Cannot open the file \"%1\".").arg(path));
            fail(tr("\"%1\" is not a readable .xlsx workbook (not a zip archive).").arg(path));
        }
    }
    ~XlsxArchive() {
        // zip_discard closes the archive without writing anything back, which matches the
        // read-only open.
        if (m_zip) zip_discard(m_zip);
    }
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    // Used for the optional parts, sharedStrings and styles. Flag 0 makes the name match exactly,
    // case included.
    bool has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }

    QByteArray read(const std::string& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, name.c_str(), 0, &st) != 0)
            fail(tr("\"%1\" is not a complete .xlsx workbook: \"%2\" is missing.")
                     .arg(m_path, QString::fromStdString(name)));
        // A size the archive does not state, or one above kMaxXlsxPart, is refused before any
        // buffer is allocated for it.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxXlsxPart)
            fail(tr("\"%1\": the part \"%2\" is too large.").arg(m_path, QString::fromStdString(name)));
        // zip_fclose runs on every exit from this method, the error exits included.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(m_zip, name.c_str(), 0), zip_fclose);
        if (!file) fail(tr("\"%1\": cannot read \"%2\".").arg(m_path, QString::fromStdString(name)));
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_int64_t done = 0;
        // zip_fread may return fewer bytes than asked for, so reading repeats until the stated
        // size is filled. A zero or negative count before then means the entry ended early or
        // could not be inflated.
        while (done < static_cast<zip_int64_t>(st.size)) {
            const zip_int64_t n =
                zip_fread(file.get(), bytes.data() + done, st.size - static_cast<zip_uint64_t>(done));
            if (n <= 0)
                fail(tr("\"%1\": the part \"%2\" is damaged.").arg(m_path, QString::fromStdString(name)));
            done += n;
        }
        return bytes;
    }

private:
    QString m_path;
    zip_t* m_zip = nullptr;
};

// Called after a reader's loop ends. atEnd also turns true on a parse error, so this is where
// malformed XML is told apart from a normal end of the part.
void checkXml(const QXmlStreamReader& xml, const QString& path, const char* part) {
    if (xml.hasError())
        fail(tr("\"%1\": \"%2\" is not well-formed XML (line %3: %4).")
                 .arg(path, QString::fromLatin1(part))
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
}

// "AB12" -> column 27, row 11 (both 0-based); false for anything else.
bool parseCellRef(QStringView ref, std::uint32_t& row, std::uint32_t& col) {
    // All letters must come before the digits, and lowercase is accepted, so "ab12" parses like
    // "AB12". Each running total is checked as it grows, so a long reference stops past column
    // 16384 or row 1048576 before it could overflow. "A0", "12", "AB" and "A1B" are all rejected.
    qsizetype i = 0;
    std::uint64_t c = 0, r = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + static_cast<std::uint64_t>(ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384) return false;
        ++i;
    }
    const qsizetype digitsFrom = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + static_cast<std::uint64_t>(ref[i].unicode() - '0');
        if (r > 1048576) return false;
        ++i;
    }
    if (c == 0 || r == 0 || digitsFrom == i || i != ref.size()) return false;
    row = static_cast<std::uint32_t>(r - 1);
    col = static_cast<std::uint32_t>(c - 1);
    return true;
}

// A relationship target is either absolute or relative to xl/. For example,
// "/xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "worksheets/sheet1.xml" gives the
// same path, and cleanPath folds "../" steps.
QString partPath(const QString& target) {
    if (target.startsWith(u'/')) return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// The workbook's sheets (by relationship id), which one was active, and the date system.
struct Workbook {
    // One entry per sheet element, in document order, so an index here is a tab position. A sheet
    // without an id attribute gets an empty string, which keeps the positions aligned with
    // activeTab.
    std::vector<QString> sheetRelIds;
    int activeTab = 0;
    bool date1904 = false;
};

Workbook readWorkbook(const XlsxArchive& zip, const QString& path) {
    Workbook book;
    QXmlStreamReader xml(zip.read("xl/workbook.xml"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = xml.name();
        if (name == u"workbookView") {
            // A missing or non-numeric activeTab reads as 0, the first sheet.
            book.activeTab = xml.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (name == u"workbookPr") {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            book.date1904 = v == u"1" || v == u"true";
        } else if (name == u"sheet") {
            QString relId;
            // attr.name() is the local name, so the namespaced r:id matches without its prefix.
            for (const auto& attr : xml.attributes())
                if (attr.name() == u"id") relId = attr.value().toString();
            book.sheetRelIds.push_back(relId);
        }
    }
    checkXml(xml, path, "xl/workbook.xml");
    if (book.sheetRelIds.empty()) fail(tr("\"%1\" holds no worksheet.").arg(path));
    // An out-of-range tab falls back to the first sheet, so activeSheetPart can index sheetRelIds
    // without a check.
    if (book.activeTab < 0 || book.activeTab >= static_cast<int>(book.sheetRelIds.size())) book.activeTab = 0;
    return book;
}

// The archive path of the active worksheet, from the workbook's relationships.
QString activeSheetPart(const XlsxArchive& zip, const QString& path, const Workbook& book) {
    const QString& relId = book.sheetRelIds[static_cast<std::size_t>(book.activeTab)];
    QString sheetPart;
    QXmlStreamReader xml(zip.read("xl/_rels/workbook.xml.rels"));
    while (!xml.atEnd()) {
        // If several relationships carry the id, the last one read sets the part.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
            xml.attributes().value(QLatin1String("Id")) == relId)
            sheetPart = partPath(xml.attributes().value(QLatin1String("Target")).toString());
    }
    checkXml(xml, path, "xl/_rels/workbook.xml.rels");
    if (sheetPart.isEmpty()) fail(tr("\"%1\": the active worksheet has no part in the archive.").arg(path));
    return sheetPart;
}

// The text runs of an inline string up to its end, without its phonetic runs.
QString readInlineText(QXmlStreamReader& xml) {
    // Called just after <is> has started. phonetic counts the open rPh elements so that a t inside
    // one is skipped. readElementText consumes through </t>. The loop stops on </is>, which leaves
    // readCellChildren positioned inside <c>.
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"rPh")
            ++phonetic;
        else if (token == QXmlStreamReader::EndElement && xml.name() == u"rPh")
            --phonetic;
        else if (token == QXmlStreamReader::StartElement && xml.name() == u"t" && phonetic == 0)
            text += xml.readElementText();
        else if (token == QXmlStreamReader::EndElement && xml.name() == u"is")
            break;
    }
    return text;
}

// Each si appends one entry, in document order, and that position is the index an s-typed cell
// holds. Rich-text runs of one si are joined. Without the part the list is empty, so any s cell
// then fails in cellText.
std::vector<std::string> readSharedStrings(const XlsxArchive& zip, const QString& path) {
    std::vector<std::string> strings;
    if (!zip.has("xl/sharedStrings.xml")) return strings;
    QXmlStreamReader xml(zip.read("xl/sharedStrings.xml"));
    QString current;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"si")
                current.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                current += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"si")
                strings.push_back(current.toStdString());
            else if (xml.name() == u"rPh")
                --phonetic;
        }
    }
    checkXml(xml, path, "xl/sharedStrings.xml");
    return strings;
}

// For every cell style (by index), whether its number format shows a date or time.
std::vector<bool> readDateStyles(const XlsxArchive& zip, const QString& path) {
    // Only xf elements inside cellXfs are counted, so a position in the result equals a cell's s
    // attribute, and cellStyleXfs entries are left out. A custom numFmt is found only when it
    // comes before the xf that uses it. Other ids reach isDateFormat with an empty code.
    std::vector<bool> dateStyles;
    // Without a styles part the list is empty, and cellText then treats no cell as a date.
    if (!zip.has("xl/styles.xml")) return dateStyles;
    QXmlStreamReader xml(zip.read("xl/styles.xml"));
    std::unordered_map<int, QString> customFormats;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == u"numFmt")
                customFormats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    xml.attributes().value(QLatin1String("formatCode")).toString();
            else if (name == u"cellXfs")
                inCellXfs = true;
            else if (name == u"xf" && inCellXfs) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto it = customFormats.find(id);
                dateStyles.push_back(isDateFormat(id, it == customFormats.end() ? QString() : it->second));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    checkXml(xml, path, "xl/styles.xml");
    return dateStyles;
}

// What a sheet's cells are read against.
struct SheetContext {
    // These are references, so the strings and styles must outlive the context. In ReadXlsxFile
    // they are locals that live until readSheetCells returns.
    const QString& path;
    const std::vector<std::string>& sharedStrings;
    const std::vector<bool>& dateStyles;
    bool date1904;
};

// One <c> element as written: its attributes and children.
struct RawCell {
    QString ref;
    QString type;
    // An index into dateStyles. An absent s attribute reads as 0.
    int style = 0;
    QString value; // <v>
    // Tells a cell with no <v> apart from one whose <v> is empty.
    bool hasValue = false;
    QString inlineText; // <is>
};

// Reads the children of the current <c>: <v> and, for inline strings, <is>.
void readCellChildren(QXmlStreamReader& xml, RawCell& cell) {
    // readNextStartElement returns false at </c>. Other children, such as a formula, are skipped
    // whole.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            cell.value = xml.readElementText();
            cell.hasValue = true;
        } else if (xml.name() == u"is") {
            cell.inlineText += readInlineText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The text the datasheet shows for a cell, by its type and style.
std::string cellText(const RawCell& cell, const SheetContext& sheet) {
    // The type decides first, and only untyped or numeric cells reach the style check. The shared
    // index is trimmed, so " 3 " selects entry 3. An index past the list is rejected.
    if (cell.type == u"s") {
        bool ok = false;
        const qulonglong index = cell.value.trimmed().toULongLong(&ok);
        if (!ok || index >= sheet.sharedStrings.size())
            fail(tr("\"%1\": cell %2 refers to a shared string that does not exist.")
                     .arg(sheet.path, cell.ref));
        return sheet.sharedStrings[index];
    }
    if (cell.type == u"inlineStr") return cell.inlineText.toStdString();
    // Only "1" gives TRUE; "0", "true" and anything else give FALSE.
    if (cell.type == u"b") return cell.value.trimmed() == u"1" ? "TRUE" : "FALSE";
    if (cell.type == u"str" || cell.type == u"e" || cell.type == u"d") return cell.value.toStdString();
    // A numeric cell with no <v> shows as empty.
    if (!cell.hasValue) return {};
    bool ok = false;
    const double number = cell.value.trimmed().toDouble(&ok);
    // A value that does not parse as a number is kept verbatim.
    if (!ok) return cell.value.toStdString();
    // For example, with style 4 and dateStyles[4] true, the value "45000" goes to
    // serialDateText(45000, date1904). A style past the end of the list is not a date and goes to
    // numberText.
    if (cell.style >= 0 && static_cast<std::size_t>(cell.style) < sheet.dateStyles.size() &&
        sheet.dateStyles[static_cast<std::size_t>(cell.style)])
        return serialDateText(number, sheet.date1904);
    return numberText(number);
}

// The cells of a worksheet part. A row or cell without its reference follows the one before.
SheetCells readSheetCells(const XlsxArchive& zip, const QString& part, const SheetContext& context) {
    SheetCells cells;
    QXmlStreamReader xml(zip.read(part.toStdString()));
    std::uint32_t row = 0, nextCol = 0;
    bool haveRow = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"row") {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // For example, r="5" gives row 4, and a following row without r gives row 5. A first
            // row without r gives row 0. A non-numeric r reads as 0 and counts as missing.
            row = r > 0 ? static_cast<std::uint32_t>(r - 1) : (haveRow ? row + 1 : 0);
            haveRow = true;
            nextCol = 0;
            continue;
        }
        if (xml.name() != u"c") continue;
        const auto attrs = xml.attributes();
        RawCell cell;
        cell.ref = attrs.value(QLatin1String("r")).toString();
        // A cell without a reference takes the current row and the column after the previous cell,
        // so one after C2 lands in D2. A reference, when present, overrides both, even if its row
        // disagrees with the enclosing row element.
        std::uint32_t r = row, c = nextCol;
        if (!cell.ref.isEmpty() && !parseCellRef(cell.ref, r, c))
            fail(tr("\"%1\": the cell reference \"%2\" is not valid.").arg(context.path, cell.ref));
        // The next unreferenced cell follows this one, whether this one had a reference or not.
        nextCol = c + 1;
        cell.type = attrs.value(QLatin1String("t")).toString();
        cell.style = attrs.value(QLatin1String("s")).toInt();
        // This consumes through </c>, so the outer loop resumes after this cell.
        readCellChildren(xml, cell);
        cells.add(r, c, cellText(cell, context));
    }
    checkXml(xml, context.path, "worksheet");
    return cells;
}

} // namespace

// The workbook has to be read before the sheet part can be found. Strings and date styles are
// complete before any cell is read, because cellText consults both.
TGridData ReadXlsxFile(const QString& path) {
    const XlsxArchive zip(path);
    const Workbook book = readWorkbook(zip, path);
    const QString sheetPart = activeSheetPart(zip, path, book);
    const std::vector<std::string> sharedStrings = readSharedStrings(zip, path);
    const std::vector<bool> dateStyles = readDateStyles(zip, path);
    const SheetContext context{path, sharedStrings, dateStyles, book.date1904};
    return readSheetCells(zip, sheetPart, context).toGrid(path);
}

} // namespace quill::data
