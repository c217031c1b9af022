// Saving through links, under a file-size limit, next to stale temporary files, against a
// concurrent saver; and the messages of files that cannot be read.

#include "project/SafeSave.h"

#include "ProjectParts.h"
#include "TestFiles.h"
#include "data/DataFiles.h"
#include "project/BaseInfo.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quill::project;
using quill::project::test::ReadFileBytes;
using quill::project::test::TestFolder;
using quill::project::test::TextPart;
using quill::project::test::WriteFileBytes;

namespace {

// Lists the plain files of the folder sorted by name, hidden ones included so that dot-named
// ".save-" temporaries show up; tests compare the result with a fixed list to prove nothing was
// left behind.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
int inChild(const std::function<int()>& body) {
    // The child runs body and exits with its return value. The parent waits for that exact child,
    // so the result is the body's own code, or 8 when an exception escaped.
    const pid_t child = fork();
    if (child == 0) {
        int code = 8; // an exception escaped
        try {
            code = body();
        } catch (...) {
        }
        // _exit ends the forked child without the exit handlers and static destructors it copied
        // from the test runner, and without flushing stdio buffers it shares with the parent.
        _exit(code);
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all give -1; the killed-save test
    // relies on SIGKILL giving -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Sets both access and modification time to `seconds` in the past, so a file looks left behind
// long ago. ASSERT_EQ in a void helper returns only from the helper, not from the test.
void setAge(const QString& path, int seconds) {
    const timeval times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

TEST(SafeSave, SavingThroughAChainOfLinksReplacesTheRealFileAndKeepsEveryLink) {
    const QString folder = TestFolder();
    QDir(folder).mkdir(QStringLiteral("sub"));
    const QString real = folder + QStringLiteral("/sub/real.qvx");
    WriteFileBytes(real, "old");
    // a -> sub/b -> real.qvx, each link relative to its own folder.
    ASSERT_EQ(symlink("real.qvx", QFile::encodeName(folder + QStringLiteral("/sub/b")).constData()), 0);
    // "sub/b" resolves against the folder that holds a, and "real.qvx" against sub, so the write
    // has to resolve each link relative to the folder of that link.
    ASSERT_EQ(symlink("sub/b", QFile::encodeName(folder + QStringLiteral("/a")).constData()), 0);
    // A chain that ends in a file not made yet: the save makes it.
    ASSERT_EQ(symlink("c", QFile::encodeName(folder + QStringLiteral("/dangling")).constData()), 0);
    ASSERT_EQ(symlink("new.qvx", QFile::encodeName(folder + QStringLiteral("/c")).constData()), 0);

    // The new bytes must reach sub/real.qvx, and both a and sub/b must still be links afterwards
    // rather than being replaced by a plain file.
    WriteFileAtomically(folder + QStringLiteral("/a"), std::string_view("new"));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/a")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/sub/b")).isSymLink());

    // The project save follows dangling -> c -> new.qvx, a file that does not exist yet.
    // Afterwards c is still a link and new.qvx holds a storage file. A lock timeout of 0 avoids
    // waiting on a lock.
    TextPart canvas{"canvas"};
    TBaseInfo info;
    info.LockTimeoutMs = 0;
    info.Canvas = &canvas;
    info.SaveProject(folder + QStringLiteral("/dangling"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/c")).isSymLink());
    EXPECT_TRUE(IsStorageFile(folder + QStringLiteral("/new.qvx")));

    // A loop is refused with the system's word for it.
    ASSERT_EQ(symlink("loop2", QFile::encodeName(folder + QStringLiteral("/loop1")).constData()), 0);
    ASSERT_EQ(symlink("loop1", QFile::encodeName(folder + QStringLiteral("/loop2")).constData()), 0);
    // loop1 and loop2 point at each other, so resolving them never ends. The write must throw
    // ESaveError, and its text must contain the system's reason for a link loop.
    try {
        WriteFileAtomically(folder + QStringLiteral("/loop1"), std::string_view("x"));
        ADD_FAILURE() << "no error";
    } catch (const ESaveError& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic links"), std::string::npos) << e.what();
    }
    // Even the refused write must leave no ".save-" temporary in the folder.
    EXPECT_EQ(filesIn(folder).filter(QStringLiteral(".save-")), QStringList());
}

TEST(SafeSave, AFileSizeLimitFailsTheWriteWithItsReasonAndKeepsThePreviousFile) {
    // Without the program's own care the limit kills it with SIGXFSZ before any message.
    const QString folder = TestFolder();
    const QString target = folder + QStringLiteral("/big.qvx");
    WriteFileBytes(target, "previous");
    // Two ways to write the same megabyte (1 << 20 bytes): a whole file through
    // WriteFileAtomically and a project whose canvas holds it. Both must fail in the same way.
    const struct {
        const char* name;
        std::function<void()> save;
    } writers[] = {
        {"a whole file", [&] { WriteFileAtomically(target, std::string(1 << 20, 'x')); }},
        {"a project",
         [&] {
             TextPart canvas{std::string(1 << 20, 'x')};
             TBaseInfo info;
             info.LockTimeoutMs = 0;
             info.Canvas = &canvas;
             info.SaveProject(target);
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        // The limit is set inside a child so that it never binds the test runner. At 65536 bytes
        // every write fails long before the 1 MiB is written.
        const int status = inChild([&] {
            const rlimit limit{65536, 65536};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                w.save();
                return 1;
            } catch (const std::exception& e) {
                const std::string message = e.what();
                if (message.find("File too large") == std::string::npos) return 2;
                // The closing quote after big.qvx means the target's name must end the quoted
                // path. Any ".save-" in the message means the temporary's name was reported
                // instead of the file the user chose.
                if (message.find("big.qvx'") == std::string::npos ||
                    message.find(".save-") != std::string::npos)
                    return 3;
                return 0;
            }
        });
        EXPECT_EQ(status, 0) << "1: reported success, 2: no reason, 3: the message names the wrong file, "
                                "-1: killed";
        // These checks run in the parent for each writer. The previous content survives, and the
        // folder holds only big.qvx, so the failed save removed its temporary.
        EXPECT_EQ(ReadFileBytes(target), "previous");
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("big.qvx")});
    }
}

TEST(SafeSave, StaleTemporaryFilesOfGoneWritersAreRemoved) {
    const QString folder = TestFolder();
    const QString target = folder + QStringLiteral("/t.qvx");
    // Only stale should go: held is old but locked, young has a fresh time, otherName belongs to
    // u.qvx, and notOurs has a seven-character suffix where the others have six.
    const QString stale = folder + QStringLiteral("/.t.qvx.save-Ab12Cd");
    const QString young = folder + QStringLiteral("/.t.qvx.save-Young1");
    const QString held = folder + QStringLiteral("/.t.qvx.save-Held12");
    const QString otherName = folder + QStringLiteral("/.u.qvx.save-Ab12Cd");
    const QString notOurs = folder + QStringLiteral("/.t.qvx.save-toolong");
    for (const QString& f : {stale, young, held, otherName, notOurs})
        WriteFileBytes(f, "left behind");
    // young keeps its current time; the other four are made an hour old.
    for (const QString& f : {stale, held, otherName, notOurs})
        setAge(f, 3600);

    // A writer that is still at work holds its temporary file's lock.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child opens held, takes an exclusive flock on it and reports on ready. It keeps the lock
    // until a byte arrives on release, and the lock ends when the child exits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(QFile::encodeName(held).constData(), O_RDONLY);
        flock(fd, LOCK_EX);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c;
    // The save must not start before the lock is held; otherwise it could find held unlocked and
    // remove it as stale.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Saving t.qvx is what sweeps the old temporaries that belong to t.qvx.
    WriteFileAtomically(target, std::string_view("saved"));
    (void)!write(release[1], &c, 1);
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);

    // The save itself must succeed while the sweep runs. Afterwards stale is the only file gone.
    EXPECT_EQ(ReadFileBytes(target), "saved");
    EXPECT_FALSE(QFile::exists(stale));
    for (const QString& kept : {young, held, otherName, notOurs})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
}

TEST(SafeSave, AKilledSaveLeavesNoFileBehindWhereAnonymousFilesExist) {
    const QString folder = TestFolder();
    // Opening the folder itself with O_TMPFILE asks for an unnamed file. When that fails, the
    // kernel or file system lacks the feature and the test is skipped.
    const int probe = open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no anonymous files";
    close(probe);
    const QString target = folder + QStringLiteral("/k.qvx");
    WriteFileBytes(target, "previous");
    // The child begins a save of k.qvx, writes 14 bytes and dies by SIGKILL. No destructor or
    // handler runs, and inChild reports -1.
    const int status = inChild([&] {
        TSafeSave save(target, 0);
        save.Device().write("half of a save", 14);
        raise(SIGKILL);
        return 0;
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(ReadFileBytes(target), "previous");
    // Beside the untouched previous content, no file but k.qvx exists. The half-written save left
    // no name in the folder.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("k.qvx")});
}

TEST(SafeSave, ASaverThatWaitedLocksTheFileThatIsThereNow) {
    // We save while another process waits for the lock. When we are done, the name stands for our
    // new file; the waiter must hold the lock of that one, so that a third saver has to wait.
    const QString folder = TestFolder();
    const QString target = folder + QStringLiteral("/shared.qvx");
    WriteFileBytes(target, "first");
    int go[2], locked[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(locked), 0);
    // Started before our save, so that it inherits none of our descriptors (and locks).
    const pid_t waiter = fork();
    ASSERT_GE(waiter, 0);
    if (waiter == 0) {
        char c = 'n';
        // The waiter stays blocked on go until our save is under way. It then asks for the lock
        // with a 10 s timeout and reports 'y' (locked), 'n' (not locked) or 'e' (an exception). It
        // keeps the lock for 3 s so that the parent can probe it.
        if (read(go[0], &c, 1) == 1) {
            try {
                TFileLock lock(target, 10000);
                c = lock.IsLocked() ? 'y' : 'n';
                (void)!write(locked[1], &c, 1);
                usleep(3000 * 1000);
            } catch (...) {
                c = 'e';
                (void)!write(locked[1], &c, 1);
            }
        }
        _exit(0);
    }
    // The save is made before go is sent, so the waiter's lock request meets the lock that this
    // save holds on the old file.
    auto save = std::make_unique<TSafeSave>(target, 0);
    char c = 'g';
    (void)!write(go[1], &c, 1);
    usleep(300 * 1000); // the waiter is blocked on the file as it was
    save->Device().write("second", 6);
    save->Commit();
    // Destroying the committed save releases its lock, which lets the waiter go on.
    save.reset();
    // This read blocks until the waiter reports its result.
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // The waiter should hold the lock of the file that now has the name. A third lock with timeout
    // 0 must then fail at once with EFileLocked. It would succeed if the waiter had locked the
    // replaced file.
    EXPECT_THROW(TFileLock(target, 0), EFileLocked);
    // The waiter is killed rather than left to finish its 3 s sleep.
    kill(waiter, SIGKILL);
    waitpid(waiter, nullptr, 0);
    for (int fd : {go[0], go[1], locked[0], locked[1]})
        close(fd);
    EXPECT_EQ(ReadFileBytes(target), "second");
}

TEST(SafeSave, FilesThatMayNotBeReadSaySo) {
    // As root every file may be read; a child that has become "nobody" meets the permissions.
    const QString folder = TestFolder();
    // With 0755 the unprivileged child can enter the folder and reach the files. Each file is then
    // made 0600, so only its owner may read it.
    chmod(QFile::encodeName(folder).constData(), 0755);
    const QString project = folder + QStringLiteral("/secret.qvx");
    const QString sheet = folder + QStringLiteral("/secret.xls");
    const QString text = folder + QStringLiteral("/secret.csv");
    {
        TextPart canvas{"c"};
        TBaseInfo info;
        info.LockTimeoutMs = 0;
        info.Canvas = &canvas;
        info.SaveProject(project);
    }
    // A real spreadsheet is copied so that the .xls case reaches the reader with actual content.
    QFile::copy(QStringLiteral(QUILL_TEST_FIXTURES "/data/SampleSS.xls"), sheet);
    WriteFileBytes(text, "a,b\r\n");
    for (const QString& f : {project, sheet, text})
        chmod(QFile::encodeName(f).constData(), 0600);
    // Each case turns its outcome into one string: "opened", "refused: " plus the project's
    // LastMessage, or the text of an exception. OpenProject can fail either way.
    const struct {
        const char* name;
        std::function<std::string()> open;
    } cases[] = {
        {"project",
         [&]() -> std::string {
             TBaseInfo info;
             info.LockTimeoutMs = 0;
             try {
                 if (!info.OpenProject(project)) return "refused: " + info.LastMessage().toStdString();
             } catch (const std::exception& e) {
                 return e.what();
             }
             return "opened";
         }},
        {".xls",
         [&]() -> std::string {
             try {
                 (void)quill::data::ReadDataFile(sheet);
             } catch (const std::exception& e) {
                 return e.what();
             }
             return "opened";
         }},
        {".csv",
         [&]() -> std::string {
             try {
                 (void)quill::data::ReadDataFile(text);
             } catch (const std::exception& e) {
                 return e.what();
             }
             return "opened";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const int status = inChild([&] {
            // As root, the child drops to id 65534. The group goes first, because after setuid the
            // process may no longer change its group. Failure gives exit code 9. A runner that is
            // not root already meets the permissions.
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
            const std::string message = c.open();
            (void)!write(pipeFds[1], message.data(), message.size());
            return 0;
        });
        // The write end is closed in the parent before reading, so an empty pipe gives 0 instead
        // of blocking. The child has already exited, so its whole message is in the pipe.
        close(pipeFds[1]);
        char buffer[1024] = {};
        // At most 1023 bytes are read, which leaves the zeroed buffer terminated.
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
        close(pipeFds[0]);
        ASSERT_EQ(status, 0);
        const std::string message(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        // The message must give both the system's reason and the file's name.
        EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
        EXPECT_NE(message.find("secret."), std::string::npos) << message;
    }
}

TEST(SafeSave, RunningOutOfMemoryWhileOpeningSaysSo) {
    // A project whose canvas stream needs 32 MB, opened by a process that has 16 MB to spare.
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/large.qvx");
    {
        // The canvas is 32 << 20 bytes, 32 MiB, saved beside two small parts.
        TextPart page{"page"}, canvas{std::string(32 << 20, 'x')}, data{"data"};
        TBaseInfo info;
        info.LockTimeoutMs = 0;
        info.PageInfo = &page;
        info.Canvas = &canvas;
        info.Datasheet = &data;
        info.SaveProject(path);
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int status = inChild([&] {
        // Three empty parts for the opened project to fill.
        TextPart page, canvas, data;
        TBaseInfo info;
        info.LockTimeoutMs = 0;
        info.PageInfo = &page;
        info.Canvas = &canvas;
        info.Datasheet = &data;
        // The first field of /proc/self/statm is the process's size in pages. Times the page size
        // it gives the address space in use now, and 16 << 20 adds 16 MiB. RLIMIT_AS caps the
        // process there, below what the 32 MiB stream needs. When statm cannot be read, pages
        // stays 0 and the cap is only 16 MiB.
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
            fclose(statm);
        }
        const rlim_t room =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16 << 20);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_AS, &limit);
        std::string message = "opened";
        try {
            info.OpenProject(path);
        } catch (const std::exception& e) {
            message = e.what();
        }
        (void)!write(pipeFds[1], message.data(), message.size());
        return 0;
    });
    close(pipeFds[1]);
    char buffer[1024] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    ASSERT_EQ(status, 0);
    // The exact text is expected, path quoted, so running out of memory must be reported with this
    // sentence rather than a bare library message.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0),
              "There is not enough memory to open the file '" + path.toStdString() + "'.");
}
