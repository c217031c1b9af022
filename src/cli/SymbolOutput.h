#pragma once
// Writing one drawn symbol to a PNG, SVG or PDF file. The symbol paints itself on a painter whose
// unit is one inch; the output adds nothing but the white background.

#include <QString>
#include <functional>

class QPainter;

namespace quill::cli {

struct SymbolDrawing {
    double width = 0;  // inches, quiet zone included
    double height = 0; // inches, quiet zone included
    std::function<void(QPainter&)> paint;
};

enum class OutputFormat { Png, Svg, Pdf };

// The format named by a file's extension (case-insensitive); false when it is none of the three.
bool OutputFormatOf(const QString& path, OutputFormat& format);

// Writes the drawing through a temporary file renamed over `path` when complete (every write
// checked); returns an empty string or the reason it could not be written, the previous file
// then being left as it was.
QString WriteSymbol(const SymbolDrawing& drawing, const QString& path, OutputFormat format, int dpi);

} // namespace quill::cli
