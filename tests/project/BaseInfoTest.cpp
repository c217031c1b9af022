/*
 * Tests how TBaseInfo writes and reads the project header, and how it saves parts into a compound
 * storage file and opens them again. They also cover how damage, failed or full-disk saves and
 * locks end. The Project helper wires a TBaseInfo to three text parts and collects every message
 * it would show. This lets a refusal be checked without a user. Files come either from SaveProject
 * or directly from writeCompound, so the reader can be fed streams the program would not write.
 * Some tests fork a child to hold a lock or to save under a file-size limit, and read the outcome
 * from its exit status.
 */
#include "project/BaseInfo.h"

#include "ProjectParts.h"
#include "TestFiles.h"
#include "markup/StoredText.h"
#include "project/SafeSave.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quill::project;
using quill::project::test::ReadFileBytes;
using quill::project::test::TestFolder;
using quill::project::test::TextPart;
using quill::project::test::WriteFileBytes;

namespace {

// Byte for byte what BuildHeader writes for author Ann, release 6.0 and data mode 0: CRLF line
// ends, the aligned spacing, and FileBin in DataInfo. SaveProject stores the same text as
// BaseInfo.dat.
const char* const kModeZeroHeader = "<DunovXXXXFile>\r\n"
                                    "<Statement>\r\n"
                                    "<Author Name='Ann' />\r\n"
                                    "<Version Ver='Enterprise' Release='6.00' />\r\n"
                                    "</Statement>\r\n"
                                    "<PageInfo   Path='PageInfo' File='PageInfo.dat' />\r\n"
                                    "<CanvasInfo Path='Canvas' File='CanvasInfo.dat' />\r\n"
                                    "<DataInfo   OwnGridDataFrom='0' Path='Data'\r\n"
                                    " FileBin='DataFile.dat' />\r\n"
                                    "</DunovXXXXFile>\r\n";

// A project object with three text parts attached.
struct Project {
    // Each part starts with known text, so an opened project can be compared with the saved one.
    TextPart page{"page info text\r\n"};
    TextPart canvas{"<Canvas>\r\n</Canvas>\r\n"};
    TextPart data{"grid text\r\n"};
    TBaseInfo info;
    std::vector<QString> shown;

    Project() {
        // The program release that a file's release is checked against: 6.00 and lower open,
        // higher is refused.
        info.ProgramRelease = 6.0;
        info.PageInfo = &page;
        info.Canvas = &canvas;
        info.Datasheet = &data;
        // With a timeout of 0, the lock tests expect EFileLocked from a held lock.
        info.LockTimeoutMs = 0;
        // Collects each message the project would show to the user, in order.
        info.OnErrorMessage = [this](const QString& m) { shown.push_back(m); };
    }
};

// Writes a compound file with the given root streams (path -> bytes).
void writeCompound(const QString& path, const std::vector<std::pair<QString, std::string>>& streams) {
    // Streams are created in the order given and written by the final Commit. Names such as
    // "PageInfo\\PageInfo.dat" are passed to CreateStream exactly as given.
    auto root = CreateStorageFile(path);
    for (const auto& [name, bytes] : streams)
        root->CreateStream(name, true)->WriteBytes(bytes);
    root->Commit();
}

// Same layout as BuildHeader's output, but the release and the whole canvas line can be replaced
// to feed the reader a release or a canvas element without a file.
std::string headerWith(const std::string& release,
                       const std::string& canvasLine = "<CanvasInfo Path='Canvas' File='CanvasInfo.dat' />") {
    return "<DunovXXXXFile>\r\n<Statement>\r\n<Author Name='Bo' />\r\n<Version Ver='Standard' Release='" +
           release + "' />\r\n</Statement>\r\n<PageInfo   Path='PageInfo' File='PageInfo.dat' />\r\n" +
           canvasLine +
           "\r\n<DataInfo   OwnGridDataFrom='0' Path='Data'\r\n FileBin='DataFile.dat' "
           "/>\r\n</DunovXXXXFile>\r\n";
}

// Header first, then the page, canvas and data streams. The malformed-file test relies on this
// order when it drops the last or the second entry.
std::vector<std::pair<QString, std::string>> fullProject(const std::string& header) {
    return {{QStringLiteral("BaseInfo.dat"), header},
            {QStringLiteral("PageInfo\\PageInfo.dat"), "stored page"},
            {QStringLiteral("Canvas\\CanvasInfo.dat"), "stored canvas"},
            {QStringLiteral("Data\\DataFile.dat"), "stored grid"}};
}

// Includes hidden files, so a leftover temporary or lock file would show up in the comparisons.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ProjectHeader, BuildHeaderIsByteExactInBothModes) {
    TBaseInfo info;
    info.Author = QStringLiteral("Ann");
    info.ProgramRelease = 6.0;
    // Besides returning the text, BuildHeader keeps the element tree in Header, which the next two
    // checks read.
    EXPECT_EQ(info.BuildHeader(), kModeZeroHeader);
    EXPECT_EQ(info.Header.Name(), "DunovXXXXFile");
    ASSERT_NE(info.Header.FindChild("Statement"), nullptr);

