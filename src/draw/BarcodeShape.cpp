#include "draw/BarcodeShape.h"

#include "barcode/Barcode2DPainter.h"
#include "markup/StoredText.h"

#include <QFontMetricsF>

namespace quill::draw {

using namespace quill::barcode;
using markup::FloatToText;
using markup::FromStoredText;
using markup::IntToText;
using markup::ToStoredText;
using markup::TXMLNode;

namespace {

TStBarFont toBarFont(const TShapeFont& f) {
    return {ToStoredText(f.Name), static_cast<double>(f.Size), f.Style};
}

void writeItem(TXMLNode* parent, const char* name, const TCustomData& item) {
    TXMLNode* n = parent->AddChild(name);
    n->AddAttribute("Value", ToStoredText(item.Value));
    n->AddAttribute("Expression", ToStoredText(item.Expression));
    n->AddAttribute("Origin", IntToText(item.Origin));
}

// An item as stored; missing attributes keep the current values.
bool readItem(const TXMLNode* parent, const char* name, TCustomData& item) {
    const TXMLNode* n = parent->FindChild(name);
    if (!n) return false;
    if (const std::string* v = n->FindAttribute("Value")) item.Value = FromStoredText(*v);
    if (const std::string* v = n->FindAttribute("Expression")) item.Expression = FromStoredText(*v);
    if (const std::string* v = n->FindAttribute("Origin")) item.Origin = markup::TextToByte(*v);
    item.AllowedOrigins = 3;
    return true;
}

} // namespace

TxBarcode::TxBarcode(TBaseCanvas* canvas)
    : TDataBindRectShape(canvas), m_linear(std::make_unique<TStBarCode>()),
      m_pdf417(std::make_unique<TStPDF417Barcode>()), m_maxiCode(std::make_unique<TStMaxiCodeBarcode>()) {
    DataValue = QStringLiteral("12345");
    m_linear->SetAddCheckChar(true);
    m_linear->SetBarCodeType(bcCode39);
    m_linear->SetCode("12345");
    Font.Name = FromStoredText(m_linear->Font().Name);
    Font.Size = static_cast<int>(m_linear->Font().Size);
    Font.Style = m_linear->Font().Style;
    BarWidth = m_linear->BarWidth();
    ShowCodeAlign = m_linear->ShowCodeAlign();
    AddCheckChar = m_linear->AddCheckChar();
    BearerBars = m_linear->BearerBars();
    TallGuardBars = m_linear->TallGuardBars();
    EccLevel = m_pdf417->ECCLevel();
    Truncated = m_pdf417->Truncated();
    BarHeight = m_pdf417->BarHeight();
    MaxiMode = m_maxiCode->Mode();
    m_pdf417->SetNumColumns(4);
    m_pdf417->SetCode("12345");
    m_maxiCode->SetCode("12345");
    MaxiPostalItem.Value = FromStoredText(m_maxiCode->CarrierPostalCode());
    MaxiServiceItem.Value = QString::number(m_maxiCode->CarrierServiceClass());
    MaxiCountryItem.Value = QString::number(m_maxiCode->CarrierCountryCode());
}

TxBarcode::~TxBarcode() = default;

void TxBarcode::AfterConstruction() {
    Kind = skBarcode;
    SetFigureRect(QPointF(Left, Top), QPointF(Right, Bottom));
}

void TxBarcode::SetAngle(int degrees) {
    // Quarter turns only; 80, not 90, is the divisor, so 80..159 already gives 90.
    const int snapped = (degrees / 80) * 90;
    if (snapped == Angle) {
        if (Canvas) Canvas->Repaint();
        return;
    }
    Angle = snapped;
    Changed();
}

void TxBarcode::RebuildPaintCache() {
    TDataBindRectShape::RebuildPaintCache();
    if (IsLinear()) return;
    TStCustom2DBarcode* component =
        BarType == bcPDF417 ? static_cast<TStCustom2DBarcode*>(m_pdf417.get()) : m_maxiCode.get();
    if (!component) return;
    component->SetSurface(nullptr);
    try {
        component->PaintToRect(static_cast<float>(Bounds.x()), static_cast<float>(Bounds.y()),
                               static_cast<float>(Bounds.width()), static_cast<float>(Bounds.height()));
    } catch (const E2DBarcodeError&) {
        // A symbol the settings cannot hold draws nothing; the setter that caused it has reported.
    }
}

void TxBarcode::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle& style) const {
    // The bars keep the colour the user chose; they are not reset to black after a paint.
    const QColor brushColor = ArgbColor(BrushAlpha, BrushColor);
    QPainter& device = s.Painter();
    if (IsLinear()) {
        if (!m_linear) return;
        // The component borrows the painter for this call only.
        m_linear->SetDrawingSurface(&device, brushColor.rgba());
        m_linear->PaintToRect(static_cast<float>(Bounds.x()), static_cast<float>(Bounds.y()),
                              static_cast<float>(Bounds.width()), static_cast<float>(Bounds.height()));
        m_linear->SetDrawingSurface(nullptr, brushColor.rgba());
    } else if (BarType == bcPDF417 || BarType == bcMaxiCode) {
        const TStCustom2DBarcode* component =
            BarType == bcPDF417 ? static_cast<const TStCustom2DBarcode*>(m_pdf417.get()) : m_maxiCode.get();
        if (!component) return;
        TQt2DSurface surface(device, QBrush(brushColor), style.Pen);
        surface.paint(component->Geometry());
    }
}

