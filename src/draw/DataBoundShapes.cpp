#include "draw/DataBoundShapes.h"

#include "barcode/SymbolPainter.h"
#include "draw/DateTimeFunctions.h"
#include "markup/Attributes.h"
#include "markup/StoredText.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

namespace quill::draw {

using markup::ChildOf;
using markup::IntToText;
using markup::ReadAttribute;
using markup::ToStoredText;
using markup::TXMLNode;

// ---- TDataBindRectShape ----------------------------------------------------------------------

void TDataBindRectShape::WriteMarkup() {
    TRectangle::WriteMarkup();
    TXMLNode* d = Markup->AddChild("DataProperty");
    markup::AddTextAttribute(d, "DataValue", ToStoredText(DataValue));
    markup::AddTextAttribute(d, "DataExpression", ToStoredText(DataExpression));
    d->AddAttribute("DataOrigin", IntToText(DataOrigin));
}

void TDataBindRectShape::ReadMarkup() {
    TRectangle::ReadMarkup();
    ReadDataProperty();
}

void TDataBindRectShape::ReadDataProperty() {
    // Through the setters: a shape kind reacts to its data (a picture loads the file named).
    const TXMLNode* d = ChildOf(Markup.get(), "DataProperty");
    if (QString value; markup::ReadTextAttribute(d, "DataValue", value)) SetDataValue(value);
    if (QString expression; markup::ReadTextAttribute(d, "DataExpression", expression))
        SetDataExpression(expression);
    if (std::uint8_t origin = 0; ReadAttribute(d, "DataOrigin", origin)) SetDataOrigin(origin);
    // A date or time shows the moment the label was opened, not the one it was saved.
    if (DataOrigin == doDateTime && !DataExpression.isEmpty()) SetDataValue(EvaluateFunction(DataExpression));
}

void TDataBindRectShape::SetDataExpression(const QString& expression) {
    if (expression == DataExpression) return;
    DataExpression = expression;
    Changed();
}

void TDataBindRectShape::SetDataOrigin(std::uint8_t origin) {
    if (origin == DataOrigin) return;
    DataOrigin = origin;
    Changed();
}

void TDataBindRectShape::SetDataValue(const QString& value) {
    if (value == DataValue) return;
    DataValue = value;
    Changed();
}

// ---- TText -----------------------------------------------------------------------------------

void TText::RebuildPaintCache() {
    TDataBindRectShape::RebuildPaintCache();
    m_letters = QPainterPath();
    m_asText = false;
    if (DrawStyle != 0) return;
    // The font size does not matter here: the outlines are stretched to the rectangle.
    const QRectF r = Bounds;
    QPainterPath path;
    AddString(path, DataValue, MakeFont(Font.Name, Font.Size, Font.Style), 1.0 / 12.0, QPointF(0, 0));
    QRectF b = path.boundingRect();
    if (b.width() == 0 || b.height() == 0) return;
    QTransform stretch = QTransform::fromScale(r.width() / b.width(), r.height() / b.height());
    path = stretch.map(path);
    b = path.boundingRect();
    path.translate(r.x() - b.x(), r.y() - b.y());
    m_letters = path;
    m_stretch = stretch * QTransform::fromTranslate(r.x() - b.x(), r.y() - b.y());
    // Lines under or through the letters and control characters are drawn differently by a text
    // object than by the outlines: those stay outlines.
    m_asText = (Font.Style & (4 | 8)) == 0 &&
               std::all_of(DataValue.begin(), DataValue.end(), [](QChar c) { return c.isPrint(); });
}

void TText::PaintLettersAsText(QPainter& painter, const QColor& color, const QPointF& offset) const {
    DrawStringAsText(painter, DataValue, MakeFont(Font.Name, Font.Size, Font.Style), 1.0 / 12.0,
                     QPointF(0, 0), m_stretch * QTransform::fromTranslate(offset.x(), offset.y()), color);
}

void TText::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle& style) const {
    if (DrawStyle == 0) {
        if (m_letters.isEmpty()) return;
        QPainter& painter = s.Painter();
        const bool vector = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
        // A wholly transparent pen still costs a PDF writer its stroke, at many times the size of
        // the letters' outlines; on paper it marks nothing.
        const QPen pen = vector && style.Pen.color().alpha() == 0 ? QPen(Qt::NoPen) : style.Pen;
        if (vector && m_asText && style.Brush.style() == Qt::SolidPattern) {
            // Glyph outlines cost a printed page tens of kilobytes a label; text costs a few bytes a
            // letter. A visible pen still outlines the letters, over the fill as before.
            if (Shadow)
                PaintLettersAsText(painter, ArgbColor(100, BrushColor), QPointF(1.0 / 36.0, 1.0 / 36.0));
            PaintLettersAsText(painter, style.Brush.color(), QPointF(0, 0));
            if (pen.style() != Qt::NoPen && !barcode::PaintOnDeviceGrid(painter, m_letters, pen, Qt::NoBrush))
                s.DrawPath(pen, m_letters);
            return;
        }
        if (Shadow)
            s.FillPath(QBrush(ArgbColor(100, BrushColor)), m_letters.translated(1.0 / 36.0, 1.0 / 36.0));
        if (style.Brush.style() != Qt::NoBrush && vector) {
            // A vector device writes the letters once, filled and then outlined, instead of twice:
            // the same marks in half the page content.
            if (barcode::PaintOnDeviceGrid(painter, m_letters, pen, style.Brush)) return;
            painter.save();
            painter.setPen(pen);
            painter.setBrush(style.Brush);
            painter.drawPath(m_letters);
            painter.restore();
            return;
        }
        if (style.Brush.style() != Qt::NoBrush) s.FillPath(style.Brush, m_letters);
        if (pen.style() != Qt::NoPen) s.DrawPath(pen, m_letters);
    } else if (style.Brush.style() != Qt::NoBrush) {
        s.DrawString(DataValue, MakeFont(Font.Name, Font.Size, Font.Style), ArgbColor(BrushAlpha, BrushColor),
                     Bounds, static_cast<TStringAlign>(HAlignment), static_cast<TStringAlign>(VAlignment),
                     false);
    }
}