    info.OwnGridDataFrom = 1;
    info.ProgramRelease = 6.5;
    info.Author = QStringLiteral("Zoë");
    const std::string text = info.BuildHeader();
    // Mode 1 writes FileConStr and FileADOSQL in place of FileBin, the release with two decimals
    // ("6.50"), and the author's ë as a single byte.
    EXPECT_EQ(text, "<DunovXXXXFile>\r\n<Statement>\r\n<Author Name='Zo\xEB' />\r\n"
                    "<Version Ver='Enterprise' Release='6.50' />\r\n</Statement>\r\n"
                    "<PageInfo   Path='PageInfo' File='PageInfo.dat' />\r\n"
                    "<CanvasInfo Path='Canvas' File='CanvasInfo.dat' />\r\n"
                    "<DataInfo   OwnGridDataFrom='1' Path='Data'\r\n"
                    " FileConStr='ConStr.dat' FileADOSQL='SQL.dat' />\r\n</DunovXXXXFile>\r\n");
}

TEST(ProjectHeader, ReadHeaderTakesNamesAndModeAndEmptiesMissingAttributes) {
    struct Case {
        const char* what;
        std::string header;
        QString author, pagePath, pageFile, canvasPath, canvasFile, dataPath;
        // Cases with a null value skip the connection-string check, so the unterminated value may
        // come out either way.
        const char* conStr; // nullptr: whatever the lenient reader made of it
        int mode;
    };
    // "Old" is set as the author before each read. A header without a Statement element leaves it.
    // A present element without an attribute empties that field. A header without elements leaves
    // every default name.
    const std::vector<Case> cases = {
        {"written by the program", kModeZeroHeader, "Ann", "PageInfo", "PageInfo.dat", "Canvas",
         "CanvasInfo.dat", "Data", "", 0},
        {"canvas element without file", "<DunovXXXXFile><CanvasInfo Path='C' /></DunovXXXXFile>", "Old",
         "PageInfo", "PageInfo.dat", "C", "", "Data", "", 0},
        {"no elements at all: names stay", "<DunovXXXXFile></DunovXXXXFile>", "Old", "PageInfo",
         "PageInfo.dat", "Canvas", "CanvasInfo.dat", "Data", "", 0},
        {"mode 1 with an unterminated FileConStr",
         "<DunovXXXXFile>\r\n<DataInfo   OwnGridDataFrom='1' Path='Data'\r\n FileConStr='ConStr.dat "
         "FileADOSQL='SQL.dat' />\r\n</DunovXXXXFile>\r\n",
         "Old", "PageInfo", "PageInfo.dat", "Canvas", "CanvasInfo.dat", "Data", nullptr, 1},
        {"mode 1 header names go into the connection fields",
         "<DunovXXXXFile><DataInfo OwnGridDataFrom='1' Path='D' FileConStr='c.dat' FileADOSQL='s.dat' "
         "/></DunovXXXXFile>",
         "Old", "PageInfo", "PageInfo.dat", "Canvas", "CanvasInfo.dat", "D", "c.dat", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBaseInfo info;
        info.Author = QStringLiteral("Old");
        info.ReadHeader(c.header);
        EXPECT_EQ(info.Author, c.author);
        EXPECT_EQ(info.PageInfoPath, c.pagePath);
        EXPECT_EQ(info.PageInfoFile, c.pageFile);
        EXPECT_EQ(info.CanvasPath, c.canvasPath);
        EXPECT_EQ(info.CanvasFile, c.canvasFile);
        EXPECT_EQ(info.DataPath, c.dataPath);
        EXPECT_EQ(info.OwnGridDataFrom, c.mode);
        if (c.mode == 1 && c.conStr) {
            EXPECT_EQ(info.ConnectionString, QString::fromUtf8(c.conStr));
        }
        // The data streams are always read under their own names.
        EXPECT_EQ(info.DataFile, QStringLiteral("DataFile.dat"));
        EXPECT_EQ(info.ConStrFile, QStringLiteral("ConStr.dat"));
    }
}

TEST(ProjectHeader, BadDataModeRaisesAndChangesNothing) {
    // A mode that is no whole number; one that is a number this program does not know opens
    // without data (see ProjectRoundTrip.UnknownDataModeOpensLayoutAndLabelWithoutData).
    for (const char* mode : {"x", "", "1.5"}) {
        // Each mode is not a whole number, so ReadHeader throws. The same header's author "New" is
        // not taken, and the data path keeps its default "Data".
        SCOPED_TRACE(mode);
        TBaseInfo info;
        info.Author = QStringLiteral("Keep");
        EXPECT_THROW(info.ReadHeader(std::string("<F><Statement><Author Name='New' /></Statement>"
                                                 "<DataInfo OwnGridDataFrom='") +
                                     mode + "' Path='Other' /></F>"),
                     EProjectError);
        EXPECT_EQ(info.Author, QStringLiteral("Keep"));
        EXPECT_EQ(info.DataPath, QStringLiteral("Data"));
    }
}

TEST(ProjectFile, ModeZeroRoundTripWithExactLayout) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/label.qvx");
    Project saved;
    saved.info.Author = QStringLiteral("Ann");
    // A successful save records the file name and clears the modified flags of the project and its
    // parts.
    saved.info.SaveProject(path);
    EXPECT_EQ(saved.info.FileName, path);
    EXPECT_FALSE(saved.info.IsProjectModified());
    EXPECT_FALSE(saved.page.IsModified);
    // Only the project file remains, so the save left no temporary or lock file behind.
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("label.qvx")}); // no temporary or lock file left

    auto root = OpenStorageFile(path);
    QStringList names = root->ElementNames();
    names.sort();
    // The root holds the header stream and one storage per part. In mode 0 the Data storage holds
    // only DataFile.dat.
    EXPECT_EQ(names, (QStringList{"BaseInfo.dat", "Canvas", "Data", "PageInfo"}));
    EXPECT_EQ(root->OpenStorage(QStringLiteral("Data"))->ElementNames(), QStringList{"DataFile.dat"});
    EXPECT_EQ(root->OpenStream(QStringLiteral("BaseInfo.dat"))->ReadAllBytes(), kModeZeroHeader);
    // The storage is released before OpenProject reads the same file.
    root.reset();

    Project opened;
    // These flags are set first, so the check below shows that opening clears them.
    opened.canvas.IsModified = opened.data.IsModified = true;
    ASSERT_TRUE(opened.info.OpenProject(path));
    EXPECT_TRUE(opened.shown.empty());
    EXPECT_EQ(opened.page.Loaded, saved.page.Text);
    EXPECT_EQ(opened.canvas.Loaded, saved.canvas.Text);
    EXPECT_EQ(opened.data.Loaded, saved.data.Text);
    // Mode 0 loads the grid text and passes no connection to the data part.
    EXPECT_TRUE(opened.data.Connections.empty());
    EXPECT_EQ(opened.info.Author, QStringLiteral("Ann"));
    EXPECT_EQ(opened.info.FileName, path);
    EXPECT_FALSE(opened.info.IsProjectModified());
}

