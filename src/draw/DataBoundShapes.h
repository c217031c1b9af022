#pragma once
// Label objects whose content can change from label to label: the data-bound base, the text
// and the picture. Where a value comes from is its origin: 0 fixed text, 1 a datasheet column
// named by the expression, 2 a date or time function named by the expression, 3 a prompt.

#include "draw/BasicShapes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace quill::draw {

enum TDataOrigin : std::uint8_t { doConstant = 0, doDatasheet = 1, doDateTime = 2, doPrompt = 3 };

// A secondary data item (a barcode's add-on and MaxiCode carrier fields).
struct TCustomData {
    std::uint8_t Origin = doConstant;
    QString Expression;
    QString Value;
    std::uint8_t AllowedOrigins = 3; // bit n allows origin n

    bool operator==(const TCustomData&) const = default;
};

// A font as shapes store it: face, size in whole points, style bits, character set.
struct TShapeFont {
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    std::uint8_t Style = 0; // bold 1, italic 2, underline 4, strike-out 8
    std::uint8_t Charset = 1;

    bool operator==(const TShapeFont&) const = default;
};

class TDataBindRectShape : public TRectangle {
public:
    QString DataValue = QStringLiteral("12345");
    QString DataExpression;
    std::uint8_t DataOrigin = doConstant;

    bool IsDataBindable() const override { return true; }
    void WriteMarkup() override;
    void ReadMarkup() override;
    virtual void SetDataExpression(const QString& expression);
    virtual void SetDataOrigin(std::uint8_t origin);
    virtual void SetDataValue(const QString& value);
    bool UsesDatasheet() const override { return DataOrigin == doDatasheet; }

protected:
    explicit TDataBindRectShape(TBaseCanvas* canvas) : TRectangle(canvas) {}
    // Reads the data-bound part; classes that read their own element first call it afterwards.
    void ReadDataProperty();
};

class TText : public TDataBindRectShape {
public:
    TShapeFont Font;
    std::uint8_t DrawStyle = 0; // 0 one line stretched to the rectangle, 1 paragraph
    bool Shadow = false;        // not stored
    int HAlignment = 0;
    int VAlignment = 0;

    bool HasMoreProperties() const override { return true; }
    void WriteMarkup() override;
    TShapeState SaveState() override;
    void ReadMarkup() override;
    void SetDataValue(const QString& value) override;

    // The shadow is not part of the markup: it repaints and tells listeners but marks nothing.
    void SetShadow(bool shadow);
    void SetDrawStyle(std::uint8_t style);
    void SetHAlignment(int alignment);
    void SetVAlignment(int alignment);
    void SetFont(const TShapeFont& font);

protected:
    void RestoreExtras(const TShapeState& state) override;
    explicit TText(TBaseCanvas* canvas) : TDataBindRectShape(canvas) {}
    void AfterConstruction() override { Kind = skText; }
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    // The single-line letters stretched to the rectangle, built when the text, font or rectangle
    // changes rather than on every paint.
    void RebuildPaintCache() override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);

private:
    void PaintLettersAsText(QPainter& painter, const QColor& color, const QPointF& offset) const;

    QPainterPath m_letters; // single-line mode: the letters laid into Bounds
    QTransform m_stretch;   // what laid them there, to write the same letters as text
    bool m_asText = false;  // the letters can go to a vector device as text
};

class TxPicture : public TDataBindRectShape {
public:
    bool Transparent = true;

    const QByteArray& PictureData() const { return m_data; }
    const QImage& Image() const { return m_image; }
    // Replaces the picture by the bytes of an image file (kept whole, whatever they decode to).
    void SetPictureData(const QByteArray& bytes);

    bool HasMoreProperties() const override { return true; }
    void WriteMarkup() override;
    TShapeState SaveState() override;
    void ReadMarkup() override;
    void SetDataExpression(const QString& expression) override;
    void SetDataOrigin(std::uint8_t origin) override;
    // Loads the named file; the value reads empty again afterwards.
    void SetDataValue(const QString& value) override;
    void SetTransparent(bool transparent);

    // The program's own picture, shown until a file is chosen.
    static const QByteArray& DefaultPicture();

protected:
    void RestoreExtras(const TShapeState& state) override;
    explicit TxPicture(TBaseCanvas* canvas);
    void AfterConstruction() override { Kind = skPicture; }
    void PaintShape(TDrawSurface& surface, const TPaintContext& context,
                    const TShapeStyle& style) const override;
    void RebuildPaintCache() override;
    template <class T> friend std::unique_ptr<T> CreateShape(const std::string&, TBaseCanvas*);

private:
    QByteArray m_data;
    QImage m_image;
    // The image as painted: see-through where it has its top-left pixel's colour while Transparent.
    QImage m_paintImage;
};

} // namespace quill::draw
