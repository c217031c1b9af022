/*
 * Exercises ReadSettings, WriteSettings and UpdatedRecentFiles against a real INI file kept by
 * QSettings in a fresh temporary directory. Each test builds its own Store, writes or plants
 * values, then reads them back into a TSettings and compares them with the values a
 * default-constructed TSettings carries. The cases cover untouched defaults, a full round trip,
 * refused types and ranges, the recent file list and a maximised window.
 */
#include "app/Settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using quill::app::ReadSettings;
using quill::app::TSettings;
using quill::app::UpdatedRecentFiles;
using quill::app::WriteSettings;

namespace {

// dir is declared before settings, so the directory exists when settings is built from its path,
// and every Store starts from an empty file.
struct Store {
    QTemporaryDir dir;
    QSettings settings{dir.filePath("s.ini"), QSettings::IniFormat};
    void recent(const QStringList& files) {
        settings.beginGroup("Options/Recent Files");
        // An empty key removes every entry of the current group, so recent files from an earlier
        // call never linger under higher indexes.
        settings.remove(QString());
        // Entries are keyed "0", "1", ... in list order, the layout the round trip reads back as
        // "Options/Recent Files/0".
        for (int i = 0; i < files.size(); ++i)
            settings.setValue(QString::number(i), files[i]);
        settings.endGroup();
    }
    QStringList storedRecent() {
        TSettings s;
        // The count is raised to 999 in both the struct and the store before reading, so a small
        // count does not cut down the list that WriteSettings left; 1000 would be refused as out
        // of range.
        s.RecentFileCount = 999;
        settings.setValue("Options/RecentFileCount", 999);
        ReadSettings(settings, s);
        return s.RecentFiles;
    }
};

} // namespace

TEST(Settings, NothingStoredKeepsTheDefaults) {
    Store store;
    TSettings s;
    s.DefaultSavePath = "/opt/quillmark";
    // With nothing stored, every field keeps the value it had, including the preset save path,
    // which ReadSettings leaves alone rather than resetting.
    ReadSettings(store.settings, s);
    EXPECT_EQ(s.RecentFileCount, 0);
    EXPECT_EQ(s.DesignUnits, 1);
    EXPECT_EQ(s.DefaultTemplateDir, "Custom");
    EXPECT_EQ(s.DefaultTemplate, "Custom");
    EXPECT_EQ(s.DefaultSavePath, "/opt/quillmark");
    EXPECT_TRUE(s.ShowToolbar && s.ShowRuler && s.ShowStatBar && s.ShowObjPro);
    EXPECT_EQ(s.WinStat, 0);
    EXPECT_FALSE(s.HasPlacement);
    EXPECT_TRUE(s.RecentFiles.isEmpty());
}

TEST(Settings, RoundTrip) {
    Store store;
    TSettings out;
    out.WinWidth = 1100;
    out.WinHeight = 700;
    out.WinLeft = 20;
    out.WinTop = 30;
    out.DefaultSavePath = "/home/me/labels";
    out.RecentFileCount = 5;
    out.DesignUnits = 2;
    out.DefaultTemplateDir = "Avery";
    out.DefaultTemplate = "L7160";
    out.ShowRuler = false;
    out.ShowObjPro = false;
    // The last argument marks the current file as named, so it becomes the first recent file;
    // false is stored as the text "0".
    WriteSettings(store.settings, out, "/tmp/a.qvx", true);
    EXPECT_EQ(store.settings.value("Options/Recent Files/0").toString(), "/tmp/a.qvx");
    EXPECT_EQ(store.settings.value("Options/ShowRuler").toString(), "0");

    TSettings in;
    ReadSettings(store.settings, in);
    EXPECT_EQ(in.WinWidth, 1100);
    EXPECT_EQ(in.WinHeight, 700);
    EXPECT_EQ(in.WinLeft, 20);
    EXPECT_EQ(in.WinTop, 30);
    EXPECT_TRUE(in.HasPlacement);
    EXPECT_EQ(in.DefaultSavePath, "/home/me/labels");
    EXPECT_EQ(in.RecentFileCount, 5);
    EXPECT_EQ(in.DesignUnits, 2);
    EXPECT_EQ(in.DefaultTemplateDir, "Avery");
    EXPECT_EQ(in.DefaultTemplate, "L7160");
    EXPECT_TRUE(in.ShowToolbar);
    EXPECT_FALSE(in.ShowRuler);
    EXPECT_TRUE(in.ShowStatBar);
    EXPECT_FALSE(in.ShowObjPro);
    EXPECT_EQ(in.RecentFiles, QStringList{"/tmp/a.qvx"});
}