TEST(ProjectFile, ModeOneStoresQueryWithoutPassword) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/query.qvx");
    Project saved;
    saved.info.OwnGridDataFrom = 1;
    // The braced password holds a ';' and a doubled '}', so it must be removed as one entry.
    saved.info.ConnectionString = QStringLiteral("Driver=QPSQL;Server=db;PWD={se;cr}}et};Database=labels");
    saved.info.SqlText = QStringLiteral("SELECT *\nFROM items");
    saved.info.SaveProject(path);
    // The password stays in memory for this run.
    EXPECT_EQ(saved.info.ConnectionString,
              QStringLiteral("Driver=QPSQL;Server=db;PWD={se;cr}}et};Database=labels"));

    auto root = OpenStorageFile(path);
    auto data = root->OpenStorage(QStringLiteral("Data"));
    QStringList names = data->ElementNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"ConStr.dat", "SQL.dat"}));
    // Stored text gets CRLF line ends and a closing CRLF: "\n" in the SQL becomes "\r\n".
    EXPECT_EQ(data->OpenStream(QStringLiteral("ConStr.dat"))->ReadAllBytes(),
              "Driver=QPSQL;Server=db;Database=labels\r\n");
    EXPECT_EQ(data->OpenStream(QStringLiteral("SQL.dat"))->ReadAllBytes(), "SELECT *\r\nFROM items\r\n");
    const std::string file = ReadFileBytes(path);
    // No piece of the password appears anywhere in the raw file bytes, not only in the connection
    // stream.
    EXPECT_EQ(file.find("cr}}et"), std::string::npos);
    data.reset();
    root.reset();

    Project opened;
    ASSERT_TRUE(opened.info.OpenProject(path));
    EXPECT_EQ(opened.info.OwnGridDataFrom, 1);
    // In mode 1 the data part's Load is never called. It gets one connection pair instead: the
    // stored string and the SQL with its inner CRLF, without the closing one.
    EXPECT_EQ(opened.data.LoadCount, 0);
    ASSERT_EQ(opened.data.Connections.size(), 1u);
    EXPECT_EQ(opened.data.Connections[0].first, QStringLiteral("Driver=QPSQL;Server=db;Database=labels"));
    EXPECT_EQ(opened.data.Connections[0].second, QStringLiteral("SELECT *\r\nFROM items"));
    EXPECT_EQ(opened.page.Loaded, saved.page.Text);
}

