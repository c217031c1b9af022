#pragma once
// The "barcode" command of quillmark-batch: one symbol from the command line, drawn by the same
// component code that paints it on a label, written to PNG, SVG or PDF or printed as modules.

#include <QCommandLineOption>
#include <QStringList>
#include <iosfwd>
#include <string>

class QCommandLineParser;

namespace quill::cli {

// Exit statuses of the command.
enum ExitStatus : int { kExitOk = 0, kExitError = 1, kExitInvalidData = 2 };

// `args` are the arguments after the command name; messages go to `err`, the --pattern line and
// the help text to `out`.
int RunBarcodeCommand(const QStringList& args, std::ostream& out, std::ostream& err);

// Help text of the command (every option).
const char* BarcodeCommandHelp();

// Parses `args` (the words after the command name) with `options` in `parser`, with the command's
// own refusals: an unknown option or a stray word is named as typed (`context`, such as
// " for PDF417", follows the name), a missing value names its option; both end the command with
// status 1 (CommandError).
void parseCommandLine(QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                      const QStringList& args, const std::string& context);

} // namespace quill::cli
