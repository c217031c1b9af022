#include "draw/BarcodeShape.h"

#include "barcode/SymbolPainter.h"
#include "markup/Attributes.h"
#include "markup/StoredText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <stdexcept>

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
    markup::AddTextAttribute(n, "Value", ToStoredText(item.Value));
    markup::AddTextAttribute(n, "Expression", ToStoredText(item.Expression));
    n->AddAttribute("Origin", IntToText(item.Origin));
}

// The items take a fixed text, a datasheet column or a value asked when printing.
constexpr std::uint8_t kItemOrigins = (1 << doConstant) | (1 << doDatasheet) | (1 << doPrompt);

// An item that prompts when printing holds the placeholder until a job answers it; the symbol
// goes without the item meanwhile rather than encoding the placeholder (or refusing it).
bool awaitingAnswer(const TCustomData& item) {
    return item.Origin == doPrompt && item.Value == QLatin1String("Prompt");
}

// An item as stored; missing attributes keep the current values.
bool readItem(const TXMLNode* parent, const char* name, TCustomData& item) {
    const TXMLNode* n = parent->FindChild(name);
    if (!n) return false;
    markup::ReadTextAttribute(n, "Value", item.Value);
    markup::ReadTextAttribute(n, "Expression", item.Expression);
    if (const std::string* v = n->FindAttribute("Origin")) item.Origin = markup::TextToByte(*v);
    item.AllowedOrigins = kItemOrigins;
    return true;
}

} // namespace

TxBarcode::TxBarcode(TBaseCanvas* canvas) : TDataBindRectShape(canvas) {
    DataValue = QStringLiteral("12345");
    BarType = bcCode39;
    // The fields start from the components' own defaults.
    const TStBarCode linearDefaults;
    const TStPDF417Barcode pdf417Defaults;
    const TStMaxiCodeBarcode maxiCodeDefaults;
    Font.Name = FromStoredText(linearDefaults.Font().Name);
    Font.Size = static_cast<int>(linearDefaults.Font().Size);
    Font.Style = linearDefaults.Font().Style;
    BarWidth = linearDefaults.BarWidth();
    ShowCodeAlign = linearDefaults.ShowCodeAlign();
    AddCheckChar = true;
    BearerBars = linearDefaults.BearerBars();
    TallGuardBars = linearDefaults.TallGuardBars();
    EccLevel = pdf417Defaults.ECCLevel();
    Truncated = pdf417Defaults.Truncated();
    BarHeight = pdf417Defaults.BarHeight();
    MaxiMode = maxiCodeDefaults.Mode();
    MaxiPostalItem.Value = FromStoredText(maxiCodeDefaults.CarrierPostalCode());
    MaxiServiceItem.Value = QString::number(maxiCodeDefaults.CarrierServiceClass());
    MaxiCountryItem.Value = QString::number(maxiCodeDefaults.CarrierCountryCode());
    for (TCustomData* item : {&AddOnItem, &MaxiPostalItem, &MaxiServiceItem, &MaxiCountryItem})
        item->AllowedOrigins = kItemOrigins;
    m_component = makeComponent(BarType);
}

TStBarCode* TxBarcode::linear() const {
    return dynamic_cast<TStBarCode*>(m_component.get());
}

TStPDF417Barcode* TxBarcode::pdf417() const {
    return dynamic_cast<TStPDF417Barcode*>(m_component.get());
}

TStMaxiCodeBarcode* TxBarcode::maxiCode() const {
    return dynamic_cast<TStMaxiCodeBarcode*>(m_component.get());
}

TStMatrixBarcode* TxBarcode::matrix() const {
    return dynamic_cast<TStMatrixBarcode*>(m_component.get());
}

TStBarCode& TxBarcode::Linear() {
    if (TStBarCode* c = linear()) return *c;
    throw std::logic_error("the barcode is not linear");
}

TStPDF417Barcode& TxBarcode::Pdf417() {
    if (TStPDF417Barcode* c = pdf417()) return *c;
    throw std::logic_error("the barcode is not PDF417");
}

TStMaxiCodeBarcode& TxBarcode::MaxiCode() {
    if (TStMaxiCodeBarcode* c = maxiCode()) return *c;
    throw std::logic_error("the barcode is not MaxiCode");
}

