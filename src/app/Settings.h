#pragma once
// The user's preferences kept between runs: window placement, design unit, the recent-file list,
// the default save folder, the default label template and the four view toggles. They are read
// once when the main window is made and written once when it goes.

#include <QString>
#include <QStringList>

class QSettings;

namespace quill::app {

// Where the preferences live: the platform's per-user store, group "Options".
inline constexpr const char* kSettingsOrganization = "Dunov";
inline constexpr const char* kSettingsApplication = "Quillmark Enterprise";

// The main window's design size.
inline constexpr int kDesignWidth = 979;
inline constexpr int kDesignHeight = 597;

struct TSettings {
    // Window state: 0 normal, 1 minimised, 2 maximised. The placement is used only in state 0 and
    // only when stored (HasPlacement); otherwise the window takes its design size, centred.
    int WinStat = 0;
    bool HasPlacement = false;
    int WinWidth = kDesignWidth;
    int WinHeight = kDesignHeight;
    int WinLeft = 0;
    int WinTop = 0;
    QString DefaultSavePath; // the program's folder unless stored
    int RecentFileCount = 0; // 0: no recent-file list
    int DesignUnits = 1;     // 0 inch, 1 centimetre, 2 millimetre
    QString DefaultTemplateDir = QStringLiteral("Custom");
    QString DefaultTemplate = QStringLiteral("Custom");
    bool ShowToolbar = true;
    bool ShowRuler = true;
    bool ShowStatBar = true;
    bool ShowObjPro = true;
    // The stored list, most recent first; read only while RecentFileCount > 0.
    QStringList RecentFiles;
};

// The settings store of the program: the native format under the names above.
QSettings* NewProgramSettings();

// Reads every value that is stored and of the right type and range into `settings`; anything else
// keeps the value already there.
void ReadSettings(QSettings& store, TSettings& settings);

// Writes the values, and when the current project has a file name and the list holds more than
// one entry, puts that file at the front of the stored recent-file list. Errors are swallowed.
void WriteSettings(QSettings& store, const TSettings& settings, const QString& currentFile, bool fileNamed);

// The stored recent-file list with `currentFile` put at its front, at most `count` long.
QStringList UpdatedRecentFiles(QStringList stored, const QString& currentFile, int count);

} // namespace quill::app