void TxBarcode::WriteMarkup() {
    TDataBindRectShape::WriteMarkup();
    Markup->SetName("Barcode");
    TXMLNode* b = Markup->AddChild("BarcodeProperty");
    b->AddAttribute("BarType", std::string(symbologyInfo(BarType).markupName));
    b->AddAttribute("BarWidth", FloatToText(BarWidthOf()));
    b->AddAttribute("FontName", ToStoredText(Font.Name));
    b->AddAttribute("FontSize", IntToText(Font.Size));
    b->AddAttribute("FontStyle", markup::FontStyleToText(Font.Style));
    b->AddAttribute("FontCharset", IntToText(Font.Charset));
    if (IsLinear()) {
        b->AddAttribute("BarToSpaceRatio", "0");
        b->AddAttribute("BarNarrowToWideRatio", "0");
        b->AddAttribute("BearerBars", markup::BoolToText(BearerBars));
        b->AddAttribute("AddCheckChar", markup::BoolToText(AddCheckChar));
        b->AddAttribute("TallGuardBars", markup::BoolToText(TallGuardBars));
        b->AddAttribute("ShowCodeAlign", IntToText(ShowCodeAlign));
    } else if (BarType == bcPDF417) {
        b->AddAttribute("EccLevel", IntToText(EccLevel));
        b->AddAttribute("Columns", IntToText(Columns));
        b->AddAttribute("BarHeight", FloatToText(BarHeight));
        b->AddAttribute("Truncated", markup::BoolToText(Truncated));
    } else {
        b->AddAttribute("MaxiMode", IntToText(MaxiMode));
    }
    if (BarType <= bcEAN_13) writeItem(b, "SuppCdeData", AddOnItem);
    if (BarType == bcMaxiCode) {
        writeItem(b, "MaxiPstData", MaxiPostalItem);
        writeItem(b, "MaxiSevData", MaxiServiceItem);
        writeItem(b, "MaxiCtyData", MaxiCountryItem);
    }
}

