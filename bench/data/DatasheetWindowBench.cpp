// The datasheet window over a 1,000,000-row, 5-column CSV, on the offscreen platform:
// - the import as the window runs it (worker thread, grid swapped in, view reset) against reading
//   the same file line by line with std::getline;
// - the model's data() for the last screenful of rows against the first screenful;
// - scrolling the view to its last row and painting it against painting its first screen.
// Peak memory of the window import is measured in a child process of its own (wait4's ru_maxrss)
// against a child that only starts the same program.

#include "data/ui/DatasheetWindow.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1'000'000;
constexpr int kScreenRows = 40;
std::string g_path;

void writeCsv(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    std::fputs("Serial,Article,Description,TAG-QTY,Price\r\n", out);
    for (int r = 1; r <= kRows; ++r)
        std::fprintf(out, "SN%08d,%013d,Widget type %d,%d,%d.%02d\r\n", r, 400000000 + r * 7, r % 977, r % 3,
                     r % 500, r % 100);
    std::fclose(out);
}

std::size_t getlineBaseline() {
    std::ifstream in(g_path, std::ios::binary);
    std::string line;
    std::size_t lines = 0, bytes = 0;
    while (std::getline(in, line)) {
        ++lines;
        bytes += line.size();
    }
    benchmark::DoNotOptimize(bytes);
    return lines;
}

struct Window {
    quill::project::TProjectDocument doc;
    quill::data::TFM_Datasheet window;
    Window() {
        window.ShowError = [](const QString& m) {
            std::fprintf(stderr, "%s\n", qPrintable(m));
            std::abort();
        };
        window.Attach(doc.File);
        window.resize(900, 900);
    }
};

std::size_t windowImport() {
    Window w;
    w.window.ImportFrom(QString::fromStdString(g_path));
    return static_cast<std::size_t>(w.doc.Datasheet.DataRowCount());
}

std::unique_ptr<Window> g_loaded;

void BM_GetlineBaseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(getlineBaseline());
}

void BM_WindowImport(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(windowImport());
}

void readRows(benchmark::State& state, int first) {
    const QAbstractItemModel* model = g_loaded->window.GRD_Data->model();
    for (auto _ : state)
        for (int r = first; r < first + kScreenRows; ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                benchmark::DoNotOptimize(model->index(r, c).data());
}

void BM_DataFirstRows(benchmark::State& state) {
    readRows(state, 0);
}

void BM_DataLastRows(benchmark::State& state) {
    readRows(state, kRows - kScreenRows);
}

void paintAt(benchmark::State& state, bool end) {
    QTableView* view = g_loaded->window.GRD_Data;
    for (auto _ : state) {
        // Away and back, so that every iteration lays out and paints a screen it did not show before.
        view->scrollToTop();
        view->scrollToBottom();
        if (!end) view->scrollToTop();
        benchmark::DoNotOptimize(g_loaded->window.grab());
    }
}

void BM_PaintFirstScreen(benchmark::State& state) {
    paintAt(state, false);
}

void BM_ScrollToEndAndPaint(benchmark::State& state) {
    paintAt(state, true);
}

BENCHMARK(BM_GetlineBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataFirstRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataLastRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEndAndPaint)->Unit(benchmark::kMillisecond);

double childPeakMiB(std::size_t (*work)()) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_path = QDir::temp().filePath(QStringLiteral("quill-window-bench-%1.csv").arg(getpid())).toStdString();
    writeCsv(g_path);

    // The idle child builds an empty window, so that its base includes what the window itself costs.
    const double idle = childPeakMiB([]() -> std::size_t {
        Window w;
        return 0;
    });
    const double import = childPeakMiB(windowImport);
    std::FILE* file = std::fopen(g_path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const double size = static_cast<double>(std::ftell(file)) / (1 << 20);
    std::fclose(file);
    std::printf("CSV: %d rows x 5 columns, %.1f MiB\n", kRows, size);
    std::printf("Peak resident memory (child process): empty window %.1f MiB, window import %.1f MiB; "
                "beyond the base %.1f MiB = %.2f x the file\n",
                idle, import, import - idle, (import - idle) / size);

    g_loaded = std::make_unique<Window>();
    g_loaded->window.ImportFrom(QString::fromStdString(g_path));
    g_loaded->window.show();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_loaded.reset();
    std::remove(g_path.c_str());
    return 0;
}
