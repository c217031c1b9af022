/*
 * Saves and opens the project container: a header stream plus one stream per part, under storage
 * paths that the header names. SaveProject first rejects colliding stream names, then writes
 * through TSafeSave: the header, then each part that is present. OpenProjectFile checks that the
 * file can be read, that its format is known and that its header release is acceptable. Only then
 * does ReadHeader copy the names and the data mode, and each part loads by those names.
 * ConnectionStringWithoutPassword strips secret keys before a connection string is stored.
 */
#include "project/BaseInfo.h"

#include "markup/Attributes.h"
#include "markup/StoredText.h"
#include "project/SafeSave.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quill::project {

using markup::AttributeText;
using markup::FromStoredText;
using markup::IsBlank;
using markup::ToStoredText;
using markup::TXMLNode;
using markup::TXMLParser;

namespace {

const QString kHeaderStream = QStringLiteral("BaseInfo.dat");

// The key is trimmed and compared without regard to case, so " PWD" and "User Password" count as
// secrets while "Passwords" does not.
bool isSecretKey(const QString& rawKey) {
    const QString key = rawKey.trimmed();
    return key.compare(u"password", Qt::CaseInsensitive) == 0 ||
           key.compare(u"pwd", Qt::CaseInsensitive) == 0 || key.endsWith(u" password", Qt::CaseInsensitive);
}

// The release the header asks for: "Release" of Statement/Version, 0 when it is not there.
double headerRelease(const TXMLParser& doc) {
    const TXMLNode* statement = doc.FindChild("Statement");
    const TXMLNode* version = statement ? statement->FindChild("Version") : nullptr;
    const std::string* release = version ? version->FindAttribute("Release") : nullptr;
    // A header lacking Statement, Version or Release reads as release 0 instead of failing.
    if (!release) return 0;
    try {
        return markup::TextToFloat(*release);
    } catch (const std::exception& e) {
        // The parse error is wrapped so the caller gets an EProjectError that names the header.
        throw EProjectError(("The project header holds a bad release number: " + std::string(e.what())));
    }
}

} // namespace

// Each entry runs up to a ';'. Its key is the text before the first '=' or ';'. After '=', spaces
// are skipped and a quoted or braced value is skipped whole. Example:
// "Server=a;Password={x;y};User=b" drops the whole "Password={x;y}" entry and returns
// "Server=a;User=b".
QString ConnectionStringWithoutPassword(const QString& s) {
    QStringList kept;
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        const qsizetype start = i;
        qsizetype k = i;
        while (k < n && s[k] != u'=' && s[k] != u';')
            ++k;
        const QString key = s.mid(start, k - start);
        if (k < n && s[k] == u'=') {
            ++k;
            while (k < n && s[k] == u' ')
                ++k;
            if (k < n && (s[k] == u'"' || s[k] == u'\'' || s[k] == u'{')) {
                const QChar close = s[k] == u'{' ? QChar(u'}') : s[k];
                ++k;
                while (k < n) {
                    if (s[k] == close) {
                        // Example: 'it''s' stays one value, because the doubled quote does not
                        // close it.
                        if (k + 1 < n && s[k + 1] == close) { // a doubled closing mark is a literal
                            k += 2;
                            continue;
                        }
                        ++k;
                        break;
                    }
                    ++k;
                }
            }
            // Text after a closing quote, up to the next ';', still belongs to the same entry; an
            // unclosed quote runs to the end of the string.
            while (k < n && s[k] != u';')
                ++k;
        }
        // Kept entries are copied verbatim, spaces included; isSecretKey does its own trimming.
        if (!isSecretKey(key)) kept << s.mid(start, k - start);
        if (k >= n) break;
        i = k + 1; // past the ';'
        // A ';' as the last character leaves an empty final entry, so the join restores the
        // trailing separator: "a=1;" gives "a=1;".
        if (i == n) {
            kept << QString();
            break;
        }
    }
    // A string that ended in a removed entry must not keep a dangling separator.
    while (kept.size() > 1 && kept.last().isEmpty() && !s.endsWith(u';'))
        kept.removeLast();
    return kept.join(u';');
}

TBaseInfo::TBaseInfo() = default;

