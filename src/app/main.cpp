// quillmark: the label designer.

#include "app/FirstWindow.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark Enterprise"));
    // "." as decimal separator and "," as thousands separator for the whole run, whatever the locale.
    QLocale::setDefault(QLocale::c());

    quill::app::TFirstWindow window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) window.OpenProjectFile(args.at(1));
    window.show();
    return QApplication::exec();
}
