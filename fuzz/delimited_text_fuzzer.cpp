// Reading delimited text (.txt and .csv imports): the bytes are parsed in memory and, written to a
// file, by the file reader. Either may refuse; neither may crash, hang or exhaust memory, and the
// two must build the same grid.
#include "data/DataFiles.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

using namespace quill::data;

namespace {

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-delimited-%2.csv")
        .arg(QString::fromLatin1(folder))
        .arg(getpid());
}

bool sameGrid(const TGridData& a, const TGridData& b) {
    if (a.ColCount() != b.ColCount() || a.RowCount() != b.RowCount() || a.ColWidths != b.ColWidths)
        return false;
    for (int c = 0; c < a.ColCount(); ++c)
        for (int r = 0; r < a.RowCount(); ++r)
            if (a.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] !=
                b.Cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)])
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    try {
        const TGridData parsed = ParseDelimitedText(bytes);
        const TGridData read = ReadDelimitedFile(path);
        if (!sameGrid(parsed, read)) std::abort();
        (void)CsvText(read);
    } catch (const EDataError&) {
    }
    return 0;
}