void TBaseInfo::Refuse(const QString& message) {
    // The message is stored before the handler runs, so LastMessage holds it even when no handler
    // is set.
    m_lastMessage = message;
    if (OnErrorMessage) OnErrorMessage(message);
}

std::string TBaseInfo::BuildHeader() {
    const auto q = [](const QString& v) { return ToStoredText(v); };
    // The release is written with two decimals, so 2.5 becomes "2.50".
    const std::string release = QString::number(ProgramRelease, 'f', 2).toStdString();
    std::vector<std::string> lines;
    lines.push_back("<DunovXXXXFile>");
    lines.push_back("<Statement>");
    lines.push_back("<Author Name='" + q(Author) + "' />");
    lines.push_back("<Version Ver='" + q(Edition) + "' Release='" + release + "' />");
    lines.push_back("</Statement>");
    lines.push_back("<PageInfo   Path='" + q(PageInfoPath) + "' File='" + q(PageInfoFile) + "' />");
    lines.push_back("<CanvasInfo Path='" + q(CanvasPath) + "' File='" + q(CanvasFile) + "' />");
    lines.push_back("<DataInfo   OwnGridDataFrom='" + std::to_string(OwnGridDataFrom) + "' Path='" +
                    q(DataPath) + "'");
    // The DataInfo element spans two header lines; mode 1 names the ConStr and SQL streams, and
    // every other mode names the binary data stream.
    if (OwnGridDataFrom == 1)
        lines.push_back(" FileConStr='" + q(ConStrFile) + "'" + " FileADOSQL='" + q(SqlFile) + "' />");
    else
        lines.push_back(" FileBin='" + q(DataFile) + "' />");
    lines.push_back("</DunovXXXXFile>");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    // Header is parsed from exactly the text that is returned and written, so the two always
    // match.
    Header.Parse(text);
    return text;
}

void TBaseInfo::ReadHeader(std::string_view text) {
    // Everything is read and checked first, so that a bad number changes nothing.
    TXMLParser doc;
    doc.Parse(text);
    QString author = Author;
    markup::ReadAttribute(markup::ChildOf(doc.FindChild("Statement"), "Author"), "Name", author);

    QString pagePath = PageInfoPath, pageFile = PageInfoFile;
    // When the element is present, both names are taken from its attributes; without it, the
    // current names stay.
    if (const TXMLNode* page = doc.FindChild("PageInfo")) {
        pagePath = AttributeText(page, "Path");
        pageFile = AttributeText(page, "File");
    }
    QString canvasPath = CanvasPath, canvasFile = CanvasFile;
    if (const TXMLNode* canvas = doc.FindChild("CanvasInfo")) {
        canvasPath = AttributeText(canvas, "Path");
        canvasFile = AttributeText(canvas, "File");
    }
    int mode = OwnGridDataFrom;
    QString dataPath = DataPath, conStr = ConnectionString, sql = SqlText;
    if (const TXMLNode* data = doc.FindChild("DataInfo")) {
        // The mode is parsed while only locals have changed, so a bad number throws with every
        // field untouched.
        if (const std::string* m = data->FindAttribute("OwnGridDataFrom")) {
            try {
                mode = markup::TextToInt(*m);
            } catch (const std::exception& e) {
                throw EProjectError("The project header holds a bad data mode: " + std::string(e.what()));
            }
        }
    }
    // A data mode this program does not know leaves the data alone: the page layout and the
    // label come before it in the header and open as they are.
    const bool unknownMode = mode != 0 && mode != 1;
    const int unknownModeValue = mode;
    // Example: mode 2 is stored as 0 and remembered as "2"; the connection string and SQL are then
    // not read from the header, and OpenProjectFile clears the data instead of loading it.
    if (unknownMode) mode = 0;
    if (const TXMLNode* data = doc.FindChild("DataInfo")) {
        dataPath = AttributeText(data, "Path");
        if (mode == 1) {
            conStr = AttributeText(data, "FileConStr");
            sql = AttributeText(data, "FileADOSQL");
        }
    }
    // All steps that can throw are done, so the fields are assigned together.
    Header.Parse(text);
    Author = author;
    PageInfoPath = pagePath;
    PageInfoFile = pageFile;
    CanvasPath = canvasPath;
    CanvasFile = canvasFile;
    OwnGridDataFrom = mode;
    DataPath = dataPath;
    ConnectionString = conStr;
    SqlText = sql;
    m_unknownDataMode = unknownMode;
    m_unknownModeText = unknownMode ? QString::number(unknownModeValue) : QString();
}

