#include "project/Storage.h"

#include "TestFiles.h"

#include <QCryptographicHash>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace quill::project;
using quill::project::test::ReadFileBytes;
using quill::project::test::RunTool;
using quill::project::test::TestFolder;
using quill::project::test::WriteFileBytes;

namespace {

// Returns the message of the EStgNameException from CheckStgName, or an empty string when the name
// is accepted, so each case compares a single string.
std::string nameError(const QString& name) {
    try {
        CheckStgName(name);
    } catch (const EStgNameException& e) {
        return e.what();
    }
    return {};
}

// A small tree: \BaseInfo.dat, \Canvas\CanvasInfo.dat, \Data\Sub\Deep.dat.
QString makeSampleFile(const QString& folder) {
    const QString path = folder + QStringLiteral("/sample.qvx");
    auto root = CreateStorageFile(path);
    root->CreateStream(QStringLiteral("BaseInfo.dat"), true)->WriteBytes("header\r\n");
    root->CreateStream(QStringLiteral("Canvas\\CanvasInfo.dat"), true)->WriteBytes("canvas bytes");
    root->CreateStream(QStringLiteral("\\Data\\Sub\\Deep.dat"), true)->WriteBytes(std::string(5000, 'x'));
    root->Commit();
    return path;
}

} // namespace

TEST(StgNames, RulesAndMessages) {
    struct Case {
        QString name;
        std::string message;
    };
    // 31 characters pass and 32 fail, so 31 is the largest length allowed.
    const QString n31(31, u'a'), n32(32, u'a');
    // The messages are compared exactly, including the CRLF breaks, the listed characters and the
    // quoted name.
    const std::vector<Case> cases = {
        {n31, ""},
        {QStringLiteral("CanvasInfo.dat"), ""},
        {n32, "STG: The specified name is greater than 31 characters\r\n'" + n32.toStdString() + "'"},
        {QString(), "STG: The name is empty."},
        {QStringLiteral("a:b"), "STG: Names cannot include any of the following characters:\r\n!:/\r\n\r\n"
                                "Invalid Name/Path specified: 'a:b'"},
        {QStringLiteral("wow!"), "STG: Names cannot include any of the following characters:\r\n!:/\r\n\r\n"
                                 "Invalid Name/Path specified: 'wow!'"},
        {QStringLiteral("x/y"), "STG: Names cannot include any of the following characters:\r\n!:/\r\n\r\n"
                                "Invalid Name/Path specified: 'x/y'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(nameError(c.name), c.message);
    }
}

TEST(StgNames, PathsAreCheckedPieceByPieceBeforeTheFileIsTouched) {
    const QString folder = TestFolder();
    auto root = CreateStorageFile(folder + QStringLiteral("/names.qvx"));
    // Each bad path is refused: a second piece of 32 characters, a doubled separator that leaves
    // an empty piece, a name with ':', and a lone separator that leaves no name at all.
    EXPECT_THROW(root->CreateStream(QStringLiteral("Good\\") + QString(32, u'b'), true), EStgNameException);
    EXPECT_THROW(root->CreateStream(QStringLiteral("Good\\\\x.dat"), true), EStgNameException); // empty piece
    EXPECT_THROW(root->CreateStorage(QStringLiteral("a:b"), true), EStgNameException);
    EXPECT_THROW(root->OpenStream(QStringLiteral("\\")), EStgNameException);
    // Nothing was created on the way to the bad name.
    EXPECT_TRUE(root->ElementNames().isEmpty());
}

// Storage paths are tested on a reopened sample file.
TEST(StgStorage, PathsCreateStoragesAndFindStreamsWithOrWithoutLeadingSeparator) {
    const QString path = makeSampleFile(TestFolder());
    ASSERT_TRUE(IsStorageFile(path));
    auto root = OpenStorageFile(path);
    ASSERT_TRUE(root->HasHandle());
    // Three top-level elements: BaseInfo.dat, Canvas and Data.
    EXPECT_EQ(root->ElementNames().size(), 3);
    EXPECT_TRUE(root->IsStorageElement(QStringLiteral("Canvas")));
    EXPECT_FALSE(root->IsStorageElement(QStringLiteral("BaseInfo.dat")));
    EXPECT_EQ(root->OpenStream(QStringLiteral("Canvas\\CanvasInfo.dat"))->ReadAllBytes(), "canvas bytes");
    EXPECT_EQ(root->OpenStream(QStringLiteral("\\Canvas\\CanvasInfo.dat"))->ReadAllBytes(), "canvas bytes");
    // The lookup ignores letter case in every piece of the path, while Name returns the spelling
    // stored in the file.
    auto deep = root->OpenStream(QStringLiteral("data\\SUB\\deep.DAT"));
    EXPECT_EQ(deep->Name(), QStringLiteral("Deep.dat")); // the file's spelling
    EXPECT_EQ(deep->ReadAllBytes(), std::string(5000, 'x'));
    // The chain of storages opened along the path.
    ASSERT_TRUE(deep->Storage());
    EXPECT_EQ(deep->Storage()->Name(), QStringLiteral("Sub"));
    EXPECT_EQ(deep->Storage()->Parent()->Name(), QStringLiteral("Data"));
    EXPECT_EQ(deep->Storage()->Parent()->Parent(), root);
}

TEST(StgStorage, ElementExistsIgnoresLetterCase) {
    const QString path = makeSampleFile(TestFolder());
    // Lookups ignore case in a tree still in memory and in one read from disk alike. An empty name
    // gives false rather than throwing.
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "read from disk" : "being built");
        std::shared_ptr<TStgStorage> root;
        if (reopened) {
            root = OpenStorageFile(path);
        } else {
            root = CreateStorageFile(path + QStringLiteral(".new"));
            root->CreateStorage(QStringLiteral("Canvas"), true);
            root->CreateStream(QStringLiteral("BaseInfo.dat"), true);
        }
        EXPECT_TRUE(root->ElementExists(QStringLiteral("canvas")));
        EXPECT_TRUE(root->ElementExists(QStringLiteral("\\CANVAS")));
        EXPECT_TRUE(root->ElementExists(QStringLiteral("baseinfo.DAT")));
        EXPECT_FALSE(root->ElementExists(QStringLiteral("Canvas2")));
        EXPECT_FALSE(root->ElementExists(QString()));
    }
}

