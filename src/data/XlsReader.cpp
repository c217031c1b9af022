// .xls workbooks in: the cell records of the workbook stream (Excel 95 and Excel 97 to 2003),
// read from the compound file through libgsf.
//
// The stream is a sequence of records (two bytes id, two bytes length, the body). The globals
// come first: the sheets with their offsets, the shared strings, the number formats and cell
// styles, the code page, the date system and the active tab; each sheet follows as a substream
// of its own from its BOF to its EOF. Every length, count and offset is checked against the bytes
// that are really there before it is used, and nothing is allocated by a count the file claims.

// libgsf's headers must come before any Qt header: GLib uses names Qt turns into macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "data/DataFileParts.h"
#include "data/DataFiles.h"
#include "data/Gsf.h"
#include "markup/StoredText.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quill::data {

using namespace files;

namespace {

enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDate1904 = 0x0022,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// The versions in a BOF record.
constexpr std::uint16_t kBiff5 = 0x0500;
constexpr std::uint16_t kBiff8 = 0x0600;
// Substream kinds in a BOF record.
constexpr std::uint16_t kGlobalsKind = 0x0005;
constexpr std::uint16_t kWorksheetKind = 0x0010;

// A file whose bytes do not make a workbook.
struct Damaged {
    QString reason;
};

[[noreturn]] void damaged(const QString& reason) {
    throw Damaged{reason};
}

std::uint16_t u16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1])
                                                                             << 8);
}

std::uint32_t u32(const char* p) {
    return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}

double f64(const char* p) {
    const std::uint64_t bits = u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the top 30 bits of a double, optionally hundredths.
double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

struct Record {
    std::uint16_t id = 0;
    std::string_view body;
    std::size_t offset = 0; // of the record header in the stream
};

// Walks the records of the workbook stream from an offset.
class RecordReader {
public:
    RecordReader(std::string_view stream, std::size_t offset) : m_stream(stream), m_pos(offset) {
        if (offset > stream.size()) damaged(QStringLiteral("a sheet starts beyond the end of the workbook"));
    }

    bool atEnd() const { return m_pos >= m_stream.size(); }

    Record next() {
        if (m_stream.size() - m_pos < 4) damaged(QStringLiteral("the workbook stream ends inside a record"));
        Record r;
        r.offset = m_pos;
        r.id = u16(m_stream.data() + m_pos);
        const std::size_t length = u16(m_stream.data() + m_pos + 2);
        if (m_stream.size() - m_pos - 4 < length)
            damaged(QStringLiteral("a record at offset %1 runs beyond the end of the workbook").arg(m_pos));
        r.body = m_stream.substr(m_pos + 4, length);
        m_pos += 4 + length;
        return r;
    }

    // The bodies of the CONTINUE records that follow, consumed.
    std::vector<std::string_view> continuations() {
        std::vector<std::string_view> bodies;
        while (m_stream.size() - m_pos >= 4 && u16(m_stream.data() + m_pos) == kContinue)
            bodies.push_back(next().body);
        return bodies;
    }

private:
    std::string_view m_stream;
    std::size_t m_pos;
};

// Reads across a record and its continuations. A text whose characters go on in the next
// record starts that record with a fresh option byte (8-bit or 16-bit characters); everything
// else simply runs on.
class Pieces {
public:
    explicit Pieces(std::vector<std::string_view> pieces) : m_pieces(std::move(pieces)) {}

    bool atEnd() {
        skipEmpty();
        return m_index >= m_pieces.size();
    }

    std::uint8_t byte() {
        skipEmpty();
        if (m_index >= m_pieces.size()) damaged(QStringLiteral("a record ends too early"));
        return static_cast<std::uint8_t>(m_pieces[m_index][m_pos++]);
    }
    std::uint16_t word() {
        const std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | byte() << 8);
    }
    std::uint32_t dword() {
        const std::uint32_t lo = word();
        return lo | static_cast<std::uint32_t>(word()) << 16;
    }
    void skip(std::uint64_t count) {
        while (count > 0) {
            skipEmpty();
            if (m_index >= m_pieces.size()) damaged(QStringLiteral("a record ends too early"));
            const std::size_t n = std::min<std::uint64_t>(count, m_pieces[m_index].size() - m_pos);
            m_pos += n;
            count -= n;
        }
    }

    // `count` characters, 8-bit (the low byte of UTF-16) or 16-bit little-endian to start with.
    QString characters(std::size_t count, bool wide) {
        QString out;
        out.reserve(static_cast<qsizetype>(std::min<std::size_t>(count, remainingBytes())));
        while (count > 0) {
            if (m_index >= m_pieces.size()) damaged(QStringLiteral("a text runs beyond its record"));
            if (m_pos == m_pieces[m_index].size()) {
                ++m_index;
                m_pos = 0;
                if (m_index >= m_pieces.size() || m_pieces[m_index].empty())
                    damaged(QStringLiteral("a text runs beyond its record"));
                wide = (byte() & 1) != 0;
                continue;
            }
            const std::string_view piece = m_pieces[m_index];
            if (wide) {
                if (piece.size() - m_pos < 2) damaged(QStringLiteral("a text is cut inside a character"));
                out += QChar(u16(piece.data() + m_pos));
                m_pos += 2;
            } else {
                out += QChar(static_cast<unsigned char>(piece[m_pos]));
                m_pos += 1;
            }
            --count;
        }
        return out;
    }

private:
    void skipEmpty() {
        while (m_index < m_pieces.size() && m_pos == m_pieces[m_index].size()) {
            ++m_index;
            m_pos = 0;
        }
    }
    std::size_t remainingBytes() const {
        std::size_t n = 0;
        for (std::size_t i = m_index; i < m_pieces.size(); ++i)
            n += m_pieces[i].size() - (i == m_index ? m_pos : 0);
        return n;
    }

    std::vector<std::string_view> m_pieces;
    std::size_t m_index = 0;
    std::size_t m_pos = 0;
};

