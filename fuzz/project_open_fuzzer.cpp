// Opens arbitrary bytes as a project file, with parts that read their whole stream and parse it
// as markup, as the page info and canvas do. Any outcome but a crash, a sanitizer report, a hang
// or a memory blow-up is fine: a refusal, an exception or a successful open.

#include "project/ProjectFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

using namespace quill::project;

namespace {

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-project-%2.qvx").arg(QString::fromLatin1(folder)).arg(getpid());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // the canvas measures text and decodes pictures
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // The program's own document: page info, canvas and datasheet read their streams for real
    // (the grid stream's declared size included) and the print list is built.
    TProjectDocument doc;
    doc.File.Info.LockTimeoutMs = 0;
    try {
        doc.File.OpenProject(path);
    } catch (const std::exception&) {
    }
    return 0;
}
