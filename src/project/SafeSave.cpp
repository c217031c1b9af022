#include "project/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quill::project {

namespace {

QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void saveFail(const QString& message) {
    throw ESaveError(message.toStdString());
}

// Where the bytes of `fileName` really live: a link is followed so that saving replaces the
// file it points to, not the link.
QString resolvedTarget(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) return target;
    }
    return info.absoluteFilePath();
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the rename itself already happened
    ::close(fd);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFileLock::TFileLock(const QString& fileName, int timeoutMs) {
    const QByteArray native = QFile::encodeName(resolvedTarget(fileName));
    // Non-blocking open: a pipe with the name must not hang us; only regular files are locked.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EINTR) continue;
        if ((code != EWOULDBLOCK && code != EAGAIN) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            if (code != EWOULDBLOCK && code != EAGAIN) return; // a file system without locks
            throw EFileLocked(
                QStringLiteral("The file %1 is in use by another program. Try again when it is closed.")
                    .arg(quoted(fileName))
                    .toStdString());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_fd = fd;
}

TFileLock::~TFileLock() {
    if (m_fd >= 0) ::close(m_fd); // closing the descriptor lets go of the lock
}

// ---------------------------------------------------------------------------------------------

TSafeSave::TSafeSave(const QString& fileName, int lockTimeoutMs)
    : m_fileName(resolvedTarget(fileName)), m_lock(fileName, lockTimeoutMs) {
    const QFileInfo target(m_fileName);
    if (target.exists() && target.isDir())
        saveFail(QStringLiteral("Cannot save as %1: it is a folder.").arg(quoted(fileName)));
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                           QStringLiteral(".save-XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) saveFail(QStringLiteral("Cannot save %1: %2").arg(quoted(fileName), errnoText(errno)));
    m_tempName = QFile::decodeName(pattern);
    // The saved file keeps the permissions the old one had; a new one gets the usual ones.
    struct stat st {};
    const mode_t mode =
        ::stat(QFile::encodeName(m_fileName).constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    ::fchmod(fd, mode);
    ::close(fd);
}

TSafeSave::~TSafeSave() {
    if (!m_committed && !m_tempName.isEmpty()) ::unlink(QFile::encodeName(m_tempName).constData());
}

void TSafeSave::Commit() {
    const QByteArray temp = QFile::encodeName(m_tempName);
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int code = errno;
        if (fd >= 0) ::close(fd);
        saveFail(QStringLiteral("Cannot save %1: %2").arg(quoted(m_fileName), errnoText(code)));
    }
    ::close(fd);
    if (std::rename(temp.constData(), QFile::encodeName(m_fileName).constData()) != 0)
        saveFail(QStringLiteral("Cannot save %1: %2").arg(quoted(m_fileName), errnoText(errno)));
    m_committed = true;
    syncFolder(QFileInfo(m_fileName).absolutePath());
}

} // namespace quill::project
