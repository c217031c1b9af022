// quillmark-batch: Quillmark's tools for scripts, without a window.

#include "cli/Barcode2DCommand.h"
#include "cli/BarcodeCommand.h"
#include "cli/PrintCommand.h"
#include "cli/ProjectCommands.h"

#include <QGuiApplication>
#include <iostream>

namespace {

const char* kUsage = "Usage: quillmark-batch COMMAND [options]\n"
                     "\n"
                     "Commands:\n"
                     "  barcode   draw one barcode to PNG, SVG or PDF, or print its modules\n"
                     "  info      list what a project file (.qvx) holds\n"
                     "  render    draw a project's label, or a page of its print job, to PNG, SVG or\n"
                     "            PDF at actual size\n"
                     "  copy      open a project and save it under another name\n"
                     "  print     print a project's labels to a PDF or a printer\n"
                     "\n"
                     "quillmark-batch COMMAND --help describes a command.\n";

// Qt's notes about the runtime environment (such as a missing XDG_RUNTIME_DIR) are not about the
// command, and scripts read our stderr as one line of explanation; everything else passes.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and painting need a platform; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageHandler);
    QGuiApplication app(argc, argv);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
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
    if (command == QLatin1String("print")) return quill::cli::RunPrintCommand(args, std::cout, std::cerr);
    std::cerr << "quillmark-batch: unknown command '" << command.toStdString() << "'\n" << kUsage;
    return 1;
}
