// libgsf's headers must come before any Qt header: GLib uses names Qt turns into macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "data/Gsf.h"
#include "project/Storage.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quill::project {

namespace {

// Version 3 compound files address at most 2^31 bytes; a stream may not grow beyond that.
constexpr std::int64_t kMaxStreamSize = (std::int64_t{1} << 31) - 1;
// The eight bytes IsStorageFile compares with the start of a file; a file counts as a compound
// file only when its first bytes match all of them.
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Smallest size IsStorageFile accepts; a regular file shorter than this is refused before it is
// even opened.
constexpr qint64 kHeaderSize = 512;

// Called before each use of libgsf here, when writing a file and when opening one for reading; it
// forwards to data::InitGsf.
void initGsf() {
    data::InitGsf();
}

// Owns one GObject reference.
struct GRef {
    // Null means no reference is held; the destructor then does nothing.
    gpointer p = nullptr;
    GRef() = default;
    explicit GRef(gpointer obj) : p(obj) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    // Moving leaves the source empty, so the single reference is dropped exactly once, by the new
    // owner.
    GRef(GRef&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    // Hands the reference to the caller, who must unref it; used where a child is kept as a raw
    // pointer in TStgStorageData or TStgStreamData, whose destructors unref it.
    gpointer release() { return std::exchange(p, nullptr); }
};

// Wraps a name or path in single quotes for messages, e.g. Text becomes 'Text'.
QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

// Errors raised through this are always EStgError; name errors throw EStgNameException directly
// instead.
[[noreturn]] void fail(const QString& message) {
    throw EStgError(message.toStdString());
}

// Takes ownership of err and frees it, so the caller must not use it afterwards; a null error or
// one without a message yields the fallback text.
QString gerrorText(GError* err, const char* fallback) {
    QString text = err && err->message ? QString::fromUtf8(err->message) : QString::fromUtf8(fallback);
    if (err) g_error_free(err);
    return text;
}

// Message for an errno value, decoded from the local 8-bit encoding that strerror returns.
QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// An element of a file that is being built.
struct MemNode {
    // Kept in the letter case it was created with; find ignores case when looking it up.
    QString name;
    // Set for storages, including the root; a stream has no children and keeps its bytes in data.
    bool isStorage = false;
    std::vector<std::unique_ptr<MemNode>> children;
    // Bytes of a stream; TStgStream::WriteAt and SetSize change it, and writeTree reads it on
    // Commit.
    std::string data;

    // Linear scan returning the first case-insensitive match; builtElement never leaves two such
    // children side by side, as it removes an existing one before adding its replacement.
    MemNode* find(const QString& childName) const {
        for (const auto& c : children)
            if (c->name.compare(childName, Qt::CaseInsensitive) == 0) return c.get();
        return nullptr;
    }
    // Destroys the child and its whole subtree; a wrapper still pointing into it would dangle,
    // which is why builtElement refuses to replace an element that is open.
    void remove(const MemNode* child) {
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [child](const auto& c) { return c.get() == child; }),
                       children.end());
    }
};

struct WrittenFile {
    QString path;
    // With -1, writeFile opens path itself; otherwise path serves only in messages and as the name
    // handed to libgsf.
    int fd = -1; // written into this descriptor instead of the file `path` names
    // The root storage; writeTree writes its children in vector order.
    MemNode root;
};

struct ReadFile {
    QString path;
    // Byte size of the whole file as libgsf reports it at open; ChildStream rejects any stream
    // claiming more.
    qint64 size = 0;
};

// Holds one of two modes: readFile with infile for a file from disk, or writeFile with node for a
// file being built. HasHandle is true when either pointer is set; a root with neither comes from
// OpenStorageFile on a non-compound file.
struct TStgStorageData {
    // The name as stored: the letter case found on disk or given at creation. Describe and
    // MarkClosed use it.
    QString name;
    // Only consulted for built files; readElement refuses any write request on a file from disk
    // regardless.
    bool writable = false;
    // A file read from disk.
    std::shared_ptr<ReadFile> readFile;
    GsfInfile* infile = nullptr;
    // A file being built.
    std::shared_ptr<WrittenFile> writeFile;
    MemNode* node = nullptr;
    // Case-folded names of children that have a live wrapper.
    std::set<QString> open;

    ~TStgStorageData() {
        if (infile) g_object_unref(infile);
    }
};

