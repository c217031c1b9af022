// The datasheet window over a query of a 1,000,000-row SQLite table, on the offscreen platform:
// time from running the query to the first screen painted, with the records read as the view
// asks for them, against reading every record before showing (as a whole load does), in the
// same run. Also the time to read the rest once the first screen is up (print list, export), and
// the same first screen after opening a project saved over that query, against an open that
// builds the print list over every record before anything shows.

#include "data/DbConnection.h"
#include "data/ui/DatasheetWindow.h"
#include "project/ProjectFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kRows = 1'000'000;
QString g_connection;
QString g_project;
const QString kSql =
    QStringLiteral("SELECT serial, article, description, qty AS \"TAG-QTY\", price FROM items");

void writeDatabase(const QString& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        if (!db.open()) std::abort();
        QSqlQuery q(db);
        const bool ok =
            q.exec(QStringLiteral(
                "CREATE TABLE items (serial TEXT, article TEXT, description TEXT, qty INTEGER, "
                "price REAL)")) &&
            q.exec(QStringLiteral(
                       "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                       "INSERT INTO items SELECT printf('SN%08d', n), printf('%013d', 400000000 + n * 7), "
                       "'Widget type ' || (n % 977), n % 3, (n % 500) + (n % 100) / 100.0 FROM s")
                       .arg(kRows));
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            std::abort();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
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

// From a fresh window: `load` brings the records in, then the window is shown and painted.
void timeFirstScreen(benchmark::State& state, const std::function<void(Window&)>& load) {
    for (auto _ : state) {
        auto w = std::make_unique<Window>();
        QElapsedTimer clock;
        clock.start();
        load(*w);
        w->window.UpdateMode();
        w->window.show();
        benchmark::DoNotOptimize(w->window.grab());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["rows read"] = w->doc.Datasheet.LoadedRowCount() - 1;
        w->window.hide();
    }
}

// Query, then (for the whole load) every record.
void firstScreen(benchmark::State& state, bool whole) {
    timeFirstScreen(state, [whole](Window& w) {
        w.doc.File.SetQuery(g_connection, kSql);
        if (whole) w.doc.Datasheet.FetchAll();
    });
}

void BM_FirstScreenReadingAsNeeded(benchmark::State& state) {
    firstScreen(state, false);
}

void BM_FirstScreenAfterReadingAll(benchmark::State& state) {
    firstScreen(state, true);
}

// What a job that needs every row pays on top, once the first screen is up.
void BM_ReadTheRestAndBuildPrintList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        quill::data::TDatasheet sheet;
        sheet.ConnectQuery(g_connection, kSql);
        state.ResumeTiming();
        sheet.BuildPrintList();
        benchmark::DoNotOptimize(sheet.PrintList().size());
    }
}

// Opening the project, then (for the whole load) the print list over every record.
void openedFirstScreen(benchmark::State& state, bool whole) {
    timeFirstScreen(state, [whole](Window& w) {
        if (!w.doc.File.OpenProject(g_project) || !w.doc.File.Info.Warnings().isEmpty()) std::abort();
        if (whole) w.doc.Datasheet.BuildPrintList();
    });
}

void BM_OpenProjectFirstScreen(benchmark::State& state) {
    openedFirstScreen(state, false);
}

void BM_OpenProjectBuildingPrintListFirst(benchmark::State& state) {
    openedFirstScreen(state, true);
}

BENCHMARK(BM_FirstScreenReadingAsNeeded)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FirstScreenAfterReadingAll)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ReadTheRestAndBuildPrintList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenProjectFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_OpenProjectBuildingPrintListFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = QDir::temp().filePath(QStringLiteral("quill-query-bench-%1.db").arg(getpid()));
    QFile::remove(path);
    writeDatabase(path);
    g_connection = QStringLiteral("Driver=QSQLITE;Database=") + path;
    std::printf("SQLite table: %d rows x 5 columns, %.1f MiB\n", kRows,
                static_cast<double>(QFileInfo(path).size()) / (1 << 20));

    g_project = QDir::temp().filePath(QStringLiteral("quill-query-bench-%1.qvx").arg(getpid()));
    {
        quill::project::TProjectDocument doc;
        doc.File.SetQuery(g_connection, kSql);
        doc.File.SaveProject(g_project);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(path);
    QFile::remove(g_project);
    return 0;
}
