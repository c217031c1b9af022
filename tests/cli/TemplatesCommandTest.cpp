// quillmark-batch templates, run as a separate process with its own XDG data folder: the shipped
// list, an import into the user's copy, and the statuses of refused input.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// status stays -1 when the process times out or does not exit normally, and out and err then stay
// empty.
struct TemplatesRun {
    int status = -1;
    QString out, err;
};

// Pointing XDG_DATA_HOME at the test's folder keeps the user's templates.dat copy out of the real
// home. The "templates" command is put in front of the given arguments.
TemplatesRun runTemplates(const QString& dataHome, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUILLMARK_BATCH), QStringList{QStringLiteral("templates")} + args);
    TemplatesRun r;
    // A hang past 120000 ms or a crash returns the default run, so status checks against 0, 1 or 2
    // fail.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each test gets a folder named after itself, emptied and then recreated, so a templates.dat left
// by an earlier run cannot change the results.
QString freshDataHome() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir dir(QStringLiteral(QUILL_TEST_OUTPUT "/cli-templates/") + QString::fromUtf8(info->name()));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

} // namespace

TEST(TemplatesCommand, ListsTheShippedTemplatesThenImportsIntoTheUsersCopy) {
    const QString home = freshDataHome();
    const TemplatesRun shipped = runTemplates(home, {QStringLiteral("--list")});
    ASSERT_EQ(shipped.status, 0) << shipped.err.toStdString();
    EXPECT_TRUE(shipped.out.startsWith(QStringLiteral("Custom / Custom: 2.50 x 1.50 in, 6 x 2\n")))
        << shipped.out.toStdString();
    EXPECT_TRUE(shipped.out.contains(QStringLiteral(
        "A4 address and shipping labels / 63.5 x 38.1 mm, 21 per sheet: 2.50 x 1.50 in, 7 x 3\n")));
    // Listing alone reads the shipped templates and writes no user copy.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/quillmark/templates.dat")));

    // The import and the listing happen in one run, so the listed output already includes the
    // imported templates.
    const TemplatesRun imported = runTemplates(
        home, {QStringLiteral("--import"), QStringLiteral(QUILL_TEST_FIXTURES "/glabels/stock-templates.xml"),
               QStringLiteral("--list")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The import reports 7 templates taken and 8 skipped, and each skipped one is listed with its
    // reason, such as a continuous roll.
    EXPECT_TRUE(
        imported.out.startsWith(QStringLiteral("Imported 7 templates in 3 categories.\nSkipped 8:\n")));
    EXPECT_TRUE(imported.out.contains(QStringLiteral("  Test roll: continuous roll\n")));
    EXPECT_TRUE(imported.out.contains(
        QStringLiteral("Avery US-Letter / 5160 Address Labels: 2.63 x 1.00 in, 10 x 3\n")));
    EXPECT_TRUE(
        imported.out.contains(QStringLiteral("Avery US-Letter / 5931 CD Labels: 4.63 x 4.63 in, 2 x 1\n")));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/quillmark/templates.dat")));

    // A later run lists the user's copy, with the shipped templates still first.
    const TemplatesRun later = runTemplates(home, {});
    // With no arguments the command still lists templates and exits 0.
    EXPECT_EQ(later.status, 0);
    EXPECT_TRUE(later.out.startsWith(QStringLiteral("Custom / Custom:")));
    EXPECT_TRUE(
        later.out.contains(QStringLiteral("Avery A4 / L7163 Parcel Labels: 3.90 x 1.50 in, 7 x 2\n")));
}

TEST(TemplatesCommand, RefusedInputLeavesTheTemplatesAlone) {
    const QString home = freshDataHome();
    const TemplatesRun broken =
        runTemplates(home, {QStringLiteral("--import"),
                            QStringLiteral(QUILL_TEST_FIXTURES "/glabels/broken-templates.xml")});
    // Input that cannot be parsed gives status 2. A missing file and an unknown option give status
    // 1.
    EXPECT_EQ(broken.status, 2);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("broken-templates.xml: not a well-formed template file")))
        << broken.err.toStdString();
    // A refused import writes no user copy, so the shipped list stays in effect.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/quillmark/templates.dat")));

    EXPECT_EQ(runTemplates(home, {QStringLiteral("--import"), home + QStringLiteral("/missing.xml")}).status,
              1);
    EXPECT_EQ(runTemplates(home, {QStringLiteral("--bogus")}).status, 1);
}