// Same two-mode layout as TStgStorageData; here node is a stream MemNode whose data holds the
// bytes.
struct TStgStreamData {
    QString name;
    bool writable = false;
    std::shared_ptr<ReadFile> readFile;
    GsfInput* input = nullptr;
    std::shared_ptr<WrittenFile> writeFile;
    MemNode* node = nullptr;

    ~TStgStreamData() {
        if (input) g_object_unref(input);
    }
};

// ---------------------------------------------------------------------------------------------
// Names and paths

void CheckStgName(const QString& name) {
    // Length is counted in UTF-16 code units: 31 passes, 32 fails. An empty name passes this test
    // and fails on the next line.
    if (name.size() >= 32)
        throw EStgNameException(
            ("STG: The specified name is greater than 31 characters\r\n'" + name + "'").toStdString());
    if (name.isEmpty()) throw EStgNameException("STG: The name is empty.");
    // A backslash is not refused here because SplitStgPath has already split at it.
    if (name.contains(u'!') || name.contains(u':') || name.contains(u'/'))
        throw EStgNameException(("STG: Names cannot include any of the following characters:\r\n!:/\r\n\r\n"
                                 "Invalid Name/Path specified: '" +
                                 name + "'")
                                    .toStdString());
}

// Only one leading backslash is dropped: \A\B gives A and B, while \\A, a trailing backslash or an
// empty path all yield an empty piece and fail CheckStgName.
QStringList SplitStgPath(const QString& path) {
    QString p = path;
    if (p.startsWith(u'\\')) p.remove(0, 1);
    QStringList parts = p.split(u'\\');
    for (const QString& part : parts)
        CheckStgName(part);
    // Never empty, because QString::split always returns at least one piece; the callers' takeLast
    // relies on this.
    return parts;
}

// ---------------------------------------------------------------------------------------------
// Storage

TStgStorage::TStgStorage(Token, std::unique_ptr<TStgStorageData> data, std::shared_ptr<TStgStorage> parent)
    : m_data(std::move(data)), m_parent(std::move(parent)) {}

// Frees this storage's name in the parent's open set so the element can be opened again; the root
// has no parent and does nothing.
TStgStorage::~TStgStorage() {
    if (m_parent) m_parent->MarkClosed(m_data->name);
}

bool TStgStorage::HasHandle() const {
    return m_data->infile || m_data->node;
}

QString TStgStorage::Name() const {
    return m_data->name;
}

// Called by every operation that needs the file; a root from a non-compound file raises EStgError
// here.
void TStgStorage::RequireHandle() const {
    if (!HasHandle()) fail(QStringLiteral("The file is not a compound file; it has no storages or streams."));
}

// Builds the path from the root down, leaving out the root's empty name: child Text of storage B
// under A under the root gives 'A\B\Text'. The loop stops at the root because its m_parent is
// null.
QString TStgStorage::Describe(const QString& child) const {
    QString path = child;
    for (const TStgStorage* s = this; s && s->m_parent; s = s->m_parent.get())
        path = s->m_data->name + u'\\' + path;
    return quoted(path);
}

// Case-folded, so Text and TEXT count as the same element.
void TStgStorage::MarkOpen(const QString& name) {
    if (!m_data->open.insert(name.toCaseFolded()).second)
        fail(QStringLiteral("The element %1 is already open.").arg(Describe(name)));
}

// Erasing a name that is not in the set does nothing.
void TStgStorage::MarkClosed(const QString& name) {
    m_data->open.erase(name.toCaseFolded());
}

namespace {

// Index of a child of a read storage, letter case ignored; -1 when there is none.
int findReadChild(GsfInfile* infile, const QString& name, QString* actual = nullptr) {
    const int n = gsf_infile_num_children(infile);
    for (int i = 0; i < n; ++i) {
        const char* childName = gsf_infile_name_by_index(infile, i);
        // A child without a name is skipped rather than matched.
        if (!childName) continue;
        const QString s = QString::fromUtf8(childName);
        if (s.compare(name, Qt::CaseInsensitive) == 0) {
            // Reports the name as stored, so wrappers carry the file's letter case rather than the
            // caller's.
            if (actual) *actual = s;
            return i;
        }
    }
    return -1;
}

} // namespace

// Unlike the other lookups, a missing handle gives false instead of an error.
bool TStgStorage::ElementExists(const QString& name) const {
    if (!HasHandle()) return false;
    QString n = name;
    // Only this method strips a leading backslash; ChildStorage and ChildStream take the name as
    // given.
    if (n.startsWith(u'\\')) n.remove(0, 1);
    // For a built file, Walk relies on this to decide whether to create a missing step.
    if (m_data->node) return m_data->node->find(n) != nullptr;
    return findReadChild(m_data->infile, n) >= 0;
}

