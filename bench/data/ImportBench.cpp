// Importing a 1,000,000-row, 5-column CSV into the datasheet and building its print list, side by side
// with the floor of any import: reading the same file line by line with std::getline. Peak memory
// of each is measured in a child process of its own (wait4's ru_maxrss), so one does not hide the other.

#include "data/DataFiles.h"
#include "data/Datasheet.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1'000'000;
std::string g_path;

// Serial, article, description, quantity, price: typical label data, about 50 bytes a row.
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

std::size_t importAndPrintList() {
    quill::data::TDatasheet sheet;
    sheet.ImportFile(QString::fromStdString(g_path));
    sheet.BuildPrintList();
    return sheet.PrintList().size();
}

void BM_GetlineBaseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(getlineBaseline());
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportAndPrintList(benchmark::State& state) {
    std::size_t labels = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(labels = importAndPrintList());
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["labels"] = static_cast<double>(labels);
}

BENCHMARK(BM_GetlineBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImportAndPrintList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Peak resident size in MiB of running `work` once in a fresh child process.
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

double idlePeakMiB() {
    return childPeakMiB([]() -> std::size_t { return 0; });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_path = QDir::temp().filePath(QStringLiteral("quill-bench-%1.csv").arg(getpid())).toStdString();
    writeCsv(g_path);

    const double idle = idlePeakMiB();
    const double baseline = childPeakMiB(getlineBaseline);
    const double import = childPeakMiB(importAndPrintList);
    std::FILE* file = std::fopen(g_path.c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    std::printf("CSV: %d rows x 5 columns, %.1f MiB\n", kRows, static_cast<double>(size) / (1 << 20));
    std::printf("Peak resident memory (child process, idle child %.1f MiB): getline %.1f MiB, "
                "import + print list %.1f MiB\n",
                idle, baseline, import);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(g_path.c_str());
    return 0;
}
