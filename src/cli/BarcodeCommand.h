#pragma once
// The "barcode" command of quillmark-batch: one symbol from the command line, drawn by the same
// component code that paints it on a label, written to PNG, SVG or PDF or printed as modules.

#include <QStringList>
#include <iosfwd>

namespace quill::cli {

// Exit statuses of the command.
enum ExitStatus : int { kExitOk = 0, kExitError = 1, kExitInvalidData = 2 };

// `args` are the arguments after the command name; messages go to `err`, the --pattern line and
// the help text to `out`.
int RunBarcodeCommand(const QStringList& args, std::ostream& out, std::ostream& err);

// Help text of the command (every option).
const char* BarcodeCommandHelp();

} // namespace quill::cli