TEST(ProjectFile, ModeOneHeaderWithUnterminatedValueStillOpens) {
    const QString path = TestFolder() + QStringLiteral("/unterminated.qvx");
    // The header's FileConStr value is not closed. The connection and SQL streams are still read
    // under their fixed names, and their closing CRLF is dropped.
    writeCompound(path,
                  {{QStringLiteral("BaseInfo.dat"),
                    "<DunovXXXXFile>\r\n<Statement>\r\n<Version Ver='Enterprise' Release='6.00' />\r\n"
                    "</Statement>\r\n<DataInfo   OwnGridDataFrom='1' Path='Data'\r\n FileConStr='ConStr.dat "
                    "FileADOSQL='SQL.dat' />\r\n</DunovXXXXFile>\r\n"},
                   {QStringLiteral("PageInfo\\PageInfo.dat"), "page"},
                   {QStringLiteral("Canvas\\CanvasInfo.dat"), "canvas"},
                   {QStringLiteral("Data\\ConStr.dat"), "Driver=QSQLITE;Database=a.db\r\n"},
                   {QStringLiteral("Data\\SQL.dat"), "SELECT 1\r\n"}});
    Project p;
    ASSERT_TRUE(p.info.OpenProject(path));
    EXPECT_EQ(p.info.OwnGridDataFrom, 1);
    EXPECT_EQ(p.info.ConnectionString, QStringLiteral("Driver=QSQLITE;Database=a.db"));
    EXPECT_EQ(p.info.SqlText, QStringLiteral("SELECT 1"));
    ASSERT_EQ(p.data.Connections.size(), 1u);
    EXPECT_EQ(p.page.Loaded, "page");
}

