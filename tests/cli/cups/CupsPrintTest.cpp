// Printing for real: a CUPS scheduler of the test's own (in a temporary folder, on a Unix socket
// there, for this process and its children only; the system's CUPS is not touched) with a
// CUPS-PDF queue. The job goes through the scheduler and the PDF printer's filters, and the PDF
// that lands in the submitting user's ~/PDF is read back: every label in its cell, every barcode
// decoded. Where no scheduler can be started the tests skip and say why.

#define ZX_USE_UTF8
#include "common/LabelShapes.h"
#include "data/DataFiles.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"
#include "page/PrintJob.h"
#include "page/PrintRange.h"
#include "project/ProjectFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quill;

namespace {

const QString kQueue = QStringLiteral("QuillTest");

struct ToolRun {
    int status = -1;
    QString out, err;
};

// Every wait has a time-out: a scheduler that hangs fails the test, never the suite.
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(3000);
        r.err = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The scheduler, started once for the whole program.
class Scheduler {
public:
    // Empty when it runs; else why not.
    QString Start() {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        m_lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin"});
        m_lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
        if (cupsd.isEmpty() || m_lpadmin.isEmpty() || m_lpstat.isEmpty())
            return QStringLiteral("cupsd, lpadmin or lpstat is not installed (packages cups, cups-client)");
        if (!QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
            return QStringLiteral("the CUPS-PDF backend is not installed (package printer-driver-cups-pdf)");
        // A short path: a Unix socket's name has room for about a hundred characters.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/quill-cups-XXXXXX"));
        if (!m_dir->isValid()) return QStringLiteral("no temporary folder");
        const QString d = m_dir->path();
        // Filters run as the lp user and must read what the scheduler keeps here.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
            QDir(d).mkpath(QLatin1String(sub));
        // The filters keep their temporary files here, as the lp user.
        ::chmod(QFile::encodeName(d + "/tmp").constData(), 01777);
        m_socket = d + QStringLiteral("/cups.sock");
        const QString conf = QStringLiteral("Listen %1\nWebInterface No\nBrowsing No\nLogLevel warn\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                 .arg(m_socket);
        QString files =
            QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                           "StateDir %1/state\nAccessLog %1/log/access_log\n"
                           "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                .arg(d);
        if (::geteuid() == 0) files += QStringLiteral("SystemGroup root\n");
        if (!writeFile(d + "/cupsd.conf", conf) || !writeFile(d + "/cups-files.conf", files))
            return QStringLiteral("cannot write the scheduler's configuration");

        m_cupsd.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!m_cupsd.waitForStarted(10000)) return QStringLiteral("cupsd does not start");
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(m_socket)) {
            if (m_cupsd.state() != QProcess::Running || timer.elapsed() > 15000)
                return QStringLiteral("cupsd did not come up: ") +
                       QString::fromLocal8Bit(m_cupsd.readAllStandardError()).trimmed();
            QThread::msleep(50);
        }
        // For this process and the programs it starts; read by the printing code on first use.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        return AddQueue();
    }

    QString AddQueue() {
        const ToolRun add = runTool(
            m_lpadmin, {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"});
        if (add.status != 0)
            return QStringLiteral("lpadmin refused the CUPS-PDF queue: ") + add.err.trimmed();
        return {};
    }

    bool RemoveQueue() { return runTool(m_lpadmin, {"-x", kQueue}).status == 0; }

    // Waits until the queue holds no job.
    bool WaitUntilIdle(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const ToolRun jobs = runTool(m_lpstat, {"-o"}, 10000);
            if (jobs.status == 0 && jobs.out.trimmed().isEmpty()) return true;
            QThread::msleep(200);
        }
        return false;
    }

    void Stop() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(3000);
            }
        }
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket, m_lpadmin, m_lpstat;
    QProcess m_cupsd;
};

Scheduler* scheduler = nullptr;
QString unavailable;

// Where CUPS-PDF puts the submitting user's PDFs.
QString pdfFolder() {
    const passwd* pw = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : "") + QStringLiteral("/PDF");
}

QStringList pdfsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// The PDF that came after `before`, once its size stops changing.
QString newPdf(const QString& folder, const QStringList& before, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    qint64 lastSize = -1;
    while (timer.elapsed() < timeoutMs) {
        for (const QString& name : pdfsIn(folder)) {
            if (before.contains(name)) continue;
            const qint64 size = QFileInfo(folder + '/' + name).size();
            if (size > 0 && size == lastSize) return folder + '/' + name;
            lastSize = size;
        }
        QThread::msleep(300);
    }
    return {};
}

