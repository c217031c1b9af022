/*
 * Wraps the QR encoder as a barcode component. The setters check their values and store them
 * through Transact. EncodeSymbol clears the previous result and, for a non-empty code, passes the
 * encoded bytes, the ECC letter, the version and the GS1 flag to EncodeQr, then keeps its matrix,
 * version and codewords.
 */
#include "barcode/QrCodeBarcode.h"

#include "barcode/QrEncoder.h"

namespace quill::barcode {

TStQrCodeBarcode::TStQrCodeBarcode() = default;

char TStQrCodeBarcode::EccLetter(TStQrEccLevel level) {
    // Masking with 3 maps each of the four levels to its letter, so qrEccM gives 'M'.
    return "LMQH"[level & 3];
}

std::optional<TStQrEccLevel> TStQrCodeBarcode::EccFromLetter(char letter) {
    switch (letter) {
    case 'L':
    case 'l':
        return qrEccL;
    case 'M':
    case 'm':
        return qrEccM;
    case 'Q':
    case 'q':
        return qrEccQ;
    case 'H':
    case 'h':
        return qrEccH;
    default:
        return std::nullopt;
    }
}

void TStQrCodeBarcode::SetEccLevel(TStQrEccLevel value) {
    if (value > qrEccH) throw E2DBarcodeError("Invalid error correction level");
    Transact(m_ecc, value, true);
}

void TStQrCodeBarcode::SetVersion(int value) {
    if (value < 0 || value > kMaxVersion) throw E2DBarcodeError("Invalid version");
    Transact(m_version, value, true);
}

void TStQrCodeBarcode::EncodeSymbol() {
    // Cleared first, so an empty code leaves nothing from an earlier encoding.
    m_matrix = {};
    m_encodedVersion = 0;
    m_codewords.clear();
    if (m_code.empty()) return;
    const std::string bytes = EncodedBytes();
    TQrOptions options;
    options.Ecc = EccLetter(m_ecc);
    options.Version = m_version;
    options.Gs1 = m_gs1;
    TQrResult r = EncodeQr(bytes, options);
    // A failed result raises; the second argument tells whether the data was too long.
    if (!r) ThrowRefusal(r.Error, r.Refusal == TQrRefusal::TooLong);
    m_matrix = std::move(r.Matrix);
    m_encodedVersion = r.Version;
    m_codewords = std::move(r.Codewords);
}

std::unique_ptr<TStCustom2DBarcode> TStQrCodeBarcode::CloneSettings() const {
    auto c = std::make_unique<TStQrCodeBarcode>();
    // Only settings are copied, so the clone has no matrix, version or codewords until it encodes.
    CopyMatrixSettingsTo(*c);
    c->m_ecc = m_ecc;
    c->m_version = m_version;
    return c;
}

std::unique_ptr<TStBarcodeComponent> MakeQrCodeComponent(TStBarCodeType) {
    return std::make_unique<TStQrCodeBarcode>();
}

} // namespace quill::barcode
