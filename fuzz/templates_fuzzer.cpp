// Reading the label templates file ("templates.dat"): each input is written to a file and read,
// then every template it lists (up to a bound) is loaded into a page info, and one is saved into
// "Custom", which rewrites the file. A refusal is fine; a crash, a sanitizer report, a hang or a
// memory blow-up is not.
#include "page/Templates.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdint>
#include <unistd.h>

using namespace quill::page;

namespace {

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-templates-%2.dat")
        .arg(QString::fromLatin1(folder))
        .arg(getpid());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // the printer list needs an application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // One page info for the whole run: asking the printer system for its list costs more than the
    // read, and a template that loads sets every field it stores.
    static TPageInfo info;
    try {
        TTemplateFile file(path);
        int loaded = 0;
        for (const QString& category : file.Categories()) {
            for (const QString& name : file.Templates(category)) {
                if (++loaded > 64) break;
                (void)file.Value(category, name);
                try {
                    file.LoadTemplate(category, name, info);
                } catch (const EPageError&) {
                }
            }
        }
        file.SaveTemplate(QStringLiteral("Fuzz"), info, true);
        (void)file.DeleteTemplate(QStringLiteral("Fuzz"));
    } catch (const EPageError&) {
    }
    return 0;
}
