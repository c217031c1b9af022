/*
 * Holds a Width by Height module grid in Dark, row by row, where any nonzero byte marks a dark
 * module.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quill::barcode {

struct TModuleMatrix {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Dark;
    bool At(int x, int y) const {
        return Dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                    static_cast<std::size_t>(x)] != 0;
    }
};

} // namespace quill::barcode