QStringList TStgStorage::ElementNames() const {
    QStringList names;
    // A built storage lists children in the order they were added; a replaced element moves to the
    // end, because builtElement removes the old one and appends the new one.
    if (m_data->node) {
        for (const auto& c : m_data->node->children)
            names << c->name;
    } else if (m_data->infile) {
        const int n = gsf_infile_num_children(m_data->infile);
        for (int i = 0; i < n; ++i)
            if (const char* s = gsf_infile_name_by_index(m_data->infile, i)) names << QString::fromUtf8(s);
    }
    return names;
}

bool TStgStorage::IsStorageElement(const QString& name) const {
    // A missing element gives false, but a missing handle raises.
    RequireHandle();
    if (m_data->node) {
        const MemNode* c = m_data->node->find(name);
        return c && c->isStorage;
    }
    const int i = findReadChild(m_data->infile, name);
    if (i < 0) return false;
    // child_by_index gives a new reference, which GRef drops on return.
    GRef child(gsf_infile_child_by_index(m_data->infile, i));
    // A child counts as a storage when it is a GsfInfile reporting a non-negative child count;
    // readElement applies the same test.
    return child.p && GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
}

namespace {

enum class ElementKind { Storage, Stream };

[[noreturn]] void failWrongKind(const QString& described, ElementKind wanted) {
    fail(wanted == ElementKind::Storage
             ? QStringLiteral("The element %1 is a stream, not a storage.").arg(described)
             : QStringLiteral("The element %1 is a storage, not a stream.").arg(described));
}

// The element `name` of a file being built: found, or created (replacing an element of that name
// when the mode allows it), with the refusals of both ways.
MemNode* builtElement(TStgStorageData& parent, const QString& name, const QString& described, unsigned mode,
                      bool create, ElementKind kind) {
    MemNode* existing = parent.node->find(name);
    // Opening: the element must exist with the wanted kind, and asking for write access needs a
    // writable parent.
    if (!create) {
        if (!existing) fail(QStringLiteral("The compound file has no element %1.").arg(described));
        if (existing->isStorage != (kind == ElementKind::Storage)) failWrongKind(described, kind);
        // E.g. ChildStream(name, stgReadWrite, false) in a built storage opened without write
        // access fails here, even though the element exists.
        if ((mode & stgReadWrite) && !parent.writable)
            fail(QStringLiteral("The storage %1 was opened for reading only.").arg(described));
        return existing;
    }
    // Creation always needs a writable parent, whatever mode says.
    if (!parent.writable) fail(QStringLiteral("The storage %1 was opened for reading only.").arg(described));
    if (existing) {
        if (!(mode & stgCreate)) fail(QStringLiteral("The element %1 already exists.").arg(described));
        // Replacement is refused while a wrapper for the old element lives, because removing it
        // would free the MemNode that wrapper points to.
        if (parent.open.count(name.toCaseFolded()))
            fail(QStringLiteral("The element %1 is already open.").arg(described));
        // The old element and all its children are discarded; the new one goes to the end of the
        // list.
        parent.node->remove(existing);
    }
    auto node = std::make_unique<MemNode>();
    node->name = name;
    node->isStorage = kind == ElementKind::Storage;
    // children holds unique_ptrs, so the returned pointer stays valid when more children are
    // appended; only remove() invalidates it.
    parent.node->children.push_back(std::move(node));
    return parent.node->children.back().get();
}

// The child `name` of a file read from disk, as a new reference, and its name as stored.
GRef readElement(const TStgStorageData& parent, const QString& name, const QString& described, unsigned mode,
                 bool create, ElementKind kind, QString& actual) {
    // A file from disk is never writable: any create or write request fails before the lookup.
    if (create || (mode & stgReadWrite))
        fail(QStringLiteral("The file %1 was opened for reading only.").arg(quoted(parent.readFile->path)));
    // actual receives the stored name, later used for the wrapper's Name and its entry in the open
    // set.
    const int i = findReadChild(parent.infile, name, &actual);
    if (i < 0) fail(QStringLiteral("The compound file has no element %1.").arg(described));
    GRef child(gsf_infile_child_by_index(parent.infile, i));
    if (!child.p)
        fail(QStringLiteral("The element %1 of the file %2 is damaged.")
                 .arg(described, quoted(parent.readFile->path)));
    const bool isStorage = GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
    // A storage asked for as a stream, or the reverse, fails here and GRef drops the reference.
    if (isStorage != (kind == ElementKind::Storage)) failWrongKind(described, kind);
    return child;
}

} // namespace