TEST(ProjectFile, ConnectionStringSecretsAreRemoved) {
    struct Case {
        QString in, out;
    };
    // Password and Pwd keys are matched in any case, with spaces around '=', and with single- or
    // double-quoted values containing ';' or a doubled quote. A key that only starts with
    // "Password" is kept, as is a trailing ';'.
    const std::vector<Case> cases = {
        {"Provider=X;Password=abc;User ID=u", "Provider=X;User ID=u"},
        {"Pwd=abc", ""},
        {"a=1;PASSWORD = 'x;y''z' ;b=2;", "a=1;b=2;"},
        {"DSN=labels;UID=me;pwd=\"p;w\"", "DSN=labels;UID=me"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=s3;Data Source=a.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"},
        {"Driver=QSQLITE;Database=/tmp/a.db", "Driver=QSQLITE;Database=/tmp/a.db"},
        {"PasswordHint=keep;x=1", "PasswordHint=keep;x=1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ConnectionStringWithoutPassword(c.in), c.out);
    }
}

TEST(ProjectFile, ReleaseCheck) {
    const QString folder = TestFolder();
    struct Case {
        std::string release;
        bool opens;
    };
    // The release is trimmed and compared as a number against ProgramRelease 6.0: " 6.00 " and
    // "5.5" open, "6.01" and "7" do not.
    const std::vector<Case> cases = {
        {"6.00", true}, {" 6.00 ", true}, {"5.5", true}, {"6.01", false}, {"7", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const QString path = folder + QStringLiteral("/release.qvx");
        writeCompound(path, fullProject(headerWith(c.release)));
        Project p;
        p.info.Author = QStringLiteral("Before");
        // The same path is written again in every case.
        EXPECT_EQ(p.info.OpenProject(path), c.opens);
        if (c.opens) {
            EXPECT_TRUE(p.shown.empty());
            EXPECT_EQ(p.canvas.Loaded, "stored canvas");
        } else {
            // A refused release shows one message, which LastMessage also returns. No part is
            // loaded, the author and the "Untitled" name are kept, and the project stays modified.
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0], QStringLiteral("Can not open this file, please check the version of it!"));
            EXPECT_EQ(p.info.LastMessage(), p.shown[0]);
            EXPECT_EQ(p.info.Author, QStringLiteral("Before"));
            EXPECT_EQ(p.info.FileName, QStringLiteral("Untitled"));
            EXPECT_EQ(p.page.LoadCount + p.canvas.LoadCount + p.data.LoadCount, 0);
            EXPECT_TRUE(p.info.IsProjectModified());
        }
    }
}

TEST(ProjectFile, HeaderWithoutVersionOpensAndCanvasWithoutFileIsLeftAlone) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/noversion.qvx");
    std::string header = headerWith("6.00", "<CanvasInfo Path='Canvas' />");
    // Cuts from "<Version" up to the closing Statement tag, so the header has no release at all.
    header.erase(header.find("<Version"), header.find("</Statement>") - header.find("<Version"));
    writeCompound(path, fullProject(header));
    Project p;
    p.info.ProgramRelease = 0; // a release 0 file opens even in a program that has none set
    ASSERT_TRUE(p.info.OpenProject(path));
    // A canvas element without File leaves the canvas part unloaded and CanvasFile empty. The
    // other parts still load.
    EXPECT_EQ(p.canvas.LoadCount, 0);
    EXPECT_EQ(p.page.Loaded, "stored page");
    EXPECT_EQ(p.data.Loaded, "stored grid");
    EXPECT_EQ(p.info.CanvasFile, QString());
}

