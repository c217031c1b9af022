#pragma once
// TStPDF417Barcode: PDF417 (ISO/IEC 15438) encoder and renderer.
//
// Input: any 8-bit text. Runs of 14 or more digits go to numeric compaction, runs of text characters
// (printable ASCII, HT, LF, CR) to text compaction, everything else to byte compaction. Inside text
// compaction a backslash starts an escape: \nnn character code, \Cnnn raw codeword, \Gnnnnnn GLI/ECI,
// \Xhh hexadecimal character code, \\ a backslash.
// Error correction: Reed-Solomon over the field of 929 elements, levels 0 to 8 or automatic by size.
// Stages: text to codewords (EncodeSymbol), error correction (ReedSolomon.h), module placement
// (PlaceModules, behind both the drawing and ModuleRows); the layout of columns and rows is shared by
// measuring, fitting and drawing.

#include "barcode/Barcode2D.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quill::barcode {

enum TStPDF417ECCLevels : std::uint8_t {
    ecAuto,
    ecLevel0,
    ecLevel1,
    ecLevel2,
    ecLevel3,
    ecLevel4,
    ecLevel5,
    ecLevel6,
    ecLevel7,
    ecLevel8,
};

struct TPdf417Layout {
    int columns = 0; // data codeword columns
    int rows = 0;
    int level = 0;    // effective error-correction level
    int eccCount = 0; // 2^(level+1)
};

class TStPDF417Barcode : public TStCustom2DBarcode {
public:
    static constexpr int kStoreSize = 2701;
    static constexpr int kMaxDataRegion = 928; // largest symbol length descriptor

    TStPDF417Barcode();
    TStBarCodeType Symbology() const override { return bcPDF417; }

    TStPDF417ECCLevels ECCLevel() const;
    void SetECCLevel(TStPDF417ECCLevels value);
    int NumColumns() const { return m_numColumns; }
    void SetNumColumns(int value);
    int NumRows() const { return m_numRows; }
    void SetNumRows(int value);
    bool Truncated() const { return m_truncated; }
    void SetTruncated(bool value);

    void SetBarWidth(float value) override;
    void SetBarHeight(float value) override;
    void SetBarHeightToWidth(int value) override;
    void SetRelativeBarHeight(bool value) override;

    // Fitting: choose the module width / row height that gives this symbol size.
    void SetBarCodeWidth(float width);
    void SetBarCodeHeight(float height);

    void PaintToRect(float left, float top, float width, float height) override;

    // Codewords after encoding: slot 0 the descriptor, then data (count includes the descriptor).
    int CodewordCount() const { return m_count; }
    std::span<const std::uint16_t> Codewords() const { return {m_codewords.data(), std::size_t(m_count)}; }
    TPdf417Layout Layout() const;
    // The whole symbol row by row: descriptor, data, padding, error correction. Empty for an empty
    // code. Raises "Code too large for barcode" when the layout cannot hold the error correction.
    std::vector<std::uint16_t> SymbolCodewords() const;
    // The modules of each row, left to right (true = bar); raises "Invalid Codeword" for a codeword
    // outside 0..928.
    std::vector<std::vector<bool>> ModuleRows() const;

protected:
    float MeasureWidth(int pixelWidth) const override;
    float MeasureHeight(int pixelHeight) const override;
    void DrawSymbol() override;
    void EncodeSymbol() override;
    std::unique_ptr<TStCustom2DBarcode> CloneSettings() const override;

private:
    // The placement of every dark module: rowBars(row) gives the sink of one row, called as
    // sink(firstModule, modules) for the bars of its indicators and data codewords;
    // tallBar(firstModule, modules) takes the start and stop bars that run through all rows.
    // Raises "Invalid Codeword" for a codeword outside 0..928.
    template <class RowBars, class TallBar>
    void PlaceModules(const TPdf417Layout& l, RowBars&& rowBars, TallBar&& tallBar) const;
    class Compactor;
    int ModuleWidth(int columns) const { return 17 * columns + (m_truncated ? 35 : 69); }

    std::array<std::uint16_t, kStoreSize> m_codewords{};
    int m_count = 1;
    int m_level = -1; // -1 automatic, else 0..8
    int m_numColumns = 0;
    int m_numRows = 0;
    bool m_truncated = false;
};

} // namespace quill::barcode
