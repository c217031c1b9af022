#pragma once
// The "print" command of quillmark-batch: a project's print job to a PDF file or to a printer,
// without a window, with the window's range choices, its pre-print checks and optionally a
// read-back of every distinct barcode before anything is put out.
//
// Exit statuses: 0 done, 1 a wrong command line or an output that cannot be written (a printer
// that refuses or goes away, a full disk), 2 a project or data file the program refuses, 3 a
// pre-print check or the read-back stopped the job (nothing was put out).

#include <QStringList>
#include <iosfwd>

namespace quill::cli {

inline constexpr int kExitCheckFailed = 3;

int RunPrintCommand(const QStringList& args, std::ostream& out, std::ostream& err);
const char* PrintCommandHelp();

} // namespace quill::cli
