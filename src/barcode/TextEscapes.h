#pragma once
// Reading the backslash escapes that the 2D symbologies share (\Xhh, \nnn and their kin).

namespace quill::barcode {

// Value of one hexadecimal digit in either letter case; -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace quill::barcode