// The default A4 sheet of 6 x 2 labels: a corner mark and a Code 128 bound to "code", 14 rows.
void makeJob(project::TProjectDocument& doc) {
    doc.PageInfo.CR = 0;
    project::ApplyLabelFrame(doc.Canvas, doc.PageInfo);
    test::AddShape(doc.Canvas, "Rectangle", -1.25, -0.75, -1.15, -0.65,
                   "<AdditionalProperty CornerRoundRatio='0'/>", " BrushColor='0' PenColor='0'");
    test::AddShape(doc.Canvas, "Barcode", -1.1, -0.4, 1.1, 0.6,
                   "<DataProperty DataValue='STORED' DataExpression='code' DataOrigin='1'/>"
                   "<BarcodeProperty BarType='CODE128' BarWidth='0.0125'></BarcodeProperty>");
    std::string csv = "code\n";
    for (int i = 1; i <= 14; ++i)
        csv += "CUPS-" + std::to_string(100 + i) + "\n";
    doc.Datasheet.ReplaceGrid(data::ParseDelimitedText(csv));
    doc.Datasheet.BuildPrintList();
}

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scheduler = new Scheduler;
        unavailable = scheduler->Start();
    }
    static void TearDownTestSuite() {
        scheduler->Stop();
        delete scheduler;
        scheduler = nullptr;
    }
    void SetUp() override {
        if (!unavailable.isEmpty())
            GTEST_SKIP() << "no CUPS scheduler for the test: " << unavailable.toStdString();
        if (!page::InstalledPrinters().contains(kQueue)) {
            ASSERT_EQ(scheduler->AddQueue(), QString());
        }
    }
};

} // namespace

TEST_F(CupsPrint, TheBatchPrinterPrintsEveryLabelInItsCell) {
    QTemporaryDir dir;
    project::TProjectDocument doc;
    makeJob(doc);
    const QString file = dir.filePath(QStringLiteral("job.qvx"));
    doc.File.SaveProject(file);

    const QString folder = pdfFolder();
    const QStringList before = pdfsIn(folder);
    const ToolRun run =
        runTool(QStringLiteral(QUILLMARK_BATCH), {"print", file, "--printer", kQueue, "--verify"}, 120000);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("14 labels on 2 pages\n"));
    ASSERT_TRUE(scheduler->WaitUntilIdle(90000)) << "the queue did not empty";
    const QString pdf = newPdf(folder, before, 30000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF arrived in " << folder.toStdString();

    constexpr int dpi = 150;
    // The pages stay in the test output for a look.
    const QString out = QStringLiteral(QUILL_TEST_OUTPUT "/cups");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const ToolRun pages = runTool(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                                  {"-r", QString::number(dpi), "-png", pdf, out + QStringLiteral("/page")});
    ASSERT_EQ(pages.status, 0) << pages.err.toStdString();
    QFile::remove(pdf);
    // Cells are measured from the printer's printable area, wherever the driver puts its corner.
    QPrinter probe(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
    doc.PageInfo.ApplyToPrinter(probe);
    const QPointF origin = probe.pageLayout().paintRect(QPageLayout::Inch).topLeft();
    for (int p = 1; p <= 2; ++p) {
        const QImage image(out + QStringLiteral("/page-%1.png").arg(p));
        ASSERT_FALSE(image.isNull()) << "page " << p;
        EXPECT_NEAR(image.width(), 8.268 * dpi, 2);
        const int labels = p == 1 ? 12 : 2;
        for (int slot = 0; slot < 12; ++slot) {
            const page::TLabelCell cell = *doc.PageInfo.LabelCell(slot);
            const QRect box(qRound((origin.x() + cell.X) * dpi), qRound((origin.y() + cell.Y) * dpi),
                            qRound(2.5 * dpi), qRound(1.5 * dpi));
            // The corner mark's first dots and the paper just outside it.
            const bool marked = qGray(image.pixel(box.x() + 2, box.y() + 2)) < 100 &&
                                qGray(image.pixel(box.x() - 3, box.y() - 3)) > 200;
            EXPECT_EQ(marked, slot < labels) << "page " << p << " slot " << slot;
            if (slot < labels) {
                EXPECT_EQ(test::DecodeCode128(image.copy(box)),
                          "CUPS-" + std::to_string(100 + (p - 1) * 12 + slot + 1));
            }
        }
    }
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/page-3.png")));
}

TEST_F(CupsPrint, APrinterThatGoesAwayDuringTheJobIsReported) {
    project::TProjectDocument doc;
    makeJob(doc);
    doc.Canvas.SetModified(false);
    doc.PageInfo.PrinterName = kQueue.toStdString();
    doc.PageInfo.RangeMode = page::rmAllPages;
    page::TJobOptions options;
    options.AfterPage = [](int page) {
        if (page == 1) scheduler->RemoveQueue();
    };
    try {
        page::RunPrintJob(doc.Canvas, doc.PageInfo, doc.Datasheet, options);
        ADD_FAILURE() << "the job did not notice";
    } catch (const page::EPageError& e) {
        EXPECT_NE(std::string(e.what()).find("went away"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(doc.Canvas.Modified());
}
