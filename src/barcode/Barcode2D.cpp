/*
 * Shared behaviour of the two-dimensional components. Each setter routes through Transact, which
 * re-encodes only for values that feed the codewords (the code and extended syntax) and rolls back
 * on failure. Validate encodes into a settings-only clone so the component itself is untouched.
 * PaintToRect, supplied by each symbology, builds m_geometry; Draw returns it and Emit hands it to
 * the borrowed surface when one is set.
 */
#include "barcode/Barcode2D.h"

namespace quill::barcode {

// The reason is a Length validation, so callers can tell an oversized code from other refusals.
void ThrowTooLarge() {
    throw E2DBarcodeError("Code too large for barcode", TValidation::Length("Code too large for barcode"));
}

TStCustom2DBarcode::TStCustom2DBarcode() = default;

// Only forgets the borrowed surface; it is never deleted here.
TStCustom2DBarcode::~TStCustom2DBarcode() {
    m_surface = nullptr;
}

// An equal code returns without re-encoding; otherwise a failed encoding restores the old code and
// rethrows as "Error".
void TStCustom2DBarcode::SetCode(std::string_view value) {
    if (value == m_code) return;
    Transact(m_code, std::string(value), true);
}

// The current code is accepted without encoding because it is already encoded. Otherwise a clone
// tries SetCode; its Transact turns the failure into "Error" but keeps the original reason, and
// that reason is returned.
TValidation TStCustom2DBarcode::Validate(std::string_view text) const {
    if (text == m_code) return TValidation::Ok(); // encoded already
    const std::unique_ptr<TStCustom2DBarcode> probe = CloneSettings();
    try {
        probe->SetCode(text);
    } catch (const E2DBarcodeError& e) {
        return e.Reason();
    }
    return TValidation::Ok();
}

// The code, surface, rectangle, geometry, repaint count and last error are not copied.
void TStCustom2DBarcode::CopySettingsTo(TStCustom2DBarcode& other) const {
    other.m_barWidth = m_barWidth;
    other.m_barHeight = m_barHeight;
    other.m_barHeightToWidth = m_barHeightToWidth;
    other.m_relativeBarHeight = m_relativeBarHeight;
    other.m_extendedSyntax = m_extendedSyntax;
    other.m_pixelWidth = m_pixelWidth;
    other.m_pixelHeight = m_pixelHeight;
    other.m_quietZone = m_quietZone;
    other.m_caption = m_caption;
    other.m_captionLayout = m_captionLayout;
    other.m_color = m_color;
}

// The measure is ignored; PaintToRect builds the geometry that is returned.
const TSymbolGeometry& TStCustom2DBarcode::Draw(float left, float top, float width, float height,
                                                const TStTextMeasure&) {
    PaintToRect(left, top, width, height);
    return m_geometry;
}

void TStCustom2DBarcode::SetBarWidth(float value) {
    Transact(m_barWidth, value, false);
}

void TStCustom2DBarcode::SetBarHeight(float value) {
    Transact(m_barHeight, value, false);
}

void TStCustom2DBarcode::SetBarHeightToWidth(int value) {
    // A negative value is refused before Transact, so the message stays as is and is not turned
    // into "Error"; zero is accepted.
    if (value < 0) throw E2DBarcodeError("BarHeightToWidth cannot be less than one");
    Transact(m_barHeightToWidth, value, false);
}

void TStCustom2DBarcode::SetRelativeBarHeight(bool value) {
    Transact(m_relativeBarHeight, value, false);
}

void TStCustom2DBarcode::SetQuietZone(float value) {
    if (value < 0) throw E2DBarcodeError("Invalid Quiet Zone");
    Transact(m_quietZone, value, false);
}

void TStCustom2DBarcode::SetCaption(const std::string& value) {
    Transact(m_caption, value, false);
}

void TStCustom2DBarcode::SetCaptionLayout(TTextLayout value) {
    Transact(m_captionLayout, value, false);
}

void TStCustom2DBarcode::SetExtendedSyntax(bool value) {
    Transact(m_extendedSyntax, value, true);
}

void TStCustom2DBarcode::SetColor(std::uint32_t value) {
    Transact(m_color, value, false);
}

// Assigned directly, not through Transact, so the repaint count does not change.
void TStCustom2DBarcode::SetPixelSize(int width, int height) {
    m_pixelWidth = width;
    m_pixelHeight = height;
}

void TStCustom2DBarcode::StoreRect(float left, float top, float width, float height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void TStCustom2DBarcode::Emit() {
    // With a null surface the geometry is kept but nothing is painted.
    if (m_surface) m_surface->paint(m_geometry);
}

} // namespace quill::barcode