std::unique_ptr<TStBarcodeComponent> TxBarcode::makeComponent(TStBarCodeType type) const {
    std::unique_ptr<TStBarcodeComponent> made = MakeComponent(type);
    const auto parked = std::find_if(m_parkedModuleWidths.begin(), m_parkedModuleWidths.end(),
                                     [&](const auto& p) { return p.first == symbologyInfo(type).make; });
    const std::string code = ToStoredText(DataValue);
    if (auto* c = dynamic_cast<TStBarCode*>(made.get())) {
        c->BeginLoad();
        c->SetAddCheckChar(AddCheckChar);
        if (parked != m_parkedModuleWidths.end()) c->SetBarWidth(parked->second);
        c->SetFont(toBarFont(Font));
        c->SetShowCodeAlign(ShowCodeAlign);
        c->SetBearerBars(BearerBars);
        c->SetTallGuardBars(TallGuardBars);
        if (symbologyInfo(type).supportsAddOn)
            c->SetSupplementalCode(awaitingAnswer(AddOnItem) ? std::string() : ToStoredText(AddOnItem.Value));
        // A character the symbology cannot encode leaves the component's own code in place.
        if (IsValidBarcodeText(type, code) != vrBadCharacter) c->SetCode(code);
        try {
            c->EndLoad();
        } catch (const std::exception&) {
            // The symbol shows what it could build; the value stays in DataValue.
        }
    } else if (auto* c = dynamic_cast<TStPDF417Barcode*>(made.get())) {
        c->SetECCLevel(EccLevel);
        c->SetNumColumns(Columns);
        c->SetTruncated(Truncated);
        if (parked != m_parkedModuleWidths.end()) c->SetBarWidth(static_cast<float>(parked->second));
        c->SetBarHeight(BarHeight);
    } else if (auto* c = dynamic_cast<TStMaxiCodeBarcode*>(made.get())) {
        c->SetMode(MaxiMode);
    } else if (auto* c = dynamic_cast<TStMatrixBarcode*>(made.get())) {
        try {
            if (auto* qr = dynamic_cast<TStQrCodeBarcode*>(c)) {
                qr->SetEccLevel(QrEcc);
                qr->SetVersion(QrVersion);
            } else if (auto* dm = dynamic_cast<TStDataMatrixBarcode*>(c)) {
                dm->SetSymbolSize(DmRows, DmColumns);
            }
            c->SetGs1(Gs1);
        } catch (const E2DBarcodeError&) {
            // A stored setting the symbol refuses leaves the component's default.
        }
    }
    if (!made->Info().linear) {
        try {
            made->SetCode(code);
        } catch (const E2DBarcodeError&) {
            // A value the symbol cannot hold leaves it empty until the next value.
        }
    }
    return made;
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

void TxBarcode::SetSymbolBlank(bool blank) {
    if (blank == m_symbolBlank) return;
    m_symbolBlank = blank;
    Changed();
}

void TxBarcode::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle& style) const {
    if (!m_component || m_symbolBlank) return;
    // The bars keep the colour the user chose; they are not reset to black after a paint.
    const QColor brushColor = ArgbColor(BrushAlpha, BrushColor);
    try {
        PaintComponent(s.Painter(), *m_component, static_cast<float>(Bounds.x()),
                       static_cast<float>(Bounds.y()), static_cast<float>(Bounds.width()),
                       static_cast<float>(Bounds.height()), QBrush(brushColor), style.Pen);
    } catch (const E2DBarcodeError&) {
        // A symbol the settings cannot hold draws nothing; the setter that caused it has reported.
    }
}