// A text of Excel 97 and later: option byte, optional rich-text and phonetic counts, the
// characters, then the formatting runs and phonetic data, skipped.
QString unicodeText(Pieces& in, std::size_t count) {
    const std::uint8_t options = in.byte();
    const std::uint16_t runs = (options & 0x08) ? in.word() : 0;
    const std::uint32_t phonetic = (options & 0x04) ? in.dword() : 0;
    QString text = in.characters(count, (options & 0x01) != 0);
    in.skip(std::uint64_t{runs} * 4 + phonetic);
    return text;
}

// What the workbook globals say.
struct Globals {
    std::uint16_t version = 0;
    int codePage = 1252;
    bool date1904 = false;
    int activeTab = 0;
    bool sawWindow = false;
    struct Sheet {
        std::uint32_t offset;
        std::uint8_t kind; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    };
    std::vector<Sheet> sheets;
    std::vector<std::string> sharedStrings;
    std::unordered_map<int, QString> formats; // number format codes by index
    std::vector<std::uint16_t> styleFormats;  // the number format of each cell style
};

class Workbook {
public:
    Workbook(std::string_view stream, const QString& path) : m_stream(stream), m_path(path) {}

    TGridData read() {
        readGlobals();
        return readSheet(chosenSheet());
    }

private:
    // 8-bit text of an Excel 95 workbook, in its code page.
    std::string byteText(std::string_view bytes) const {
        if (m_book.codePage == 1252 || m_book.codePage == 367 || m_book.codePage == 32769 ||
            !m_decoder.isValid())
            return markup::FromStoredText(bytes).toStdString();
        return QString(m_decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            .toStdString();
    }

    // A text counted by a byte (`wideCount` false) or a word in a record body: 8-bit in the code
    // page before Excel 97, with an option byte from Excel 97 on.
    std::string recordText(std::vector<std::string_view> pieces, std::size_t at, bool wideCount) {
        if (!pieces.empty()) {
            if (pieces[0].size() < at) damaged(QStringLiteral("a record ends too early"));
            pieces[0].remove_prefix(at);
        }
        Pieces in(std::move(pieces));
        const std::size_t count = wideCount ? in.word() : in.byte();
        if (m_book.version >= kBiff8) return unicodeText(in, count).toStdString();
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += static_cast<char>(in.byte());
        return byteText(bytes);
    }

    void setCodePage(int codePage) {
        m_book.codePage = codePage;
        m_decoderName = codePage == 10000 || codePage == 32768
                            ? QByteArray("macintosh")
                            : QByteArray("windows-") + QByteArray::number(codePage);
        m_decoder = QStringDecoder(m_decoderName.constData());
    }

    void readGlobals() {
        RecordReader records(m_stream, 0);
        const Record bof = records.next();
        if (bof.id != kBof || bof.body.size() < 4)
            damaged(QStringLiteral("it does not start with a workbook record (Excel 95 or later is needed)"));
        m_book.version = u16(bof.body.data());
        if (m_book.version != kBiff5 && m_book.version != kBiff8)
            damaged(QStringLiteral("its version (%1) is not Excel 95 or later").arg(m_book.version, 4, 16));
        if (u16(bof.body.data() + 2) != kGlobalsKind)
            damaged(QStringLiteral("it does not start with the workbook's globals"));
        // Excel 95 texts are in the Windows code page unless the workbook says otherwise.
        setCodePage(1252);
        while (true) {
            if (records.atEnd()) damaged(QStringLiteral("the workbook's globals have no end"));
            const Record r = records.next();
            const std::string_view b = r.body;
            switch (r.id) {
            case kEof:
                return;
            case kFilePass:
                throw Damaged{QString()}; // told apart by its empty reason
            case kCodePage:
                if (b.size() >= 2 && m_book.version < kBiff8) setCodePage(u16(b.data()));
                break;
            case kDate1904:
                if (b.size() >= 2) m_book.date1904 = u16(b.data()) == 1;
                break;
            case kWindow1:
                if (b.size() >= 12 && !m_book.sawWindow) {
                    m_book.activeTab = u16(b.data() + 10);
                    m_book.sawWindow = true;
                }
                break;
            case kBoundSheet: {
                if (b.size() < 6) damaged(QStringLiteral("a sheet record is too short"));
                m_book.sheets.push_back({u32(b.data()), static_cast<std::uint8_t>(b[5])});
                break;
            }
            case kFormat: {
                if (b.size() < 2) damaged(QStringLiteral("a number format record is too short"));
                const QString code = QString::fromStdString(recordText({b}, 2, m_book.version >= kBiff8));
                m_book.formats[u16(b.data())] = code;
                break;
            }
            case kXf:
                if (b.size() < 4) damaged(QStringLiteral("a cell style record is too short"));
                m_book.styleFormats.push_back(u16(b.data() + 2));
                break;
            case kSst: {
                std::vector<std::string_view> pieces{b};
                for (std::string_view c : records.continuations())
                    pieces.push_back(c);
                readSharedStrings(std::move(pieces));
                break;
            }
            default:
                break;
            }
        }
    }

    void readSharedStrings(std::vector<std::string_view> pieces) {
        Pieces in(std::move(pieces));
        in.skip(4); // total number of uses
        const std::uint32_t unique = in.dword();
        // The count is only a claim: every string takes at least three bytes of the record.
        for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
            const std::size_t count = in.word();
            m_book.sharedStrings.push_back(unicodeText(in, count).toStdString());
        }
    }

