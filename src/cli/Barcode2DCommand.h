#pragma once
// The PDF417 and MaxiCode part of quillmark-batch's "barcode" command.

#include <QStringList>

#include <iosfwd>
#include <optional>

namespace quill::cli {

// Runs the command when its --type names PDF417 or MAXICODE and returns the exit status; returns
// nothing for any other type, which the linear part handles.
std::optional<int> RunBarcode2DCommand(const QStringList& args, std::ostream& out, std::ostream& err);

// Help text of the 2D options.
const char* Barcode2DCommandHelp();

} // namespace quill::cli
