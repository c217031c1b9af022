#pragma once
// Small helpers of the project tests: a clean folder per test and whole-file reads and writes.

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace quill::project::test {

// A fresh, empty folder for the running test under the build's test output.
inline QString TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromUtf8(info->test_suite_name()) + u'_' + QString::fromUtf8(info->name());
    name.replace(u'/', u'_');
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/project/") + name);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

inline std::string ReadFileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

inline void WriteFileBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// Runs `program` with `args`; returns its exit code and puts its standard output in `out`.
int RunTool(const QString& program, const QStringList& args, std::string* out);

} // namespace quill::project::test
