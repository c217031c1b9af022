// The files the batch tool writes and reads by name: outputs on a full disk, and names that are
// not UTF-8. The tool runs as a separate process, as a script would run it.

#include "common/BatchTool.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString outputFolder() {
    return quill::test::TestOutputFolder(QStringLiteral("cli"));
}

std::string readBytes(const QByteArray& nativePath) {
    const int fd = ::open(nativePath.constData(), O_RDONLY);
    if (fd < 0) return {};
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

void writeBytes(const QByteArray& nativePath, const std::string& bytes) {
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool with arguments as raw bytes; `fileSizeLimit` > 0 limits the files it may write.
ToolRun runRaw(const std::vector<QByteArray>& args, const QByteArray& folder, rlim_t fileSizeLimit = 0) {
    const QByteArray outPath = folder + "/stdout.txt", errPath = folder + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (fileSizeLimit > 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(QUILLMARK_BATCH)};
        for (const QByteArray& a : args)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        execv(QUILLMARK_BATCH, argv.data());
        _exit(127);
    }
    ToolRun r;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    // The output files themselves were written without a limit by the time we read them.
    r.out = readBytes(outPath);
    r.err = readBytes(errPath);
    return r;
}

QByteArray sampleProject(const QByteArray& folder) {
    const QByteArray path = folder + "/label.qvx";
    quill::project::TProjectDocument doc;
    doc.File.SaveProject(QFile::decodeName(path));
    return path;
}

} // namespace

TEST(OutputFiles, AFullDiskFailsTheOutputAndKeepsThePreviousOne) {
    // Before, PDF and SVG ended with status 0 and a cut file, PNG with status 1; all three had
    // destroyed the previous output.
    const QByteArray folder = QFile::encodeName(outputFolder());
    const QByteArray project = sampleProject(folder);
    for (const char* name : {"out.png", "out.svg", "out.pdf"}) {
        SCOPED_TRACE(name);
        const QByteArray output = folder + '/' + name;
        writeBytes(output, "previous output");
        const ToolRun r = runRaw({"render", project, "-o", output}, folder, 300);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(output), "previous output");
        const QStringList left =
            QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left.filter(QStringLiteral(".save-")), QStringList());

        // Without the limit the same command replaces it.
        const ToolRun ok = runRaw({"render", project, "-o", output}, folder);
        EXPECT_EQ(ok.status, 0) << ok.err;
        EXPECT_GT(readBytes(output).size(), std::size_t{300});
    }
}

TEST(OutputFiles, NamesThatAreNotUtf8AreTheSystemsBytes) {
    // "café" in Latin-1: no valid UTF-8, so no text can hold the name.
    const QByteArray folder = QFile::encodeName(outputFolder());
    const QByteArray project = folder + "/caf\xE9.qvx";
    ASSERT_EQ(::rename(sampleProject(folder).constData(), project.constData()), 0);

    const ToolRun info = runRaw({"info", project}, folder);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("frame width:"), std::string::npos) << info.out;

    // An existing output of such a name is replaced, not written beside it under another name.
    const QByteArray output = folder + "/\xE9tiquette.png";
    writeBytes(output, "previous output");
    const ToolRun render = runRaw({"render", project, "-o", output}, folder);
    EXPECT_EQ(render.status, 0) << render.err;
    QImage png;
    const std::string bytes = readBytes(output);
    EXPECT_TRUE(
        png.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
    // Nothing under the name a text would make of it (the bytes replaced by U+FFFD).
    EXPECT_FALSE(QFile::exists(QFile::decodeName(folder) + QStringLiteral("/\uFFFDtiquette.png")));
}