void TxBarcode::WriteMarkup() {
    TDataBindRectShape::WriteMarkup();
    Markup->SetName("Barcode");
    TXMLNode* b = Markup->AddChild("BarcodeProperty");
    b->AddAttribute("BarType", std::string(symbologyInfo(BarType).markupName));
    b->AddAttribute("BarWidth", FloatToText(BarWidthOf()));
    markup::AddTextAttribute(b, "FontName", ToStoredText(Font.Name));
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
    } else if (BarType == bcMaxiCode) {
        b->AddAttribute("MaxiMode", IntToText(MaxiMode));
    } else if (BarType == bcQRCode) {
        b->AddAttribute("QrEcc", std::string(1, TStQrCodeBarcode::EccLetter(QrEcc)));
        b->AddAttribute("QrVersion", IntToText(QrVersion));
        b->AddAttribute("Gs1", markup::BoolToText(Gs1));
    } else if (BarType == bcDataMatrix) {
        b->AddAttribute("DmRows", IntToText(DmRows));
        b->AddAttribute("DmColumns", IntToText(DmColumns));
        b->AddAttribute("Gs1", markup::BoolToText(Gs1));
    }
    if (symbologyInfo(BarType).supportsAddOn) writeItem(b, "SuppCdeData", AddOnItem);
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
        if (const std::string* v = attr("BarHeight")) SetBarHeight(markup::TextToSingle(*v));
        if (const std::string* v = attr("EccLevel")) SetEccLevel(markup::TextToByte(*v));
        if (const std::string* v = attr("Columns")) SetColumns(markup::TextToInt(*v));
        if (const std::string* v = attr("Truncated")) SetTruncated(markup::TextToBool(*v));
        if (const std::string* v = attr("MaxiMode")) SetMaxiMode(markup::TextToByte(*v));
        // Settings of the later symbologies; older files lack them and keep the defaults.
        if (const std::string* v = attr("QrEcc"))
            if (v->size() == 1)
                if (const auto level = TStQrCodeBarcode::EccFromLetter((*v)[0])) SetQrEcc(*level);
        if (const std::string* v = attr("QrVersion")) SetQrVersion(markup::TextToInt(*v));
        {
            const std::string* rows = attr("DmRows");
            const std::string* columns = attr("DmColumns");
            if (rows && columns) SetDmSize(markup::TextToInt(*rows), markup::TextToInt(*columns));
        }
        if (const std::string* v = attr("Gs1")) SetGs1(markup::TextToBool(*v));
        markup::ReadTextAttribute(b, "FontName", Font.Name);
        if (const std::string* v = attr("FontSize")) Font.Size = markup::TextToInt(*v);
        if (const std::string* v = attr("FontStyle")) Font.Style = markup::TextToFontStyle(*v);
        if (const std::string* v = attr("FontCharset")) Font.Charset = markup::TextToByte(*v);
        if (TStBarCode* c = linear()) c->SetFont(toBarFont(Font));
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
    const QRectF r = QFontMetricsF(ref).boundingRect(FromStoredText(m_component->Code()));
    return r.height() * (font.pointSizeF() / 72.0) / 256.0;
}

