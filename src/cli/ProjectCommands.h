#pragma once
// The project commands of quillmark-batch: "info" lists what a project file holds, "render" draws
// its label at actual size, "copy" opens a project and saves it under another name.
//
// Exit statuses as the barcode command's: 0 done, 1 a wrong command line or an output that
// cannot be written, 2 a project file the program refuses (its own message on stderr).

#include <QStringList>
#include <iosfwd>

namespace quill::cli {

int RunInfoCommand(const QStringList& args, std::ostream& out, std::ostream& err);
int RunRenderCommand(const QStringList& args, std::ostream& out, std::ostream& err);
int RunCopyCommand(const QStringList& args, std::ostream& out, std::ostream& err);

const char* InfoCommandHelp();
const char* RenderCommandHelp();
const char* CopyCommandHelp();

} // namespace quill::cli
