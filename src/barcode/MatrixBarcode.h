#pragma once
// Components of the square-module symbologies (QR Code, Data Matrix): the encoder gives a module
// matrix, and the drawing turns each run of dark modules in a row into one box. Modules stay
// square, so a rectangle of another shape gets the largest module that fits both ways.

#include "barcode/Barcode2D.h"
#include "barcode/ModuleMatrix.h"

#include <string>
#include <string_view>

namespace quill::barcode {

class TStMatrixBarcode : public TStCustom2DBarcode {
public:
    // GS1 element strings: the code is typed as "(01)...(17)..." and checked against the AI table.
    bool Gs1() const { return m_gs1; }
    void SetGs1(bool value) { Transact(m_gs1, value, true); }

    // Modules across and down (quiet zone excluded); 0 for an empty code.
    int MatrixWidth() const { return m_matrix.Width; }
    int MatrixHeight() const { return m_matrix.Height; }
    const TModuleMatrix& Matrix() const { return m_matrix; }

    void PaintToRect(float left, float top, float width, float height) override;

protected:
    float MeasureWidth(int pixelWidth) const override;
    float MeasureHeight(int pixelHeight) const override;
    void DrawSymbol() override;
    void CopyMatrixSettingsTo(TStMatrixBarcode& other) const;

    // The bytes to encode: the code itself, or with the GS1 flag its element string; a malformed
    // GS1 text raises E2DBarcodeError carrying the reader's reason.
    std::string EncodedBytes() const;
    [[noreturn]] static void ThrowRefusal(const std::string& message, bool tooLong);

    TModuleMatrix m_matrix;
    bool m_gs1 = false;
};

} // namespace quill::barcode
