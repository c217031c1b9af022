// The label job of a print run to PDF, ours (quillmark-batch print) beside the glabels 3 batch
// printer on the same data in the same run: an A4 sheet of 2 x 7 labels of 99.1 x 38.1 mm, a text
// bound to "name" and a Code 128 bound to "code", 1,000 and 10,000 rows (and 100,000 for ours,
// to show memory staying flat); ours also with the text as a new text shape draws it (outlined). Each run is
// a separate process; wall time and the process's peak resident memory are reported, with the processor time
// (user and system) that the ratio should be read from when the machine is busy. Run by hand:
//   bench_print --benchmark_counters_tabular=true
// and compare Quillmark/N with Glabels/N. Without glabels-3-batch the peer is skipped.

#include "data/DataFiles.h"
#include "draw/BaseShape.h"
#include "markup/StoredText.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace quill;

namespace {

QString g_dir;

// Runs a program to its end; false when it could not be started or did not succeed.
bool runMeasured(const QStringList& command, double& seconds, double& cpuSeconds, double& peakMiB) {
    std::vector<QByteArray> bytes;
    for (const QString& word : command)
        bytes.push_back(QFile::encodeName(word));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    // On a busy machine the wall time says more about the neighbours than about the program.
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(benchmark::State& state, const QStringList& command, double labels) {
    for (auto _ : state) {
        double seconds = 0, cpu = 0, peak = 0;
        if (!runMeasured(command, seconds, cpu, peak)) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_MiB"] = peak;
        state.counters["cpu_s"] = cpu;
        state.counters["labels_per_s"] = labels / seconds;
    }
}

void runOurs(benchmark::State& state, const QString& project) {
    const int rows = static_cast<int>(state.range(0));
    report(state,
           {QStringLiteral(QUILLMARK_BATCH), "print", g_dir + project, "--pdf", g_dir + "/ours.pdf", "--data",
            g_dir + QStringLiteral("/merge-%1.csv").arg(rows)},
           rows);
    QFile::remove(g_dir + "/ours.pdf"); // over 100 MB at 100,000 labels
}

// The peer's label: black letters.
void quillmark(benchmark::State& state) {
    runOurs(state, QStringLiteral("/merge.qvx"));
}

// Our text as a new one comes: white letters outlined in black, whose outlines a PDF holds as
// paths.
void quillmarkOutlined(benchmark::State& state) {
    runOurs(state, QStringLiteral("/merge-outlined.qvx"));
}

void glabels(benchmark::State& state) {
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    if (peer.isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed (package glabels)");
        for (auto _ : state) {
        }
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    report(state,
           {peer, "-i", g_dir + QStringLiteral("/merge-%1.csv").arg(rows), "-o", g_dir + "/peer.pdf",
            g_dir + "/merge-code128.glabels"},
           rows);
    QFile::remove(g_dir + "/peer.pdf");
}

void addShape(draw::TBaseCanvas& canvas, const std::string& element, double l, double t, double r, double b,
              const std::string& more) {
    auto f = [](double v) { return markup::FloatToText(v); };
    auto shape = draw::CreateShapeFromMarkup("<" + element + ">\r\n<Figure Left='" + f(l) + "' Top='" + f(t) +
                                                 "' Right='" + f(r) + "' Bottom='" + f(b) + "'/>" + more +
                                                 "\r\n</" + element + ">",
                                             &canvas);
    if (shape) canvas.AppendShape(std::move(shape));
}

// The glabels job's label as a project: lengths from its points (1/72 in).
bool writeProject(const QString& file, bool outlined) {
    constexpr double pt = 1.0 / 72;
    project::TProjectDocument doc;
    page::TPageInfo& p = doc.PageInfo;
    p.LabelWidth = static_cast<float>(280.9 * pt);
    p.LabelHeight = static_cast<float>(108 * pt);
    p.CR = static_cast<float>(2 * 5 / 108.0);
    p.MarginLeft = static_cast<float>(9.5 * pt);
    p.MarginTop = static_cast<float>(43 * pt);
    p.MarginRight = p.MarginBottom = 0;
    p.HStyle = p.VStyle = 0;
    p.HSpace = static_cast<float>((292 - 280.9) * pt);
    p.VSpace = 0;
    p.SetAutoCalc(false);
    p.Rows = 7;
    p.Cols = 2;
    project::ApplyLabelFrame(doc.Canvas, p);
    const double left = -p.LabelWidth / 2, top = -p.LabelHeight / 2;
    addShape(doc.Canvas, "Text", left + 10 * pt, top + 8 * pt, left + 270 * pt, top + 32 * pt,
             "<DataProperty DataValue='name' DataExpression='name' DataOrigin='1'/>");
    // The peer's text is black letters; ours are white letters outlined in black unless told
    // otherwise.
    if (draw::TBaseShape* text = doc.Canvas.ShapeAt(doc.Canvas.ShapeCount() - 1); text && !outlined) {
        text->SetPenAlphaPercent(0);
        text->SetBrushColor(0);
    }
    addShape(doc.Canvas, "Barcode", left + 10 * pt, top + 36 * pt, left + 270 * pt, top + 100 * pt,
             "<DataProperty DataValue='code' DataExpression='code' DataOrigin='1'/>"
             "<BarcodeProperty BarType='CODE128' BarWidth='0.013'></BarcodeProperty>");
    try {
        doc.File.SaveProject(file);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool prepareInputs() {
    const QString script = QStringLiteral(QUILL_BENCH_INPUTS "/make-bench-data");
    if (QProcess::execute(QStringLiteral("python3"), {script, g_dir}) != 0) return false;
    QFile::copy(QStringLiteral(QUILL_BENCH_INPUTS "/merge-code128.glabels"),
                g_dir + "/merge-code128.glabels");
    // 100,000 rows: the 10,000 ten times over.
    QFile ten(g_dir + "/merge-10000.csv");
    QFile hundred(g_dir + "/merge-100000.csv");
    if (!ten.open(QIODevice::ReadOnly) || !hundred.open(QIODevice::WriteOnly)) return false;
    const QByteArray all = ten.readAll();
    const qsizetype header = all.indexOf('\n') + 1;
    hundred.write(all.left(header));
    for (int i = 0; i < 10; ++i)
        hundred.write(all.mid(header));
    hundred.close();
    return writeProject(g_dir + "/merge.qvx", false) && writeProject(g_dir + "/merge-outlined.qvx", true);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Inputs and outputs stay in the build tree for a look (and a profile) afterwards.
    g_dir = QStringLiteral(QUILL_BENCH_WORK);
    QDir().mkpath(g_dir);
    if (!prepareInputs()) {
        fprintf(stderr, "bench_print: the inputs could not be prepared in %s\n", qPrintable(g_dir));
        return 1;
    }
    for (int rows : {1000, 10000, 100000})
        benchmark::RegisterBenchmark("Quillmark", quillmark)
            ->Arg(rows)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    for (int rows : {1000, 10000})
        benchmark::RegisterBenchmark("QuillmarkOutlined", quillmarkOutlined)
            ->Arg(rows)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    for (int rows : {1000, 10000})
        benchmark::RegisterBenchmark("Glabels", glabels)
            ->Arg(rows)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