// Resolves the child, fills a new data block sharing the same file, registers the name as open,
// then builds a wrapper that holds this storage as its parent.
std::shared_ptr<TStgStorage> TStgStorage::ChildStorage(const QString& name, unsigned mode, bool create) {
    RequireHandle();
    auto data = std::make_unique<TStgStorageData>();
    const QString described = Describe(name);
    if (m_data->node) {
        MemNode* node = builtElement(*m_data, name, described, mode, create, ElementKind::Storage);
        data->name = node->name;
        data->writeFile = m_data->writeFile;
        data->node = node;
        // Writable when created, or when write access was asked and granted; builtElement has
        // already refused write access under a read-only parent.
        data->writable = create || (mode & stgReadWrite);
    } else {
        GRef child = readElement(*m_data, name, described, mode, create, ElementKind::Storage, data->name);
        data->readFile = m_data->readFile;
        // The reference moves into data->infile and is freed by TStgStorageData's destructor.
        data->infile = GSF_INFILE(child.release());
    }
    // Registered under the stored name, which the child's destructor passes to MarkClosed.
    MarkOpen(data->name);
    // If building the wrapper throws, the entry is removed again; otherwise the element would stay
    // locked.
    try {
        return std::make_shared<TStgStorage>(Token{}, std::move(data), shared_from_this());
    } catch (...) {
        MarkClosed(name);
        throw;
    }
}

std::unique_ptr<TStgStream> TStgStorage::ChildStream(const QString& name, unsigned mode, bool create) {
    RequireHandle();
    auto data = std::make_unique<TStgStreamData>();
    const QString described = Describe(name);
    if (m_data->node) {
        MemNode* node = builtElement(*m_data, name, described, mode, create, ElementKind::Stream);
        data->name = node->name;
        data->writeFile = m_data->writeFile;
        data->node = node;
        data->writable = create || (mode & stgReadWrite);
    } else {
        GRef child = readElement(*m_data, name, described, mode, create, ElementKind::Stream, data->name);
        // Every byte of a stream lies in its own sector of the file, so a stream longer than
        // the file is a damaged directory entry (or a loop in the sector chain).
        const gsf_off_t size = gsf_input_size(GSF_INPUT(child.p));
        // E.g. a 4096-byte file whose directory claims a 10000-byte stream is refused here, so
        // later reads can size buffers from Size().
        if (size < 0 || size > m_data->readFile->size)
            fail(QStringLiteral("The element %1 of the file %2 is damaged: it claims %3 bytes.")
                     .arg(described, quoted(m_data->readFile->path))
                     .arg(static_cast<qint64>(size)));
        data->readFile = m_data->readFile;
        data->input = GSF_INPUT(child.release());
    }
    MarkOpen(data->name);
    try {
        // make_shared cannot reach the private constructor, hence the plain new.
        return std::unique_ptr<TStgStream>(new TStgStream(std::move(data), shared_from_this()));
    } catch (...) {
        MarkClosed(name);
        throw;
    }
}

// Each step replaces current with its child, so the result keeps the whole chain alive through
// parent pointers and every storage on the way stays marked open. While something opened below A
// lives, opening A again from the same parent therefore fails. An empty list returns this storage
// itself.
std::shared_ptr<TStgStorage> TStgStorage::Walk(const QStringList& storages, unsigned mode,
                                               bool createMissing) {
    std::shared_ptr<TStgStorage> current = shared_from_this();
    for (const QString& name : storages) {
        // A missing step is created with write access added to mode; an existing one is opened
        // with mode unchanged.
        const bool create = createMissing && !current->ElementExists(name);
        current = current->ChildStorage(name, create ? (mode | stgReadWrite) : mode, create);
    }
    return current;
}

std::shared_ptr<TStgStorage> TStgStorage::OpenStorage(const QString& path) {
    // Read-only and creating nothing; this also works on a built file, since builtElement checks
    // write access only when it is asked for.
    return OpenStoragePath(path, stgRead, false);
}

std::unique_ptr<TStgStream> TStgStorage::OpenStream(const QString& path) {
    return OpenStreamPath(path, stgRead, false);
}

std::shared_ptr<TStgStorage> TStgStorage::OpenStoragePath(const QString& path, unsigned mode,
                                                          bool createMissing) {
    // Names are checked before the handle, so a bad path raises EStgNameException even on a root
    // without a handle.
    const QStringList parts = SplitStgPath(path);
    RequireHandle();
    return Walk(parts, mode, createMissing);
}