    // The active tab when it is a worksheet, else the first worksheet.
    const Globals::Sheet& chosenSheet() const {
        const auto& sheets = m_book.sheets;
        if (m_book.activeTab >= 0 && static_cast<std::size_t>(m_book.activeTab) < sheets.size() &&
            sheets[static_cast<std::size_t>(m_book.activeTab)].kind == 0)
            return sheets[static_cast<std::size_t>(m_book.activeTab)];
        for (const auto& sheet : sheets)
            if (sheet.kind == 0) return sheet;
        fail(tr("\"%1\" holds no worksheet.").arg(m_path));
    }

    bool isDateStyle(std::uint16_t style) const {
        if (style >= m_book.styleFormats.size()) return false;
        const int format = m_book.styleFormats[style];
        const auto it = m_book.formats.find(format);
        return isDateFormat(format, it == m_book.formats.end() ? QString() : it->second);
    }

    std::string numberCell(double value, std::uint16_t style) const {
        return isDateStyle(style) ? serialDateText(value, m_book.date1904) : numberText(value);
    }

    static std::string errorText(std::uint8_t code) {
        switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return "#N/A";
        }
    }

    void addCell(std::uint16_t row, std::uint16_t col, std::string text) {
        if (m_cells.entries.size() >= static_cast<std::size_t>(kMaxSheetCells))
            fail(tr("The worksheet in \"%1\" is too large to load (more than %2 cells).")
                     .arg(m_path)
                     .arg(kMaxSheetCells));
        m_cells.add(row, col, std::move(text));
    }

    TGridData readSheet(const Globals::Sheet& sheet) {
        RecordReader records(m_stream, sheet.offset);
        const Record bof = records.next();
        if (bof.id != kBof || bof.body.size() < 4 || u16(bof.body.data() + 2) != kWorksheetKind)
            damaged(QStringLiteral("the worksheet does not start where the workbook says"));
        // A formula whose result is a text: the text follows in the next STRING record.
        bool pendingText = false;
        std::uint16_t pendingRow = 0, pendingCol = 0;
        int depth = 0; // embedded substreams (charts on the sheet) have BOF and EOF of their own
        while (true) {
            if (records.atEnd()) damaged(QStringLiteral("the worksheet has no end"));
            const Record r = records.next();
            const std::string_view b = r.body;
            const bool cell = b.size() >= 6;
            const std::uint16_t row = cell ? u16(b.data()) : 0;
            const std::uint16_t col = cell ? u16(b.data() + 2) : 0;
            const std::uint16_t style = cell ? u16(b.data() + 4) : 0;
            if (r.id == kBof) {
                ++depth;
                continue;
            }
            if (r.id == kEof) {
                if (depth-- == 0) break;
                continue;
            }
            if (depth > 0) continue;
            switch (r.id) {
            case kString:
                if (pendingText)
                    addCell(pendingRow, pendingCol, recordText(stringPieces(b, records), 0, true));
                pendingText = false;
                continue;
            case kNumber:
                if (b.size() < 14) damaged(QStringLiteral("a number cell is too short"));
                addCell(row, col, numberCell(f64(b.data() + 6), style));
                break;
            case kRk:
                if (b.size() < 10) damaged(QStringLiteral("a number cell is too short"));
                addCell(row, col, numberCell(rkValue(u32(b.data() + 6)), style));
                break;
            case kMulRk: {
                if (b.size() < 6 || (b.size() - 6) % 6 != 0)
                    damaged(QStringLiteral("a row of number cells has the wrong length"));
                const std::size_t n = (b.size() - 6) / 6;
                for (std::size_t i = 0; i < n; ++i) {
                    const char* p = b.data() + 4 + 6 * i;
                    addCell(row, static_cast<std::uint16_t>(col + i),
                            numberCell(rkValue(u32(p + 2)), u16(p)));
                }
                break;
            }
            case kLabel:
            case kRString:
                if (!cell) damaged(QStringLiteral("a text cell is too short"));
                addCell(row, col, recordText({b}, 6, true));
                break;
            case kLabelSst: {
                if (b.size() < 10) damaged(QStringLiteral("a text cell is too short"));
                const std::uint32_t index = u32(b.data() + 6);
                if (index >= m_book.sharedStrings.size())
                    damaged(QStringLiteral("a cell refers to shared text %1 of %2")
                                .arg(index)
                                .arg(m_book.sharedStrings.size()));
                addCell(row, col, m_book.sharedStrings[index]);
                break;
            }
            case kBoolErr:
                if (b.size() < 8) damaged(QStringLiteral("a true/false cell is too short"));
                addCell(row, col,
                        b[7] ? errorText(static_cast<std::uint8_t>(b[6])) : (b[6] ? "TRUE" : "FALSE"));
                break;
            case kFormula: {
                if (b.size() < 20) damaged(QStringLiteral("a formula cell is too short"));
                const char* result = b.data() + 6;
                if (u16(result + 6) != 0xFFFF) {
                    addCell(row, col, numberCell(f64(result), style));
                    break;
                }
                switch (static_cast<std::uint8_t>(result[0])) {
                case 0: // text, in the STRING record that follows
                    pendingText = true;
                    pendingRow = row;
                    pendingCol = col;
                    continue;
                case 1:
                    addCell(row, col, result[2] ? "TRUE" : "FALSE");
                    break;
                case 2:
                    addCell(row, col, errorText(static_cast<std::uint8_t>(result[2])));
                    break;
                default: // an empty text
                    break;
                }
                break;
            }
            default:
                // Shared and array formulas stand between a formula and its text; anything else
                // (layout, blank cells, notes) carries no value.
                continue;
            }
            pendingText = false;
        }
        return std::move(m_cells).toGrid(m_path);
    }

    // A STRING record and, from Excel 97 on, the continuations of a long text.
    std::vector<std::string_view> stringPieces(std::string_view body, RecordReader& records) {
        std::vector<std::string_view> pieces{body};
        if (m_book.version >= kBiff8)
            for (std::string_view c : records.continuations())
                pieces.push_back(c);
        return pieces;
    }

    std::string_view m_stream;
    const QString& m_path;
    Globals m_book;
    QByteArray m_decoderName;
    mutable QStringDecoder m_decoder;
    SheetCells m_cells;
};