TEST(StgStorage, MissingWrongKindAndExistingElementsRaise) {
    const QString path = makeSampleFile(TestFolder());
    auto root = OpenStorageFile(path);
    EXPECT_THROW(root->OpenStream(QStringLiteral("Nothing.dat")), EStgError);
    EXPECT_THROW(root->OpenStream(QStringLiteral("Canvas")), EStgError);          // a storage
    EXPECT_THROW(root->OpenStorage(QStringLiteral("BaseInfo.dat")), EStgError);   // a stream
    // A file opened with OpenStorageFile is read-only, so creating a stream or opening one
    // read-write throws.
    EXPECT_THROW(root->CreateStream(QStringLiteral("New.dat"), true), EStgError); // read only
    EXPECT_THROW(root->OpenStreamPath(QStringLiteral("BaseInfo.dat"), stgReadWrite, false), EStgError);
    try {
        root->OpenStream(QStringLiteral("Canvas\\Missing.dat"));
        FAIL();
    } catch (const EStgError& e) {
        // The error names the whole path it could not find, not only the last piece.
        EXPECT_NE(std::string(e.what()).find("Canvas\\Missing.dat"), std::string::npos) << e.what();
    }

    auto built = CreateStorageFile(path + QStringLiteral(".new"));
    built->CreateStream(QStringLiteral("A.dat"), false);
    // When replacing is not allowed, an existing name in another letter case still counts as
    // taken. When it is allowed, the element is replaced and the new spelling is the one listed.
    EXPECT_THROW(built->CreateStream(QStringLiteral("a.DAT"), false), EStgError);
    EXPECT_NO_THROW(built->CreateStream(QStringLiteral("a.DAT"), true));
    EXPECT_EQ(built->ElementNames(), QStringList{QStringLiteral("a.DAT")});
}