void TText::WriteMarkup() {
    TDataBindRectShape::WriteMarkup();
    Markup->SetName("Text");
    TXMLNode* t = Markup->AddChild("TextProperty");
    t->AddAttribute("DrawStyle", IntToText(DrawStyle));
    t->AddAttribute("HAlignment", IntToText(HAlignment));
    t->AddAttribute("VAlignment", IntToText(VAlignment));
    markup::AddTextAttribute(t, "FontName", ToStoredText(Font.Name));
    t->AddAttribute("FontSize", IntToText(Font.Size));
    t->AddAttribute("FontStyle", markup::FontStyleToText(Font.Style));
    t->AddAttribute("FontCharset", IntToText(Font.Charset));
}

TShapeState TText::SaveState() {
    TShapeState state = TDataBindRectShape::SaveState();
    state.Shadow = Shadow;
    return state;
}

void TText::RestoreExtras(const TShapeState& state) {
    Shadow = state.Shadow;
}

void TText::ReadMarkup() {
    TDataBindRectShape::ReadMarkup();
    const TXMLNode* t = ChildOf(Markup.get(), "TextProperty");
    if (!t) return;
    ReadAttribute(t, "DrawStyle", DrawStyle);
    ReadAttribute(t, "HAlignment", HAlignment);
    ReadAttribute(t, "VAlignment", VAlignment);
    markup::ReadTextAttribute(t, "FontName", Font.Name);
    ReadAttribute(t, "FontSize", Font.Size);
    if (const std::string* v = t->FindAttribute("FontStyle")) Font.Style = markup::TextToFontStyle(*v);
    ReadAttribute(t, "FontCharset", Font.Charset);
}

void TText::SetDataValue(const QString& value) {
    // The base's change path repaints, and stays quiet while the canvas prints.
    TDataBindRectShape::SetDataValue(value);
}

void TText::SetShadow(bool shadow) {
    if (shadow == Shadow) return;
    Shadow = shadow;
    Changed(false);
}

void TText::SetDrawStyle(std::uint8_t style) {
    if (style == DrawStyle) return;
    DrawStyle = style;
    Changed();
}

