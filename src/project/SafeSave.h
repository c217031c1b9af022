#pragma once
// Saving without ever destroying the previous file, and keeping two running copies of the
// program from working on the same file at once. Every file the program or the batch tool
// writes goes through here: projects (TSafeSave with the compound-file writer) and outputs such
// as PNG, SVG and PDF (WriteFileAtomically).

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace quill::project {

// A file is in use by another running program (or by another part of this one).
class EFileLocked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the save itself: the temporary file, a write, or the final rename. The message
// names the file being saved, never the temporary file.
class ESaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file a name really stands for: every symbolic link along the chain is followed (relative
// links from their own folder), so that saving replaces the real file and leaves the links.
// A link to a file that does not exist yet gives the name the file will have.
QString ResolvedSaveTarget(const QString& fileName);

// Advisory lock (flock, exclusive) on an existing file, held while the file is read or written.
// Saving never writes into the file itself (it renames a complete new file over it), so the lock
// is about order, not bytes: while one program reads or saves a file, another one waits up to
// `timeoutMs` milliseconds and then gets EFileLocked. A save that finished while we waited has
// put a new file under the name; the lock is then taken again on that one. A file that does not
// exist yet has nothing to lock; a crashed holder's lock goes away with its process.
class TFileLock {
public:
    TFileLock(const QString& fileName, int timeoutMs);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class TSaveDevice;

// One save of `fileName`. The content goes to a temporary file in the target's folder: an
// anonymous one (O_TMPFILE) where the file system has them, so that a killed save leaves
// nothing behind, else a hidden ".NAME.save-XXXXXX" next to the target; such names left by
// writers that are gone are removed when the next save of that name starts. Commit() puts the
// content in place with one rename, after the data reached the disk. Until then, and whenever the
// save fails or is abandoned, the previous file stays as it was and the temporary file is gone.
// The target's lock is held from construction to destruction.
//
// A file-size limit (RLIMIT_FSIZE) makes writes fail with "File too large" instead of killing
// the program: the first TSafeSave ignores SIGXFSZ unless the program handles it itself.
class TSafeSave {
public:
    TSafeSave(const QString& fileName, int lockTimeoutMs);
    ~TSafeSave();
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    // The name as given, for messages.
    const QString& FileName() const { return m_fileName; }
    // The file that Commit() replaces (links resolved).
    const QString& TargetName() const { return m_target; }
    // The temporary file, open for writing, for writers that take a descriptor. Owned here.
    int Descriptor() const { return m_fd; }
    // The temporary file as a device for writers that take one (images, PDF, SVG, text). Every
    // write is checked; the first failure sticks and fails Commit().
    QIODevice& Device();
    // Flushes the device, syncs the temporary file, renames it over the target and syncs the
    // folder. Errors raise ESaveError and leave the previous file in place.
    void Commit();

private:
    [[noreturn]] void Fail(int code) const;

    QString m_fileName;
    QString m_target;
    QByteArray m_targetNative; // the system's bytes: a name need not be UTF-8
    TFileLock m_lock;
    int m_fd = -1;
    bool m_anonymous = false;
    QByteArray m_tempName; // a named temporary file, or the name an anonymous one got at the end
    std::unique_ptr<TSaveDevice> m_device;
    bool m_committed = false;
};

// Writes a whole file through a TSafeSave: `write` puts the content on the device and throws
// (any std::exception) when it cannot; a failed write of the device is caught as well. On any
// failure the previous file is intact, no temporary file remains and ESaveError (or the
// writer's exception) says why, naming `fileName`.
void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write,
                         int lockTimeoutMs = 3000);
void WriteFileAtomically(const QString& fileName, std::string_view bytes, int lockTimeoutMs = 3000);

} // namespace quill::project
