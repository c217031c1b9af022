#pragma once
// "quillmark-batch templates": lists the label templates the page setup dialog offers, and imports
// glabels-3 template files into the user's templates, on the same code as the dialog.
//
// Exit statuses: 0 done, 1 a wrong command line or a path that does not exist, 2 nothing could be
// imported or the templates file could not be written.

#include <QStringList>
#include <iosfwd>

namespace quill::cli {

int RunTemplatesCommand(const QStringList& args, std::ostream& out, std::ostream& err);
const char* TemplatesCommandHelp();

} // namespace quill::cli
