// quillmark: the label designer.

#include "app/AboutWindow.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Dunov"));
    QApplication::setApplicationName(QStringLiteral("Quillmark Enterprise"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // "." as decimal separator and "," as thousands separator for the whole run, whatever the locale.
    QLocale::setDefault(QLocale::c());

    // The splash first, painted at once; its timer starts once the main window is up.
    quill::app::TAboutWindow splash;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    splash.show();
    splash.repaint();

    quill::app::TFM_Main window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        // A file that cannot be opened leaves the program untitled, without a message.
        const auto showError = window.ShowError;
        window.ShowError = [](const QString&) {};
        try {
            window.OpenProjectFile(args.at(1));
        } catch (...) {
        }
        window.ShowError = showError;
    }
    window.show();
    window.setEnabled(false);
    splash.ShowSplash(2000, [&window] {
        QApplication::restoreOverrideCursor();
        window.setEnabled(true);
        window.activateWindow();
    });
    return QApplication::exec();
}
