#pragma once
// What every barcode component draws, in label units (inches, positions absolute): bars and
// module boxes filled without smoothing, hexagons and finder rings smoothed, and the
// human-readable text as single glyphs or as one line in a box. One painter adapter
// (SymbolPainter.h) turns this into pixels for the canvas, the printer and the batch tool; tests
// compare the geometry itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode {

enum TShowCodeStyle : std::uint8_t { csLeft, csCenter, csRight, csNone };

// Font of the human-readable text: face name, size in points, style bits (bold 1, italic 2,
// underline 4, strikeout 8).
struct TStBarFont {
    std::string Name = "Arial";
    double Size = 9.0;
    std::uint8_t Style = 0;

    bool operator==(const TStBarFont&) const = default;
};

// Text metrics in inches, supplied by whoever draws (the painter adapter measures with the real
// font; tests may supply fixed numbers).
class TStTextMeasure {
public:
    virtual ~TStTextMeasure() = default;
    virtual double TextHeight() const = 0;                     // height of "Yg0"
    virtual double TextWidth(std::string_view text) const = 0; // advance of a stored text
};

// A module box of a 2D symbol (single precision keeps large symbols compact).
struct T2DRect {
    float x, y, width, height;
};
struct T2DPoint {
    float x, y;
};
// A hexagon with pointed top and bottom, given by its centre; its size is in TSymbolGeometry.
struct T2DHexagon {
    // Left uninitialised by default so that a drawing can size its buffer without zeroing it.
    T2DHexagon() {}
    T2DHexagon(float x, float y) : cx(x), cy(y) {}
    float cx, cy;
    // Corners clockwise from the top, for a hexagon of the given width and height.
    std::array<T2DPoint, 6> corners(float width, float height) const {
        return {{{cx, cy - height / 2},
                 {cx + width / 2, cy - height / 4},
                 {cx + width / 2, cy + height / 4},
                 {cx, cy + height / 2},
                 {cx - width / 2, cy + height / 4},
                 {cx - width / 2, cy - height / 4}}};
    }
};
struct T2DRing { // an ellipse outline: its bounding box
    float x, y, width, height;
};

struct TSymbolGeometry {
    // A bar of a linear symbol (double precision: its edges must land where the module grid puts
    // them, whole pixels included).
    struct Rect {
        double x, y, w, h;
    };
    struct Glyph {
        char ch; // stored-text (Windows-1252) byte
        double x, baseline;
    };
    struct Line {
        std::string text; // stored text
        double x, y, w, h;
        TShowCodeStyle align;
    };

    std::vector<Rect> bars;           // filled with the brush, no smoothing
    std::vector<T2DRect> rects;       // filled with the brush, no smoothing
    std::vector<T2DHexagon> hexagons; // filled with the brush, smoothed
    float hexagonWidth = 0, hexagonHeight = 0;
    std::vector<T2DRing> rings; // stroked with the pen at ringPenWidth, smoothed
    float ringPenWidth = 0;
    std::vector<Glyph> glyphs; // text in the brush's colour, smoothed
    std::vector<Line> lines;

    void clear() {
        bars.clear();
        rects.clear();
        hexagons.clear();
        rings.clear();
        glyphs.clear();
        lines.clear();
        hexagonWidth = hexagonHeight = 0;
        ringPenWidth = 0;
    }
};

// The names the two families used before they shared one geometry.
using TStBarLayout = TSymbolGeometry;
using T2DGeometry = TSymbolGeometry;

} // namespace quill::barcode