std::unique_ptr<TStgStream> TStgStorage::OpenStreamPath(const QString& path, unsigned mode,
                                                        bool createMissing) {
    QStringList parts = SplitStgPath(path);
    RequireHandle();
    // The last piece names the stream; the pieces before it are storages.
    const QString last = parts.takeLast();
    auto storage = Walk(parts, mode, createMissing);
    const bool create = createMissing && !storage->ElementExists(last);
    return storage->ChildStream(last, create ? (mode | stgReadWrite) : mode, create);
}

std::shared_ptr<TStgStorage> TStgStorage::CreateStorage(const QString& path, bool replace) {
    QStringList parts = SplitStgPath(path);
    RequireHandle();
    const QString last = parts.takeLast();
    // Storages on the way are opened when they exist: replacing them would destroy their
    // other elements.
    auto storage = Walk(parts, stgReadWrite, true);
    // Since create is true, an existing last element is either replaced (stgCreate) or an error;
    // in a file from disk, readElement refuses both.
    return storage->ChildStorage(last, stgReadWrite | (replace ? stgCreate : 0u), true);
}

std::unique_ptr<TStgStream> TStgStorage::CreateStream(const QString& path, bool replace) {
    QStringList parts = SplitStgPath(path);
    RequireHandle();
    const QString last = parts.takeLast();
    auto storage = Walk(parts, stgReadWrite, true);
    return storage->ChildStream(last, stgReadWrite | (replace ? stgCreate : 0u), true);
}

namespace {

// Depth first: a storage child's subtree is written before that child is closed, and siblings go
// in the order they were added. path is used only in messages.
void writeTree(GsfOutfile* dir, const MemNode& node, const QString& path) {
    for (const auto& child : node.children) {
        const std::string name = child->name.toStdString();
        // libgsf receives the name as the UTF-8 bytes toStdString produces.
        GRef out(gsf_outfile_new_child(dir, name.c_str(), child->isStorage));
        if (!out.p)
            fail(QStringLiteral("Cannot write the element %1 of %2.").arg(quoted(child->name), quoted(path)));
        GsfOutput* output = GSF_OUTPUT(out.p);
        if (child->isStorage) {
            writeTree(GSF_OUTFILE(out.p), *child, path);
        } else {
            // Chunks keep a single write below the library's size type on any platform.
            const std::string& d = child->data;
            for (std::size_t at = 0; at < d.size();) {
                // Chunks of 1 << 24 bytes: a stream of 40 MiB is written as 16, 16 and 8 MiB.
                const std::size_t n = std::min<std::size_t>(d.size() - at, std::size_t{1} << 24);
                // A failed write stops the loop; the close and error check below then report it.
                if (!gsf_output_write(output, n, reinterpret_cast<const guint8*>(d.data() + at))) break;
                at += n;
            }
        }
        // The child is closed even after a failed write so the error surfaces; the exception then
        // stops later siblings from being written.
        const bool closed = gsf_output_close(output);
        if (!closed || gsf_output_error(output)) {
            const GError* err = gsf_output_error(output);
            fail(QStringLiteral("Cannot write %1: %2")
                     .arg(quoted(path), err && err->message ? QString::fromUtf8(err->message)
                                                            : QStringLiteral("write error")));
        }
    }
}

// Writes the whole tree to `path`, replacing its content.
void writeFile(const WrittenFile& file) {
    initGsf();
    const QByteArray native = QFile::encodeName(file.path);
    FILE* f = nullptr;
    // With a descriptor, the file is emptied and rewound before duplication; if any of these steps
    // fails, fd stays -1 and that step's errno is reported below.
    if (file.fd >= 0) {
        // A copy of the descriptor, so that closing the stream leaves the caller's open.
        const int fd = ::ftruncate(file.fd, 0) == 0 && ::lseek(file.fd, 0, SEEK_SET) == 0
                           ? ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0)
                           : -1;
        // When fdopen fails, the duplicate is closed here, since no FILE owns it yet.
        if (fd >= 0 && !(f = ::fdopen(fd, "wb"))) ::close(fd);
    } else {
        // "wb" creates the file or truncates an existing one.
        f = std::fopen(native.constData(), "wb");
    }
    if (!f) fail(QStringLiteral("Cannot create the file %1: %2").arg(quoted(file.path), errnoText(errno)));
    // Closes the FILE on any exception thrown below; it is disarmed just before the explicit
    // fclose so that fclose's result can be checked.
    struct FileCloser {
        FILE* f;
        ~FileCloser() {
            if (f) std::fclose(f);
        }
    } closer{f};
    {
        // keep_open is TRUE, so closing the sink leaves f open for the flush and fclose below;
        // native is only the name libgsf reports.
        GRef sink(gsf_output_stdio_new_FILE(native.constData(), f, TRUE));
        if (!sink.p) fail(QStringLiteral("Cannot write the file %1.").arg(quoted(file.path)));
        GRef ole(gsf_outfile_msole_new(GSF_OUTPUT(sink.p)));
        if (!ole.p) fail(QStringLiteral("Cannot write the file %1.").arg(quoted(file.path)));
        writeTree(GSF_OUTFILE(ole.p), file.root, file.path);
        const bool okOle = gsf_output_close(GSF_OUTPUT(ole.p));
        // Closing the compound file closes its sink as well.
        const bool okSink = gsf_output_is_closed(GSF_OUTPUT(sink.p)) || gsf_output_close(GSF_OUTPUT(sink.p));
        if (!okOle || !okSink || std::ferror(f)) {
            // The sink's error is preferred; with no GError at all, the current errno is used, or
            // EIO when errno is 0.
            const GError* err = gsf_output_error(GSF_OUTPUT(sink.p));
            if (!err) err = gsf_output_error(GSF_OUTPUT(ole.p));
            fail(QStringLiteral("Cannot write the file %1: %2")
                     .arg(quoted(file.path), err && err->message ? QString::fromUtf8(err->message)
                                                                 : errnoText(errno ? errno : EIO)));
        }
    }
    // Durability is the saver's business (it syncs before renaming); here the bytes only have
    // to leave our buffers, so that a full disk is reported now.
    if (std::fflush(f) != 0)
        fail(QStringLiteral("Cannot write the file %1: %2").arg(quoted(file.path), errnoText(errno)));
    // From here the FILE is closed explicitly, so the guard must not close it again.
    closer.f = nullptr;
    if (std::fclose(f) != 0)
        fail(QStringLiteral("Cannot write the file %1: %2").arg(quoted(file.path), errnoText(errno)));
}

} // namespace

