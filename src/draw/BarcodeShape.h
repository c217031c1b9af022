#pragma once
// A barcode on the label. It owns one component, made by the symbology table for its symbology
// and made anew when the symbology changes family; it keeps its own copy of the symbol settings
// (so they survive a change of symbology, configure each new component and reach the markup),
// fits its rectangle to the symbol, turns in quarter turns only, and carries the add-on and
// MaxiCode carrier data items.

#include "barcode/Barcode1D.h"
#include "barcode/DataMatrixBarcode.h"
#include "barcode/MaxiCodeBarcode.h"
#include "barcode/Pdf417Barcode.h"
#include "barcode/QrCodeBarcode.h"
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
    barcode::TStQrEccLevel QrEcc = barcode::qrEccM;
    int QrVersion = 0; // 0 = the smallest that holds the value
    int DmRows = 0;    // with DmColumns; 0 x 0 = the smallest square that holds the value
    int DmColumns = 0;
    bool Gs1 = false; // QR Code and Data Matrix read the value as a GS1 element string
    TCustomData AddOnItem;
    TCustomData MaxiPostalItem;
    TCustomData MaxiServiceItem;
    TCustomData MaxiCountryItem;

    ~TxBarcode() override;

    barcode::TStBarcodeComponent& Component() { return *m_component; }
    // The component as its family's class; std::logic_error when the symbology is of another family.
    barcode::TStBarCode& Linear();
    barcode::TStPDF417Barcode& Pdf417();
    barcode::TStMaxiCodeBarcode& MaxiCode();
    bool IsLinear() const { return barcode::symbologyInfo(BarType).linear; }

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
    void SetQrEcc(int level);
    void SetQrVersion(int version);
    void SetDmSize(int rows, int columns);
    void SetGs1(bool on);
    void SetAddOnItem(const TCustomData& item);
    void SetMaxiPostalItem(const TCustomData& item);
    void SetMaxiServiceItem(const TCustomData& item);
    void SetMaxiCountryItem(const TCustomData& item);
    void FitToSymbol();
    // Set by the merge for a row whose value or item the symbol refused: the shape then draws
    // nothing rather than the symbol of an earlier row.
    void SetSymbolBlank(bool blank);
    bool SymbolBlank() const { return m_symbolBlank; }

protected:
    explicit TxBarcode(TBaseCanvas* canvas);
    void AfterConstruction() override;
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);

private:
    // Modes 2 and 3 carry the carrier items in the symbol's structured message.
    void applyCarrierItems();
    void storeCarrierItems();
    double textHeight() const;
    // A new component for `type`, configured from the fields and given the value.
    std::unique_ptr<barcode::TStBarcodeComponent> makeComponent(barcode::TStBarCodeType type) const;
    // The component when it is of that class, else null.
    barcode::TStBarCode* linear() const;
    barcode::TStPDF417Barcode* pdf417() const;
    barcode::TStMaxiCodeBarcode* maxiCode() const;
    barcode::TStMatrixBarcode* matrix() const;
    // Re-encodes a matrix symbol after a setting changed (a refusal leaves it as it was).
    template <class Component, class Apply> void applyMatrixSetting(Apply apply);

    std::unique_ptr<barcode::TStBarcodeComponent> m_component;
    bool m_symbolBlank = false;
    // Module widths of the component families the shape has left (keyed by their factory), so that
    // switching symbology back and forth keeps each family's width as the user last had it.
    std::vector<std::pair<barcode::TComponentFactory, double>> m_parkedModuleWidths;
};

} // namespace quill::draw
