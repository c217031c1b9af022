#pragma once
// Running a program (the batch tool) as a separate process, and a fresh output folder per test.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace quill::test {

struct ToolRun {
    int status = -1; // -1: the program did not end normally in time
    std::string out, err;
};

// A program that hangs is killed, so it fails its test and never the suite.
inline ToolRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 120000,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// QUILL_TEST_OUTPUT/<area>/<name of the running test>, emptied.
inline QString TestOutputFolder(const QString& area) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/") + area + u'/' + QString::fromUtf8(info->name()));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

} // namespace quill::test