// Only the root of a built file writes; sub-storages and roots of read files return without
// effect, though all need a handle. Each call rewrites the whole file from the current tree.
void TStgStorage::Commit() {
    RequireHandle();
    if (m_parent || !m_data->writeFile) return;
    writeFile(*m_data->writeFile);
}

// ---------------------------------------------------------------------------------------------
// Files

std::shared_ptr<TStgStorage> CreateStorageFile(const QString& fileName) {
    // Unlike OpenStorageFile, an empty name is an error here.
    if (fileName.isEmpty()) fail(QStringLiteral("Cannot create a compound file without a name."));
    auto data = std::make_unique<TStgStorageData>();
    data->writeFile = std::make_shared<WrittenFile>();
    data->writeFile->path = fileName;
    data->writeFile->root.isStorage = true;
    data->node = &data->writeFile->root;
    data->writable = true;
    auto root = std::make_shared<TStgStorage>(TStgStorage::Token{}, std::move(data), nullptr);
    // Writes the empty tree at once, so the file exists, or the error is raised, before the caller
    // adds anything.
    root->Commit();
    return root;
}

// Nothing is written until Commit; the descriptor is not owned here, and writeFile only duplicates
// it.
std::shared_ptr<TStgStorage> CreateStorageFileIn(int fd, const QString& fileName) {
    if (fd < 0)
        fail(QStringLiteral("Cannot create the compound file %1: it is not open.").arg(quoted(fileName)));
    auto data = std::make_unique<TStgStorageData>();
    data->writeFile = std::make_shared<WrittenFile>();
    data->writeFile->path = fileName;
    data->writeFile->fd = fd;
    data->writeFile->root.isStorage = true;
    data->node = &data->writeFile->root;
    data->writable = true;
    return std::make_shared<TStgStorage>(TStgStorage::Token{}, std::move(data), nullptr);
}