void TxBarcode::ReadMarkup() {
    // Bars are black unless the markup says otherwise (the common default fill is white, which
    // would make a new barcode invisible now that painting keeps the chosen colour).
    BrushColor = 0;
    if (const TXMLNode* b = Markup ? Markup->FindChild("BarcodeProperty") : nullptr) {
        auto attr = [b](const char* name) { return b->FindAttribute(name); };
        if (const std::string* v = attr("BarType")) SetBarType(symbologyFromMarkupName(*v).value_or(bcUPC_A));
        if (const std::string* v = attr("BarWidth")) SetBarWidth(markup::TextToFloat(*v));
        if (const std::string* v = attr("BearerBars")) SetBearerBars(markup::TextToBool(*v));
        if (const std::string* v = attr("AddCheckChar")) SetAddCheckChar(markup::TextToBool(*v));
        if (const std::string* v = attr("TallGuardBars")) SetTallGuardBars(markup::TextToBool(*v));
        if (const std::string* v = attr("ShowCodeAlign")) SetShowCodeAlign(markup::TextToByte(*v));
        if (const std::string* v = attr("BarHeight"))
            SetBarHeight(static_cast<float>(markup::TextToFloat(*v)));
        if (const std::string* v = attr("EccLevel")) SetEccLevel(markup::TextToByte(*v));
        if (const std::string* v = attr("Columns")) SetColumns(markup::TextToInt(*v));
        if (const std::string* v = attr("Truncated")) SetTruncated(markup::TextToBool(*v));
        if (const std::string* v = attr("MaxiMode")) SetMaxiMode(markup::TextToByte(*v));
        if (const std::string* v = attr("FontName")) Font.Name = FromStoredText(*v);
        if (const std::string* v = attr("FontSize")) Font.Size = markup::TextToInt(*v);
        if (const std::string* v = attr("FontStyle")) Font.Style = markup::TextToFontStyle(*v);
        if (const std::string* v = attr("FontCharset")) Font.Charset = markup::TextToByte(*v);
        m_linear->SetFont(toBarFont(Font));
        TCustomData item = AddOnItem;
        if (readItem(b, "SuppCdeData", item)) SetAddOnItem(item);
        // Carrier fields that the symbol cannot take (a postal code with letters in mode 2, say)
        // are kept as items, so nothing the user typed is lost, while the symbol keeps valid ones.
        item = MaxiPostalItem;
        if (readItem(b, "MaxiPstData", item)) MaxiPostalItem = item;
        item = MaxiServiceItem;
        if (readItem(b, "MaxiSevData", item)) MaxiServiceItem = item;
        item = MaxiCountryItem;
        if (readItem(b, "MaxiCtyData", item)) MaxiCountryItem = item;
        try {
            applyCarrierItems();
        } catch (const E2DBarcodeError&) {
        }
    }
    TDataBindRectShape::ReadMarkup();
}

double TxBarcode::textHeight() const {
    const QFont font = MakeFont(Font.Name, Font.Size, Font.Style);
    QFont ref(font);
    ref.setPixelSize(256);
    const QRectF r = QFontMetricsF(ref).boundingRect(FromStoredText(m_linear->Code()));
    return r.height() * (font.pointSizeF() / 72.0) / 256.0;
}

void TxBarcode::SetFigureRect(const QPointF& p1, const QPointF& p2) {
    QRectF r = QRectF(p1, p2).normalized();
    if (IsLinear()) {
        if (r.height() < textHeight()) return; // too low for the human-readable text
        if (m_linear->GetSymbolWidth() != 0) {
            m_linear->FitToWidth(static_cast<float>(r.width()));
            const double w = m_linear->GetSymbolWidth();
            TDataBindRectShape::SetFigureRect(p1, QPointF(r.x() + w, p2.y()));
            BarWidth = m_linear->BarWidth();
        }
        return;
    }
    if (BarType == bcPDF417) {
        const bool widthDiffers = r.width() != m_pdf417->BarCodeWidth();
        const bool heightDiffers = r.height() != m_pdf417->BarCodeHeight();
        if (!widthDiffers && !heightDiffers) return;
        if (widthDiffers) {
            m_pdf417->SetBarCodeWidth(static_cast<float>(r.width()));
            r.setWidth(m_pdf417->BarCodeWidth());
            BarWidth = m_pdf417->BarWidth();
        }
        if (heightDiffers) {
            m_pdf417->SetBarCodeHeight(static_cast<float>(r.height()));
            r.setHeight(m_pdf417->BarCodeHeight());
            BarHeight = m_pdf417->BarHeight();
        }
        TDataBindRectShape::SetFigureRect(p1, QPointF(r.x() + r.width(), r.y() + r.height()));
        return;
    }
    // MaxiCode has one size; only the position can change.
    TDataBindRectShape::SetFigureRect(Bounds.topLeft(),
                                      QPointF(Bounds.x() + kMaxiCodeWidth, Bounds.y() + kMaxiCodeHeight));
}