void TText::SetHAlignment(int alignment) {
    if (alignment == HAlignment) return;
    HAlignment = alignment;
    Changed();
}

void TText::SetVAlignment(int alignment) {
    if (alignment == VAlignment) return;
    VAlignment = alignment;
    Changed();
}

void TText::SetFont(const TShapeFont& font) {
    Font = font;
    Changed();
}

// ---- TxPicture -------------------------------------------------------------------------------

const QByteArray& TxPicture::DefaultPicture() {
    static const QByteArray bytes = [] {
        QFile f(QStringLiteral(":/quill/pictures/landscape.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

TxPicture::TxPicture(TBaseCanvas* canvas) : TDataBindRectShape(canvas) {
    SetPictureData(DefaultPicture());
}

void TxPicture::SetPictureData(const QByteArray& bytes) {
    m_data = bytes;
    m_image = DecodeImage(m_data);
    Changed();
}

void TxPicture::RebuildPaintCache() {
    TDataBindRectShape::RebuildPaintCache();
    // Pixels of exactly the top-left pixel's colour are see-through while Transparent.
    m_paintImage =
        Transparent && !m_image.isNull() ? ApplyColorKey(m_image, m_image.pixelColor(0, 0)) : m_image;
}

void TxPicture::PaintShape(TDrawSurface& s, const TPaintContext&, const TShapeStyle&) const {
    s.SetSmoothing(false);
    s.DrawImage(m_paintImage, Bounds);
}

void TxPicture::WriteMarkup() {
    TDataBindRectShape::WriteMarkup();
    Markup->SetName("Picture");
    TXMLNode* p = Markup->AddChild("PictureProperty");
    p->AddAttribute("Transparent", markup::BoolToText(Transparent));
    if (!m_data.isEmpty())
        p->SetText(markup::BytesToHex(
            std::string_view(m_data.constData(), static_cast<std::size_t>(m_data.size()))));
}

TShapeState TxPicture::SaveState() {
    // The picture travels as its bytes, not as hex text inside the markup.
    const QByteArray data = m_data;
    m_data.clear();
    TShapeState state = TDataBindRectShape::SaveState();
    m_data = data;
    state.Picture = data;
    return state;
}

void TxPicture::RestoreExtras(const TShapeState& state) {
    if (state.Picture != m_data) SetPictureData(state.Picture);
}

void TxPicture::ReadMarkup() {
    TDataBindRectShape::ReadMarkup();
    if (const TXMLNode* p = ChildOf(Markup.get(), "PictureProperty")) {
        ReadAttribute(p, "Transparent", Transparent);
        const std::string_view hex = markup::TrimBlanks(p->Text());
        if (!hex.empty()) {
            const std::string bytes = markup::HexToBytes(hex);
            SetPictureData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }
    // The hex text would double the picture in memory; WriteMarkup rebuilds it from the data.
    Markup->RemoveChildren();
}

void TxPicture::SetDataExpression(const QString& expression) {
    if (expression == DataExpression) return;
    DataExpression = expression;
    Changed();
}

void TxPicture::SetDataOrigin(std::uint8_t origin) {
    if (origin == DataOrigin) return;
    DataOrigin = origin;
    Changed();
}

void TxPicture::SetDataValue(const QString& value) {
    if (value == DataValue) return;
    if (markup::IsBlank(value) || !QFileInfo(value).isFile()) return;
    DataValue = value;
    struct ClearValue {
        QString& v;
        ~ClearValue() { v.clear(); }
    } clearAfter{DataValue};
    QFile f(value);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\": %2").arg(value, f.errorString()).toStdString());
    // Only a picture is taken: the bytes of any other file (a project from elsewhere naming
    // /etc/passwd) would otherwise travel inside the next saved copy.
    const QByteArray bytes = f.readAll();
    SetPictureData(DecodeImage(bytes).isNull() ? QByteArray() : bytes);
}

void TxPicture::SetTransparent(bool transparent) {
    if (transparent == Transparent) return;
    Transparent = transparent;
    Changed();
}

} // namespace quill::draw
