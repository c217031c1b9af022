// Reading an .xls workbook (our record reader over libgsf): each input is written to a file and
// imported. A refusal is fine; a crash, a sanitizer report, a hang or a memory blow-up is not.
#include "data/DataFiles.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

using namespace quill::data;

namespace {

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-%2.xls").arg(QString::fromLatin1(folder)).arg(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        (void)ReadXlsFile(path);
    } catch (const EDataError&) {
    }
    return 0;
}
