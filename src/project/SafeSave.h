#pragma once
// Saving without ever destroying the previous file, and keeping two running copies of the
// program from working on the same file at once.

#include <QString>
#include <stdexcept>

namespace quill::project {

// A file is in use by another running program (or by another part of this one).
class EFileLocked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the save itself: the temporary file or the final rename.
class ESaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Advisory lock (flock, exclusive) on an existing file, held while the file is read or written.
// Saving never writes into the file itself (it renames a complete new file over it), so the lock
// is about order, not bytes: while one program reads or saves a file, another one waits up to
// `timeoutMs` milliseconds and then gets EFileLocked. A file that does not exist yet has nothing
// to lock; a crashed holder's lock goes away with its process.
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

// One save of `fileName`: the content goes to TempFileName() (a new file in the same folder),
// and Commit() puts it in place with one rename, after the data reached the disk. Until then,
// and whenever the save fails or is abandoned, the previous file stays as it was and the
// temporary file is removed. The target's lock is held from construction to destruction.
class TSafeSave {
public:
    TSafeSave(const QString& fileName, int lockTimeoutMs);
    ~TSafeSave();
    TSafeSave(const TSafeSave&) = delete;
    TSafeSave& operator=(const TSafeSave&) = delete;

    const QString& FileName() const { return m_fileName; }
    const QString& TempFileName() const { return m_tempName; }
    // Syncs the temporary file, renames it over the target and syncs the folder. Errors raise
    // ESaveError and leave the previous file in place.
    void Commit();

private:
    QString m_fileName;
    QString m_tempName;
    TFileLock m_lock;
    bool m_committed = false;
};

} // namespace quill::project