void TxBarcode::SetFigureRect(const QPointF& p1, const QPointF& p2) {
    QRectF r = QRectF(p1, p2).normalized();
    if (TStBarCode* c = linear()) {
        if (r.height() < textHeight()) return; // too low for the human-readable text
        if (c->GetSymbolWidth() != 0) {
            c->FitToWidth(static_cast<float>(r.width()));
            const double w = c->GetSymbolWidth();
            TDataBindRectShape::SetFigureRect(p1, QPointF(r.x() + w, p2.y()));
            BarWidth = c->BarWidth();
        }
        return;
    }
    if (TStPDF417Barcode* c = pdf417()) {
        const bool widthDiffers = r.width() != c->BarCodeWidth();
        const bool heightDiffers = r.height() != c->BarCodeHeight();
        if (!widthDiffers && !heightDiffers) return;
        if (widthDiffers) {
            c->SetBarCodeWidth(static_cast<float>(r.width()));
            r.setWidth(c->BarCodeWidth());
            BarWidth = c->BarWidth();
        }
        if (heightDiffers) {
            c->SetBarCodeHeight(static_cast<float>(r.height()));
            r.setHeight(c->BarCodeHeight());
            BarHeight = c->BarHeight();
        }
        TDataBindRectShape::SetFigureRect(p1, QPointF(r.x() + r.width(), r.y() + r.height()));
        return;
    }
    if (matrix()) {
        // Square modules: the symbol takes the largest module the rectangle holds both ways.
        TDataBindRectShape::SetFigureRect(p1, p2);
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
        // A character a linear symbology cannot encode leaves the symbol showing its last code.
        if (!IsLinear() || IsValidBarcodeText(BarType, code) != vrBadCharacter) m_component->SetCode(code);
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
    if (type == BarType || !isSymbology(type)) return;
    const auto t = static_cast<TStBarCodeType>(type);
    if (symbologyInfo(t).make != symbologyInfo(BarType).make) {
        // Another family: park this component's module width and make the new family's component.
        const TComponentFactory leaving = symbologyInfo(BarType).make;
        std::erase_if(m_parkedModuleWidths, [&](const auto& p) { return p.first == leaving; });
        if (m_component) m_parkedModuleWidths.emplace_back(leaving, m_component->ModuleWidth());
        m_component = makeComponent(t);
        try {
            applyCarrierItems();
        } catch (const E2DBarcodeError&) {
            // The items stay as entered; the symbol keeps the carrier values it could take.
        }
    } else if (TStBarCode* c = linear()) {
        try {
            c->SetBarCodeType(t);
        } catch (const std::exception&) {
            // A value the new symbology refuses (digits where GS1-128 wants AIs) draws nothing
            // until the next value; the value itself stays in DataValue.
        }
    }
    BarType = t;
    // A 2D symbol keeps the rectangle until the next value, width or resize change.
    if (IsLinear())
        FitToSymbol();
    else
        Changed();
}

double TxBarcode::BarWidthOf() const {
    return m_component ? m_component->ModuleWidth() : 0.01;
}

void TxBarcode::SetBarWidth(double width) {
    if (width == BarWidth) return;
    BarWidth = width;
    if (TStBarCode* c = linear())
        c->SetBarWidth(width);
    else if (TStPDF417Barcode* c = pdf417())
        c->SetBarWidth(static_cast<float>(width));
    FitToSymbol();
}

void TxBarcode::SetBarcodeFont(const TShapeFont& font) {
    Font = font;
    if (TStBarCode* c = linear()) c->SetFont(toBarFont(Font));
    FitToSymbol();
}

void TxBarcode::SetAddCheckChar(bool on) {
    if (on == AddCheckChar) return;
    AddCheckChar = on;
    if (TStBarCode* c = linear()) c->SetAddCheckChar(on);
    Changed();
}

void TxBarcode::SetTallGuardBars(bool on) {
    if (on == TallGuardBars) return;
    TallGuardBars = on;
    if (TStBarCode* c = linear()) c->SetTallGuardBars(on);
    Changed();
}

void TxBarcode::SetBearerBars(bool on) {
    if (on == BearerBars) return;
    BearerBars = on;
    if (TStBarCode* c = linear()) c->SetBearerBars(on);
    Changed();
}

void TxBarcode::SetShowCodeAlign(int align) {
    if (align == ShowCodeAlign || align < csLeft || align > csNone) return;
    ShowCodeAlign = static_cast<TShowCodeStyle>(align);
    if (TStBarCode* c = linear()) {
        c->SetShowCodeAlign(ShowCodeAlign);
        Changed();
    }
}

void TxBarcode::SetEccLevel(int level) {
    if (level == EccLevel || level < ecAuto || level > ecLevel8) return;
    if (TStPDF417Barcode* c = pdf417()) c->SetECCLevel(static_cast<TStPDF417ECCLevels>(level));
    EccLevel = static_cast<TStPDF417ECCLevels>(level);
    FitToSymbol();
}

void TxBarcode::SetColumns(int columns) {
    if (columns == Columns) return;
    if (TStPDF417Barcode* c = pdf417())
        c->SetNumColumns(columns);
    else if (columns < 0 || columns > 30)
        TStPDF417Barcode().SetNumColumns(columns); // the component's own refusal
    Columns = columns;
    FitToSymbol();
}

void TxBarcode::SetTruncated(bool on) {
    if (on == Truncated) return;
    if (TStPDF417Barcode* c = pdf417()) c->SetTruncated(on);
    Truncated = on;
    Changed();
}

void TxBarcode::SetBarHeight(float height) {
    if (height == BarHeight) return;
    if (TStPDF417Barcode* c = pdf417()) c->SetBarHeight(height);
    BarHeight = height;
    Changed();
}

void TxBarcode::SetMaxiMode(int mode) {
    if (mode == MaxiMode || mode < cmMode2 || mode > cmMode6) return;
    if (TStMaxiCodeBarcode* c = maxiCode()) c->SetMode(static_cast<TStMaxiCodeMode>(mode));
    MaxiMode = static_cast<TStMaxiCodeMode>(mode);
    try {
        applyCarrierItems();
    } catch (const E2DBarcodeError&) {
        // The items stay as entered; the symbol keeps the last carrier values it could take.
    }
    Changed();
}

template <class Component, class Apply> void TxBarcode::applyMatrixSetting(Apply apply) {
    if (auto* c = dynamic_cast<Component*>(m_component.get())) {
        // The setting first, on an empty symbol, so that a value it refuses (digits once GS1 is on,
        // too much for a fixed version) cannot keep the setting from the symbol; then the value.
        c->SetCode("");
        try {
            apply(*c);
        } catch (const E2DBarcodeError&) {
            // The field keeps the setting; the symbol keeps its own.
        }
        try {
            c->SetCode(ToStoredText(DataValue));
        } catch (const E2DBarcodeError&) {
            // The symbol stays empty until a value it can hold; the value stays in DataValue.
        }
    }
    Changed();
}

void TxBarcode::SetQrEcc(int level) {
    if (level == QrEcc || level < qrEccL || level > qrEccH) return;
    QrEcc = static_cast<TStQrEccLevel>(level);
    applyMatrixSetting<TStQrCodeBarcode>([&](TStQrCodeBarcode& c) { c.SetEccLevel(QrEcc); });
}

void TxBarcode::SetQrVersion(int version) {
    if (version == QrVersion || version < 0 || version > TStQrCodeBarcode::kMaxVersion) return;
    QrVersion = version;
    applyMatrixSetting<TStQrCodeBarcode>([&](TStQrCodeBarcode& c) { c.SetVersion(QrVersion); });
}

void TxBarcode::SetDmSize(int rows, int columns) {
    if (rows == DmRows && columns == DmColumns) return;
    TStDataMatrixBarcode().SetSymbolSize(rows, columns); // the component's own refusal of a non-size
    DmRows = rows;
    DmColumns = columns;
    applyMatrixSetting<TStDataMatrixBarcode>(
        [&](TStDataMatrixBarcode& c) { c.SetSymbolSize(rows, columns); });
}

void TxBarcode::SetGs1(bool on) {
    if (on == Gs1) return;
    Gs1 = on;
    applyMatrixSetting<TStMatrixBarcode>([&](TStMatrixBarcode& c) { c.SetGs1(on); });
}

void TxBarcode::SetAddOnItem(const TCustomData& item) {
    AddOnItem = item;
    if (symbologyInfo(BarType).supportsAddOn) {
        Linear().SetSupplementalCode(awaitingAnswer(item) ? std::string() : ToStoredText(item.Value));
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
    TStMaxiCodeBarcode* c = maxiCode();
    if (!c || (MaxiMode != cmMode2 && MaxiMode != cmMode3)) return;
    bool ok = false;
    const int country = MaxiCountryItem.Value.trimmed().toInt(&ok);
    if (ok) c->SetCarrierCountryCode(country);
    const int service = MaxiServiceItem.Value.trimmed().toInt(&ok);
    if (ok) c->SetCarrierServiceClass(service);
    if (!awaitingAnswer(MaxiPostalItem))
        c->SetCarrierPostalCode(ToStoredText(MaxiPostalItem.Value.trimmed()));
}

void TxBarcode::FitToSymbol() {
    if (TStBarCode* c = linear()) {
        const double w = c->GetSymbolWidth();
        if (w != 0) {
            // The symbol's natural width, centred on the old centre; the height stays.
            const double left = Bounds.x() - (w - Bounds.width()) / 2;
            SetFigureRect(QPointF(left, Bounds.y()), QPointF(left + w, Bounds.y() + Bounds.height()));
        }
    } else if (TStPDF417Barcode* c = pdf417()) {
        const double w = c->BarCodeWidth(), h = c->BarCodeHeight();
        Bounds.setWidth(w);
        Bounds.setHeight(h);
        Left = static_cast<float>(Bounds.x());
        Top = static_cast<float>(Bounds.y());
        Right = static_cast<float>(Left + w);
        Bottom = static_cast<float>(Top + h);
    } else if (maxiCode()) {
        TDataBindRectShape::SetFigureRect(Bounds.topLeft(),
                                          QPointF(Bounds.x() + kMaxiCodeWidth, Bounds.y() + kMaxiCodeHeight));
    }
    Changed();
}

} // namespace quill::draw
