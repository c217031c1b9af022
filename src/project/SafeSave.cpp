#include "project/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quill::project {

namespace {

// Links followed at most, as the system itself does before it gives up (ELOOP).
constexpr int kMaxLinks = 40;
// A named temporary file younger than this is never taken for a stale one: its writer may be
// between creating and locking it.
constexpr int kStaleAgeSeconds = 10;
constexpr char kTempMarker[] = ".save-";
constexpr int kTempSuffixLength = 6;

QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

QString errnoText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void saveFail(const QString& message) {
    throw ESaveError(message.toStdString());
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray baseOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The real file behind `native`, as bytes of the system (file names need not be UTF-8).
// Fails with ELOOP on a cycle or a chain longer than the system allows.
QByteArray resolveLinks(QByteArray path, int* error) {
    if (!path.startsWith('/')) {
        const QByteArray cwd = QFile::encodeName(QFileInfo(QStringLiteral(".")).absoluteFilePath());
        path = cwd + '/' + path;
    }
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(std::max<qsizetype>(st.st_size, 0) + 256, '\0');
        const ssize_t n =
            ::readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (n <= 0 || n >= target.size()) return path; // changed under us: save under the name itself
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    *error = ELOOP;
    return path;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the rename itself already happened
    ::close(fd);
}

// A write past a file-size limit must fail with EFBIG, not end the program.
void ignoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

QByteArray randomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    QByteArray s(kTempSuffixLength, 'x');
    for (char& c : s)
        c = kChars[random() % (sizeof kChars - 1)];
    return s;
}

// Temporary files of our own naming for `base` whose writer is gone (nobody holds their lock)
// are removed. Another writer's live temporary file is locked and stays.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& base) {
    const QByteArray prefix = '.' + base + kTempMarker;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + kTempSuffixLength) continue;
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleAgeSeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name: remove it while its lock is ours.
            struct stat byName {};
            if (::lstat(path.constData(), &byName) == 0 && byName.st_ino == st.st_ino &&
                byName.st_dev == st.st_dev)
                ::unlink(path.constData());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

QString ResolvedSaveTarget(const QString& fileName) {
    int error = 0;
    return QFile::decodeName(resolveLinks(QFile::encodeName(fileName), &error));
}

// A device over the temporary file: buffered, every write checked, the first failure kept.
class TSaveDevice : public QIODevice {
public:
    explicit TSaveDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    // 0 when everything so far reached the file, else the error number of the first failure.
    int Flush() {
        drain();
        return m_error;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_error) return -1;
        m_buffer.append(data, static_cast<std::size_t>(size));
        if (m_buffer.size() >= (std::size_t{1} << 16)) drain();
        return m_error ? -1 : size;
    }

private:
    void drain() {
        std::size_t at = 0;
        while (!m_error && at < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + at, m_buffer.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : ENOSPC;
                setErrorString(errnoText(m_error));
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};

// ---------------------------------------------------------------------------------------------

TFileLock::TFileLock(const QString& fileName, int timeoutMs) {
    int error = 0;
    const QByteArray native = resolveLinks(QFile::encodeName(fileName), &error);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (true) {
        // Non-blocking open: a pipe with the name must not hang us; only regular files are locked.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return;
        }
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
        // The holder may have saved while we waited: then the name stands for its new file and
        // the lock we got is on the old one, which nobody will look at again.
        struct stat current {};
        if (::stat(native.constData(), &current) == 0 && current.st_ino == locked.st_ino &&
            current.st_dev == locked.st_dev) {
            m_fd = fd;
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            throw EFileLocked(
                QStringLiteral("The file %1 keeps being replaced by another program. Try again later.")
                    .arg(quoted(fileName))
                    .toStdString());
    }
}

TFileLock::~TFileLock() {
    if (m_fd >= 0) ::close(m_fd); // closing the descriptor lets go of the lock
}

// ---------------------------------------------------------------------------------------------

TSafeSave::TSafeSave(const QString& fileName, int lockTimeoutMs)
    : m_fileName(fileName), m_lock(fileName, lockTimeoutMs) {
    ignoreFileSizeSignal();
    int error = 0;
    const QByteArray target = resolveLinks(QFile::encodeName(fileName), &error);
    if (error) Fail(error);
    m_target = QFile::decodeName(target);
    m_targetNative = target;
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        saveFail(QStringLiteral("Cannot save as %1: it is a folder.").arg(quoted(fileName)));
    // The saved file keeps the permissions the old one had; a new one gets the usual ones.
    const mode_t mode = exists ? (st.st_mode & 07777) : newFileMode();
    const QByteArray folder = folderOf(target);
    const QByteArray base = baseOf(target);
    removeStaleTemporaries(folder, base);

    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (m_fd >= 0) {
        m_anonymous = true;
    } else {
        const int code = errno;
        // Kernels and file systems without anonymous files answer with one of these.
        if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL) Fail(code);
        QByteArray pattern = folder + "/." + base + kTempMarker + QByteArray(kTempSuffixLength, 'X');
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0) Fail(errno);
        m_tempName = pattern;
    }
    // Our lock on the temporary file tells the stale-file cleanup of other saves that we live.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    ::fchmod(m_fd, mode);
}

TSafeSave::~TSafeSave() {
    m_device.reset();
    if (!m_committed && !m_tempName.isEmpty()) ::unlink(m_tempName.constData());
    if (m_fd >= 0) ::close(m_fd);
}

void TSafeSave::Fail(int code) const {
    saveFail(QStringLiteral("Cannot save %1: %2").arg(quoted(m_fileName), errnoText(code)));
}

QIODevice& TSafeSave::Device() {
    if (!m_device) m_device = std::make_unique<TSaveDevice>(m_fd);
    return *m_device;
}

void TSafeSave::Commit() {
    if (m_device)
        if (const int code = m_device->Flush()) Fail(code);
    if (::fsync(m_fd) != 0) Fail(errno);
    const QByteArray& target = m_targetNative;
    const QByteArray folder = folderOf(target);
    if (m_anonymous) {
        // An anonymous file gets a name of our own making first (a link cannot replace a file),
        // then takes the target's name with the one rename that makes the save.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; m_tempName.isEmpty(); ++attempt) {
            const QByteArray name = folder + "/." + baseOf(target) + kTempMarker + randomSuffix();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
                m_tempName = name;
            } else if (errno != EEXIST || attempt > 100) {
                Fail(errno);
            }
        }
    }
    if (std::rename(m_tempName.constData(), target.constData()) != 0) Fail(errno);
    m_committed = true;
    syncFolder(folder);
}

// ---------------------------------------------------------------------------------------------

void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write,
                         int lockTimeoutMs) {
    TSafeSave save(fileName, lockTimeoutMs);
    write(save.Device());
    save.Commit();
}

void WriteFileAtomically(const QString& fileName, std::string_view bytes, int lockTimeoutMs) {
    WriteFileAtomically(
        fileName,
        [bytes](QIODevice& device) { device.write(bytes.data(), static_cast<qint64>(bytes.size())); },
        lockTimeoutMs);
}

} // namespace quill::project
