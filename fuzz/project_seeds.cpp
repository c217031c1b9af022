// fuzz_project_seeds FOLDER: saves a handful of real projects into FOLDER as the seed corpus of
// fuzz_project_open (both data modes, small and sector-sized streams, odd headers).

#include "project/BaseInfo.h"

#include <QDir>
#include <cstdio>
#include <string>

using namespace quill::project;

namespace {

// A project part whose save writes fixed bytes, while loading, the modified state and the query
// hookup do nothing, so a seed can carry any stream text.
class TextPart : public TProjectDataPart {
public:
    explicit TextPart(std::string text) : m_text(std::move(text)) {}
    void SaveToStream(TStgStream& stream) override { stream.WriteBytes(m_text); }
    void LoadFromStream(TStgStream&) override {}
    bool Modified() const override { return false; }
    void ClearModified() override {}
    void ConnectQuery(const QString&, const QString&) override {}

private:
    std::string m_text;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    TextPart page("<PageInfo Paper='A4' Width='8.27' Height='11.69' />\r\n");
    TextPart canvas("<Canvas>\r\n<Frame Width='2.00' Height='1.00' />\r\n</Canvas>\r\n");
    // 6000 characters of picture data make this canvas stream far longer than the others.
    TextPart bigCanvas("<Canvas>\r\n<Picture Data='" + std::string(6000, 'A') + "' />\r\n</Canvas>\r\n");
    TextPart grid("Name\tCode\r\nOne\t123\r\n");
    try {
        // Seed 0 is plain; seeds 1 and 4 take grid data from a connection with SQL text; seed 2
        // has the long canvas; seed 3 has no page-info part; seed 4 also names a separate canvas
        // file.
        for (int seed = 0; seed < 5; ++seed) {
            TBaseInfo info;
            info.ProgramRelease = 6.0;
            info.LockTimeoutMs = 0;
            info.Author = QStringLiteral("Seed");
            info.PageInfo = &page;
            info.Canvas = seed == 2 ? &bigCanvas : &canvas;
            info.Datasheet = &grid;
            if (seed == 1 || seed == 4) {
                info.OwnGridDataFrom = 1;
                info.ConnectionString = QStringLiteral("Driver=QSQLITE;Database=labels.db");
                info.SqlText = QStringLiteral("SELECT *\r\nFROM items");
            }
            if (seed == 3) info.PageInfo = nullptr;
            if (seed == 4) info.CanvasFile = QStringLiteral("Other.dat");
            info.SaveProject(QStringLiteral("%1/seed%2.qvx").arg(folder).arg(seed));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