void TxBarcode::SetDataValue(const QString& value) {
    if (value != DataValue) {
        DataValue = value;
        const std::string code = ToStoredText(value);
        if (IsLinear()) {
            // A character the symbology cannot encode leaves the symbol showing its last code.
            if (IsValidBarcodeText(BarType, code) != vrBadCharacter) m_linear->SetCode(code);
        } else if (BarType == bcPDF417) {
            m_pdf417->SetCode(code);
        } else {
            m_maxiCode->SetCode(code);
        }
    }
    if (!(Canvas && Canvas->Printing))
        FitToSymbol();
    else
        Changed(); // the symbol follows the new code even when the rectangle may not
}

bool TxBarcode::UsesDatasheet() const {
    if (DataOrigin == doDatasheet) return true;
    if (IsLinear()) return AddOnItem.Origin == doDatasheet;
    if (BarType == bcMaxiCode)
        return MaxiPostalItem.Origin == doDatasheet || MaxiServiceItem.Origin == doDatasheet ||
               MaxiCountryItem.Origin == doDatasheet;
    return false;
}

void TxBarcode::SetBarType(int type) {
    if (type == BarType || type < 0 || type > bcMaxiCode) return;
    BarType = static_cast<TStBarCodeType>(type);
    if (type < bcPDF417) {
        m_linear->SetBarCodeType(BarType);
        FitToSymbol();
    } else {
        Changed();
    }
}

double TxBarcode::BarWidthOf() const {
    if (IsLinear()) return m_linear->BarWidth();
    if (BarType == bcPDF417) return m_pdf417->BarWidth();
    if (BarType == bcMaxiCode) return m_maxiCode->BarWidth();
    return 0.01;
}

void TxBarcode::SetBarWidth(double width) {
    if (width == BarWidth) return;
    BarWidth = width;
    if (IsLinear())
        m_linear->SetBarWidth(width);
    else if (BarType == bcPDF417)
        m_pdf417->SetBarWidth(static_cast<float>(width));
    FitToSymbol();
}

void TxBarcode::SetBarcodeFont(const TShapeFont& font) {
    Font = font;
    m_linear->SetFont(toBarFont(Font));
    FitToSymbol();
}

void TxBarcode::SetAddCheckChar(bool on) {
    if (on == AddCheckChar) return;
    AddCheckChar = on;
    m_linear->SetAddCheckChar(on);
    Changed();
}

void TxBarcode::SetTallGuardBars(bool on) {
    if (on == TallGuardBars) return;
    TallGuardBars = on;
    m_linear->SetTallGuardBars(on);
    Changed();
}

void TxBarcode::SetBearerBars(bool on) {
    if (on == BearerBars) return;
    BearerBars = on;
    m_linear->SetBearerBars(on);
    Changed();
}

void TxBarcode::SetShowCodeAlign(int align) {
    if (align == ShowCodeAlign || align < csLeft || align > csNone) return;
    ShowCodeAlign = static_cast<TShowCodeStyle>(align);
    m_linear->SetShowCodeAlign(ShowCodeAlign);
    Changed();
}

