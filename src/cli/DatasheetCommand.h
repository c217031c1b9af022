#pragma once
// quillmark-batch datasheet: fills a project's datasheet from a data file and saves the project,
// or exports the datasheet. Exit statuses as the other commands': 0 done, 1 a wrong command line
// or an output that cannot be written, 2 a project or data file that cannot be read.

#include <QStringList>
#include <iosfwd>

namespace quill::cli {

int RunDatasheetCommand(const QStringList& args, std::ostream& out, std::ostream& err);
const char* DatasheetCommandHelp();

} // namespace quill::cli
