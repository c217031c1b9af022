/*
 * Reads and writes program options in a QSettings store, under an "Options" group with the recent
 * files in a "Recent Files" subgroup as values named "0", "1", and so on. Reading is tolerant: a
 * TSettings field is replaced only when its stored value has the right type and range, so the
 * caller's defaults survive missing or bad entries. Writing merges the current file into the
 * stored recent list, rewrites that list, then writes every option.
 */
#include "app/Settings.h"

#include <QSettings>
#include <algorithm>
#include <optional>

namespace quill::app {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kRecent = QStringLiteral("Recent Files");

// A whole number within [low, high], or nothing: text that is not a number, a list, a number out
// of range.
std::optional<int> readInt(const QSettings& store, const QString& key, int low, int high) {
    // An invalid variant means the key is absent. Text is trimmed before parsing, so " 2 " reads
    // as 2; any other type, such as a double or a list, leaves ok false and gives nothing.
    const QVariant v = store.value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    int n = 0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        n = v.toString().trimmed().toInt(&ok);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
             v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
        n = v.toInt(&ok);
    if (!ok || n < low || n > high) return std::nullopt;
    return n;
}

// Booleans are stored as 0 and 1; "true" and "false" are taken as well.
std::optional<bool> readBool(const QSettings& store, const QString& key) {
    const QVariant v = store.value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // A stored "1" or 1 reads as true; a value such as 2 fails the range and then also fails the
    // text test, so it gives nothing.
    if (const auto n = readInt(store, key, 0, 1)) return *n == 1;
    const QString text = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLower() : QString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<QString> readString(const QSettings& store, const QString& key) {
    const QVariant v = store.value(key);
    // Absent keys and non-string values give nothing; an empty string is still returned as a
    // value.
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Value names "0", "1", ... in numeric order; other names are not ours and are left out.
QStringList recentNames(const QSettings& store) {
    QStringList names;
    for (const QString& name : store.childKeys()) {
        bool ok = false;
        // Negative names such as "-1" and non-numbers are skipped. The sort is numeric, so "10"
        // comes after "2".
        if (name.toInt(&ok) >= 0 && ok) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return names;
}

} // namespace

// The caller owns the returned object.
QSettings* NewProgramSettings() {
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QString::fromLatin1(kSettingsOrganization),
                         QString::fromLatin1(kSettingsApplication));
}

void ReadSettings(QSettings& store, TSettings& s) {
    store.beginGroup(kOptions);
    if (const auto v = readInt(store, QStringLiteral("WinStat"), 0, 2)) s.WinStat = *v;
    // Window size and position are read only for WinStat 0. HasPlacement is only ever raised, when
    // left or top was read, never cleared.
    if (s.WinStat == 0) {
        const auto w = readInt(store, QStringLiteral("WinWidth"), 1, 100000);
        const auto h = readInt(store, QStringLiteral("WinHeight"), 1, 100000);
        const auto l = readInt(store, QStringLiteral("WinLeft"), -100000, 100000);
        const auto t = readInt(store, QStringLiteral("WinTop"), -100000, 100000);
        if (w) s.WinWidth = *w;
        if (h) s.WinHeight = *h;
        if (l) s.WinLeft = *l;
        if (t) s.WinTop = *t;
        s.HasPlacement = s.HasPlacement || l || t;
    }
    if (const auto v = readString(store, QStringLiteral("DefaultSavePath"))) s.DefaultSavePath = *v;
    if (const auto v = readInt(store, QStringLiteral("RecentFileCount"), 0, 999)) s.RecentFileCount = *v;
    if (const auto v = readInt(store, QStringLiteral("DesignUnits"), 0, 2)) s.DesignUnits = *v;
    if (const auto v = readString(store, QStringLiteral("DefaultTemplateDir"))) s.DefaultTemplateDir = *v;
    if (const auto v = readString(store, QStringLiteral("DefaultTemplate"))) s.DefaultTemplate = *v;
    if (const auto v = readBool(store, QStringLiteral("ShowToolbar"))) s.ShowToolbar = *v;
    if (const auto v = readBool(store, QStringLiteral("ShowRuler"))) s.ShowRuler = *v;
    if (const auto v = readBool(store, QStringLiteral("ShowStatBar"))) s.ShowStatBar = *v;
    if (const auto v = readBool(store, QStringLiteral("ShowObjPro"))) s.ShowObjPro = *v;

    // The list is cleared even when RecentFileCount is 0, so a count of 0 always yields an empty
    // list.
    s.RecentFiles.clear();
    if (s.RecentFileCount > 0) {
        store.beginGroup(kRecent);
        for (const QString& name : recentNames(store))
            if (const auto path = readString(store, name)) s.RecentFiles << *path;
        store.endGroup();
    }
    store.endGroup();
}

// The first entry equal to the current file after trimming is removed, the untrimmed name goes to
// the front, and the list is cut to `count`. Example: [a, b, c] with b and count 3 gives [b, a,
// c]; a count of 0 gives an empty list.
QStringList UpdatedRecentFiles(QStringList list, const QString& currentFile, int count) {
    const QString current = currentFile.trimmed();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).trimmed() == current) {
            list.removeAt(i);
            break;
        }
    list.prepend(currentFile);
    while (list.size() > count)
        list.removeLast();
    return list;
}

