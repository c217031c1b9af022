// Opens arbitrary bytes as a project file, with parts that read their whole stream and parse it
// as markup, as the page info and canvas do. Any outcome but a crash, a sanitizer report, a hang
// or a memory blow-up is fine: a refusal, an exception or a successful open.

#include "markup/Markup.h"
#include "project/BaseInfo.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

using namespace quill::project;

namespace {

class MarkupPart : public TProjectDataPart {
public:
    void SaveToStream(TStgStream& stream) override { stream.WriteBytes(m_text); }
    void LoadFromStream(TStgStream& stream) override {
        m_text = stream.ReadAllBytes();
        quill::markup::TXMLParser doc;
        doc.Parse(m_text);
    }
    bool Modified() const override { return false; }
    void ClearModified() override {}
    void ConnectQuery(const QString& connectionString, const QString& sqlText) override {
        m_text = ConnectionStringWithoutPassword(connectionString).toStdString() + sqlText.toStdString();
    }

private:
    std::string m_text;
};

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-project-%2.qvx").arg(QString::fromLatin1(folder)).arg(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    MarkupPart page, canvas, grid;
    TBaseInfo info;
    info.ProgramRelease = 6.0;
    info.LockTimeoutMs = 0;
    info.PageInfo = &page;
    info.Canvas = &canvas;
    info.Datasheet = &grid;
    try {
        info.OpenProject(path);
    } catch (const std::exception&) {
    }
    return 0;
}