TEST(StgStorage, AnElementIsOpenOnlyOnceAtATime) {
    const QString path = makeSampleFile(TestFolder());
    auto root = OpenStorageFile(path);
    {
        // While first lives, a second open of the same element in any letter case throws; once
        // first is destroyed, opening works again.
        auto first = root->OpenStream(QStringLiteral("BaseInfo.dat"));
        EXPECT_THROW(root->OpenStream(QStringLiteral("BASEINFO.DAT")), EStgError);
    }
    EXPECT_NO_THROW(root->OpenStream(QStringLiteral("BaseInfo.dat")));

    auto built = CreateStorageFile(path + QStringLiteral(".new"));
    auto canvas = built->CreateStorage(QStringLiteral("Canvas"), true);
    // Replacing a storage that is open would pull it from under its wrapper.
    EXPECT_THROW(built->CreateStorage(QStringLiteral("Canvas"), true), EStgError);
    canvas.reset();
    EXPECT_NO_THROW(built->CreateStorage(QStringLiteral("Canvas"), true));
}

TEST(StgStorage, CreatePathOpensStoragesOnTheWayInsteadOfReplacingThem) {
    const QString path = TestFolder() + QStringLiteral("/way.qvx");
    auto root = CreateStorageFile(path);
    // The second path opens the existing Data storage. Replacing it would lose ConStr.dat and
    // leave one element instead of two.
    root->CreateStream(QStringLiteral("Data\\ConStr.dat"), true)->WriteBytes("a");
    root->CreateStream(QStringLiteral("Data\\SQL.dat"), true)->WriteBytes("b");
    root->Commit();
    root.reset();
    auto read = OpenStorageFile(path);
    EXPECT_EQ(read->OpenStorage(QStringLiteral("Data"))->ElementNames().size(), 2);
}

TEST(StgStorage, OpenPathWithCreateMissingMakesOnlyWhatIsMissing) {
    const QString path = TestFolder() + QStringLiteral("/missing.qvx");
    auto root = CreateStorageFile(path);
    root->CreateStream(QStringLiteral("A\\Keep.dat"), true)->WriteBytes("keep");
    // With create-missing set, "a" finds the existing A regardless of case, and only B and New.dat
    // are created. Reopening A\keep.dat keeps its bytes rather than truncating them.
    root->OpenStreamPath(QStringLiteral("a\\B\\New.dat"), stgReadWrite, true)->WriteBytes("new");
    {
        auto keep = root->OpenStreamPath(QStringLiteral("A\\keep.dat"), stgReadWrite, true);
        EXPECT_EQ(keep->ReadAllBytes(), "keep");
    }
    root->Commit();
    root.reset();
    auto read = OpenStorageFile(path);
    EXPECT_EQ(read->OpenStream(QStringLiteral("A\\Keep.dat"))->ReadAllBytes(), "keep");
    EXPECT_EQ(read->OpenStream(QStringLiteral("A\\B\\New.dat"))->ReadAllBytes(), "new");
}

TEST(StgStorage, StreamsKeepTheirStoragesAlive) {
    const QString path = makeSampleFile(TestFolder());
    std::unique_ptr<TStgStream> stream;
    std::weak_ptr<TStgStorage> watchRoot;
    {
        auto root = OpenStorageFile(path);
        watchRoot = root;
        // The root wrapper ends with this block, yet the stream keeps the whole chain, root
        // included, alive until the stream itself is destroyed.
        stream = root->OpenStream(QStringLiteral("Data\\Sub\\Deep.dat"));
    }
    EXPECT_FALSE(watchRoot.expired());
    EXPECT_EQ(stream->ReadAllBytes().size(), 5000u);
    stream.reset();
    EXPECT_TRUE(watchRoot.expired());

    // A file being built: the stream is written after the caller dropped the root, then the root
    // is reached through the stream's chain and committed.
    const QString built = path + QStringLiteral(".built");
    // The root from CreateStorageFile is never kept by the caller. s->Storage() is X, and its
    // Parent is that root, which is still alive and can be committed.
    auto s = CreateStorageFile(built)->CreateStream(QStringLiteral("X\\Y.dat"), true);
    s->WriteBytes("late");
    s->Storage()->Parent()->Commit();
    s.reset();
    EXPECT_EQ(OpenStorageFile(built)->OpenStream(QStringLiteral("X\\Y.dat"))->ReadAllBytes(), "late");
}

