#pragma once
// Shared helpers of the 2D barcode tests: render a component through the QPainter surface and read
// the image back with zxing-cpp, as a scanner would.

#define ZX_USE_UTF8
#include "barcode/Barcode2D.h"
#include "barcode/SymbolPainter.h"

#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <optional>
#include <string>

namespace quill::barcode::test2d {

struct Decoded {
    std::string bytes;   // the decoded content, byte for byte
    std::string text;    // zxing's UTF-8 text (carrier fields included for MaxiCode)
    std::string ecLevel; // as zxing reports it
};

inline std::optional<Decoded> decode(TStCustom2DBarcode& barcode, ZXing::BarcodeFormat format,
                                     double dpi = 300) {
    const QImage image = RenderSymbol(barcode, dpi, 0.15f);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    // zxing-cpp reads MaxiCode only from pure (unrotated, unskewed) images.
    hints.setIsPure(format == ZXing::BarcodeFormat::MaxiCode);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    const auto& b = result.bytes();
    return Decoded{std::string(b.begin(), b.end()), result.text(), result.ecLevel()};
}

} // namespace quill::barcode::test2d
