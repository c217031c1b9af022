// Importing glabels-3 template files: each input is written to a file and imported, and every
// template that comes over (up to a bound) is stored and loaded into a page info the way the page
// setup dialog does. Skipped templates are fine; a crash, a sanitizer report, a hang or a memory
// blow-up is not.
#include "page/GlabelsImport.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdint>
#include <unistd.h>

using namespace quill::page;

namespace {

QString scratch(const char* what) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-glabels-%2-%3")
        .arg(QString::fromLatin1(folder))
        .arg(getpid())
        .arg(QString::fromLatin1(what));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString input = scratch("input.xml");
    static const QString stored = scratch("templates.dat");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TGlabelsImport result = ImportGlabelsTemplates(input);
    (void)result.Summary();
    if (result.Templates.size() > 50) result.Templates.resize(50);
    QFile::remove(stored);
    try {
        TTemplateFile file(stored);
        file.PutTemplates(result.Templates);
        const TTemplateFile reread(stored);
        for (const auto& entry : result.Templates) {
            TPageInfo info;
            reread.LoadTemplate(entry.Category, entry.Name, info);
            (void)info.LabelCell(info.LabelsPerPage() - 1);
        }
    } catch (const EPageError&) {
    }
    return 0;
}