TEST(ProjectFile, MalformedFilesEndInAClearMessage) {
    const QString folder = TestFolder();
    const QString good = folder + QStringLiteral("/good.qvx");
    Project saved;
    saved.canvas.Text = std::string(20000, 'c'); // big enough for regular sectors
    saved.info.SaveProject(good);
    const std::string bytes = ReadFileBytes(good);

    // `refused` expects false and a single "Unknown file format!" message. Otherwise the exception
    // text must contain `messagePart`. A `partsLoaded` of -1 only asks that the file fail somehow.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        bool refused;            // "Unknown file format!"
        const char* messagePart; // in the exception otherwise
        int partsLoaded;         // page, canvas, data loaded before the failure
    };
    // Each lambda keeps its own copy of the streams, so the table outlives the temporaries it was
    // built from.
    const auto withStreams = [](std::vector<std::pair<QString, std::string>> s) {
        return [s](const QString& p) { writeCompound(p, s); };
    };
    auto noData = fullProject(headerWith("6.00"));
    noData.pop_back();
    auto noPage = fullProject(headerWith("6.00"));
    noPage.erase(noPage.begin() + 1);
    // "data storage missing" loads two parts before it throws, so parts are loaded in the order
    // page, canvas, data. A missing page part fails before anything is loaded.
    const std::vector<Case> cases = {
        {"plain text with the extension", [](const QString& p) { WriteFileBytes(p, "just some text\r\n"); },
         true, "", 0},
        {"empty file", [](const QString& p) { WriteFileBytes(p, ""); }, true, "", 0},
        {"truncated to the header", [&](const QString& p) { WriteFileBytes(p, bytes.substr(0, 512)); }, false,
         "damaged", 0},
        {"truncated to a quarter",
         [&](const QString& p) { WriteFileBytes(p, bytes.substr(0, bytes.size() / 4)); }, false, "", -1},
        {"no header stream", withStreams({{QStringLiteral("Other.dat"), "x"}}), false, "BaseInfo.dat", 0},
        {"release not a number", withStreams(fullProject(headerWith("six"))), false, "release", 0},
        {"page info stream missing", withStreams(noPage), false, "'PageInfo'", 0},
        {"data storage missing", withStreams(noData), false, "Data", 2},
        {"bad data mode",
         withStreams(
             {{QStringLiteral("BaseInfo.dat"), "<F><DataInfo OwnGridDataFrom='zero' Path='Data' /></F>"}}),
         false, "data mode", 0},
        {"path with a forbidden character",
         withStreams({{QStringLiteral("BaseInfo.dat"), "<F><PageInfo Path='a:b' File='x' /></F>"}}), false,
         "Names cannot include", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder + QStringLiteral("/bad.qvx");
        c.make(path);
        Project p;
        // A previous name is set so the check below can show a failed open keeps it.
        p.info.FileName = QStringLiteral("previous.qvx");
        bool result = true;
        std::string error;
        try {
            result = p.info.OpenProject(path);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (c.refused) {
            EXPECT_FALSE(result);
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0], QStringLiteral("Unknown file format!"));
        } else if (c.partsLoaded >= 0) {
            EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
            EXPECT_EQ(p.page.LoadCount + p.canvas.LoadCount + p.data.LoadCount, c.partsLoaded);
        } else {
            // Truncation at a quarter may be detected as a bad format or as a thrown error. Either
            // one passes.
            EXPECT_TRUE(!error.empty() || !result) << "a damaged file opened without complaint";
        }
        // Any failure leaves the previous file name and keeps the project marked modified.
        if (!result || !error.empty()) {
            EXPECT_EQ(p.info.FileName, QStringLiteral("previous.qvx"));
            EXPECT_TRUE(p.info.IsProjectModified());
        }
    }
}

TEST(ProjectFile, CorruptedSectorsNeverCrash) {
    const QString folder = TestFolder();
    const QString good = folder + QStringLiteral("/good.qvx");
    Project saved;
    saved.canvas.Text = std::string(30000, 'c');
    saved.info.SaveProject(good);
    const std::string bytes = ReadFileBytes(good);
    const QString path = folder + QStringLiteral("/corrupt.qvx");
    int failures = 0;
    // Overwrite one 512-byte sector at a time with a pattern, for every sector of the file.
    for (std::size_t sector = 0; sector * 512 < bytes.size(); ++sector) {
        // Each 512-byte block of the file is overwritten with zeros, all-ones bytes and 0x01 bytes
        // in turn, one block per attempt.
        for (char pattern : {'\0', '\xFF', '\x01'}) {
            std::string damaged = bytes;
            std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(sector * 512),
                        std::min<std::size_t>(512, bytes.size() - sector * 512), pattern);
            WriteFileBytes(path, damaged);
            Project p;
            try {
                // Opening a damaged copy must either return false or throw an exception with a
                // message. A crash would end the whole test run.
                if (!p.info.OpenProject(path)) ++failures;
            } catch (const std::exception& e) {
                EXPECT_STRNE(e.what(), "");
                ++failures;
            }
            // The canvas text read from a damaged file can never be longer than the file itself.
            EXPECT_LE(p.canvas.Loaded.size(), damaged.size());
        }
    }
    // At least some of the damage must be detected, or the loop above would prove nothing.
    EXPECT_GT(failures, 0);
}

