/*
 * Data Matrix component. A requested symbol size must be zero in both dimensions or one of the
 * listed sizes. Each re-encode clears the previous matrix, encodes the component's bytes with the
 * chosen size and GS1 flag, and keeps the resulting matrix and codewords. Settings clones carry
 * the size as well as the shared matrix settings.
 */
#include "barcode/DataMatrixBarcode.h"

#include "barcode/DataMatrixEncoder.h"

namespace quill::barcode {

TStDataMatrixBarcode::TStDataMatrixBarcode() = default;

void TStDataMatrixBarcode::SetSymbolSize(int rows, int columns) {
    // Rows and columns must be both zero or both nonzero; a nonzero pair must match a listed size.
    if ((rows == 0) != (columns == 0)) throw E2DBarcodeError("Invalid symbol size");
    if (rows != 0) {
        bool known = false;
        for (const TDataMatrixSize& s : DataMatrixSizes())
            known = known || (s.Rows == rows && s.Columns == columns);
        if (!known) throw E2DBarcodeError("Invalid symbol size");
    }
    Transact(m_size, std::pair<int, int>(rows, columns), true);
}

void TStDataMatrixBarcode::EncodeSymbol() {
    // Cleared first, so an empty code or a failed encoding leaves no stale matrix behind.
    m_matrix = {};
    m_codewords.clear();
    if (m_code.empty()) return;
    const std::string bytes = EncodedBytes();
    TDataMatrixOptions options;
    options.Rows = m_size.first;
    options.Columns = m_size.second;
    options.Gs1 = m_gs1;
    TDataMatrixResult r = EncodeDataMatrix(bytes, options);
    // Whether the failure was data too long is passed along with the error text.
    if (!r) ThrowRefusal(r.Error, r.Kind == EDataMatrixError::DataTooLong);
    m_matrix = std::move(r.Matrix);
    m_codewords = std::move(r.Codewords);
}

// Copies the shared matrix settings and the size, but not the code.
std::unique_ptr<TStCustom2DBarcode> TStDataMatrixBarcode::CloneSettings() const {
    auto c = std::make_unique<TStDataMatrixBarcode>();
    CopyMatrixSettingsTo(*c);
    c->m_size = m_size;
    return c;
}

std::unique_ptr<TStBarcodeComponent> MakeDataMatrixComponent(TStBarCodeType) {
    return std::make_unique<TStDataMatrixBarcode>();
}

} // namespace quill::barcode