// Each bad value sits just outside what other tests accept: WinStat 2 and DesignUnits 0 and 2 are
// read, 3 is not; RecentFileCount 5 and 999 are read, -1 and 1000 are not; "3.5" is no integer.
TEST(Settings, WrongTypeOrRangeKeepsTheDefault) {
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"WinStat", 3},
        {"WinStat", "maximised"},
        {"WinWidth", -5},
        {"WinWidth", "wide"},
        {"RecentFileCount", -1},
        {"RecentFileCount", 1000},
        {"RecentFileCount", "3.5"},
        {"DesignUnits", 3},
        {"DesignUnits", "cm"},
        {"ShowToolbar", 2},
        {"ShowToolbar", "maybe"},
        {"DefaultTemplate", QStringList{"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toString().toStdString());
        Store store;
        store.settings.setValue(QStringLiteral("Options/") + c.key, c.value);
        store.settings.sync();
        // sync and a second QSettings on the same file make the value pass through its INI text
        // form, as after a restart, so the integer 3 reaches ReadSettings as text.
        QSettings reread(store.dir.filePath("s.ini"), QSettings::IniFormat);
        TSettings s, defaults;
        ReadSettings(reread, s);
        // All six fields must keep their defaults in every case, so a bad value neither lands in
        // its own field nor disturbs another.
        EXPECT_EQ(s.WinStat, defaults.WinStat);
        EXPECT_EQ(s.WinWidth, defaults.WinWidth);
        EXPECT_EQ(s.RecentFileCount, defaults.RecentFileCount);
        EXPECT_EQ(s.DesignUnits, defaults.DesignUnits);
        EXPECT_EQ(s.ShowToolbar, defaults.ShowToolbar);
        EXPECT_EQ(s.DefaultTemplate, defaults.DefaultTemplate);
    }
    // Booleans stored by another writer as words, and numbers with blanks, are taken.
    Store store;
    store.settings.setValue("Options/ShowStatBar", "false");
    store.settings.setValue("Options/DesignUnits", " 0 ");
    TSettings s;
    ReadSettings(store.settings, s);
    EXPECT_FALSE(s.ShowStatBar);
    EXPECT_EQ(s.DesignUnits, 0);
}

TEST(Settings, RecentFileRules) {
    const QStringList abc{"A", "B", "C"};
    // A present entry moves to the front and the rest keep their order; a new one goes first and
    // the list is cut to the count, so D pushes C out.
    EXPECT_EQ(UpdatedRecentFiles(abc, "B", 3), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(UpdatedRecentFiles(abc, "D", 3), (QStringList{"D", "A", "B"}));
    EXPECT_EQ(UpdatedRecentFiles({" B ", "A"}, "B", 3), (QStringList{"B", "A"}));    // compared trimmed
    EXPECT_EQ(UpdatedRecentFiles({"b", "A"}, "B", 3), (QStringList{"B", "b", "A"})); // exact case
    EXPECT_EQ(UpdatedRecentFiles({}, "D", 3), QStringList{"D"});

    const struct {
        const char* name;
        int count;
        const char* current;
        bool named;
        QStringList stored;
    } runs[] = {
        {"named, count 3", 3, "B", true, {"B", "A", "C"}},
        {"untitled leaves the list", 3, "Untitled", false, abc},
        {"count 1 leaves the list", 1, "D", true, abc},
        {"count 2 shortens it", 2, "D", true, {"D", "A"}},
    };
    // Each run seeds A, B, C and writes with its count and current file; an unnamed file and a
    // count of 1 both leave the list as it was, while count 2 keeps only the new entry and A.
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        Store store;
        store.recent(abc);
        TSettings s;
        s.RecentFileCount = run.count;
        WriteSettings(store.settings, s, run.current, run.named);
        EXPECT_EQ(store.storedRecent(), run.stored);
    }
}

TEST(Settings, MaximisedStoresOnlyTheState) {
    Store store;
    TSettings normal;
    normal.WinWidth = 800;
    // A normal window of width 800 is written first; the maximised write with width 1900 then
    // changes WinStat but leaves the stored width at 800.
    WriteSettings(store.settings, normal, {}, false);
    TSettings maximised;
    maximised.WinStat = 2;
    maximised.WinWidth = 1900;
    WriteSettings(store.settings, maximised, {}, false);
    EXPECT_EQ(store.settings.value("Options/WinStat").toInt(), 2);
    EXPECT_EQ(store.settings.value("Options/WinWidth").toInt(), 800);
    TSettings in;
    ReadSettings(store.settings, in);
    EXPECT_EQ(in.WinStat, 2);
    EXPECT_EQ(in.WinWidth, quill::app::kDesignWidth); // placement is not read for a maximised window
}
