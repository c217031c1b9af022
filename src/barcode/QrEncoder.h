#pragma once
// QR Code (ISO/IEC 18004:2015), model 2, versions 1 to 40.
//
// Input: bytes. Digits, the 45 alphanumeric characters and any other bytes are packed in numeric,
// alphanumeric and byte mode segments chosen for the shortest bit stream. Without options the bytes
// go out raw (a reader takes them as ISO/IEC 8859-1); with Utf8Eci the data must be valid UTF-8 and
// is announced by ECI 000026. With Gs1 the symbol starts with the FNC1-in-first-position indicator
// and the byte 0x1D (GS) separates element strings: it is written as '%' in alphanumeric segments
// (a literal '%' there as "%%") and as 0x1D in byte segments, 7.4.8.
// Error correction: Reed-Solomon over GF(256) (x^8 + x^4 + x^3 + x^2 + 1) at level L, M, Q or H.
// Version: the smallest that holds the data at the level, or a fixed one that must hold it.
// Mask: the one of eight with the lowest penalty under the four rules of 7.8.3, or a fixed one.
// The module matrix excludes the quiet zone (4 modules on every side).

#include "barcode/ModuleMatrix.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode {

struct TQrOptions {
    char Ecc = 'M';       // 'L', 'M', 'Q' or 'H'
    int Version = 0;      // 1..40; 0 = the smallest that fits
    bool Utf8Eci = false; // the data is UTF-8 text, announced by ECI 26
    bool Gs1 = false;     // FNC1 in first position; 0x1D separates element strings
    int Mask = -1;        // 0..7; -1 = the lowest penalty
};

enum class TQrRefusal {
    None,
    BadOption,    // an option out of range
    BadCharacter, // invalid UTF-8 where UTF-8 was asked for
    TooLong,      // the data does not fit the version (or any version) at the level
};

struct TQrResult {
    TModuleMatrix Matrix;
    int Version = 0;
    int Mask = 0;
    // The final codeword sequence as placed in the symbol: data and error correction codewords of
    // all blocks, interleaved.
    std::vector<std::uint8_t> Codewords;
    TQrRefusal Refusal = TQrRefusal::None;
    std::string Error; // empty on success
    int Position = -1; // offending byte, or the first byte that does not fit
    explicit operator bool() const { return Error.empty(); }
};

TQrResult EncodeQr(std::string_view data, const TQrOptions& options = {});

// The penalty of a finished symbol under the four rules of 7.8.3 (exposed for tests).
int QrMaskPenalty(const TModuleMatrix& matrix);

} // namespace quill::barcode