bool IsStorageFile(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(fileName);
    // Only a regular file: a pipe or device could block or never end.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular compound file passes.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kHeaderSize)
        return false;
    // O_NONBLOCK keeps the open from waiting should the path have turned into a FIFO since the
    // stat.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    unsigned char head[sizeof kSignature] = {};
    // A short read, including -1 on error, gives false.
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

// When IsStorageFile is false, the data block stays empty and the result is a root without a
// handle rather than an error.
std::shared_ptr<TStgStorage> OpenStorageFile(const QString& fileName) {
    auto data = std::make_unique<TStgStorageData>();
    if (IsStorageFile(fileName)) {
        initGsf();
        const QByteArray native = QFile::encodeName(fileName);
        GError* err = nullptr;
        GRef input(gsf_input_stdio_new(native.constData(), &err));
        if (!input.p)
            fail(QStringLiteral("Cannot open the file %1: %2")
                     .arg(quoted(fileName), gerrorText(err, "cannot read")));
        // GLib requires the GError pointer to be null when passed in.
        err = nullptr;
        GsfInfile* infile = gsf_infile_msole_new(GSF_INPUT(input.p), &err);
        if (!infile)
            fail(QStringLiteral("The file %1 is damaged: %2")
                     .arg(quoted(fileName), gerrorText(err, "it is not a readable compound file")));
        data->readFile = std::make_shared<ReadFile>();
        data->readFile->path = fileName;
        // Taken from the raw input, i.e. the file's size, which bounds every stream in
        // ChildStream.
        data->readFile->size = gsf_input_size(GSF_INPUT(input.p));
        // The reference from gsf_infile_msole_new now belongs to data and is dropped with it.
        data->infile = infile;
    }
    return std::make_shared<TStgStorage>(TStgStorage::Token{}, std::move(data), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Stream

TStgStream::TStgStream() : m_data(std::make_unique<TStgStreamData>()) {
    // Open as a device even without a handle, so reads and writes reach readData and writeData and
    // return 0.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TStgStream::TStgStream(std::unique_ptr<TStgStreamData> data, std::shared_ptr<TStgStorage> storage)
    : m_data(std::move(data)), m_storage(std::move(storage)) {
    // A read-only stream opens the device ReadOnly, so QIODevice::write refuses it before
    // writeData; Write checks writable earlier to raise a specific message.
    QIODevice::open((m_data->writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered);
}

TStgStream::~TStgStream() {
    // Frees the name in the storage's open set; m_storage is null only for a stream without a
    // handle.
    if (m_storage) m_storage->MarkClosed(m_data->name);
}

bool TStgStream::HasHandle() const {
    return m_data->input || m_data->node;
}

QString TStgStream::Name() const {
    return m_data->name;
}

std::int64_t TStgStream::Size() const {
    if (m_data->node) return static_cast<std::int64_t>(m_data->node->data.size());
    if (m_data->input) return gsf_input_size(m_data->input);
    return 0;
}

qint64 TStgStream::size() const {
    return Size();
}

// Keeps m_pos, which ReadAt and WriteAt use, in step with QIODevice's position. A position past
// the end is accepted: reads there return 0, and writes fill the gap with zeros.
bool TStgStream::seek(qint64 pos) {
    if (pos < 0) return false;
    QIODevice::seek(pos);
    m_pos = pos;
    return true;
}

// Reads from m_pos; QIODevice calls this through read() after seek has aligned both positions.
// E.g. size 10, m_pos 8, count 5 gives n = 2.
std::int64_t TStgStream::ReadAt(char* out, std::int64_t count) {
    if (!HasHandle() || count <= 0) return 0;
    const std::int64_t size = Size();
    if (m_pos >= size) return 0;
    const std::int64_t n = std::min(count, size - m_pos);
    if (m_data->node) {
        std::memcpy(out, m_data->node->data.data() + m_pos, static_cast<std::size_t>(n));
    } else {
        // Seeks before each read, as the GsfInput's own position may differ from m_pos after seeks
        // on this device.
        if (gsf_input_seek(m_data->input, m_pos, G_SEEK_SET) ||
            !gsf_input_read(m_data->input, static_cast<std::size_t>(n), reinterpret_cast<guint8*>(out)))
            fail(QStringLiteral("The stream %1 of the file %2 is damaged and cannot be read.")
                     .arg(quoted(m_data->name), quoted(m_data->readFile->path)));
    }
    m_pos += n;
    return n;
}

std::int64_t TStgStream::WriteAt(const char* in, std::int64_t count) {
    if (!HasHandle() || count <= 0) return 0;
    if (!m_data->writable)
        fail(QStringLiteral("The stream %1 was opened for reading only.").arg(quoted(m_data->name)));
    // Written as a subtraction so m_pos + count cannot overflow; with m_pos at kMaxStreamSize -
    // 10, count may be at most 10.
    if (count > kMaxStreamSize - m_pos)
        fail(QStringLiteral("The stream %1 cannot grow beyond %2 bytes.")
                 .arg(quoted(m_data->name))
                 .arg(kMaxStreamSize));
    // Only built streams can be writable, so node is set whenever the writable check has passed.
    std::string& d = m_data->node->data;
    const auto end = static_cast<std::size_t>(m_pos + count);
    // Writing past the end fills the gap with zero bytes: m_pos 100 on a 40-byte stream leaves
    // bytes 40 to 99 zero.
    if (d.size() < end) d.resize(end, '\0');
    std::memcpy(d.data() + m_pos, in, static_cast<std::size_t>(count));
    m_pos += count;
    return count;
}

// Turns exceptions into Qt's -1, with the message kept in errorString, so QDataStream and
// QTextStream see a failure instead of an exception.
qint64 TStgStream::readData(char* data, qint64 maxSize) {
    try {
        return ReadAt(data, maxSize);
    } catch (const std::exception& e) {
        setErrorString(QString::fromStdString(e.what()));
        return -1;
    }
}

qint64 TStgStream::writeData(const char* data, qint64 maxSize) {
    try {
        return WriteAt(data, maxSize);
    } catch (const std::exception& e) {
        setErrorString(QString::fromStdString(e.what()));
        return -1;
    }
}

std::int64_t TStgStream::Read(void* buffer, std::int64_t count) {
    if (!HasHandle() || count <= 0) return 0;
    // Goes through QIODevice::read so its position advances along with m_pos; a -1 there becomes
    // EStgError again, carrying the message readData stored.
    const qint64 n = read(static_cast<char*>(buffer), count);
    if (n < 0) throw EStgError(errorString().toStdString());
    return n;
}

std::int64_t TStgStream::Write(const void* buffer, std::int64_t count) {
    if (!HasHandle() || count <= 0) return 0;
    if (!m_data->writable)
        fail(QStringLiteral("The stream %1 was opened for reading only.").arg(quoted(m_data->name)));
    const qint64 n = write(static_cast<const char*>(buffer), count);
    if (n < 0) throw EStgError(errorString().toStdString());
    return n;
}

// E.g. Seek(-4, soEnd) on a 10-byte stream moves to 6; a target before 0 or past kMaxStreamSize
// raises instead of being clamped.
std::int64_t TStgStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    if (!HasHandle()) return 0;
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = m_pos;
        break;
    case TSeekOrigin::soEnd:
        base = Size();
        break;
    }
    // Neither side can overflow: base + offset is formed only for negative offsets, and the upper
    // bound is compared by subtraction.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > kMaxStreamSize - base))
        fail(QStringLiteral("Cannot move to offset %1 of the stream %2.")
                 .arg(offset)
                 .arg(quoted(m_data->name)));
    seek(base + offset);
    return m_pos;
}

// Leaves m_pos alone: after shrinking, a read at an old position past the new end returns 0, and a
// write there extends the stream again with zeros.
void TStgStream::SetSize(std::int64_t size) {
    if (!HasHandle()) return;
    if (!m_data->writable)
        fail(QStringLiteral("The stream %1 was opened for reading only.").arg(quoted(m_data->name)));
    if (size < 0 || size > kMaxStreamSize)
        fail(QStringLiteral("Cannot give the stream %1 a size of %2 bytes.")
                 .arg(quoted(m_data->name))
                 .arg(size));
    m_data->node->data.resize(static_cast<std::size_t>(size), '\0');
}

std::string TStgStream::ReadAllBytes() {
    std::string out;
    if (!HasHandle()) return out;
    // Rewinds first, so the result does not depend on the current position; the position ends
    // after the last byte read.
    Seek(0, TSeekOrigin::soBeginning);
    // The size is bounded by the file's size (checked on open), so the buffer is made at once
    // and filled in large reads, which the library serves straight from the file.
    out.resize(static_cast<std::size_t>(Size()));
    std::size_t at = 0;
    while (at < out.size()) {
        const std::int64_t n =
            Read(out.data() + at,
                 static_cast<std::int64_t>(std::min<std::size_t>(out.size() - at, std::size_t{1} << 24)));
        // A zero read ends the loop early, and the string is cut to what was actually read.
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    out.resize(at);
    return out;
}

void TStgStream::WriteBytes(std::string_view bytes) {
    if (bytes.empty()) return;
    // Writes everything in one call; a short count from QIODevice becomes an EStgError.
    const std::int64_t n = Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (n != static_cast<std::int64_t>(bytes.size()))
        fail(QStringLiteral("Cannot write the stream %1.").arg(quoted(Name())));
}

} // namespace quill::project
