#pragma once
// TStDataMatrixBarcode: Data Matrix ECC 200 (DataMatrixEncoder.h) as a barcode component.
//
// Settings: the symbol size as rows x columns (one of the sizes of the standard, or 0 x 0 for the
// smallest square that holds the data); with the GS1 flag the code is a bracketed GS1 element
// string.

#include "barcode/MatrixBarcode.h"

#include <utility>

namespace quill::barcode {

class TStDataMatrixBarcode : public TStMatrixBarcode {
public:
    TStDataMatrixBarcode();
    TStBarCodeType Symbology() const override { return bcDataMatrix; }

    int Rows() const { return m_size.first; } // the setting; 0 = automatic
    int Columns() const { return m_size.second; }
    // Both at once, since a size is only valid as a pair; 0 x 0 is automatic.
    void SetSymbolSize(int rows, int columns);

    // The codewords of the last encoding: data (with pads), then error correction.
    const std::vector<std::uint8_t>& Codewords() const { return m_codewords; }

protected:
    void EncodeSymbol() override;
    std::unique_ptr<TStCustom2DBarcode> CloneSettings() const override;

private:
    std::pair<int, int> m_size{0, 0};
    std::vector<std::uint8_t> m_codewords;
};

} // namespace quill::barcode
