/*
 * Supplies the bytes a square-module encoder works from and turns the resulting module matrix into
 * drawing boxes. EncodedBytes returns the code unchanged, or with the GS1 flag the parsed element
 * string, and throws with the parser's reason if parsing fails. DrawSymbol clears the geometry,
 * scans each matrix row for runs of dark modules, and emits one box per run.
 */
#include "barcode/MatrixBarcode.h"

#include "barcode/Gs1Validation.h"

#include <algorithm>

namespace quill::barcode {

std::string TStMatrixBarcode::EncodedBytes() const {
    if (!m_gs1) return m_code;
    TGs1Result r = ParseGs1(m_code);
    if (!r) {
        throw E2DBarcodeError(r.Error, Gs1Reason(m_code, r));
    }
    return std::move(r.ElementString);
}

void TStMatrixBarcode::ThrowRefusal(const std::string& message, bool tooLong) {
    throw E2DBarcodeError(message, tooLong ? TValidation::Length(message) : TValidation::Other(message));
}

void TStMatrixBarcode::CopyMatrixSettingsTo(TStMatrixBarcode& other) const {
    CopySettingsTo(other);
    other.m_gs1 = m_gs1;
}

// Natural size is the module setting times the module count; the pixel argument is ignored.
float TStMatrixBarcode::MeasureWidth(int) const {
    return m_barWidth * static_cast<float>(m_matrix.Width);
}

float TStMatrixBarcode::MeasureHeight(int) const {
    return m_barWidth * static_cast<float>(m_matrix.Height);
}

void TStMatrixBarcode::PaintToRect(float left, float top, float width, float height) {
    StoreRect(left, top, width, height);
    DrawSymbol();
}

void TStMatrixBarcode::DrawSymbol() {
    m_geometry.clear();
    if (m_code.empty() || m_matrix.Width <= 0 || m_matrix.Height <= 0) return;
    // The module of the setting, unless a rectangle is given: then the largest square module that
    // fits it both ways.
    float module = m_barWidth;
    // With a rectangle the module is the smaller of the two fits: a 100 by 50 rectangle and a 21
    // by 21 matrix give min(4.76, 2.38) = 2.38.
    if (m_width > 0 && m_height > 0)
        module = std::min(m_width / static_cast<float>(m_matrix.Width),
                          m_height / static_cast<float>(m_matrix.Height));
    auto& rects = m_geometry.rects;
    for (int y = 0; y < m_matrix.Height; ++y) {
        const float top = m_top + static_cast<float>(y) * module;
        for (int x = 0; x < m_matrix.Width;) {
            if (!m_matrix.At(x, y)) {
                ++x;
                continue;
            }
            // Extend the run while modules stay dark, so a row dark at columns 0 to 6 gives one
            // box seven modules wide.
            int end = x;
            while (end < m_matrix.Width && m_matrix.At(end, y))
                ++end;
            rects.push_back(
                {m_left + static_cast<float>(x) * module, top, static_cast<float>(end - x) * module, module});
            x = end;
        }
    }
    Emit();
}

} // namespace quill::barcode