void TxBarcode::SetEccLevel(int level) {
    if (level == EccLevel || level < ecAuto || level > ecLevel8) return;
    m_pdf417->SetECCLevel(static_cast<TStPDF417ECCLevels>(level));
    EccLevel = static_cast<TStPDF417ECCLevels>(level);
    FitToSymbol();
}

void TxBarcode::SetColumns(int columns) {
    if (columns == Columns) return;
    m_pdf417->SetNumColumns(columns);
    Columns = columns;
    FitToSymbol();
}

void TxBarcode::SetTruncated(bool on) {
    if (on == Truncated) return;
    m_pdf417->SetTruncated(on);
    Truncated = on;
    Changed();
}

void TxBarcode::SetBarHeight(float height) {
    if (height == BarHeight) return;
    m_pdf417->SetBarHeight(height);
    BarHeight = height;
    Changed();
}

void TxBarcode::SetMaxiMode(int mode) {
    if (mode == MaxiMode || mode < cmMode2 || mode > cmMode6) return;
    m_maxiCode->SetMode(static_cast<TStMaxiCodeMode>(mode));
    MaxiMode = static_cast<TStMaxiCodeMode>(mode);
    try {
        applyCarrierItems();
    } catch (const E2DBarcodeError&) {
        // The items stay as entered; the symbol keeps the last carrier values it could take.
    }
    Changed();
}

void TxBarcode::SetAddOnItem(const TCustomData& item) {
    AddOnItem = item;
    if (BarType <= bcEAN_13) {
        m_linear->SetSupplementalCode(ToStoredText(item.Value));
        FitToSymbol();
    } else {
        Changed();
    }
}

void TxBarcode::SetMaxiPostalItem(const TCustomData& item) {
    MaxiPostalItem = item;
    storeCarrierItems();
}

void TxBarcode::SetMaxiServiceItem(const TCustomData& item) {
    MaxiServiceItem = item;
    storeCarrierItems();
}

void TxBarcode::SetMaxiCountryItem(const TCustomData& item) {
    MaxiCountryItem = item;
    storeCarrierItems();
}

void TxBarcode::storeCarrierItems() {
    // The item is stored whether or not the symbol takes it, so the edit is announced either way.
    try {
        applyCarrierItems();
    } catch (...) {
        Changed();
        throw;
    }
    Changed();
}

void TxBarcode::applyCarrierItems() {
    if (MaxiMode != cmMode2 && MaxiMode != cmMode3) return;
    bool ok = false;
    const int country = MaxiCountryItem.Value.trimmed().toInt(&ok);
    if (ok) m_maxiCode->SetCarrierCountryCode(country);
    const int service = MaxiServiceItem.Value.trimmed().toInt(&ok);
    if (ok) m_maxiCode->SetCarrierServiceClass(service);
    m_maxiCode->SetCarrierPostalCode(ToStoredText(MaxiPostalItem.Value.trimmed()));
}

void TxBarcode::FitToSymbol() {
    if (IsLinear()) {
        const double w = m_linear->GetSymbolWidth();
        if (w != 0) {
            // The symbol's natural width, centred on the old centre; the height stays.
            const double left = Bounds.x() - (w - Bounds.width()) / 2;
            SetFigureRect(QPointF(left, Bounds.y()), QPointF(left + w, Bounds.y() + Bounds.height()));
        }
    } else if (BarType == bcPDF417) {
        const double w = m_pdf417->BarCodeWidth(), h = m_pdf417->BarCodeHeight();
        Bounds.setWidth(w);
        Bounds.setHeight(h);
        Left = static_cast<float>(Bounds.x());
        Top = static_cast<float>(Bounds.y());
        Right = static_cast<float>(Left + w);
        Bottom = static_cast<float>(Top + h);
    } else if (BarType == bcMaxiCode) {
        TDataBindRectShape::SetFigureRect(Bounds.topLeft(),
                                          QPointF(Bounds.x() + kMaxiCodeWidth, Bounds.y() + kMaxiCodeHeight));
    }
    Changed();
}

} // namespace quill::draw