TEST(ProjectSave, FailedSaveKeepsThePreviousFile) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/keep.qvx");
    Project first;
    first.info.SaveProject(path);
    const std::string before = ReadFileBytes(path);

    Project p;
    // FailAfter is set on the canvas part, and the save below is then expected to throw a
    // runtime_error.
    p.canvas.FailAfter = 10;
    p.info.FileName = QStringLiteral("earlier.qvx");
    // The failed save leaves the earlier bytes on disk and no extra file. The project keeps its
    // former name and its modified flags.
    EXPECT_THROW(p.info.SaveProject(path), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("keep.qvx")});
    EXPECT_EQ(p.info.FileName, QStringLiteral("earlier.qvx"));
    EXPECT_TRUE(p.info.IsProjectModified());
    EXPECT_TRUE(p.page.IsModified);

    // Nowhere to write: a missing folder, a folder in the way of the name.
    EXPECT_THROW(p.info.SaveProject(folder + QStringLiteral("/missing/x.qvx")), std::runtime_error);
    // A directory stands where the file should go.
    QDir(folder).mkdir(QStringLiteral("dir.qvx"));
    // The canvas is set back to -1, so the next failure can only come from the target name. The
    // directory survives it.
    p.canvas.FailAfter = -1;
    EXPECT_THROW(p.info.SaveProject(folder + QStringLiteral("/dir.qvx")), ESaveError);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/dir.qvx")).isDir());
    EXPECT_EQ(p.info.FileName, QStringLiteral("earlier.qvx"));
}

TEST(ProjectSave, DiskFullKeepsThePreviousFile) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/full.qvx");
    Project first;
    first.info.SaveProject(path);
    const std::string before = ReadFileBytes(path);

    // A file-size limit makes every write past 64 KiB fail as a full disk would.
    const pid_t child = fork();
    // The save runs in a child so the file-size limit cannot affect the test process itself.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        Project p;
        // 1 MiB of canvas text is far past the 64 KiB limit.
        p.canvas.Text = std::string(1 << 20, 'x');
        int code = 3;
        try {
            p.info.SaveProject(path);
            code = 1; // reported success
        } catch (const std::exception& e) {
            // Exit code 0 only when the error message names the project file. Code 1 means the
            // save reported success, code 2 means the message named no file.
            code = std::string(e.what()).find("full.qvx") != std::string::npos ? 0 : 2;
        }
        // _exit ends the child without running the exit handlers it shares with the parent test
        // process.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end normally, not from a signal, before its code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failed save reported success, 2: the message names no file";
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("full.qvx")});
}

TEST(ProjectSave, CollidingPartNamesAreRefusedBeforeWriting) {
    const QString folder = TestFolder();
    Project p;
    // Compared without case, this canvas path and file match the page part's
    // PageInfo/PageInfo.dat.
    p.info.CanvasPath = QStringLiteral("pageinfo");
    p.info.CanvasFile = QStringLiteral("PAGEINFO.DAT");
    // The clash is found before anything is written, so the folder stays empty.
    EXPECT_THROW(p.info.SaveProject(folder + QStringLiteral("/c.qvx")), EProjectError);
    EXPECT_TRUE(filesIn(folder).isEmpty());

    // Two parts in one storage under different names share it.
    p.info.CanvasFile = QStringLiteral("CanvasInfo.dat");
    p.info.SaveProject(folder + QStringLiteral("/c.qvx"));
    Project q;
    ASSERT_TRUE(q.info.OpenProject(folder + QStringLiteral("/c.qvx")));
    EXPECT_EQ(q.info.CanvasPath, QStringLiteral("pageinfo"));
    EXPECT_EQ(q.page.Loaded, p.page.Text);
    EXPECT_EQ(q.canvas.Loaded, p.canvas.Text);
}

