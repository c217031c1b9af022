// Where labels go on a sheet: automatic row and column counts, the cell of the n-th label for the
// eight fill orders and four placement styles per axis, and the limits the page setup checks.

#include "page/PageInfo.h"

#include <algorithm>
#include <cmath>

namespace quill::page {

namespace {

using Wide = long double; // the arithmetic runs wider than the float fields it reads

// Styles beyond 3 and orders beyond 7 only come from edited files; they count as 0.
int styleOf(std::uint8_t style) {
    return style <= 3 ? style : 0;
}

// How many labels fit along one axis: "Custom" needs n sizes and n - 1 gaps, the other styles
// divide the printable length into equal cells and ignore the gap.
int autoCount(Wide printable, Wide size, Wide gap, std::uint8_t style) {
    const Wide count = styleOf(style) == 0 ? (printable + gap) / (size + gap) : printable / size;
    if (!std::isfinite(count)) return 0;
    const Wide floored = std::floor(count);
    if (floored > INT32_MAX) return INT32_MAX;
    if (floored < INT32_MIN) return INT32_MIN;
    return static_cast<int>(floored);
}

// Pitch and offset of the cells along one axis.
void pitchAndOffset(Wide printable, int count, Wide size, Wide gap, std::uint8_t style, Wide& pitch,
                    Wide& offset) {
    switch (styleOf(style)) {
    case 0:
        pitch = size + gap;
        offset = 0;
        return;
    case 1:
        pitch = printable / count;
        offset = 0;
        return;
    case 2:
        pitch = printable / count;
        offset = (pitch - size) / 2;
        return;
    default:
        pitch = printable / count;
        offset = pitch - size;
        return;
    }
}

} // namespace

int TPageInfo::LabelsPerPage() const {
    if (Rows < 1 || Cols < 1) return 0;
    return static_cast<int>(std::min<long long>(static_cast<long long>(Rows) * Cols, INT32_MAX));
}

int TPageInfo::AutoCols() const {
    const Wide w = Wide(PaperWidth) - MarginLeft - MarginRight;
    return autoCount(w, LabelWidth, HSpace, HStyle);
}

int TPageInfo::AutoRows() const {
    const Wide h = Wide(PaperHeight) - MarginTop - MarginBottom;
    return autoCount(h, LabelHeight, VSpace, VStyle);
}

std::optional<TLabelCell> TPageInfo::LabelCell(int index) const {
    // A grid without cells (possible when the automatic count came out at 0) places nothing.
    if (Rows < 1 || Cols < 1) return std::nullopt;
    const long long R = Rows, C = Cols;
    const long long perPage = R * C;
    long long k = index % perPage;
    if (k < 0) k += perPage;
    long long r = 0, c = 0;
    const int order = Order <= 7 ? Order : 0;
    const bool vertical = order >= 4;
    const int corner = order % 4;
    if (!vertical) {
        r = k / C;
        c = k % C;
    } else {
        r = k % R;
        c = k / R;
    }
    if (corner == 1 || corner == 3) r = R - 1 - r;
    if (corner == 2 || corner == 3) c = C - 1 - c;

    const Wide w = Wide(PaperWidth) - MarginLeft - MarginRight;
    const Wide h = Wide(PaperHeight) - MarginTop - MarginBottom;
    Wide px, ox, py, oy;
    pitchAndOffset(w, Cols, LabelWidth, HSpace, HStyle, px, ox);
    pitchAndOffset(h, Rows, LabelHeight, VSpace, VStyle, py, oy);
    return TLabelCell{static_cast<float>(MarginLeft + c * px + ox),
                      static_cast<float>(MarginTop + r * py + oy)};
}

float TPageInfo::MaxLeftMargin() const {
    Wide room = Wide(PaperWidth) - MarginRight - Wide(Cols) * LabelWidth;
    if (styleOf(HStyle) == 0) room -= (Wide(Cols) - 1) * HSpace;
    return static_cast<float>(room);
}

float TPageInfo::MaxTopMargin() const {
    Wide room = Wide(PaperHeight) - MarginBottom - Wide(Rows) * LabelHeight;
    if (styleOf(VStyle) == 0) room -= (Wide(Rows) - 1) * VSpace;
    return static_cast<float>(room);
}

// With one column (row) there is no gap to spread; the limit is then the room beside the one label.
float TPageInfo::MaxHSpace() const {
    const Wide w = Wide(PaperWidth) - MarginLeft - MarginRight;
    return static_cast<float>((w - Wide(Cols) * LabelWidth) / (Cols > 1 ? Cols - 1 : 1));
}

float TPageInfo::MaxVSpace() const {
    const Wide h = Wide(PaperHeight) - MarginTop - MarginBottom;
    return static_cast<float>((h - Wide(Rows) * LabelHeight) / (Rows > 1 ? Rows - 1 : 1));
}

} // namespace quill::page