// Owns one GObject reference.
struct GRef {
    gpointer p = nullptr;
    explicit GRef(gpointer obj) : p(obj) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        if (p) g_object_unref(p);
    }
};

QString gerrorText(GError* err) {
    const QString text = err && err->message ? QString::fromUtf8(err->message) : QString();
    if (err) g_error_free(err);
    return text;
}

// The workbook stream ("Workbook", or "Book" before Excel 97) as bytes.
std::string workbookStream(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Opened here first so that a missing or unreadable file is told as such.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        fail(tr("Cannot open the file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(code))));
    }
    ::close(fd);
    InitGsf();
    GError* err = nullptr;
    GRef input(gsf_input_stdio_new(native.constData(), &err));
    if (!input.p) fail(tr("Cannot open the file \"%1\": %2").arg(path, gerrorText(err)));
    const gsf_off_t fileSize = gsf_input_size(GSF_INPUT(input.p));
    err = nullptr;
    GRef infile(gsf_infile_msole_new(GSF_INPUT(input.p), &err));
    if (!infile.p) {
        gerrorText(err);
        damaged(QStringLiteral("it is not a compound file"));
    }
    GsfInfile* root = GSF_INFILE(infile.p);
    GsfInput* stream = nullptr;
    for (const char* name : {"Workbook", "Book"}) {
        const int n = gsf_infile_num_children(root);
        for (int i = 0; i < n && !stream; ++i) {
            const char* childName = gsf_infile_name_by_index(root, i);
            if (childName && g_ascii_strcasecmp(childName, name) == 0)
                stream = gsf_infile_child_by_index(root, i);
        }
        if (stream) break;
    }
    if (!stream) damaged(QStringLiteral("it holds no workbook stream"));
    GRef streamRef(stream);
    // Every byte of a stream lies in the file, so a longer stream is a damaged directory.
    const gsf_off_t size = gsf_input_size(stream);
    if (size < 0 || size > fileSize) damaged(QStringLiteral("its workbook stream claims %1 bytes").arg(size));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 &&
        !gsf_input_read(stream, static_cast<std::size_t>(size), reinterpret_cast<guint8*>(bytes.data())))
        damaged(QStringLiteral("its workbook stream cannot be read"));
    return bytes;
}

} // namespace

TGridData ReadXlsFile(const QString& path) {
    try {
        const std::string stream = workbookStream(path);
        return Workbook(stream, path).read();
    } catch (const Damaged& d) {
        if (d.reason.isEmpty()) fail(tr("\"%1\" is protected by a password.").arg(path));
        fail(tr("\"%1\" is not a readable .xls workbook: %2.").arg(path, d.reason));
    }
}

} // namespace quill::data