TEST(StgStream, ReadWriteSeekAndSize) {
    const QString path = TestFolder() + QStringLiteral("/rw.qvx");
    auto root = CreateStorageFile(path);
    auto s = root->CreateStream(QStringLiteral("S.dat"), true);
    EXPECT_EQ(s->Write("hello", 5), 5);
    // Seek returns the new position: soEnd -2 on 5 bytes gives 3, and soCurrent +1 gives 4.
    // Seeking past the end is allowed, and a write at 10 makes the size 11.
    EXPECT_EQ(s->Seek(0, TSeekOrigin::soBeginning), 0);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 8), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(s->Seek(-2, TSeekOrigin::soEnd), 3);
    EXPECT_EQ(s->Seek(1, TSeekOrigin::soCurrent), 4);
    EXPECT_EQ(s->Seek(10, TSeekOrigin::soBeginning), 10);
    EXPECT_EQ(s->Write("!", 1), 1); // a write past the end fills the gap with zeros
    EXPECT_EQ(s->Size(), 11);
    // A negative target position throws, and so does a negative size.
    EXPECT_THROW(s->Seek(-1, TSeekOrigin::soBeginning), EStgError);
    // Shrinking cuts the data and growing adds zeros, so sizes 3 then 5 give "hel" and "hel\0\0".
    // ReadAllBytes returns the whole stream wherever the position is.
    s->SetSize(3);
    EXPECT_EQ(s->ReadAllBytes(), "hel");
    s->SetSize(5);
    EXPECT_EQ(s->ReadAllBytes(), std::string("hel\0\0", 5));
    EXPECT_THROW(s->SetSize(-1), EStgError);

    // The stream is a QIODevice: Qt's text stream writes into it.
    auto t = root->CreateStream(QStringLiteral("T.dat"), true);
    {
        // The QTextStream flushes into the stream when it is destroyed at the end of this block,
        // before the stream is released.
        QTextStream out(t.get());
        out << "line one\r\n" << 42 << "\r\n";
    }
    s.reset();
    t.reset();
    root->Commit();
    root.reset();
    auto read = OpenStorageFile(path);
    auto rs = read->OpenStream(QStringLiteral("S.dat"));
    // A size of 5 shows the last SetSize reached the disk. The reopened stream is read-only, so
    // Write and SetSize throw.
    EXPECT_EQ(rs->Size(), 5);
    EXPECT_THROW(rs->Write("x", 1), EStgError);
    EXPECT_THROW(rs->SetSize(1), EStgError);
    EXPECT_EQ(rs->Seek(1, TSeekOrigin::soBeginning), 1);
    EXPECT_EQ(rs->Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "el");
    // From position 3 of 5 only 2 bytes remain, and a read at the end returns 0.
    EXPECT_EQ(rs->Read(buf, 8), 2);
    EXPECT_EQ(rs->Read(buf, 8), 0);
    EXPECT_EQ(read->OpenStream(QStringLiteral("T.dat"))->readAll(), QByteArray("line one\r\n42\r\n"));
}

TEST(StgStream, WithoutHandleReadsAndWritesNothing) {
    // A stream without a handle does nothing: reads, writes, seeks and size all give 0, and
    // SetSize does not throw.
    TStgStream s;
    char buf[4];
    EXPECT_FALSE(s.HasHandle());
    EXPECT_EQ(s.Read(buf, 4), 0);
    EXPECT_EQ(s.Write("abc", 3), 0);
    EXPECT_EQ(s.Seek(5, TSeekOrigin::soBeginning), 0);
    EXPECT_NO_THROW(s.SetSize(10));
    EXPECT_EQ(s.Size(), 0);
}

TEST(StgFiles, IsStorageFileAndOpeningWhatIsNotOne) {
    const QString folder = TestFolder();
    const QString text = folder + QStringLiteral("/plain.qvx");
    WriteFileBytes(text, std::string(2000, 'a'));
    const QString sample = makeSampleFile(folder);
    struct Case {
        QString name;
        bool storage;
    };
    // For every name, IsStorageFile and HasHandle must agree. OpenStorageFile returns an object
    // without a handle instead of throwing, and lookups on it give false or EStgError.
    const std::vector<Case> cases = {
        {QString(), false},
        {folder + QStringLiteral("/missing.qvx"), false},
        {text, false},
        {folder, false},                      // a folder
        {QStringLiteral("/dev/zero"), false}, // a device: never read
        {sample, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IsStorageFile(c.name), c.storage);
        auto root = OpenStorageFile(c.name);
        EXPECT_EQ(root->HasHandle(), c.storage);
        if (!c.storage) {
            EXPECT_FALSE(root->ElementExists(QStringLiteral("x")));
            EXPECT_THROW(root->OpenStream(QStringLiteral("x")), EStgError);
        }
    }
}

