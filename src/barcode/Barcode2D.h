#pragma once
// Common base of the two-dimensional barcode components (PDF417, MaxiCode).
//
// The components are plain C++: encoding produces codewords, and drawing produces neutral geometry in
// inches (rectangles for PDF417 bars, hexagons and finder rings for MaxiCode) that a surface paints.
// The only painter-specific code is the QPainter surface in Barcode2DPainter.h, so the encoders run and
// are tested without a display.
//
// Every published setter is transactional: a change that makes the symbol fail is undone and the
// caller sees E2DBarcodeError("Error"), so a component never keeps a value it cannot draw.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quill::barcode {

class E2DBarcodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// Drawing output of a 2D symbol, all lengths in inches, positions absolute (the rectangle given to
// PaintToRect already applied).
struct T2DRect {
    float x, y, width, height;
};
struct T2DPoint {
    float x, y;
};
// A hexagon with pointed top and bottom, given by its centre; its size is in T2DGeometry.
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

struct T2DGeometry {
    std::vector<T2DRect> rects;       // filled with the caller's brush, no smoothing
    std::vector<T2DHexagon> hexagons; // filled with the caller's brush, smoothed
    float hexagonWidth = 0, hexagonHeight = 0;
    std::vector<T2DRing> rings; // stroked with the caller's pen at ringPenWidth, smoothed
    float ringPenWidth = 0;
    void clear() {
        rects.clear();
        hexagons.clear();
        rings.clear();
        hexagonWidth = hexagonHeight = 0;
        ringPenWidth = 0;
    }
};

// Where DrawSymbol sends its geometry; the caller keeps ownership (the component only borrows it).
class T2DSurface {
public:
    virtual ~T2DSurface() = default;
    virtual void paint(const T2DGeometry& geometry) = 0;
};

class TStCustom2DBarcode {
public:
    TStCustom2DBarcode();
    virtual ~TStCustom2DBarcode();
    TStCustom2DBarcode(const TStCustom2DBarcode&) = delete;
    TStCustom2DBarcode& operator=(const TStCustom2DBarcode&) = delete;

    const std::string& Code() const { return m_code; }
    void SetCode(const std::string& value);

    float BarWidth() const { return m_barWidth; }
    virtual void SetBarWidth(float value);
    float BarHeight() const { return m_barHeight; }
    virtual void SetBarHeight(float value);
    int BarHeightToWidth() const { return m_barHeightToWidth; }
    virtual void SetBarHeightToWidth(int value);
    bool RelativeBarHeight() const { return m_relativeBarHeight; }
    virtual void SetRelativeBarHeight(bool value);

    float QuietZone() const { return m_quietZone; }
    void SetQuietZone(float value);
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& value);
    TTextLayout CaptionLayout() const { return m_captionLayout; }
    void SetCaptionLayout(TTextLayout value);
    bool ExtendedSyntax() const { return m_extendedSyntax; }
    void SetExtendedSyntax(bool value);
    std::uint32_t Color() const { return m_color; } // Windows RGB 0x00BBGGRR
    void SetColor(std::uint32_t value);

    // Symbol size in inches for the current settings.
    float BarCodeWidth() const { return MeasureWidth(m_pixelWidth); }
    float BarCodeHeight() const { return MeasureHeight(m_pixelHeight); }
    // The control's pixel size; only the relative-height mode looks at it.
    void SetPixelSize(int width, int height);

    // The caller's surface; borrowed, never freed. Null draws nowhere (the geometry is still built).
    void SetSurface(T2DSurface* surface) { m_surface = surface; }

    // Store the rectangle (inches) and draw the symbol into it.
    virtual void PaintToRect(float left, float top, float width, float height) = 0;

    // Geometry of the last drawing, for painters and tests.
    const T2DGeometry& Geometry() const { return m_geometry; }
    // Counts the requests for a repaint (a control would invalidate itself here).
    int RepaintCount() const { return m_repaintCount; }

protected:
    virtual float MeasureWidth(int pixelWidth) const = 0;
    virtual float MeasureHeight(int pixelHeight) const = 0;
    virtual void DrawSymbol() = 0;
    virtual void EncodeSymbol() = 0;

    // The transactional setter: store, re-encode when the value feeds the codewords, repaint; an
    // E2DBarcodeError restores the old value (and its encoding) and becomes "Error".
    template <class T> void Transact(T& field, const T& value, bool reencode) {
        if (field == value) return;
        T old = field;
        field = value;
        try {
            if (reencode) EncodeSymbol();
            Invalidate();
        } catch (const E2DBarcodeError&) {
            field = old;
            try {
                if (reencode) EncodeSymbol();
                Invalidate();
            } catch (const E2DBarcodeError&) {
            }
            throw E2DBarcodeError("Error");
        }
    }

    void Invalidate() { ++m_repaintCount; }
    void StoreRect(float left, float top, float width, float height);
    void Emit(); // hand m_geometry to the surface

    // Fields that the symbologies adjust directly (their own setters clamp or reset them).
    std::string m_code;
    float m_barWidth = 0.0208f;
    float m_barHeight = 0.0832f;
    int m_barHeightToWidth = 0;
    bool m_relativeBarHeight = false;
    bool m_extendedSyntax = true;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    T2DGeometry m_geometry;

private:
    float m_quietZone = 8.0f;
    std::string m_caption;
    TTextLayout m_captionLayout = tlBottom;
    std::uint32_t m_color = 0; // black
    T2DSurface* m_surface = nullptr;
    int m_repaintCount = 0;
};

} // namespace quill::barcode
