#pragma once
// The program's layer over compound files (Compound File Binary documents): storages (folders)
// and streams (byte sequences) addressed by paths with "\" as separator.
//
// Two kinds of files exist. A file opened with OpenStorageFile is read straight from disk and
// cannot be changed. A file made with CreateStorageFile is built in memory and written out as a
// whole by Commit() of its root storage: data reach the disk only then.
//
// Names are checked by our own rules and looked up without regard to letter case before the
// compound-file library sees them, because the library compares exactly and would silently
// shorten a long name.
//
// Lifetime: a stream keeps the storage it was opened from alive, and a sub-storage keeps its
// parent alive (shared ownership), so the root lives until the last stream or sub-storage
// opened from it is gone. Every element can be open only once at a time (exclusive sharing);
// opening it a second time while a wrapper for it lives fails.

#include "markup/StoredText.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quill::project {

// An invalid storage or stream name; raised before the file is touched.
class EStgNameException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any failure of the compound file itself: a missing or already existing element, a damaged
// file, a sharing violation, a disk error. The message says which element and why.
class EStgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Access flags of opened and created elements. Exclusive sharing is always on.
enum TStgMode : unsigned {
    stgRead = 0x0,
    stgReadWrite = 0x2,
    stgCreate = 0x1000, // replace an existing element of the same name
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Throws EStgNameException when `name` breaks a naming rule (too long, empty, forbidden
// characters). One element only: "\" is a separator, never part of a name.
void CheckStgName(const QString& name);

// Splits a path at "\" after dropping one leading "\"; every piece is checked by CheckStgName.
QStringList SplitStgPath(const QString& path);

class TStgStream;
struct TStgStorageData;
struct TStgStreamData;

class TStgStorage : public std::enable_shared_from_this<TStgStorage> {
public:
    ~TStgStorage();
    TStgStorage(const TStgStorage&) = delete;
    TStgStorage& operator=(const TStgStorage&) = delete;

    // False for the wrapper OpenStorageFile gives for a file that is not a compound file.
    bool HasHandle() const;
    // The element's own name; empty for a file's root.
    QString Name() const;
    const std::shared_ptr<TStgStorage>& Parent() const { return m_parent; }

    std::shared_ptr<TStgStorage> OpenStorage(const QString& path);
    std::unique_ptr<TStgStream> OpenStream(const QString& path);
    // With createMissing, an element along the path that does not exist is created instead.
    std::shared_ptr<TStgStorage> OpenStoragePath(const QString& path, unsigned mode, bool createMissing);
    std::unique_ptr<TStgStream> OpenStreamPath(const QString& path, unsigned mode, bool createMissing);
    // Creates every storage along the path (existing ones are opened, the last one replaced
    // when `replace` is set, otherwise an existing last element is an error).
    std::shared_ptr<TStgStorage> CreateStorage(const QString& path, bool replace);
    std::unique_ptr<TStgStream> CreateStream(const QString& path, bool replace);

    // Whether this storage holds an element of that name, letter case ignored; one leading "\"
    // is dropped.
    bool ElementExists(const QString& name) const;
    // Names of the elements directly in this storage, in the file's order.
    QStringList ElementNames() const;
    bool IsStorageElement(const QString& name) const;

    // Writes a created file to disk (on the root; on a sub-storage there is nothing to do, as
    // its content goes out with the root). Errors raise EStgError.
    void Commit();

private:
    friend class TStgStream;
    friend std::shared_ptr<TStgStorage> CreateStorageFile(const QString& fileName);
    friend std::shared_ptr<TStgStorage> CreateStorageFileIn(int fd, const QString& fileName);
    friend std::shared_ptr<TStgStorage> OpenStorageFile(const QString& fileName);
    struct Token {};

public:
    TStgStorage(Token, std::unique_ptr<TStgStorageData> data, std::shared_ptr<TStgStorage> parent);

private:
    void RequireHandle() const;
    // One step below this storage: open or create a child storage or stream.
    std::shared_ptr<TStgStorage> ChildStorage(const QString& name, unsigned mode, bool create);
    std::unique_ptr<TStgStream> ChildStream(const QString& name, unsigned mode, bool create);
    std::shared_ptr<TStgStorage> Walk(const QStringList& storages, unsigned mode, bool createMissing);
    void MarkOpen(const QString& name);
    void MarkClosed(const QString& name);
    QString Describe(const QString& child) const;

    std::unique_ptr<TStgStorageData> m_data;
    std::shared_ptr<TStgStorage> m_parent;
};

// A stream of a compound file. It is a QIODevice (open from the start, unbuffered, random
// access), so Qt's text and data streams work on it; the named operations below raise EStgError
// where the QIODevice ones report -1.
class TStgStream : public QIODevice {
    Q_OBJECT
public:
    // A stream without handle: reads and writes give 0, other operations do nothing.
    TStgStream();
    ~TStgStream() override;

    bool HasHandle() const;
    QString Name() const;
    const std::shared_ptr<TStgStorage>& Storage() const { return m_storage; }

    std::int64_t Read(void* buffer, std::int64_t count);
    std::int64_t Write(const void* buffer, std::int64_t count);
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    void SetSize(std::int64_t size);
    std::int64_t Size() const;

    // The whole stream from its start as bytes. Memory grows with the data actually read, never
    // with a size the file merely claims.
    std::string ReadAllBytes();
    // Writes the bytes at the current position.
    void WriteBytes(std::string_view bytes);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    friend class TStgStorage;
    TStgStream(std::unique_ptr<TStgStreamData> data, std::shared_ptr<TStgStorage> storage);
    std::int64_t ReadAt(char* data, std::int64_t count);
    std::int64_t WriteAt(const char* data, std::int64_t count);

    std::unique_ptr<TStgStreamData> m_data;
    std::shared_ptr<TStgStorage> m_storage;
    std::int64_t m_pos = 0;
};

// Creates a compound file, replacing any file of that name, and returns its (writable) root.
// The empty document is on disk at once; the content follows on Commit().
std::shared_ptr<TStgStorage> CreateStorageFile(const QString& fileName);
// A compound file built in memory and written by Commit() into the open descriptor `fd` (a safe
// save's temporary file; the caller keeps and closes it), from its start, replacing what it held.
// Messages name `fileName`, the file the content is meant for.
std::shared_ptr<TStgStorage> CreateStorageFileIn(int fd, const QString& fileName);
// False for an empty name, a missing file or anything but a regular file starting with the
// compound-file signature.
bool IsStorageFile(const QString& fileName);
// Opens an existing compound file for reading. A name that is empty or not a storage file gives
// a root without handle; a file with the signature that cannot be read raises EStgError.
std::shared_ptr<TStgStorage> OpenStorageFile(const QString& fileName);

// Text streams are written and read as stored-text lines (markup/StoredText.h).
using markup::StoredLinesToText;
using markup::TextToStoredLines;

} // namespace quill::project
