#pragma once
// TStQrCodeBarcode: QR Code model 2 (QrEncoder.h) as a barcode component.
//
// Settings: the error correction level (L, M, Q, H) and the version (1..40, or 0 for the smallest
// that holds the data); with the GS1 flag the code is a bracketed GS1 element string.

#include "barcode/MatrixBarcode.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quill::barcode {

enum TStQrEccLevel : std::uint8_t { qrEccL, qrEccM, qrEccQ, qrEccH };

class TStQrCodeBarcode : public TStMatrixBarcode {
public:
    static constexpr int kMaxVersion = 40;

    TStQrCodeBarcode();
    TStBarCodeType Symbology() const override { return bcQRCode; }

    TStQrEccLevel EccLevel() const { return m_ecc; }
    void SetEccLevel(TStQrEccLevel value);
    int Version() const { return m_version; } // the setting; 0 = automatic
    void SetVersion(int value);
    int EncodedVersion() const { return m_encodedVersion; } // the version in use; 0 when empty
    // The codewords of the last encoding as placed: data and error correction, interleaved.
    const std::vector<std::uint8_t>& Codewords() const { return m_codewords; }

    // 'L', 'M', 'Q', 'H' and back; nullopt for anything else.
    static char EccLetter(TStQrEccLevel level);
    static std::optional<TStQrEccLevel> EccFromLetter(char letter);

protected:
    void EncodeSymbol() override;
    std::unique_ptr<TStCustom2DBarcode> CloneSettings() const override;

private:
    TStQrEccLevel m_ecc = qrEccM;
    int m_version = 0;
    int m_encodedVersion = 0;
    std::vector<std::uint8_t> m_codewords;
};

} // namespace quill::barcode