void TBaseInfo::SaveProject(const QString& fileName) {
    // Two parts under one name would overwrite each other in the file: refuse before writing.
    std::vector<std::pair<QString, QString>> streams;
    // This list mirrors exactly the streams written below, so the collision check covers every one
    // of them.
    if (PageInfo) streams.emplace_back(PageInfoPath, PageInfoFile);
    if (Canvas) streams.emplace_back(CanvasPath, CanvasFile);
    if (Datasheet) {
        if (OwnGridDataFrom == 1) {
            streams.emplace_back(DataPath, ConStrFile);
            streams.emplace_back(DataPath, SqlFile);
        } else {
            streams.emplace_back(DataPath, DataFile);
        }
    }
    // Names are compared pairwise without regard to case; for example, SqlFile "sql.dat" would
    // collide with a ConStrFile of "SQL.dat" under the same DataPath.
    for (std::size_t i = 0; i < streams.size(); ++i)
        for (std::size_t j = i + 1; j < streams.size(); ++j)
            if (streams[i].first.compare(streams[j].first, Qt::CaseInsensitive) == 0 &&
                streams[i].second.compare(streams[j].second, Qt::CaseInsensitive) == 0)
                throw EProjectError(("Two parts of the project would be saved in the same stream '" +
                                     streams[i].first + "\\" + streams[i].second + "'.")
                                        .toStdString());

    TSafeSave save(fileName, LockTimeoutMs);
    {
        auto root = CreateStorageFileIn(save.Descriptor(), fileName);
        // The header is written first and is rebuilt from the current fields on every save.
        root->CreateStream(kHeaderStream, true)->WriteBytes(BuildHeader());
        // A storage is opened again when an earlier part already made it, never replaced.
        std::shared_ptr<TStgStorage> last;
        // The previous storage is released before the next path is opened, and last ends up
        // holding the final storage, which is committed below.
        const auto storage = [&](const QString& path) {
            last.reset();
            last = root->OpenStoragePath(path, stgReadWrite, true);
            return last;
        };
        if (PageInfo) PageInfo->SaveToStream(*storage(PageInfoPath)->CreateStream(PageInfoFile, true));
        if (Canvas) Canvas->SaveToStream(*storage(CanvasPath)->CreateStream(CanvasFile, true));
        if (Datasheet) {
            auto data = storage(DataPath);
            if (OwnGridDataFrom == 1) {
                // The password stays in memory only: a file is no place for a secret in the clear.
                data->CreateStream(ConStrFile, true)
                    ->WriteBytes(
                        TextToStoredLines(ToStoredText(ConnectionStringWithoutPassword(ConnectionString))));
                data->CreateStream(SqlFile, true)->WriteBytes(TextToStoredLines(ToStoredText(SqlText)));
            } else {
                Datasheet->SaveToStream(*data->CreateStream(DataFile, true));
            }
        }
        if (last) last->Commit();
        root->Commit();
    }
    // The inner block has already released root and its storages; only this commit puts the new
    // file in place, so an exception before it leaves the previous file.
    save.Commit();
    // PageInfo is cleared here because ClearModifiedFlags covers only Datasheet and Canvas; all of
    // this runs only after a successful commit.
    if (PageInfo) PageInfo->ClearModified();
    FileName = fileName;
    ClearModifiedFlags();
}

bool TBaseInfo::OpenProject(const QString& fileName) {
    // Only bad_alloc is translated; every other exception passes through unchanged.
    try {
        return OpenProjectFile(fileName);
    } catch (const std::bad_alloc&) {
        // The parts read before stay loaded, as after any failure; the message must say what
        // happened, not the name of an exception class.
        throw EProjectError(
            QStringLiteral("There is not enough memory to open the file '%1'.").arg(fileName).toStdString());
    }
}