void WriteSettings(QSettings& store, const TSettings& s, const QString& currentFile, bool fileNamed) {
    store.beginGroup(kOptions);
    // The recent list is rewritten only for a named file and a count above 1; otherwise the stored
    // entries are left as they are.
    if (fileNamed && s.RecentFileCount > 1) {
        store.beginGroup(kRecent);
        QStringList stored;
        for (const QString& name : recentNames(store))
            if (const auto path = readString(store, name)) stored << *path;
        // Inside a group, an empty key removes all of that group's keys, so stale higher numbers
        // do not survive a shorter list.
        store.remove(QString()); // every value of the group
        const QStringList list = UpdatedRecentFiles(stored, currentFile, s.RecentFileCount);
        for (qsizetype i = 0; i < list.size(); ++i)
            store.setValue(QString::number(i), list.at(i));
        store.endGroup();
    }
    store.setValue(QStringLiteral("WinStat"), s.WinStat);
    // Geometry is written only for WinStat 0, so the previous size and position stay in the store
    // otherwise.
    if (s.WinStat == 0) {
        store.setValue(QStringLiteral("WinWidth"), s.WinWidth);
        store.setValue(QStringLiteral("WinHeight"), s.WinHeight);
        store.setValue(QStringLiteral("WinLeft"), s.WinLeft);
        store.setValue(QStringLiteral("WinTop"), s.WinTop);
    }
    store.setValue(QStringLiteral("RecentFileCount"), s.RecentFileCount);
    store.setValue(QStringLiteral("DesignUnits"), s.DesignUnits);
    store.setValue(QStringLiteral("DefaultSavePath"), s.DefaultSavePath);
    store.setValue(QStringLiteral("DefaultTemplateDir"), s.DefaultTemplateDir);
    store.setValue(QStringLiteral("DefaultTemplate"), s.DefaultTemplate);
    // Booleans go out as 0 and 1, the form readBool accepts first.
    store.setValue(QStringLiteral("ShowToolbar"), s.ShowToolbar ? 1 : 0);
    store.setValue(QStringLiteral("ShowRuler"), s.ShowRuler ? 1 : 0);
    store.setValue(QStringLiteral("ShowStatBar"), s.ShowStatBar ? 1 : 0);
    store.setValue(QStringLiteral("ShowObjPro"), s.ShowObjPro ? 1 : 0);
    store.endGroup();
    store.sync(); // a store that cannot be written is not reported
}

} // namespace quill::app
