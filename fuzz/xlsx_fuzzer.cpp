// Reading an .xlsx workbook (libzip and Qt's XML reader): each input becomes a file and is imported.
// A refusal is fine; a crash, a sanitizer report, a hang or a memory blow-up is not.
//
// An input beginning "PK" is taken as the archive itself. Any other input lists the archive's parts
// as text, each part opened by a line "==name", and is packed (stored, so CRCs are right) before the
// import: mutating a deflated archive almost never gets past its checksums to the XML behind them.
#include "data/DataFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <zip.h>

using namespace quill::data;

namespace {

QString inputPath() {
    // tmpfs where there is one: the file is rewritten for every input.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QString::fromLatin1("%1/quill-fuzz-%2.xlsx").arg(QString::fromLatin1(folder)).arg(getpid());
}

struct Part {
    std::string name;
    std::string_view body;
};

std::vector<Part> splitParts(std::string_view text) {
    std::vector<Part> parts;
    std::size_t pos = 0;
    while (pos < text.size() && parts.size() < 16) {
        if (text.substr(pos, 2) != "==") {
            const std::size_t next = text.find("\n==", pos);
            if (next == std::string_view::npos) break;
            pos = next + 1;
            continue;
        }
        const std::size_t nameEnd = text.find('\n', pos);
        if (nameEnd == std::string_view::npos) break;
        std::string name(text.substr(pos + 2, nameEnd - pos - 2));
        if (!name.empty() && name.back() == '\r') name.pop_back();
        const std::size_t bodyStart = nameEnd + 1;
        std::size_t bodyEnd = text.find("\n==", bodyStart);
        const std::size_t next = bodyEnd == std::string_view::npos ? text.size() : bodyEnd + 1;
        if (bodyEnd == std::string_view::npos) bodyEnd = text.size();
        if (!name.empty()) parts.push_back({std::move(name), text.substr(bodyStart, bodyEnd - bodyStart)});
        pos = next;
    }
    return parts;
}

bool writeArchive(const QString& path, const std::vector<Part>& parts) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    for (const Part& part : parts) {
        zip_source_t* source = zip_source_buffer(zip, part.body.data(), part.body.size(), 0);
        if (!source) continue;
        const zip_int64_t index =
            zip_file_add(zip, part.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_get_num_entries(zip, 0) == 0) {
        // libzip writes no file for an empty archive.
        zip_discard(zip);
        return false;
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = inputPath();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.substr(0, 2) == "PK") {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(input.data(), static_cast<qint64>(input.size()));
    } else if (!writeArchive(path, splitParts(input))) {
        return 0;
    }
    try {
        (void)ReadXlsxFile(path);
    } catch (const EDataError&) {
    }
    return 0;
}
