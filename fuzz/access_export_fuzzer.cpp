// Reading the text mdb-export writes for an Access table: a damaged database can make it write
// anything. It may be refused; it may not crash, hang or exhaust memory.
#include "data/AccessImport.h"

#include <cstdint>
#include <string_view>

using namespace quill::data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const TGridData grid = ParseAccessExport(std::string_view(reinterpret_cast<const char*>(data), size));
        if (grid.ColCount() < 2 || grid.RowCount() < 2) __builtin_trap();
    } catch (const EDataError&) {
    }
    return 0;
}