TEST(ProjectSave, ALockedFileIsNeitherWrittenNorRead) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/locked.qvx");
    Project p;
    p.info.SaveProject(path);
    const std::string before = ReadFileBytes(path);
    {
        TFileLock other(path, 0); // another program working on the file
        Project q;
        q.canvas.Text = "changed";
        // While the lock is held, save and open both throw. The file keeps its bytes and no part
        // is loaded.
        EXPECT_THROW(q.info.SaveProject(path), EFileLocked);
        EXPECT_THROW(q.info.OpenProject(path), EFileLocked);
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(q.canvas.LoadCount, 0);
    }
    // The lock above ended with its scope, so the file opens again.
    Project r;
    EXPECT_TRUE(r.info.OpenProject(path));

    // A lock held by another process blocks as well.
    int ready[2];
    // The pipe lets the parent wait until the child actually holds the lock before it tries to
    // open.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFileLock held(path, 0);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        // The child holds the lock for two seconds, then exits and releases it.
        usleep(2000 * 1000);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    Project s;
    EXPECT_THROW(s.info.OpenProject(path), EFileLocked);
    int status = 0;
    // Once the child has exited its lock is gone, so the open that follows succeeds.
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(s.info.OpenProject(path));
}

TEST(ProjectFile, SavingWithoutPartsWritesOnlyTheHeader) {
    const QString folder = TestFolder();
    TBaseInfo info;
    info.LockTimeoutMs = 0;
    info.SaveProject(folder + QStringLiteral("/bare.qvx"));
    auto root = OpenStorageFile(folder + QStringLiteral("/bare.qvx"));
    // With no parts attached, only the header stream is written.
    EXPECT_EQ(root->ElementNames(), QStringList{QStringLiteral("BaseInfo.dat")});
}

TEST(ProjectSave, SavingThroughALinkReplacesTheFileAndKeepsItsPermissions) {
    const QString folder = TestFolder();
    const QString real = folder + QStringLiteral("/real.qvx");
    const QString link = folder + QStringLiteral("/link.qvx");
    Project p;
    p.info.SaveProject(real);
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The save goes through a symbolic link to the real file.
    ASSERT_TRUE(QFile::link(real, link));

    p.canvas.Text = "second version";
    p.info.SaveProject(link);
    // The link is still a link after the save, and the new content is read through the real path.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Permissions set on the real file survive the save. Qt reports the User flags alongside the
    // Owner ones for a file the current user owns.
    EXPECT_EQ(QFile::permissions(real),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    Project q;
    ASSERT_TRUE(q.info.OpenProject(real));
    EXPECT_EQ(q.canvas.Loaded, "second version");
}

TEST(ProjectFile, FunctionPartsPlugObjectsIn) {
    const QString path = TestFolder() + QStringLiteral("/functions.qvx");
    std::string pageText = "Paper=A4", canvasText = "shapes";
    bool canvasModified = true;
    TFunctionPart page, canvas, grid; // grid: all functions empty, writes an empty stream
    // The page is stored through TextToStoredLines, which gives "Paper=A4\r\n", and read back with
    // StoredLinesToText.
    page.Save = [&](TStgStream& s) { s.WriteBytes(TextToStoredLines(pageText)); };
    page.Load = [&](TStgStream& s) { pageText = StoredLinesToText(s.ReadAllBytes()); };
    canvas.Save = [&](TStgStream& s) { s.WriteBytes(canvasText); };
    canvas.Load = [&](TStgStream& s) { canvasText = s.ReadAllBytes(); };
    // The canvas part reports `canvasModified`, and its Clear resets it. That flag shows when the
    // project clears a part.
    canvas.IsModified = [&] { return canvasModified; };
    canvas.Clear = [&] { canvasModified = false; };
    TBaseInfo info;
    info.LockTimeoutMs = 0;
    info.PageInfo = &page;
    info.Canvas = &canvas;
    info.Datasheet = &grid;
    // The project counts as modified because the canvas part says it is.
    EXPECT_TRUE(info.IsProjectModified());
    info.SaveProject(path);
    // Saving called the canvas part's Clear.
    EXPECT_FALSE(canvasModified);
    EXPECT_EQ(OpenStorageFile(path)->OpenStream(QStringLiteral("PageInfo\\PageInfo.dat"))->ReadAllBytes(),
              "Paper=A4\r\n");

    pageText.clear();
    canvasText.clear();
    canvasModified = true;
    // The strings are emptied first, so the values below can only come from the file.
    ASSERT_TRUE(info.OpenProject(path));
    EXPECT_EQ(pageText, "Paper=A4");
    EXPECT_EQ(canvasText, "shapes");
    // Opening also calls Clear, so the part starts out unmodified.
    EXPECT_FALSE(canvasModified);
}
