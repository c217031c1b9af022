// quillmark-batch: Quillmark's tools for scripts, without a window.

#include "cli/Barcode2DCommand.h"
#include "cli/BarcodeCommand.h"
#include "cli/DatasheetCommand.h"
#include "cli/PrintCommand.h"
#include "cli/ProjectCommands.h"
#include "cli/TemplatesCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kUsage = "Usage: quillmark-batch COMMAND [options]\n"
                     "\n"
                     "Commands:\n"
                     "  barcode   draw one barcode to PNG, SVG or PDF, or print its modules\n"
                     "  info      list what a project file (.qvx) holds\n"
                     "  render    draw a project's label, or a page of its print job, to PNG, SVG or\n"
                     "            PDF at actual size\n"
                     "  copy      open a project and save it under another name\n"
                     "  templates list the label templates, or import glabels template files\n"
                     "  datasheet fill a project's datasheet from a data file, or export it\n"
                     "  print     print a project's labels to a PDF or a printer\n"
                     "\n"
                     "quillmark-batch COMMAND --help describes a command.\n";

// Qt's notes about the runtime environment (such as a missing XDG_RUNTIME_DIR) are not about the
// command, and scripts read our stderr as one line of explanation; everything else passes.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

// Arguments as texts. File names are the system's bytes and need not be UTF-8, which a text
// cannot hold. Such a name of an existing file, or after an output option, is given a link with a
// UTF-8 name in a private folder for the run: reading follows the link, and saving follows every
// link to the real name, so the file read or written is the one the bytes name.
class Arguments {
public:
    QStringList take(int argc, char** argv) {
        QStringList args;
        for (int i = 1; i < argc; ++i) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8.decode(QByteArrayView(argv[i]));
            const bool afterOutputOption = !args.isEmpty() && (args.last() == QLatin1String("-o") ||
                                                               args.last() == QLatin1String("--output"));
            struct stat st {};
            if (utf8.hasError() && (afterOutputOption || ::lstat(argv[i], &st) == 0))
                args << linkFor(argv[i], text);
            else
                args << text;
        }
        return args;
    }

private:
    QString linkFor(const char* name, const QString& shown) {
        if (!m_folder.isValid()) return shown;
        QByteArray target(name);
        if (!target.startsWith('/')) target = QFile::encodeName(QDir::currentPath()) + '/' + target;
        // The readable part of the name stays, so that messages still say which file it was.
        const QString link =
            m_folder.path() + u'/' + QString::number(++m_count) + u'-' + QFileInfo(shown).fileName();
        if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0) return shown;
        return link;
    }

    QTemporaryDir m_folder;
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Fonts and painting need a platform; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageHandler);
    QGuiApplication app(argc, argv);

    Arguments arguments;
    QStringList args = arguments.take(argc, argv);
    if (args.isEmpty()) {
        std::cerr << kUsage;
        return 1;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::cout << kUsage;
        return 0;
    }
    if (command == QLatin1String("barcode")) {
        if (const auto status = quill::cli::RunBarcode2DCommand(args, std::cout, std::cerr)) return *status;
        return quill::cli::RunBarcodeCommand(args, std::cout, std::cerr);
    }
    if (command == QLatin1String("info")) return quill::cli::RunInfoCommand(args, std::cout, std::cerr);
    if (command == QLatin1String("render")) return quill::cli::RunRenderCommand(args, std::cout, std::cerr);
    if (command == QLatin1String("copy")) return quill::cli::RunCopyCommand(args, std::cout, std::cerr);
    if (command == QLatin1String("templates"))
        return quill::cli::RunTemplatesCommand(args, std::cout, std::cerr);
    if (command == QLatin1String("datasheet"))
        return quill::cli::RunDatasheetCommand(args, std::cout, std::cerr);
    if (command == QLatin1String("print")) return quill::cli::RunPrintCommand(args, std::cout, std::cerr);
    std::cerr << "quillmark-batch: unknown command '" << command.toStdString() << "'\n" << kUsage;
    return 1;
}