TEST(StgFiles, CreateStorageFileReplacesAndIsAStorageAtOnce) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/replace.qvx");
    WriteFileBytes(path, "old text that is not a compound file");
    // The old text file is replaced, and the path is a storage file at once, before any Commit. A
    // missing folder and a folder itself both throw.
    auto root = CreateStorageFile(path);
    EXPECT_TRUE(IsStorageFile(path));
    EXPECT_THROW(CreateStorageFile(folder + QStringLiteral("/no/such/folder/x.qvx")), EStgError);
    EXPECT_THROW(CreateStorageFile(folder), EStgError); // a folder
}

TEST(StgFiles, DamagedFilesRaiseInsteadOfCrashing) {
    const QString folder = TestFolder();
    const QString sample = makeSampleFile(folder);
    const std::string good = ReadFileBytes(sample);
    // The damage starts at byte 512 and leaves the bytes before it intact, except in the
    // garbled-header case. The size check guarantees that the cut and filled cases have content
    // past that point.
    ASSERT_GT(good.size(), 1536u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"header only", good.substr(0, 512)});
    cases.push_back({"cut in the middle", good.substr(0, good.size() / 2)});
    cases.push_back({"cut by one byte", good.substr(0, good.size() - 1)});
    std::string zeroedSectors = good;
    std::fill(zeroedSectors.begin() + 512, zeroedSectors.end(), '\0');
    cases.push_back({"every sector zeroed", zeroedSectors});
    std::string ffSectors = good;
    std::fill(ffSectors.begin() + 512, ffSectors.end(), '\xFF');
    cases.push_back({"every sector 0xFF", ffSectors});
    std::string badHeader = good;
    for (std::size_t i = 0x2C; i < 0x50; ++i)
        badHeader[i] = '\x7F'; // sector counts and starts
    cases.push_back({"header fields garbled", badHeader});
    // Flip bytes all over the file, a few at a time.
    for (std::size_t step : {97u, 211u, 509u}) {
        std::string flipped = good;
        // The flips start at 512 + step % 7, which is bytes 518, 513 and 517 for the three steps.
        // From there every step-th byte is inverted.
        for (std::size_t i = 512 + step % 7; i < flipped.size(); i += step)
            flipped[i] = static_cast<char>(~flipped[i]);
        cases.push_back({"scattered bit flips", flipped});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder + QStringLiteral("/damaged.qvx");
        WriteFileBytes(path, c.bytes);
        // Either the damage goes unnoticed (the bytes we read may differ) or it raises EStgError.
        try {
            auto root = OpenStorageFile(path);
            for (const QString& name :
                 {QStringLiteral("BaseInfo.dat"), QStringLiteral("Canvas\\CanvasInfo.dat"),
                  QStringLiteral("Data\\Sub\\Deep.dat")}) {
                try {
                    const std::string bytes = root->OpenStream(name)->ReadAllBytes();
                    // Whatever a damaged stream yields may not be larger than the damaged file
                    // itself.
                    EXPECT_LE(bytes.size(), c.bytes.size());
                } catch (const EStgError&) {
                }
            }
        } catch (const EStgError& e) {
            // A failure must explain itself with a non-empty message.
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(StgFiles, LongNamesAreRefusedNotCut) {
    const QString path = TestFolder() + QStringLiteral("/long.qvx");
    auto root = CreateStorageFile(path);
    // 30 'n' plus 'Z' is the 31-character limit. One more character is refused rather than cut,
    // and the reopened file lists only n31 and finds it in lower case.
    const QString n31 = QString(30, u'n') + u'Z';
    root->CreateStream(n31, true)->WriteBytes("31");
    EXPECT_THROW(root->CreateStream(n31 + u'x', true), EStgNameException);
    root->Commit();
    root.reset();
    auto read = OpenStorageFile(path);
    EXPECT_EQ(read->ElementNames(), QStringList{n31});
    EXPECT_EQ(read->OpenStream(n31.toLower())->ReadAllBytes(), "31");
}

TEST(StgInterop, IndependentReadersListAndReadTheFile) {
    const QString folder = TestFolder();
    const QString path = folder + QStringLiteral("/interop.qvx");
    std::string big;
    // 100000 bytes cycling through A to Z, so the canvas stream is far larger than the others.
    for (int i = 0; i < 100000; ++i)
        big += static_cast<char>('A' + i % 26);
    {
        auto root = CreateStorageFile(path);
        root->CreateStream(QStringLiteral("BaseInfo.dat"), true)->WriteBytes("<Header/>\r\n");
        root->CreateStream(QStringLiteral("Canvas\\CanvasInfo.dat"), true)->WriteBytes(big);
        root->CreateStorage(QStringLiteral("Data"), true)->CreateStream(QStringLiteral("DataFile.dat"), true);
        root->Commit();
    }
    bool checked = false;
    const QString python = QStringLiteral(QUILL_SYSTEM_PYTHON3);
    if (!python.isEmpty()) {
        // The script checks that the file is an OLE file and prints every element in sorted order:
        // a stream as path, length and MD5, a storage as path and "storage". The expected text
        // below is built from the same data with Qt's MD5.
        const char* script = R"PY(
import sys, olefile, hashlib
assert olefile.isOleFile(sys.argv[1])
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=True)):
    name = '/'.join(entry)
    if ole.get_type(entry) == olefile.STGTY_STREAM:
        data = ole.openstream(entry).read()
        print(name, len(data), hashlib.md5(data).hexdigest())
    else:
        print(name, 'storage')
)PY";
        std::string out;
        const int code = RunTool(python, {QStringLiteral("-c"), QString::fromUtf8(script), path}, &out);
        // When the olefile module is not installed, this reader is skipped instead of failing.
        // DataFile.dat was created but never written, so it must show a length of 0.
        if (out.find("No module named") == std::string::npos) {
            ASSERT_EQ(code, 0) << out;
            const std::string bigMd5 =
                QCryptographicHash::hash(QByteArray::fromStdString(big), QCryptographicHash::Md5)
                    .toHex()
                    .toStdString();
            EXPECT_EQ(
                out,
                "BaseInfo.dat 11 " +
                    QCryptographicHash::hash("<Header/>\r\n", QCryptographicHash::Md5).toHex().toStdString() +
                    "\nCanvas storage\nCanvas/CanvasInfo.dat 100000 " + bigMd5 +
                    "\nData storage\nData/DataFile.dat 0 d41d8cd98f00b204e9800998ecf8427e\n");
            checked = true;
        }
    }
    const QString gsf = QStringLiteral(QUILL_GSF_TOOL);
    if (!gsf.isEmpty()) {
        std::string out;
        // The gsf tool reads the big stream by its slash-separated path and must return every
        // byte. Its list must show the top-level names.
        ASSERT_EQ(RunTool(gsf, {QStringLiteral("cat"), path, QStringLiteral("Canvas/CanvasInfo.dat")}, &out),
                  0);
        EXPECT_EQ(out, big);
        ASSERT_EQ(RunTool(gsf, {QStringLiteral("list"), path}, &out), 0);
        EXPECT_NE(out.find("BaseInfo.dat"), std::string::npos) << out;
        EXPECT_NE(out.find("Canvas"), std::string::npos) << out;
        checked = true;
    }
    // At least one outside reader has to have run, or the test fails.
    EXPECT_TRUE(checked) << "neither python3-olefile nor the gsf tool (libgsf-bin) is installed";
}

TEST(StoredLines, EveryLineEndsWithCrLf) {
    struct Case {
        std::string text, lines;
    };
    // Each line, the last one included, ends in CRLF; lone LF and lone CR become CRLF, and empty
    // text stays empty.
    const std::vector<Case> cases = {
        {"", ""},
        {"one", "one\r\n"},
        {"one\r\ntwo", "one\r\ntwo\r\n"},
        {"one\ntwo\rthree\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"\r\n", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToStoredLines(c.text), c.lines);
    }
    // StoredLinesToText drops the final line break and turns a lone LF into CRLF.
    EXPECT_EQ(StoredLinesToText("a\r\nb\r\n"), "a\r\nb");
    EXPECT_EQ(StoredLinesToText("a\nb"), "a\r\nb");
    EXPECT_EQ(StoredLinesToText(""), "");
}
