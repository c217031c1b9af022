#pragma once
// Settings of a window under test: an INI file in a folder of its own, so no test reads or
// writes the user's settings.

#include <QSettings>
#include <QTemporaryDir>

namespace quill::test {

inline QSettings* TemporarySettings() {
    static QTemporaryDir dir;
    static int n = 0;
    return new QSettings(dir.filePath(QStringLiteral("settings-%1.ini").arg(++n)), QSettings::IniFormat);
}

} // namespace quill::test
