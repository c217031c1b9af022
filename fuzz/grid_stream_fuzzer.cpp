// Reading a datasheet's grid stream ("DataFile.dat" of a project): any input may be refused, none
// may crash, hang or exhaust memory. A grid that was taken must also survive being written and
// read again unchanged, since that is what saving the project and opening it again does.
#include "data/Datasheet.h"
#include "markup/StoredText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quill::data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    TDatasheet sheet;
    try {
        const std::size_t used = sheet.LoadGridStream(stream);
        if (used > stream.size()) std::abort();
    } catch (const EDataError&) {
        return 0;
    } catch (const quill::markup::EConvertError&) {
        return 0;
    }
    // Writing visits every cell: a short stream declaring tens of millions of empty cells loads
    // quickly but takes seconds to write under the sanitizers, so only the smaller grids go round.
    if (static_cast<long long>(sheet.ColCount()) * sheet.RowCount() > (1 << 20)) return 0;
    const std::string saved = sheet.SaveGridStream();
    TDatasheet again;
    again.LoadGridStream(saved); // a stream the program wrote must read back without complaint
    if (again.SaveGridStream() != saved) std::abort();
    return 0;
}
