// Project files kept in the repository: what an earlier build of the program wrote must keep
// opening with the same content.

#include "project/BaseInfo.h"

#include "ProjectParts.h"
#include "TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quill::project;
using quill::project::test::ReadFileBytes;
using quill::project::test::TestFolder;
using quill::project::test::TextPart;

namespace {

// Joins the fixture folder, which the build sets through the QUILL_TEST_FIXTURES macro, with the
// file name under its project subfolder.
QString fixture(const char* name) {
    return QStringLiteral(QUILL_TEST_FIXTURES "/project/") + QString::fromUtf8(name);
}

// Wires three TextPart objects into one TBaseInfo as its page info, canvas and datasheet parts, so
// a test can read back what each part loaded. Error messages are collected in shown instead of
// being displayed, so tests can assert the exact text.
struct Opened {
    TextPart page, canvas, grid;
    TBaseInfo info;
    std::vector<QString> shown;
    Opened() {
        info.ProgramRelease = 6.0;
        info.LockTimeoutMs = 0;
        info.PageInfo = &page;
        info.Canvas = &canvas;
        info.Datasheet = &grid;
        // The lambda captures this, so an Opened must stay where it was built; each test
        // constructs it in place and never copies it.
        info.OnErrorMessage = [this](const QString& m) { shown.push_back(m); };
    }
};

} // namespace

TEST(ProjectFixtures, ModeZeroFileOpensWithItsContent) {
    Opened o;
    ASSERT_TRUE(o.info.OpenProject(fixture("mode0.qvx")));
    EXPECT_EQ(o.info.Author, QStringLiteral("Seed"));
    EXPECT_EQ(o.info.OwnGridDataFrom, 0);
    // The expected texts are the streams byte for byte, CRLF line ends included, because
    // LoadFromStream keeps ReadAllBytes unchanged.
    EXPECT_EQ(o.page.Loaded, "<PageInfo Paper='A4' Width='8.27' Height='11.69' />\r\n");
    EXPECT_EQ(o.canvas.Loaded, "<Canvas>\r\n<Frame Width='2.00' Height='1.00' />\r\n</Canvas>\r\n");
    EXPECT_EQ(o.grid.Loaded, "Name\tCode\r\nOne\t123\r\n");
    EXPECT_NE(o.info.Header.FindChild("DataInfo"), nullptr);

    // Saved again unchanged, every stream keeps its bytes.
    const QString copy = TestFolder() + QStringLiteral("/copy.qvx");
    // Copying Loaded into Text makes SaveToStream write back exactly what each part read. Any byte
    // difference found in the loop below then comes from TBaseInfo itself.
    o.page.Text = o.page.Loaded;
    o.canvas.Text = o.canvas.Loaded;
    o.grid.Text = o.grid.Loaded;
    o.info.SaveProject(copy);
    auto a = OpenStorageFile(fixture("mode0.qvx"));
    auto b = OpenStorageFile(copy);
    // Each path separates the storage from the stream with a backslash, as the compound file names
    // them.
    for (const char* stream :
         {"BaseInfo.dat", "PageInfo\\PageInfo.dat", "Canvas\\CanvasInfo.dat", "Data\\DataFile.dat"}) {
        SCOPED_TRACE(stream);
        EXPECT_EQ(a->OpenStream(QString::fromUtf8(stream))->ReadAllBytes(),
                  b->OpenStream(QString::fromUtf8(stream))->ReadAllBytes());
    }
}

TEST(ProjectFixtures, ModeOneFileReconnectsItsQuery) {
    Opened o;
    ASSERT_TRUE(o.info.OpenProject(fixture("mode1.qvx")));
    EXPECT_EQ(o.info.OwnGridDataFrom, 1);
    ASSERT_EQ(o.grid.Connections.size(), 1u);
    EXPECT_EQ(o.grid.Connections[0].first, QStringLiteral("Driver=QSQLITE;Database=labels.db"));
    EXPECT_EQ(o.grid.Connections[0].second, QStringLiteral("SELECT *\r\nFROM items"));
    // In mode one the grid part receives ConnectQuery with the stored connection and SQL texts
    // instead of a LoadFromStream call, so its load count stays zero.
    EXPECT_EQ(o.grid.LoadCount, 0);
}

TEST(ProjectFixtures, PlainTextWithTheExtensionIsAnUnknownFormat) {
    Opened o;
    o.info.FileName = QStringLiteral("before.qvx");
    EXPECT_FALSE(o.info.OpenProject(fixture("plain-text.qvx")));
    // Exactly one message is shown, and the FileName check below shows that a refused open keeps
    // the previous name.
    EXPECT_EQ(o.shown, std::vector<QString>{QStringLiteral("Unknown file format!")});
    EXPECT_EQ(o.info.FileName, QStringLiteral("before.qvx"));
    // When the format is refused, no part is asked to load.
    EXPECT_EQ(o.page.LoadCount + o.canvas.LoadCount + o.grid.LoadCount, 0);
}

TEST(ProjectModified, CanvasOrDatasheetMakeTheProjectModified) {
    struct Case {
        bool page, canvas, grid, modified;
    };
    // TextPart starts with IsModified true, so each case sets all three flags itself. Only the
    // canvas and datasheet flags decide the result.
    const std::vector<Case> cases = {{false, false, false, false},
                                     {true, false, false, false}, // the page info does not count
                                     {false, true, false, true},
                                     {false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page << c.canvas << c.grid);
        Opened o;
        o.page.IsModified = c.page;
        o.canvas.IsModified = c.canvas;
        o.grid.IsModified = c.grid;
        EXPECT_EQ(o.info.IsProjectModified(), c.modified);
        // After ClearModifiedFlags the project reports clean, but the page part's own flag is left
        // as it was.
        o.info.ClearModifiedFlags();
        EXPECT_FALSE(o.info.IsProjectModified());
        EXPECT_EQ(o.page.IsModified, c.page); // cleared only by a save
    }
}