bool TBaseInfo::OpenProjectFile(const QString& fileName) {
    // Both are cleared so that they describe only this open, including one that is refused.
    m_lastMessage.clear();
    m_warnings.clear();
    // The lock is held for the whole open.
    TFileLock lock(fileName, LockTimeoutMs);
    // A file that is there but may not be read has no unknown format: say what stands in the way.
    if (const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        fd >= 0) {
        ::close(fd);
    } else if (errno == EACCES || errno == EPERM) {
        // Only EACCES and EPERM refuse here; any other open failure falls through to the format
        // test. O_NONBLOCK keeps the probe from waiting on a file such as a FIFO.
        throw EProjectError(QStringLiteral("The file '%1' cannot be read: %2.")
                                .arg(fileName, QString::fromLocal8Bit(std::strerror(errno)))
                                .toStdString());
    }
    if (!IsStorageFile(fileName)) {
        Refuse(QStringLiteral("Unknown file format!"));
        return false;
    }
    auto root = OpenStorageFile(fileName);
    if (!root->HasHandle()) { // replaced between the test and the open
        Refuse(QStringLiteral("Unknown file format!"));
        return false;
    }
    const std::string headerText = root->OpenStream(kHeaderStream)->ReadAllBytes();
    {
        TXMLParser doc;
        // The header is parsed separately so a newer file is refused before ReadHeader changes any
        // field; with ProgramRelease 2.0, a Release of 2.10 is refused.
        doc.Parse(headerText);
        if (headerRelease(doc) > ProgramRelease) {
            Refuse(QStringLiteral("Can not open this file, please check the version of it!"));
            return false;
        }
    }
    ReadHeader(headerText);

    if (!IsBlank(PageInfoPath) && !IsBlank(PageInfoFile)) {
        auto stream = root->OpenStream(PageInfoPath + u'\\' + PageInfoFile);
        if (PageInfo) PageInfo->LoadFromStream(*stream);
    }
    if (!IsBlank(CanvasFile) && !IsBlank(CanvasPath) && Canvas) {
        Canvas->LoadFromStream(*root->OpenStream(CanvasPath + u'\\' + CanvasFile));
        if (const QString warning = Canvas->LoadWarning(); !warning.isEmpty()) m_warnings << warning;
    }
    if (m_unknownDataMode) {
        // The data is emptied rather than left from an earlier project, and the warning names the
        // unknown mode.
        if (Datasheet) Datasheet->ClearData();
        m_warnings << QStringLiteral("The project's data is stored in a way this program does not know "
                                     "(data mode '%1'): the page layout and the label were opened, the data "
                                     "was not.")
                          .arg(m_unknownModeText);
    } else if (!IsBlank(DataPath)) {
        auto data = root->OpenStorage(DataPath);
        // Each name that is not blank replaces the value in memory; the query is then reconnected
        // with whatever the connection string and SQL now hold.
        if (OwnGridDataFrom == 1) {
            if (!IsBlank(ConStrFile))
                ConnectionString =
                    FromStoredText(StoredLinesToText(data->OpenStream(ConStrFile)->ReadAllBytes()));
            if (!IsBlank(SqlFile))
                SqlText = FromStoredText(StoredLinesToText(data->OpenStream(SqlFile)->ReadAllBytes()));
            if (Datasheet) {
                Datasheet->ConnectQuery(ConnectionString, SqlText);
                if (const QString warning = Datasheet->LoadWarning(); !warning.isEmpty())
                    m_warnings << warning;
            }
        } else if (!IsBlank(DataFile) && Datasheet) {
            Datasheet->LoadFromStream(*data->OpenStream(DataFile));
        }
    }
    // FileName and the flags change only here, so a throw earlier leaves them as they were.
    FileName = fileName;
    ClearModifiedFlags();
    return true;
}

bool TBaseInfo::IsProjectModified() const {
    // PageInfo is not consulted here; only the datasheet and the canvas decide whether there are
    // unsaved changes.
    return (Datasheet && Datasheet->Modified()) || (Canvas && Canvas->Modified());
}

void TBaseInfo::ClearModifiedFlags() {
    if (Datasheet) Datasheet->ClearModified();
    if (Canvas) Canvas->ClearModified();
}

} // namespace quill::project
