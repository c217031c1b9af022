/*
 * Tests TTemplateStore, which pairs a read-only installed templates file with a per-user path.
 * While no user copy exists, reads come from the installed file; the first change made through
 * Writable() creates the user copy, and the installed bytes stay the same. A second store over the
 * same paths picks that copy up. A user copy that cannot be read is reported through Problem() and
 * ignored. The next change moves it aside under a "templates.dat.damaged-*" name before a new copy
 * is written.
 */
#include "page/TemplateStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quill::page;

namespace {

// The build supplies the fixture directory macro; every test copies this file instead of opening
// it, so it is never changed.
const QString kShipped = QStringLiteral(QUILL_TEST_FIXTURES "/../../resources/templates.dat");

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh installed copy (read-only, as under /usr/share) and a place for the user's copy.
struct TPlaces {
    QString Shipped, User;
};

// Wipes the named folder first so a rerun starts with no user copy. The user's "home/quillmark"
// folder is not created here, which lets tests check that the store makes it on demand.
TPlaces freshPlaces(const char* name) {
    const QString root = QStringLiteral(QUILL_TEST_OUTPUT "/template-store/") + QLatin1String(name);
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/share"));
    TPlaces places{root + QStringLiteral("/share/templates.dat"),
                   root + QStringLiteral("/home/quillmark/templates.dat")};
    EXPECT_TRUE(QFile::copy(kShipped, places.Shipped));
    // Read-only for everyone, so any attempt to write the installed copy fails instead of going
    // unnoticed.
    QFile::setPermissions(places.Shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return places;
}

// Creates the parent folder, which freshPlaces leaves missing. A failed ASSERT here returns only
// from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(TemplateStore, ChangesGoToTheUsersCopyMadeOnFirstChange) {
    const TPlaces places = freshPlaces("first-change");
    const QByteArray shipped = readAll(places.Shipped);
    TTemplateStore store(places.Shipped, places.User);
    // Before any change the store reads the installed file, reports no problem, and has written
    // nothing.
    EXPECT_FALSE(store.UsingUserCopy());
    EXPECT_TRUE(store.Problem().isEmpty());
    EXPECT_FALSE(QFile::exists(places.User));

    TPageInfo info;
    info.LabelWidth = 3;
    store.Writable().SaveTemplate(QStringLiteral("Mine"), info, false);
    EXPECT_TRUE(store.UsingUserCopy());
    EXPECT_EQ(readAll(places.Shipped), shipped);
    // The user copy must begin with the installed text up to its first blank line ("\r\n\r\n"), so
    // it was seeded from the installed file before "Mine" was added.
    EXPECT_TRUE(readAll(places.User).startsWith(shipped.left(shipped.indexOf("\r\n\r\n"))));

    // Another program (the batch tool) sees the same copy.
    const TTemplateStore again(places.Shipped, places.User);
    EXPECT_TRUE(again.UsingUserCopy());
    // SaveTemplate takes no category; the saved template is found under "Custom".
    EXPECT_TRUE(again.File().Templates(QStringLiteral("Custom")).contains(QStringLiteral("Mine")));
    EXPECT_EQ(again.File().Categories(), store.File().Categories());
}

TEST(TemplateStore, ADamagedUsersCopyIsReportedAndSetAsideNotOverwritten) {
    // One input is a PNG header with embedded zero bytes, given an explicit length of 16 so the
    // zeros are kept. The other is plain text with no [section] at all.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                 {"no-category", QByteArray("this is not a templates file\r\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlaces places = freshPlaces(c.name);
        writeFile(places.User, c.bytes);
        TTemplateStore store(places.Shipped, places.User);
        EXPECT_FALSE(store.UsingUserCopy());
        // The message names the user's path with native separators, so the user can find the file.
        EXPECT_TRUE(store.Problem().contains(QDir::toNativeSeparators(places.User)));
        EXPECT_EQ(store.File().Categories(), TTemplateFile(places.Shipped).Categories());

        TPageInfo info;
        store.Writable().SaveTemplate(QStringLiteral("Mine"), info, false);
        // The damaged file is renamed aside, not overwritten. Exactly one such file must exist,
        // holding the original bytes, next to a new copy that holds "Mine".
        const QStringList aside =
            QFileInfo(places.User).dir().entryList({QStringLiteral("templates.dat.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(QFileInfo(places.User).dir().filePath(aside.first())), c.bytes);
        EXPECT_TRUE(
            TTemplateFile(places.User).Templates(QStringLiteral("Custom")).contains(QStringLiteral("Mine")));
    }
}

TEST(TemplateStore, ShortRecordsAreSkippedAndDefaultsApplyOnlyWhenWhole) {
    const TPlaces places = freshPlaces("short");
    // "Hand edited" has only three fields. The "Mine" category holds one full record, "Wide".
    writeFile(
        places.User,
        "[Custom]\r\nCustom=0,2.50,1.50,0.20,2,1.00,0.75,0.00,9,8.268,11.693,0,0.7874,0.7874,"
        "0.7874,0.7874,2,0.00,2,0.00,-1,6,2,0\r\nHand edited=0,2.50,1.50\r\n"
        "[Mine]\r\nWide=0,3.00,1.50,0.00,2,0,0,0,9,8.268,11.693,0,0.5,0.5,0.5,0.5,2,0,2,0,-1,1,1,0\r\n");
    const TTemplateStore store(places.Shipped, places.User);
    ASSERT_TRUE(store.UsingUserCopy());
    EXPECT_EQ(store.File().UsableTemplates(QStringLiteral("Custom")), QStringList{QStringLiteral("Custom")});
    // Templates lists every key, including the short one, while UsableTemplates lists only
    // complete records.
    EXPECT_EQ(store.File().Templates(QStringLiteral("Custom")).size(), 2);

    TPageInfo info;
    // Snapshot of the default settings, used to prove that the two failed calls below assign
    // nothing.
    const std::string before = info.WriteStream();
    EXPECT_FALSE(
        ApplyDefaultTemplate(store.File(), QStringLiteral("Custom"), QStringLiteral("Hand edited"), info));
    EXPECT_FALSE(ApplyDefaultTemplate(store.File(), QStringLiteral("Nowhere"), QStringLiteral("Wide"), info));
    EXPECT_EQ(info.WriteStream(), before);
    ASSERT_TRUE(ApplyDefaultTemplate(store.File(), QStringLiteral("Mine"), QStringLiteral("Wide"), info));
    EXPECT_EQ(info.TemplateDir, "Mine");
    EXPECT_EQ(info.TemplateName, "Wide");
    EXPECT_FLOAT_EQ(info.LabelWidth, 3.0f);
    // In the "Wide" record, 3.00 is the label width and the 1 after -1 is the column count.
    EXPECT_EQ(info.Cols, 1);
}
