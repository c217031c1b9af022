#pragma once
// Saving without ever destroying the previous file, and keeping two running copies of the
// program from working on the same file at once.

#include <QLockFile>
#include <QString>
#include <memory>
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

// Advisory lock on a file, held while the file is read or written. The lock is the file
// "<name>.lock" beside it (QLockFile: it carries the holder's process id, so a lock left behind by
// a crashed program is taken over). Within `timeoutMs` milliseconds the lock must be free, else
// EFileLocked. In a folder where no lock file can be made (read-only media) reading goes on
// without a lock; `forWriting` turns that case into an error as well.
class TFileLock {
public:
    TFileLock(const QString& fileName, int timeoutMs, bool forWriting);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool IsLocked() const;
    static QString LockFileName(const QString& fileName);

private:
    std::unique_ptr<QLockFile> m_lock;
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
