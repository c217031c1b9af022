#pragma once
// Common base of the two-dimensional barcode components (PDF417, MaxiCode).
//
// The components are plain C++: encoding produces codewords, and drawing produces neutral geometry in
// inches (rectangles for PDF417 bars, hexagons and finder rings for MaxiCode, Geometry.h) that the
// painter adapter (SymbolPainter.h) paints, so the encoders run and are tested without a display.
//
// Every published setter is transactional: a change that makes the symbol fail is undone and the
// caller sees E2DBarcodeError("Error"), so a component never keeps a value it cannot draw.

#include "barcode/Component.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quill::barcode {

// The message is what the user sees ("Error" from a setter); Reason() says what was wrong with the
// data when the data was at fault (kind vrOtherError for a refused setting).
class E2DBarcodeError : public std::runtime_error {
public:
    explicit E2DBarcodeError(const std::string& message)
        : std::runtime_error(message), m_reason(TValidation::Other(message)) {}
    E2DBarcodeError(const std::string& message, TValidation reason)
        : std::runtime_error(message), m_reason(std::move(reason)) {}
    const TValidation& Reason() const { return m_reason; }

private:
    TValidation m_reason;
};

// The data needs more codewords than the symbol can hold: "Code too large for barcode", a bad
// length. Out of line, so that the encoders' inner loops stay small.
[[noreturn]] void ThrowTooLarge();

enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// Where DrawSymbol sends its geometry; the caller keeps ownership (the component only borrows it).
class T2DSurface {
public:
    virtual ~T2DSurface() = default;
    virtual void paint(const T2DGeometry& geometry) = 0;
};

class TStCustom2DBarcode : public TStBarcodeComponent {
public:
    TStCustom2DBarcode();
    ~TStCustom2DBarcode() override;
    TStCustom2DBarcode(const TStCustom2DBarcode&) = delete;
    TStCustom2DBarcode& operator=(const TStCustom2DBarcode&) = delete;

    const std::string& Code() const override { return m_code; }
    void SetCode(std::string_view value) override;
    // Encodes `text` in a scratch component with these settings; the reason of its refusal.
    TValidation Validate(std::string_view text) const override;
    double ModuleWidth() const override { return m_barWidth; }
    double SymbolWidth() const override { return BarCodeWidth(); }
    double SymbolHeight() const override { return BarCodeHeight(); }
    const TSymbolGeometry& Draw(float left, float top, float width, float height,
                                const TStTextMeasure& measure) override;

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
    // The specific reason behind the last "Error" of a setter (such as "Code too large for
    // barcode"), for callers that explain a refusal; empty before the first one.
    const std::string& LastErrorDetail() const { return m_lastErrorDetail; }

protected:
    // A new component of the same symbology with every setting of this one, code excepted.
    virtual std::unique_ptr<TStCustom2DBarcode> CloneSettings() const = 0;
    void CopySettingsTo(TStCustom2DBarcode& other) const;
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
        } catch (const E2DBarcodeError& e) {
            m_lastErrorDetail = e.what();
            TValidation reason = e.Reason();
            field = old;
            try {
                if (reencode) EncodeSymbol();
                Invalidate();
            } catch (const E2DBarcodeError&) {
            }
            throw E2DBarcodeError("Error", std::move(reason));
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
    std::string m_lastErrorDetail;

private:
    float m_quietZone = 8.0f;
    std::string m_caption;
    TTextLayout m_captionLayout = tlBottom;
    std::uint32_t m_color = 0; // black
    T2DSurface* m_surface = nullptr;
    int m_repaintCount = 0;
};

} // namespace quill::barcode
