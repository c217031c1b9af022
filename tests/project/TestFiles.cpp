/*
 * Runs an external program for the project tests, waiting at most sixty seconds, and reports its
 * exit code and output.
 */
#include "TestFiles.h"

#include <QProcess>

namespace quill::project::test {

int RunTool(const QString& program, const QStringList& args, std::string* out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return -1;
    // All standard output comes first, then all standard error, so the two streams are never
    // interleaved.
    if (out) *out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    // A crashed program returns -1, the same as a timeout.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace quill::project::test
