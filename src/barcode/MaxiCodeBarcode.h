#pragma once
// TStMaxiCodeBarcode: MaxiCode (ISO/IEC 16023) encoder and renderer.
//
// Input: 8-bit text coded in the code sets A to E (upper case, lower case, accented Latin-1, control
// characters) with shifts and latches. A backslash starts an escape: \nnn character code, \Cnn raw
// codeword, \EOT, \Ennnnnn ECI, \FS \GS \RS, \NS numeric shift, \Xhh hexadecimal, \\ a backslash.
// Modes 2 and 3 carry a structured carrier message (postal code, country, service class) in the
// primary message; modes 4, 5 and 6 put the first nine message codewords there.
// Error correction: Reed-Solomon over GF(64), 10 check codewords for the primary message and two
// interleaved halves for the secondary message (20 each, or 28 each in mode 5).
// The symbol has one fixed size: 33 rows of 30 hexagons (29 on odd rows) around a three-ring finder.

#include "barcode/Barcode2D.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quill::barcode {

enum TStMaxiCodeMode : std::uint8_t { cmMode2, cmMode3, cmMode4, cmMode5, cmMode6 };

class TStMaxiCodeBarcode : public TStCustom2DBarcode {
public:
    // Fixed geometry in inches.
    static constexpr float kModuleWidth = 0.0346185172f;  // W: a hexagon's width and the pitch
    static constexpr float kModuleHeight = 0.0330844483f; // V: a hexagon's height
    static constexpr float kRowFactor = 0.8660254f;       // row pitch = V x this
    static constexpr float kOddRowOffset = 0.0173092586f; // W / 2
    static constexpr float kCorrection = -0.0055140747f;  // K
    static constexpr int kCodewords = 144;
    static constexpr int kMessageSize = 145;

    TStMaxiCodeBarcode();
    TStBarCodeType Symbology() const override { return bcMaxiCode; }

    TStMaxiCodeMode Mode() const { return m_mode; }
    void SetMode(TStMaxiCodeMode value);
    const std::string& CarrierPostalCode() const { return m_postalCode; }
    void SetCarrierPostalCode(const std::string& value);
    int CarrierCountryCode() const { return m_countryCode; }
    void SetCarrierCountryCode(int value);
    int CarrierServiceClass() const { return m_serviceClass; }
    void SetCarrierServiceClass(int value);

    bool AutoScale() const { return m_autoScale; }
    void SetAutoScale(bool value);
    double HorPixelsPerMM() const { return m_horPixelsPerMM; }
    void SetHorPixelsPerMM(double value);
    double VerPixelsPerMM() const { return m_verPixelsPerMM; }
    void SetVerPixelsPerMM(double value);
    void SetBarWidth(float value) override;
    void SetBarHeight(float value) override;

    void PaintToRect(float left, float top, float width, float height) override;

    // The 144 symbol codewords: 0..9 primary data, 10..19 primary check, 20..143 secondary.
    std::span<const std::uint8_t> SymbolCodewords() const { return m_symbol; }
    // Message codewords before placement (padded to 145).
    std::span<const std::uint8_t> MessageCodewords() const {
        return {m_message.data(), std::size_t(m_messageCount)};
    }
    // The module grid (33 rows x 30 positions), true = dark.
    std::vector<std::vector<bool>> ModuleRows() const;

protected:
    float MeasureWidth(int pixelWidth) const override;
    float MeasureHeight(int pixelHeight) const override;
    void DrawSymbol() override;
    void EncodeSymbol() override;
    std::unique_ptr<TStCustom2DBarcode> CloneSettings() const override;

private:
    bool CarrierMode() const { return m_mode == cmMode2 || m_mode == cmMode3; }
    void EncodeCarrier();
    void EncodeMessage();
    void Append(int codeword);
    void CheckAutoScaleOff() const;

    std::array<std::uint8_t, kCodewords> m_symbol{};
    std::array<std::uint8_t, kMessageSize> m_message{};
    int m_messageCount = 0;

    TStMaxiCodeMode m_mode = cmMode4;
    std::string m_postalCode = "000000000";
    int m_countryCode = 0;
    int m_serviceClass = 0;
    bool m_autoScale = true;
    double m_horPixelsPerMM = 0;
    double m_verPixelsPerMM = 0;
};

} // namespace quill::barcode
