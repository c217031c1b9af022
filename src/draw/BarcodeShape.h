#pragma once
// A barcode on the label. It owns one linear, one PDF417 and one MaxiCode component and draws
// with whichever its symbology needs; it keeps its own copy of the symbol settings (so they
// survive a change of symbology and reach the markup), fits its rectangle to the symbol, turns
// in quarter turns only, and carries the add-on and MaxiCode carrier data items.

#include "barcode/Barcode1D.h"
#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"
#include "draw/DataBoundShapes.h"

namespace quill::draw {

class TxBarcode : public TDataBindRectShape {
public:
    // The MaxiCode symbol has one size, inches.
    static constexpr float kMaxiCodeWidth = 1.0385555f;
    static constexpr float kMaxiCodeHeight = 0.959449f;

    barcode::TStBarCodeType BarType = barcode::bcCode39;
    TShapeFont Font;
    double BarWidth = 0;
    barcode::TShowCodeStyle ShowCodeAlign = barcode::csCenter;
    bool AddCheckChar = true;
    bool BearerBars = false;
    bool TallGuardBars = true;
    barcode::TStPDF417ECCLevels EccLevel = barcode::ecAuto;
    bool Truncated = false;
    int Columns = 4;
    float BarHeight = 0;
    barcode::TStMaxiCodeMode MaxiMode = barcode::cmMode4;
    TCustomData AddOnItem;
    TCustomData MaxiPostalItem;
    TCustomData MaxiServiceItem;
    TCustomData MaxiCountryItem;

    ~TxBarcode() override;

    barcode::TStBarCode& Linear() { return *m_linear; }
    barcode::TStPDF417Barcode& Pdf417() { return *m_pdf417; }
    barcode::TStMaxiCodeBarcode& MaxiCode() { return *m_maxiCode; }
    bool IsLinear() const { return BarType < barcode::bcPDF417; }

    void SetAngle(int degrees) override;
    bool HasMoreProperties() const override { return true; }
    void WriteMarkup() override;
    void ReadMarkup() override;
    void SetFigureRect(const QPointF& p1, const QPointF& p2) override;
    void SetDataValue(const QString& value) override;
    bool UsesDatasheet() const override;

    void SetBarType(int type);
    double BarWidthOf() const;
    void SetBarWidth(double width);
    void SetBarcodeFont(const TShapeFont& font);
    void SetAddCheckChar(bool on);
    void SetTallGuardBars(bool on);
    void SetBearerBars(bool on);
    void SetShowCodeAlign(int align);
    void SetEccLevel(int level);
    void SetColumns(int columns);
    void SetTruncated(bool on);
    void SetBarHeight(float height);
    void SetMaxiMode(int mode);
    void SetAddOnItem(const TCustomData& item);
    void SetMaxiPostalItem(const TCustomData& item);
    void SetMaxiServiceItem(const TCustomData& item);
    void SetMaxiCountryItem(const TCustomData& item);
    void FitToSymbol();

protected:
    explicit TxBarcode(TBaseCanvas* canvas);
    void AfterConstruction() override;
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    // Lays a 2D symbol into the rectangle whenever either changes, so painting only draws it.
    void RebuildPaintCache() override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);

private:
    // Modes 2 and 3 carry the carrier items in the symbol's structured message.
    void applyCarrierItems();
    void storeCarrierItems();
    double textHeight() const;

    std::unique_ptr<barcode::TStBarCode> m_linear;
    std::unique_ptr<barcode::TStPDF417Barcode> m_pdf417;
    std::unique_ptr<barcode::TStMaxiCodeBarcode> m_maxiCode;
};

} // namespace quill::draw
