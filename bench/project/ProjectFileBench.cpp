// Saving and opening a project that holds 20 MB of pictures, side by side with writing and reading
// the same bytes as a plain file. Both sides make the data durable the same way (fsync, then
// rename over the old file), so the ratio shows what the compound file itself costs.
//
//   bench_project --benchmark_counters_tabular=true

#include "project/BaseInfo.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace quill::project;

namespace {

// 20 shifted left by 20 bits is 20,971,520 bytes (20 MiB).
constexpr std::size_t kPictureBytes = 20u << 20;

// Compressed picture data is close to random bytes.
const std::string& pictureBytes() {
    static const std::string bytes = [] {
        std::string b(kPictureBytes, '\0');
        std::mt19937_64 rng(20261216);
        // Each draw fills 8 bytes, and the loop stops once fewer than 8 remain. kPictureBytes is a
        // multiple of 8, so every byte gets written.
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(b.data() + i, &v, 8);
        }
        return b;
    }();
    return bytes;
}

QString benchFolder() {
    // Built once on first use: leftovers from an earlier run are removed and the folder is made
    // again. All benchmarks then share it.
    static const QString folder = [] {
        const QString f = QDir::tempPath() + QStringLiteral("/quill-bench-project");
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

// A project part whose save writes either the 20 MiB picture bytes or a short page-info text. Its
// load keeps every byte read in Loaded, so the open benchmarks can check the size.
class PicturePart : public TProjectDataPart {
public:
    explicit PicturePart(bool pictures) : m_pictures(pictures) {}
    void SaveToStream(TStgStream& stream) override {
        stream.WriteBytes(m_pictures ? std::string_view(pictureBytes())
                                     : std::string_view("<PageInfo />\r\n"));
    }
    void LoadFromStream(TStgStream& stream) override { Loaded = stream.ReadAllBytes(); }
    bool Modified() const override { return false; }
    void ClearModified() override {}
    void ConnectQuery(const QString&, const QString&) override {}
    std::string Loaded;

private:
    bool m_pictures;
};

struct Project {
    // Only the canvas part carries the pictures, and the page and datasheet parts write the short
    // text. The saved project is therefore kPictureBytes plus a little.
    PicturePart page{false}, canvas{true}, data{false};
    // info is declared after the parts, so it is destroyed before the parts its pointers refer to.
    TBaseInfo info;
    Project() {
        info.ProgramRelease = 6.0;
        info.PageInfo = &page;
        info.Canvas = &canvas;
        info.Datasheet = &data;
        info.LockTimeoutMs = 0;
    }
};

// Writes to path.tmp, syncs, then renames over path. This is the same replace-in-one-step pattern
// the compound save is compared against.
void writePlain(const QString& path, const std::string& bytes) {
    const QString temp = path + QStringLiteral(".tmp");
    const QByteArray t = QFile::encodeName(temp);
    const int fd = ::open(t.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t at = 0;
    // The loop is needed because write may accept fewer bytes than asked. A zero or negative
    // return ends it.
    while (fd >= 0 && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    std::rename(t.constData(), QFile::encodeName(path).constData());
}

// Sizes the buffer from fstat, then reads until that many bytes arrive or a read returns zero or
// fails. It returns an empty string when open or fstat fails.
std::string readPlain(const QString& path) {
    std::string bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims to what was actually read, so a short read shows up as a size mismatch in the callers'
    // checks.
    bytes.resize(at);
    return bytes;
}

void BM_SaveProject_Compound(benchmark::State& state) {
    Project p;
    const QString path = benchFolder() + QStringLiteral("/pictures.qvx");
    // Each iteration saves over the same path, so from the second save on an existing file is
    // replaced.
    for (auto _ : state)
        p.info.SaveProject(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}

void BM_SaveProject_PlainPeer(benchmark::State& state) {
    const QString path = benchFolder() + QStringLiteral("/pictures.bin");
    for (auto _ : state)
        writePlain(path, pictureBytes());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}

void BM_OpenProject_Compound(benchmark::State& state) {
    const QString path = benchFolder() + QStringLiteral("/pictures-open.qvx");
    // The project is saved once, outside the timing. Each iteration builds a fresh Project, so
    // Loaded starts empty and must be filled by OpenProject.
    Project saved;
    saved.info.SaveProject(path);
    for (auto _ : state) {
        Project p;
        // The iteration is marked failed when the open fails or the canvas stream does not come
        // back at full size.
        if (!p.info.OpenProject(path) || p.canvas.Loaded.size() != kPictureBytes)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(p.canvas.Loaded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}

void BM_OpenProject_PlainPeer(benchmark::State& state) {
    const QString path = benchFolder() + QStringLiteral("/pictures-open.bin");
    writePlain(path, pictureBytes());
    for (auto _ : state) {
        const std::string bytes = readPlain(path);
        if (bytes.size() != kPictureBytes) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}

// The storage layer alone: one 20 MB stream written and committed, then read back.
void BM_StorageStream_WriteRead(benchmark::State& state) {
    const QString path = benchFolder() + QStringLiteral("/stream.qvx");
    for (auto _ : state) {
        {
            auto root = CreateStorageFile(path);
            root->CreateStream(QStringLiteral("Canvas\\CanvasInfo.dat"), true)->WriteBytes(pictureBytes());
            root->Commit();
        }
        const std::string back =
            OpenStorageFile(path)->OpenStream(QStringLiteral("Canvas\\CanvasInfo.dat"))->ReadAllBytes();
        if (back.size() != kPictureBytes) state.SkipWithError("read failed");
    }
    // Bytes are counted twice, once written and once read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes * 2));
}

void BM_PlainFile_WriteRead(benchmark::State& state) {
    const QString path = benchFolder() + QStringLiteral("/stream.bin");
    for (auto _ : state) {
        writePlain(path, pictureBytes());
        if (readPlain(path).size() != kPictureBytes) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes * 2));
}

} // namespace

// Wall time with at least 2 s per benchmark: the work is disk I/O and fsync, and CPU time would
// leave out the waiting.
BENCHMARK(BM_SaveProject_Compound)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SaveProject_PlainPeer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OpenProject_Compound)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OpenProject_PlainPeer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_StorageStream_WriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlainFile_WriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
